/*
 * Tests how an asset pack is opened, queried and guarded. The fixture gives a test its own folder,
 * the test writes a manifest into it, and AssetPack::open returns either a pack or null with an
 * error that names the path and the fault. Lookups by name then give image, sound and layout
 * entries, whose files are checked separately through check_file. The parameterised suite feeds
 * broken manifests through the same path, and the last test puts FIFOs, folders and links where
 * regular files belong.
 */
#include "platform/storage/asset_pack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

// Owns the pack folder of one test. The folder starts out empty, with no manifest, so a test must
// write one before it can expect AssetPack::open to succeed.
class AssetPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised case is NAME/PARAM: one folder, not a folder in a folder that TearDown
    // would leave behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // For example, RejectNamingTheEntryAndTheFault/3 becomes RejectNamingTheEntryAndTheFault_3.
    std::replace(name.begin(), name.end(), '/', '_');
    // The name leaves out the suite, so tests on this fixture that may run at the same time need
    // different names, or one would delete the other's folder.
    dir_ = fs::path(::testing::TempDir()) / ("asset_pack_test_" + name);
    // Clears what a run that ended before its TearDown may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the caller opens the pack. It replaces an earlier manifest, and it follows a link if one
  // stands at that path.
  void write_manifest(const std::string& text) { std::ofstream(dir_ / "manifest.json") << text; }

  fs::path dir_;
};

// A manifest that must be accepted. It covers the optional fields both ways: Dot has a
// registration point and Plain has none, _001001 is marked as a placeholder and T_078_01 says
// nothing about it. None of the listed files exist unless a test creates them.
constexpr const char* kGood = R"({"format": 1,
  "images": {"Dot": {"file": "images/Dot.png", "w": 40, "h": 20, "rx": 10, "ry": 5},
             "Plain": {"file": "images/Plain.png", "w": 8, "h": 8}},
  "sounds": {"_001001": {"file": "sounds/_001001.opus", "ms": 1234.5, "placeholder": true},
             "T_078_01": {"file": "sounds/T_078_01.opus", "ms": 60000}},
  "layouts": {"Screen": {"file": "layouts/Screen.json"}}})";

