#include "platform/storage/pack_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/storage/asset_pack.h"

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

TEST(Crc32, GivesTheStandardCheckValueAndContinuesAcrossPieces) {
  // The check value of CRC-32 (as zlib and PNG have it) over the nine digits.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(""), 0u);
  // The second argument is the checksum of the bytes that came before: 12345 first and 6789 after
  // it must end at the value of the nine digits taken in one call.
  EXPECT_EQ(crc32("6789", crc32("12345")), 0xCBF43926u);
  // Long enough to go through the four-byte steps with a tail of each length.
  const std::string text = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(crc32(text), 0x414FA339u);
}

// Binary mode keeps the bytes as they are on disk, which the size and checksum tests depend on. A
// file that cannot be opened reads as an empty string, without an error.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the function returns.
void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Ring leaves out file_1x, rx and ry, and T_001_01 leaves out placeholder, to show what absent
// fields read as. Ring and T_001_01 also share a file with another entry, so the five entries name
// just four different files. 0.1 has no exact binary form and would show digits lost on the way
// through the index.
constexpr const char* kManifest = R"({"format": 1,
  "images": {"Dot": {"file": "images/Dot.png", "file_1x": "images/1x/Dot.png", "w": 40, "h": 20,
                     "rx": 12.5, "ry": 0.1},
             "Ring": {"file": "images/Dot.png", "w": 8, "h": 6}},
  "sounds": {"_001001": {"file": "sounds/_001001.opus", "ms": 100, "placeholder": true},
             "T_001_01": {"file": "sounds/_001001.opus", "ms": 2470.25}},
  "layouts": {"Screen": {"file": "layouts/Screen.json"}}})";

class PackIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised case is NAME/PARAM: one folder, not a folder in a folder that TearDown
    // would leave behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::path(::testing::TempDir()) / ("pack_index_test_" + name);
    fs::remove_all(dir_);
    for (const char* sub : {"images/1x", "sounds", "layouts", ".stamps"})
      fs::create_directories(dir_ / sub);
    write_text(dir_ / "manifest.json", kManifest);
    write_text(dir_ / "images" / "Dot.png", "\x89PNG\r\n\x1a\n-some-pixels-");
    write_text(dir_ / "images" / "1x" / "Dot.png", "\x89PNG\r\n\x1a\n-small-");
    write_text(dir_ / "sounds" / "_001001.opus", "OggS-some-sound");
    write_text(dir_ / "layouts" / "Screen.json", R"({"name": "Screen"})");
    write_text(dir_ / ".stamps" / "Dot.json", "{}");
    std::string error;
    ASSERT_TRUE(AssetPack::write_index(dir_, error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(PackIndexTest, ListsEveryFileButTheStampsAndOpensTheBuiltPack) {
  std::string error;
  const auto index = PackIndex::check(dir_, error);
  ASSERT_TRUE(index) << error;
  // The four files the manifest names and manifest.json itself; the stamp would be the sixth.
  EXPECT_EQ(index->size(), 5u);
  EXPECT_EQ(index->find(".stamps/Dot.json"), nullptr);
  const IndexedFile* dot = index->find("images/Dot.png");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->size, 21u);  // 8 bytes of signature and 13 of "pixels"
  EXPECT_EQ(dot->crc, crc32("\x89PNG\r\n\x1a\n-some-pixels-"));

  auto pack = AssetPack::open_checked(dir_, error);
  ASSERT_TRUE(pack) << error;
  ASSERT_NE(pack->image("Dot"), nullptr);
}

// At start the entries come from the index, not the manifest: they must be the manifest's, to the
// last bit of every number.
TEST_F(PackIndexTest, GivesTheManifestsEntriesWithoutReadingIt) {
  std::string error;
  auto from_index = AssetPack::open_checked(dir_, error);
  ASSERT_TRUE(from_index) << error;
  // Taken away after the index was written: nothing at start reads it but for its size.
  write_text(dir_ / "manifest.json", std::string(read_text(dir_ / "manifest.json").size(), ' '));
  // The manifest is now as many spaces as it had bytes: its size still matches the index, but
  // parsing it would fail. A pack that opens here took its entries from the index.
  auto again = AssetPack::open_checked(dir_, error);
  ASSERT_TRUE(again) << error;

  const ImageInfo* dot = again->image("Dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->file, dir_ / "images" / "Dot.png");
  EXPECT_EQ(dot->w, 40);
  EXPECT_EQ(dot->h, 20);
  EXPECT_EQ(dot->rx, 12.5);
  // Compared for equality, not nearness: the index has to write enough digits for the same double
  // to come back.
  EXPECT_EQ(dot->ry, 0.1);
  ASSERT_NE(again->image_1x("Dot"), nullptr);
  EXPECT_EQ(*again->image_1x("Dot"), dir_ / "images" / "1x" / "Dot.png");
  EXPECT_EQ(again->image_1x("Ring"), nullptr);
  ASSERT_NE(again->image("Ring"), nullptr);
  EXPECT_EQ(again->image("Ring")->rx, 0);
  const SoundInfo* verse = again->sound("_001001");
  const SoundInfo* tafsir = again->sound("T_001_01");
  ASSERT_TRUE(verse && tafsir);
  EXPECT_EQ(verse->ms, 100);
  EXPECT_TRUE(verse->placeholder);
  EXPECT_EQ(tafsir->ms, 2470.25);
  EXPECT_FALSE(tafsir->placeholder);
  EXPECT_EQ(tafsir->file, dir_ / "sounds" / "_001001.opus");
  ASSERT_TRUE(again->layout_file("Screen"));
  EXPECT_EQ(*again->layout_file("Screen"), dir_ / "layouts" / "Screen.json");
  EXPECT_EQ(again->image_names(), (std::vector<std::string>{"Dot", "Ring"}));
  // Byte order, not the manifest's order: T (0x54) sorts before the underscore (0x5F).
  EXPECT_EQ(again->sound_names(), (std::vector<std::string>{"T_001_01", "_001001"}));
  EXPECT_EQ(again->layout_names(), (std::vector<std::string>{"Screen"}));
}

// Each way a pack can stop matching its index is refused when it is opened, with the file named.
struct Spoiled {
  // Becomes the last part of the test's name, so it may hold just letters, digits and underscores.
  const char* what;
  std::function<void(const fs::path& dir)> spoil;
  const char* file;  // relative to the pack, the one the message must name
  const char* why;   // part of the message
};

// The fixture already brings ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PackIndexMismatch : public PackIndexTest, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(PackIndexMismatch, IsRefusedNamingTheFile) {
  GetParam().spoil(dir_);
  std::string error;
  EXPECT_FALSE(AssetPack::open_checked(dir_, error));
  // The colon and space after the path keep a longer path that merely starts the same from
  // passing.
  EXPECT_NE(error.find((dir_ / GetParam().file).string() + ": "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

// The first cases change the pack's files under a good index, the later ones the index itself.
// Where an index is written by hand with a correct end line, the refusal has to come from the
// check on its contents and not from the checksum.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackIndexMismatch,
    ::testing::Values(
        Spoiled{"file_grown",
                [](const fs::path& d) {
                  // "OggS-some-sound" is 15 bytes, and 4 more make the 19 of the message.
                  std::ofstream(d / "sounds" / "_001001.opus", std::ios::app) << "more";
                },
                "sounds/_001001.opus", "19 bytes where the pack's index says 15"},
        Spoiled{"file_cut_short",
                [](const fs::path& d) { fs::resize_file(d / "images" / "Dot.png", 8); },
                "images/Dot.png", "cut short"},
        Spoiled{"file_missing",
                [](const fs::path& d) { fs::remove(d / "layouts" / "Screen.json"); },
                "layouts/Screen.json", "missing"},
        Spoiled{"file_now_a_folder",
                [](const fs::path& d) {
                  // The file has to go first, because a directory cannot be made over it. The path
                  // then still exists, so a check for existence alone would pass.
                  fs::remove(d / "layouts" / "Screen.json");
                  fs::create_directory(d / "layouts" / "Screen.json");
                },
                "layouts/Screen.json", "not a regular file"},
        Spoiled{
            "manifest_grown",
            [](const fs::path& d) { std::ofstream(d / "manifest.json", std::ios::app) << "\n"; },
            "manifest.json", "cut short since the pack was built"},
        Spoiled{"index_missing", [](const fs::path& d) { fs::remove(d / "index"); }, "index",
                "missing"},
        Spoiled{"index_damaged",
                [](const fs::path& d) {
                  std::string text = read_text(d / "index");
                  // One letter changes and the length does not, so the checksum is what has to
                  // notice.
                  text[text.find("images/Dot.png")] = 'I';
                  write_text(d / "index", text);
                },
                "index", "checksum does not match"},
        Spoiled{"index_cut_short",
                [](const fs::path& d) {
                  const std::string text = read_text(d / "index");
                  // An end line as the cases below write it takes 13 bytes: "end ", eight hex
                  // digits and a newline. Cutting 10 leaves the bare word "end".
                  write_text(d / "index", text.substr(0, text.size() - 10));
                },
                "index", "cut short"},
        Spoiled{"index_of_another_version",
                [](const fs::path& d) { write_text(d / "index", "lumisa-pack-index 0\nend 0\n"); },
                "index", "not an index of this version"},
        Spoiled{"index_climbing_out",
                [](const fs::path& d) {
                  // A well-formed index whose checksum holds, naming a file outside the pack.
                  std::string body = "lumisa-pack-index 1\n4 00000000 ../secret\n";
                  char end[20];
                  // The checksum covers each byte before the end line, the last newline included.
                  // The text needs 14 bytes with its NUL, so 20 are enough.
                  std::snprintf(end, sizeof end, "end %08x\n", crc32(body));
                  write_text(d / "index", body + end);
                },
                "index", "\"../secret\" is not a pack file"},
        Spoiled{"index_entry_of_an_unlisted_file",
                [](const fs::path& d) {
                  std::string body =
                      "lumisa-pack-index 1\n21 00000000 images/Dot.png\n"
                      "image Dot 1 1 0 0 images/Other.png -\n";
                  char end[20];
                  std::snprintf(end, sizeof end, "end %08x\n", crc32(body));
                  write_text(d / "index", body + end);
                },
                "index", "line 3: an image's file is not in the index"}),
    [](const ::testing::TestParamInfo<Spoiled>& info) { return std::string(info.param.what); });

// A file that kept its size but not its bytes passes the start-up check; it is caught when it is
// read for use.
TEST_F(PackIndexTest, BytesThatKeptTheirSizeAreCaughtWhenRead) {
  std::string error;
  auto pack = AssetPack::open_checked(dir_, error);
  ASSERT_TRUE(pack) << error;
  const fs::path dot = pack->image("Dot")->file;
  std::string bytes = read_text(dot);
  EXPECT_TRUE(pack->verify(dot, bytes, error)) << error;
  // Offset 10 lies behind the 8 signature bytes, in "-some-pixels-": the "o" becomes an "n". Just
  // the copy in memory changes, which shows that verify() judges the bytes it is handed and uses
  // the path to find their entry.
  bytes[10] ^= 1;
  EXPECT_FALSE(pack->verify(dot, bytes, error));
  EXPECT_NE(error.find(dot.string() + ": changed since the pack was built"), std::string::npos)
      << error;

  // A pack opened without its index (tools, tests) holds nothing against it.
  auto plain = AssetPack::open(dir_, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(plain->verify(dot, bytes, error));
}

}  // namespace
}  // namespace lumisa::platform
