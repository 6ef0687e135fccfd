// The linter wants every text with words in it in every language of the app.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "checks.h"
#include "platform/scene/layout.h"

namespace lumisa::lint {
namespace {

std::vector<std::string> lint_layout(const std::string& children,
                                     void (*check)(Lint&) = check_translations,
                                     const std::string& name = "Words") {
  std::string error;
  auto pack = platform::AssetPack::open(LUMISA_TEST_PACK_DIR, error);
  EXPECT_NE(pack, nullptr) << error;
  if (!pack) return {};
  const std::string json =
      R"({"format": "lumisa-layout/1", "name": ")" + name + R"(", "children": )" + children + "}";
  auto layout = platform::parse_layout_text(json, name + ".json", error);
  EXPECT_NE(layout, nullptr) << error;
  Lint lint(*pack);
  if (layout) lint.layouts.emplace(name, layout);
  check(lint);
  return lint.problems;
}

TEST(TranslationLint, EveryTextWithWordsIsInEveryLanguage) {
  const std::string box = R"("width": 100, "height": 20)";
  EXPECT_EQ(lint_layout(R"([{"kind": "text", "name": "hello", )" + box +
                        R"(, "text": "Hello", "translations": {"ar": "مرحبا", "fr": "Bonjour",
                             "ur": "ہیلو", "tr": "Merhaba", "id": "Halo"}},
                             {"kind": "text", "name": "three", )" +
                        box + R"(, "text": "3"},
                             {"kind": "text", "name": "empty", )" +
                        box + R"(}])"),
            std::vector<std::string>{})
      << "numbers and empty fields need none";
  EXPECT_EQ(lint_layout(R"([{"kind": "group", "name": "row", "children": [
                              {"kind": "text", "name": "hi", )" +
                        box +
                        R"(, "text": "Hi", "translations": {"fr": "Salut"}}]},
                             {"kind": "text", )" +
                        box + R"(, "html": "<b>Go</b>"}])"),
            (std::vector<std::string>{"layout Words: text row/hi has no ar translation",
                                      "layout Words: text row/hi has no ur translation",
                                      "layout Words: text row/hi has no tr translation",
                                      "layout Words: text row/hi has no id translation",
                                      "layout Words: text #1 has no ar translation",
                                      "layout Words: text #1 has no fr translation",
                                      "layout Words: text #1 has no ur translation",
                                      "layout Words: text #1 has no tr translation",
                                      "layout Words: text #1 has no id translation"}));
}

// The words the code writes come from the pack: each of the keys the code asks for, in English
// and the five other languages. A key left out, a language left out and a language given an empty
// text are each refused by name; the other keys pass.
TEST(CodeWordsLint, AWordMissingOrEmptyInAnyLanguageIsRefused) {
  auto word = [](const std::string& key, const std::string& translations) {
    return R"({"kind": "text", "name": ")" + key +
           R"(", "width": 600, "height": 33, "text": "Words", "translations": {)" + translations +
           "}}";
  };
  const std::string all =
      R"("ar": "كلمات", "fr": "Mots", "ur": "الفاظ", "tr": "Sözler", "id": "Kata")";
  // The keys the corner, the title, the import panel and the tafsir card write, as the code names
  // them.
  const std::vector<std::string> more_keys = {
      "addReciterHint", "voiceAllReal",      "voicePartlyReal", "ownVoiceName",
      "ownVoiceTones",  "importReading",     "importProgress",  "importAdded",
      "importMissing",  "importNoneMissing", "importMore",      "importRefused",
      "importFailed",   "importNoFolder",    "importBusy",      "importUnavailable",
      "importClose",    "tafsirPart"};
  std::string more;
  for (const std::string& key : more_keys) more += "," + word(key, all);
  const std::string complete = "[" + word("resetAskFirst", all) + "," + word("resetAskAgain", all) +
                               "," + word("resetDone", all) + "," + word("soundLevelWords", all) +
                               "," + word("voicePrefix", all) + "," + word("reciterRefused", all) +
                               "," + word("allTones", all) + "," + word("someTones", all) + more +
                               "]";
  EXPECT_EQ(lint_layout(complete, check_code_words, "CodeWords"), std::vector<std::string>{});

  const std::string faulty =
      "[" + word("resetAskFirst", all) + "," + word("resetAskAgain", all) + "," +
      word("resetDone", all) + "," + word("soundLevelWords", all) + "," +
      word("voicePrefix", R"("ar": "كلمات", "fr": "Mots", "ur": "الفاظ", "tr": "", "id": "Kata")") +
      "," +
      word("reciterRefused", R"("ar": "كلمات", "fr": "Mots", "ur": "الفاظ", "tr": "Sözler")") +
      "," + word("allTones", all) + more + "]";
  EXPECT_EQ(
      lint_layout(faulty, check_code_words, "CodeWords"),
      (std::vector<std::string>{"layout CodeWords: text voicePrefix has no words in tr",
                                "layout CodeWords: text reciterRefused has no words in id",
                                "layout CodeWords: no text someTones for the code to write"}));

  EXPECT_EQ(
      lint_layout("[]", check_code_words, "Elsewhere"),
      std::vector<std::string>{"the code's words needs layout CodeWords, which the pack lacks"});
}

// Measured as the app lays a text out: a sentence that wraps below its box is refused in the
// language it overflows in, with the box's height.
TEST(TextFitLint, ATextThatRunsBelowItsBoxIsNamedWithItsLanguage) {
  const std::string fits = R"("Go", "translations": {"fr": "Allez"})";
  const std::string long_fr =
      R"("Go", "translations": {"fr": "Allez, allez, allez, allez encore et encore"})";
  auto field = [](const std::string& name, const std::string& text) {
    return R"({"kind": "text", "name": ")" + name +
           R"(", "width": 100, "height": 30, "size": 20, "text": )" + text + "}";
  };
  EXPECT_EQ(lint_layout("[" + field("short", fits) + "]", check_text_fit),
            std::vector<std::string>{});
  const auto problems = lint_layout("[" + field("long", long_fr) + "]", check_text_fit);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("layout Words: text long in fr needs ", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find(" units of height; its box has 30"), std::string::npos) << problems[0];
}

// Urdu is set in Amiri, whose line is far taller than the sans face's: one word in Arabic letters
// fits a 30-unit box in Arabic (sans) and not in Urdu, while a name the same in every language is
// measured in the layout's face.
TEST(TextFitLint, UrduIsMeasuredInItsOwnFace) {
  const auto problems = lint_layout(
      R"([{"kind": "text", "name": "word", "width": 200, "height": 30, "size": 20,
           "text": "Book", "translations": {"ar": "کتاب", "ur": "کتاب"}},
          {"kind": "text", "name": "own_name", "width": 200, "height": 30, "size": 20,
           "text": "اردو", "translations": {"ur": "اردو"}}])",
      check_text_fit);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("layout Words: text word in ur needs ", 0), 0u) << problems[0];
}

}  // namespace
}  // namespace lumisa::lint