TEST_F(AssetPackTest, ReadsTheManifestAndResolvesFilesInThePack) {
  write_manifest(kGood);
  std::string error;
  auto pack = AssetPack::open(dir_, error);
  ASSERT_NE(pack, nullptr) << error;
  EXPECT_TRUE(pack->dir().is_absolute());
  const ImageInfo* dot = pack->image("Dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->file, (pack->dir() / "images" / "Dot.png"));
  EXPECT_TRUE(dot->file.is_absolute());
  // bounds() is relative to the registration point: rx 10 and ry 5 put the top left corner at -10,
  // -5, while the width stays 40.
  const Rect b = dot->bounds();
  EXPECT_EQ(b.x, -10);
  EXPECT_EQ(b.y, -5);
  EXPECT_EQ(b.w, 40);
  EXPECT_EQ(pack->image("Plain")->rx, 0);
  EXPECT_EQ(pack->image("Nope"), nullptr);
  ASSERT_NE(pack->sound("_001001"), nullptr);
  EXPECT_DOUBLE_EQ(pack->sound("_001001")->ms, 1234.5);
  EXPECT_TRUE(pack->sound("_001001")->placeholder);
  EXPECT_FALSE(pack->sound("T_078_01")->placeholder);
  EXPECT_EQ(pack->layout_file("Screen"), pack->dir() / "layouts" / "Screen.json");
  // An unknown layout gives nullopt, where an unknown image or sound gives a null pointer.
  EXPECT_EQ(pack->layout_file("Other"), std::nullopt);
  EXPECT_EQ(pack->image_names(), (std::vector<std::string>{"Dot", "Plain"}));
  // Names come back in byte order, not manifest order: 'T' is 84 and '_' is 95, so T_078_01
  // precedes _001001.
  EXPECT_EQ(pack->sound_names(), (std::vector<std::string>{"T_078_01", "_001001"}));
  EXPECT_EQ(pack->layout_names(), (std::vector<std::string>{"Screen"}));

  // An image can also be added after opening, with an absolute file outside the pack. This test
  // never creates that file; only the entry is looked up.
  pack->add_image("promo_1", ImageInfo{"/tmp/promo_1.png", 300, 100, 0, 0});
  ASSERT_NE(pack->image("promo_1"), nullptr);
  EXPECT_EQ(pack->image("promo_1")->w, 300);
}

// A reciter's sounds replace the pack's of the same names, and only those; a later choice starts
// again from the pack's own, so choosing another reciter or none leaves nothing of the first.
TEST_F(AssetPackTest, AReciterReplacesItsSoundsUntilAnotherChoice) {
  write_manifest(kGood);
  std::string error;
  auto pack = AssetPack::open(dir_, error);
  ASSERT_NE(pack, nullptr) << error;
  // A sibling of the pack's folder, so its files lie outside the pack. TearDown does not remove
  // it, which is why the test does so at its end.
  const fs::path reciter = dir_.parent_path() / (dir_.filename().string() + "_reciter");
  fs::create_directories(reciter);
  std::ofstream(reciter / "a.opus") << "x";
  // One name the manifest has and one it lacks, so the count returned below is of sounds replaced,
  // not of sounds offered.
  const std::map<std::string, SoundInfo, std::less<>> sounds{
      {"_001001", {reciter / "a.opus", 2000, false}}, {"_999999", {reciter / "b.opus", 10, false}}};
  EXPECT_EQ(pack->use_sounds(reciter, sounds), 1) << "a name the pack lacks is left out";
  // The whole entry is swapped: the length goes from 1234.5 to 2000 and the placeholder flag from
  // true to false.
  EXPECT_EQ(pack->sound("_001001")->ms, 2000);
  EXPECT_FALSE(pack->sound("_001001")->placeholder);
  EXPECT_EQ(pack->sound("_999999"), nullptr);
  EXPECT_EQ(pack->sound("T_078_01")->ms, 60000);
  std::string why;
  // Choosing a reciter also makes check_file accept files in the reciter's folder.
  EXPECT_TRUE(pack->check_file(reciter / "a.opus", why)) << why;

  // An empty folder with an empty map means no reciter: nothing is replaced, so the count is 0,
  // and the manifest's own entries return.
  EXPECT_EQ(pack->use_sounds({}, {}), 0);
  EXPECT_DOUBLE_EQ(pack->sound("_001001")->ms, 1234.5);
  EXPECT_TRUE(pack->sound("_001001")->placeholder);
  EXPECT_FALSE(pack->check_file(reciter / "a.opus", why)) << "outside the pack again";
  fs::remove_all(reciter);
}

TEST_F(AssetPackTest, AMissingPackOrManifestIsNamed) {
  std::string error;
  EXPECT_EQ(AssetPack::open(dir_ / "nowhere", error), nullptr);
  EXPECT_EQ(error, (dir_ / "nowhere").string() + ": the asset pack folder does not exist");
  // SetUp made the folder but no manifest was written, so this is the second kind of absence, and
  // its message carries the system's reason.
  EXPECT_EQ(AssetPack::open(dir_, error), nullptr);
  EXPECT_EQ(error, (dir_ / "manifest.json").string() +
                       ": cannot be read: No such file or directory (is the pack built?)");
}

// One manifest that must be refused. `what` labels the case in a failure message, and `error` need
// only be the beginning of the message after the path.
struct BadManifest {
  const char* what;
  const char* text;
  const char* error;  // what follows "DIR/manifest.json: "
};

// Joins the folder handling of AssetPackTest with a BadManifest parameter; the cases come from the
// instantiation below.
class AssetPackChecks : public AssetPackTest, public ::testing::WithParamInterface<BadManifest> {};

TEST_P(AssetPackChecks, RejectNamingTheEntryAndTheFault) {
  const BadManifest& c = GetParam();
  write_manifest(c.text);
  std::string error;
  EXPECT_EQ(AssetPack::open(dir_, error), nullptr) << c.what;
  const std::string prefix = (dir_ / "manifest.json").string() + ": ";
  // This has to stop the test on failure, because substr below throws when the error is shorter
  // than the prefix.
  ASSERT_EQ(error.rfind(prefix, 0), 0u) << error;
  // Cuts the message to the length of the expected text before comparing. With "malformed JSON: "
  // only those 16 characters are fixed, and the parser's own words after them may vary.
  EXPECT_EQ(error.substr(prefix.size(), std::string(c.error).size()), c.error) << error;
}

// Joined by the compiler to the raw string before it. That string must close its "images" object
// but leave the outer object open: this adds the comma, the two empty sections and the last brace.
#define SECTIONS_AFTER_IMAGES R"(, "sounds": {}, "layouts": {}})"

// Apart from the first two, the cases are JSON objects with one thing wrong, so the expected
// message can be tied to that fault. The numeric ones go past a bound clearly: a height of 16000
// against 4096, an rx of 3e9, which would not fit a 32-bit int, and 8.64e9 ms against 14400000,
// which is four hours. When adding a case, keep the rest of its manifest valid, or another check
// may answer first.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetPackChecks,
    ::testing::Values(
        BadManifest{"malformed JSON", R"({"format": 1, "images": {)", "malformed JSON: "},
        BadManifest{"not an object", "[]", "must hold a JSON object"},
        BadManifest{"no format", R"({"images": {}, "sounds": {}, "layouts": {}})",
                    "\"format\" must be 1"},
        BadManifest{"another format", R"({"format": 2, "images": {}, "sounds": {}, "layouts": {}})",
                    "\"format\" must be 1"},
        BadManifest{"a missing section", R"({"format": 1, "images": {}, "layouts": {}})",
                    "\"sounds\" is missing"},
        BadManifest{"a section of the wrong type",
                    R"({"format": 1, "images": [], "sounds": {}, "layouts": {}})",
                    "\"images\" must be an object"},
        BadManifest{"an entry that is not an object",
                    R"({"format": 1, "images": {"Dot": "Dot.png"})" SECTIONS_AFTER_IMAGES,
                    "images.Dot: must be an object"},
        BadManifest{"no file",
                    R"({"format": 1, "images": {"Dot": {"w": 1, "h": 1}})" SECTIONS_AFTER_IMAGES,
                    "images.Dot: \"file\" (a string) is missing"},
        BadManifest{
            "an absolute file",
            R"({"format": 1, "images": {"Dot": {"file": "/etc/passwd", "w": 1, "h": 1}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"file\" must be relative to the pack"},
        BadManifest{"a file that climbs out",
                    R"({"format": 1, "images": {},
                        "sounds": {"s": {"file": "sounds/../../secret.opus", "ms": 1}},
                        "layouts": {}})",
                    "sounds.s: \"file\" may not contain \"..\""},
        BadManifest{"a layout that climbs out",
                    R"({"format": 1, "images": {}, "sounds": {},
                        "layouts": {"L": {"file": "../L.json"}}})",
                    "layouts.L: \"file\" may not contain \"..\""},
        BadManifest{
            "an empty file",
            R"({"format": 1, "images": {"Dot": {"file": "", "w": 1, "h": 1}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"file\" is empty"},
        BadManifest{
            "no width",
            R"({"format": 1, "images": {"Dot": {"file": "a.png", "h": 1}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"w\" (a number) is missing"},
        BadManifest{
            "a width that is text",
            R"({"format": 1, "images": {"Dot": {"file": "a.png", "w": "1", "h": 1}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"w\" must be a number"},
        BadManifest{
            "a negative size",
            R"({"format": 1, "images": {"Dot": {"file": "a.png", "w": -1, "h": 1}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"w\" must be 0..4096"},
        BadManifest{"a sound without length",
                    R"({"format": 1, "images": {}, "sounds": {"s": {"file": "s.opus"}},
                        "layouts": {}})",
                    "sounds.s: \"ms\" (a number) is missing"},
        BadManifest{"placeholder not a boolean",
                    R"({"format": 1, "images": {},
                        "sounds": {"s": {"file": "s.opus", "ms": 1, "placeholder": "yes"}},
                        "layouts": {}})",
                    "sounds.s: \"placeholder\" must be true or false"},
        // Numbers are bounded where they are read: none may overflow a cast or ask for a surface
        // without end, and one past a double's range is a JSON error, not an escape.
        BadManifest{
            "a number past a double's range",
            R"({"format": 1, "images": {"Dot": {"file": "a.png", "w": 1e400, "h": 1}})" SECTIONS_AFTER_IMAGES,
            "malformed JSON: "},
        BadManifest{
            "a picture wider than any screen",
            R"({"format": 1, "images": {"Dot": {"file": "a.png", "w": 8, "h": 16000}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"h\" must be 0..4096"},
        BadManifest{
            "a registration point past the bound",
            R"({"format": 1, "images": {"Dot": {"file": "a.png", "w": 8, "h": 8, "rx": 3e9}})" SECTIONS_AFTER_IMAGES,
            "images.Dot: \"rx\" must be -100000..100000"},
        BadManifest{
            "a sound of a hundred days",
            R"({"format": 1, "images": {}, "sounds": {"s": {"file": "s.opus", "ms": 8.64e9}},
                        "layouts": {}})",
            "sounds.s: \"ms\" must be 0..14400000"}));

