// The language of the words around the verses: asked for on the command line (and then
// remembered), else chosen before, else the desktop's, else English; and chosen in the parents'
// corner, which is made anew in it.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/scene/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

// The first help page's title, and whether it is laid out right to left.
std::pair<std::string, bool> help_title(HeadlessApp& app) {
  app.stage().deliver([&] { app.root().show_help_first_page(); });
  app.runtime().turn();
  auto* title = dynamic_cast<platform::TextField*>(app.control("help_title_1"));
  if (!title) return {"(no title)", false};
  return {title->plain_text(), title->right_to_left()};
}

struct StartCase {
  const char* name;
  std::optional<std::string> asked;  // --lang
  std::optional<int> stored;         // the remembered choice: its place in the list
  std::string locale;                // the desktop's
  const char* title;
  bool rtl = false;
};

class StartingLanguage : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartingLanguage, AskedThenRememberedThenTheDesktopsThenEnglish) {
  const StartCase& c = GetParam();
  TempDir dir;
  if (c.stored)
    std::ofstream(dir.path() / "preferences.json") << "{\"language\": " << *c.stored << "}";
  HeadlessApp app(1, LUMISA_TEST_PACK, dir.path(), "none", [&](platform::RunOptions& o) {
    o.settings.language = c.asked;
    o.settings.system_locale = c.locale;
  });
  ASSERT_TRUE(app.runtime().start());
  const std::pair<std::string, bool> expected{c.title, c.rtl};
  EXPECT_EQ(help_title(app), expected);
  if (c.asked) {
    // Remembered: the next launch, with nothing asked, speaks it still.
    HeadlessApp next(1, LUMISA_TEST_PACK, dir.path());
    ASSERT_TRUE(next.runtime().start());
    EXPECT_EQ(help_title(next), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, StartingLanguage,
    ::testing::Values(
        StartCase{"nothing", std::nullopt, std::nullopt, "", "Welcome to Lumisa"},
        StartCase{"a_locale_it_does_not_speak", std::nullopt, std::nullopt, "de_DE.UTF-8",
                  "Welcome to Lumisa"},
        StartCase{"the_desktops", std::nullopt, std::nullopt, "fr_FR.UTF-8",
                  "Bienvenue dans Lumisa"},
        StartCase{"remembered_over_the_desktops", std::nullopt, 1, "fr_FR.UTF-8",
                  "مرحبًا بك في لوميسا", true},
        StartCase{"asked_over_all", "fr", 1, "ar_EG.UTF-8", "Bienvenue dans Lumisa"},
        StartCase{"asked_english", "en", 2, "ar", "Welcome to Lumisa"},
        StartCase{"urdu_desktop", std::nullopt, std::nullopt, "ur_PK.UTF-8", "لومیسا میں خوش آمدید",
                  true},
        StartCase{"turkish_desktop", std::nullopt, std::nullopt, "tr_TR", "Lumisa'ya hoş geldiniz"},
        StartCase{"indonesian_desktop", std::nullopt, std::nullopt, "id_ID",
                  "Selamat datang di Lumisa"},
        StartCase{"asked_urdu", "ur", 2, "tr_TR.UTF-8", "لومیسا میں خوش آمدید", true},
        StartCase{"asked_turkish", "tr", std::nullopt, "id_ID.UTF-8", "Lumisa'ya hoş geldiniz"},
        StartCase{"asked_indonesian", "id", 3, "", "Selamat datang di Lumisa"},
        StartCase{"remembered_urdu", std::nullopt, 3, "id_ID", "لومیسا میں خوش آمدید", true},
        StartCase{"arabic_right_to_left", "ar", std::nullopt, "", "مرحبًا بك في لوميسا", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumisa::testing
