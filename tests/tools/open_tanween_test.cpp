/*
 * Table tests for two text helpers. The mapping swaps U+0657, U+065E and U+0656 for U+08F0, U+08F1
 * and U+08F2, and must pass other bytes through untouched, even a lone lead byte. The letter count
 * has to skip vowel signs, pause marks, spaces and digits.
 */
#include "open_tanween.h"

#include <gtest/gtest.h>

#include "surah_text.h"

namespace lumisa::pack {
namespace {

struct TanweenCase {
  const char* what;
  const char* in;
  const char* out;
};

TEST(OpenTanween, MapsTheThreeMarksAndNothingElse) {
  const TanweenCase cases[] = {
      {"open fathatan", "صُحُفٗا", "صُحُف\u08f0ا"},
      {"open dammatan", "رَسُولٞ", "رَسُول\u08f1"},
      {"open kasratan", "عَدۡنٖ", "عَدۡن\u08f2"},
      {"all three in one verse", "\u0657\u065e\u0656", "\u08f0\u08f1\u08f2"},
      {"ordinary tanween stays", "أَحَدٌ كُفُوًا", "أَحَدٌ كُفُوًا"},
      {"neighbouring marks stay", "\u0655\u0658\u065d\u065f", "\u0655\u0658\u065d\u065f"},
      {"plain text stays", "P112001 ok", "P112001 ok"},
      {"a cut-off sequence at the end stays", "\xd9", "\xd9"},
      {"empty", "", ""},
  };
  for (const TanweenCase& c : cases) {
    EXPECT_EQ(map_open_tanween(c.in), c.out) << c.what;
  }
}

TEST(ArabicLetters, CountsLettersButNotMarksOrSpaces) {
  // Ba, seen and meem count; the two kasras and the sukun between them do not.
  EXPECT_EQ(count_arabic_letters("بِسۡمِ"), 3);
  // Tatweel and the superscript alef: the alef is spoken, the tatweel is not.
  EXPECT_EQ(count_arabic_letters("ٱلصَّـٰلِحَٰتِ"), 8);
  EXPECT_EQ(count_arabic_letters("ۚ ۖ 12"), 0);
}

}  // namespace
}  // namespace lumisa::pack
