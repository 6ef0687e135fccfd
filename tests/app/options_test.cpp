/*
 * Checks how command-line arguments become an Options value and how that value is carried into
 * platform::Settings. The tests go through the local parse helper, which hands a brace list to
 * parse_options. Accepted lines are checked field by field, and apply_settings is run on top of
 * the build's defaults to show what it changes and what it leaves. Refused lines sit in a table
 * that pairs the arguments with the exact error text.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumisa::app {
namespace {

// The list holds options only, with no program name in front, and `{}` stands for a run without
// any. The span views the vector, which lives until parse returns.
bool parse(std::vector<const char*> args, Options& out, std::string& error) {
  return parse_options(std::span<const char* const>(args.data(), args.size()), out, error);
}

TEST(OptionsTest, ReadsEveryOptionInBothSpellings) {
  Options o;
  std::string error;
  // Mixes "--name value" with "--name=value". --headless is accepted here because --script comes
  // with it; alone it is one of the refused cases below.
  ASSERT_TRUE(parse({"--windowed",
                     "--headless",
                     "--script",
                     "j.lumisa",
                     "--trace=-",
                     "--seed",
                     "42",
                     "--data-dir",
                     "/tmp/d",
                     "--assets=/tmp/pack",
                     "--promo-base",
                     "https://127.0.0.1/promo",
                     "--developer-page",
                     "https://127.0.0.1/dev",
                     "--ads",
                     "demo",
                     "--debug",
                     "--software-renderer",
                     "--parental-gate",
                     "off"},
                    o, error))
      << error;
  EXPECT_TRUE(o.windowed && o.headless && o.debug && o.software_renderer);
  EXPECT_EQ(o.script, std::filesystem::path("j.lumisa"));
  EXPECT_EQ(o.trace, "-");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.data_dir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(o.assets, std::filesystem::path("/tmp/pack"));
  // Promotion entries are named relative to the base, so it gains its closing '/'.
  EXPECT_EQ(o.promo_base, "https://127.0.0.1/promo/");
  EXPECT_EQ(o.developer_page, "https://127.0.0.1/dev");
  EXPECT_EQ(o.ads, AdsKind::Demo);
  EXPECT_FALSE(o.parental_gate);

  Options plain;
  // Parsed into a fresh Options, so the values checked next are the defaults and not leftovers
  // from o.
  ASSERT_TRUE(parse({}, plain, error));
  EXPECT_FALSE(plain.headless || plain.script || plain.trace);
  EXPECT_EQ(plain.seed, 1u);
  EXPECT_EQ(plain.ads, AdsKind::None);
  EXPECT_TRUE(plain.parental_gate);  // a child's run asks a grown-up before any link
  EXPECT_FALSE(plain.effects) << "no option must leave the remembered choice alone";

  // The last of the two effect switches wins.
  ASSERT_TRUE(parse({"--effects", "--no-effects"}, o, error)) << error;
  EXPECT_EQ(o.effects, false);
  ASSERT_TRUE(parse({"--no-effects", "--effects"}, o, error)) << error;
  // o still held false from the parse before, so this also shows that a later parse replaces an
  // earlier choice.
  EXPECT_EQ(o.effects, true);
}

// The desktop and the browser both hand the options on through apply_settings: what is given
// reaches the settings, and what is not leaves the build's own.
TEST(OptionsTest, GivenOptionsReachTheSettingsAndTheRestStayTheBuilds) {
  Options given;
  std::string error;
  ASSERT_TRUE(parse({"--lang", "fr", "--no-effects", "--repeat", "3", "--parental-gate", "off",
                     "--promo-base", "http://127.0.0.1:8/promo/"},
                    given, error))
      << error;
  // Starting from the defaults matters because apply_settings only writes what was given.
  platform::Settings settings = platform::default_settings();
  apply_settings(given, settings);
  EXPECT_EQ(settings.language, "fr");
  // An empty optional does not equal false, so this passes only if the switch was really stored.
  EXPECT_EQ(settings.effects, false);
  EXPECT_EQ(settings.repeat, 3);
  EXPECT_FALSE(settings.parental_gate);
  // The base was given with its closing '/', and it must not gain a second one.
  EXPECT_EQ(settings.promo_base, "http://127.0.0.1:8/promo/");

  Options none;
  ASSERT_TRUE(parse({}, none, error)) << error;
  const platform::Settings defaults = platform::default_settings();
  // Puts the defaults back; otherwise the values applied above would still be there and hide what
  // an empty Options does.
  settings = defaults;
  apply_settings(none, settings);
  EXPECT_EQ(settings.language, std::nullopt);
  EXPECT_EQ(settings.effects, std::nullopt);
  EXPECT_EQ(settings.repeat, std::nullopt);
  EXPECT_TRUE(settings.parental_gate);
  // Compared with the defaults rather than with literals, so the test holds whatever addresses the
  // build carries.
  EXPECT_EQ(settings.promo_base, defaults.promo_base);
  EXPECT_EQ(settings.developer_page, defaults.developer_page);
}

TEST(OptionsTest, HelpAndVersionNeedNothingElse) {
  Options o;
  std::string error;
  // --headless without --script is an error on its own, so this shows that asking for help lifts
  // that demand.
  ASSERT_TRUE(parse({"--headless", "--help"}, o, error)) << error;
  EXPECT_TRUE(o.help);
  ASSERT_TRUE(parse({"--version"}, o, error)) << error;
  EXPECT_TRUE(o.version);
}

// One refused command line and the whole message it must produce.
struct BadCase {
  std::vector<const char*> args;
  const char* error;
};

class BadOptionsTest : public ::testing::TestWithParam<BadCase> {};

// The text is compared in full, so rewording a message in the parser means changing its row here
// as well.
TEST_P(BadOptionsTest, AreRefusedWithAClearMessage) {
  Options o;
  std::string error;
  EXPECT_FALSE(parse(GetParam().args, o, error));
  EXPECT_EQ(error, GetParam().error);
}

// Each row runs as a test of its own. The rows with "-1" and "12abc" show that the whole seed
// value must be digits, and "--trace=" that an empty value counts as a missing one. A switch
// refuses a value even when it looks like agreement, as in "--windowed=yes".
INSTANTIATE_TEST_SUITE_P(
    Refused, BadOptionsTest,
    ::testing::Values(
        BadCase{{"--fullscreen"}, "unknown option --fullscreen"},
        BadCase{{"-x"}, "unknown option -x"},
        BadCase{{"journey.lumisa"}, "unexpected argument \"journey.lumisa\""},
        BadCase{{"--script"}, "--script needs a value"},
        BadCase{{"--trace="}, "--trace needs a value"},
        BadCase{{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0"},
        BadCase{{"--seed", "12abc"}, "--seed: \"12abc\" is not a whole number from 0"},
        BadCase{{"--ads", "banner"}, "--ads: \"banner\" is not none, demo or test"},
        BadCase{{"--parental-gate", "no"}, "--parental-gate: \"no\" is not on or off"},
        BadCase{{"--promo-base", "ftp://127.0.0.1/"},
                "--promo-base: \"ftp://127.0.0.1/\" is not an http or https address"},
        BadCase{{"--windowed=yes"}, "--windowed takes no value"},
        BadCase{{"--no-effects=1"}, "--no-effects takes no value"},
        BadCase{{"--headless"}, "--headless needs --script FILE"}));

}  // namespace
}  // namespace lumisa::app
