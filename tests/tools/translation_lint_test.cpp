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
                                     void (*check)(Lint&) = check_translations) {
  std::string error;
  auto pack = platform::AssetPack::open(LUMISA_TEST_PACK_DIR, error);
  EXPECT_NE(pack, nullptr) << error;
  if (!pack) return {};
  const std::string json =
      R"({"format": "lumisa-layout/1", "name": "Words", "children": )" + children + "}";
  auto layout = platform::parse_layout_text(json, "Words.json", error);
  EXPECT_NE(layout, nullptr) << error;
  Lint lint(*pack);
  if (layout) lint.layouts.emplace("Words", layout);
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