#undef SECTIONS_AFTER_IMAGES

// Only regular files inside the pack's folder are read: a FIFO would block the app for ever, a
// link out of the folder would read whatever it points at.
TEST_F(AssetPackTest, OnlyRegularFilesInsideThePackAreRead) {
  std::string error;
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo((dir_ / "manifest.json").c_str(), 0600), 0);
  EXPECT_EQ(AssetPack::open(dir_, error), nullptr);
  EXPECT_EQ(error, (dir_ / "manifest.json").string() + ": is not a regular file (a FIFO)");
  // The same path is used for the next kind of file, and create_directory needs it free.
  fs::remove(dir_ / "manifest.json");

  fs::create_directory(dir_ / "manifest.json");
  EXPECT_EQ(AssetPack::open(dir_, error), nullptr);
  EXPECT_EQ(error, (dir_ / "manifest.json").string() + ": is a folder, not a file");
  fs::remove(dir_ / "manifest.json");

  // The path starts with the same characters as the pack's own, so a containment check that merely
  // compared string prefixes would take this folder for the inside of the pack.
  const fs::path outside = dir_.string() + "-outside";
  fs::create_directories(outside);
  // The content is valid, so the refusal below can only come from where the link leads.
  std::ofstream(outside / "manifest.json") << kGood;
  fs::create_symlink(outside / "manifest.json", dir_ / "manifest.json");
  EXPECT_EQ(AssetPack::open(dir_, error), nullptr);
  EXPECT_NE(error.find("manifest.json: leads out of the pack's folder"), std::string::npos)
      << error;
  // The link must go before write_manifest, which would otherwise write through it into the
  // outside folder and leave the pack's manifest a link.
  fs::remove(dir_ / "manifest.json");

  // The entries' files are checked where they are opened.
  write_manifest(kGood);
  // Opening succeeds although none of the listed files exist yet.
  auto pack = AssetPack::open(dir_, error);
  ASSERT_NE(pack, nullptr) << error;
  fs::create_directories(dir_ / "images");
  fs::create_directories(dir_ / "sounds");
  fs::create_directories(dir_ / "layouts");
  std::ofstream(dir_ / "images" / "Dot.png") << "png";
  // The relative target is resolved from the link's own folder, so it leads to images/Dot.png.
  fs::create_symlink("Dot.png", dir_ / "images" / "Plain.png");  // a link inside is fine
  ASSERT_EQ(::mkfifo((dir_ / "sounds" / "_001001.opus").c_str(), 0600), 0);
  fs::create_symlink(outside / "manifest.json", dir_ / "layouts" / "Screen.json");
  EXPECT_TRUE(pack->check_file(pack->image("Dot")->file, error)) << error;
  EXPECT_TRUE(pack->check_file(pack->image("Plain")->file, error)) << error;
  EXPECT_FALSE(pack->check_file(pack->sound("_001001")->file, error));
  // check_file gives the bare reason; the errors from open put the path before it.
  EXPECT_EQ(error, "is not a regular file (a FIFO)");
  EXPECT_FALSE(pack->check_file(*pack->layout_file("Screen"), error));
  EXPECT_EQ(error.rfind("leads out of the pack's folder", 0), 0u) << error;
  EXPECT_FALSE(pack->check_file(pack->sound("T_078_01")->file, error));  // missing
  // This folder lies beside the pack's, out of TearDown's reach.
  fs::remove_all(outside);
}

}  // namespace
}  // namespace lumisa::platform
