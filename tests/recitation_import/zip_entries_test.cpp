// What the import takes from a zip: entries whose names could point outside the folder they are
// unpacked to are refused, and an entry is cut off where it unpacks past the bound, whatever its
// header says.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recitation_import/recording_source.h"
#include "recitation_import/sound_file.h"

namespace lumisa::recitation_import {
namespace {

namespace fs = std::filesystem;

class ZipEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumisa_zip_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A zip of entries, each holding `bytes` (deflated).
  fs::path write_zip(const std::vector<std::string>& names, const std::string& bytes) {
    const fs::path file = dir_ / "in.zip";
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const std::string& name : names) {
      zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
      const zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
      EXPECT_GE(i, 0) << name << ": " << zip_strerror(z);
      zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    }
    EXPECT_EQ(zip_close(z), 0);
    return file;
  }

  std::unique_ptr<RecordingSource> open(const fs::path& zip) {
    std::string error;
    auto source = RecordingSource::open(zip, RecordingKind::kVerse, error);
    EXPECT_TRUE(source) << error;
    return source;
  }

  fs::path dir_;
};

// ".." as any part of the name, a backslash (a separator where the zip was likely made), an
// absolute name or a drive letter: each could mean a place outside. Names that merely look alike
// are taken.
TEST_F(ZipEntriesTest, NamesThatCouldPointOutsideAreRefused) {
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"../078001.wav", true},
      {"a/../../078002.wav", true},
      {"a/../078003.wav", true},
      {"a/b/..", true},
      {"..", true},
      {"..\\078004.wav", true},
      {"a\\..\\..\\078005.wav", true},
      {"sub\\078006.wav", true},
      {"/tmp/078007.wav", true},
      {"//host/share/078008.wav", true},
      {"C:/078009.wav", true},
      {"c:078010.wav", true},
      {"D:\\078011.wav", true},
      {"078012.wav", false},
      {"Sheikh/078013.wav", false},
      {"..a/078014.wav", false},
      {"a../078015.wav", false},
      {"a/.../078016.wav", false},
      {"a/./078017.wav", false},
      {"a/..b/078018.wav", false},
      {"12:00/078019.wav", false},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.name);
  const auto source = open(write_zip(names, "RIFF"));
  ASSERT_TRUE(source);
  const SourceListing listing = source->list();
  constexpr const char* kPointsOutside =
      "refused: a name that points outside the folder it would be unpacked to";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool taken = std::any_of(listing.entries.begin(), listing.entries.end(),
                                   [&](const SourceEntry& e) { return e.shown == c.name; });
    const bool refused = std::any_of(
        listing.refused.begin(), listing.refused.end(),
        [&](const RefusedEntry& r) { return r.shown == c.name && r.reason == kPointsOutside; });
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(taken, !c.refused);
  }
}

// The sizes in the entry's local header (offset 22) and in the central directory (offset 24) of
// a zip of one entry, rewritten.
void lie_about_size(const fs::path& zip, uint32_t size) {
  std::string bytes;
  {
    std::ifstream in(zip, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(size >> (8 * i));
  };
  ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
  put(22);
  const size_t central = bytes.rfind(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  put(central + 24);
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
}

// An entry whose headers say 1000 bytes but that inflates to more than a recording may take is
// stopped while it unpacks, and nothing of it is left.
TEST_F(ZipEntriesTest, AnEntryIsCutOffWhereItUnpacksPastTheBoundWhateverItsHeaderSays) {
  const uint64_t cap = max_unpacked_bytes(RecordingKind::kVerse);
  const fs::path zip =
      write_zip({"078001.wav"}, std::string(static_cast<size_t>(cap + (4u << 20)), '\0'));
  lie_about_size(zip, 1000);
  const auto source = open(zip);
  ASSERT_TRUE(source);
  const SourceListing listing = source->list();
  ASSERT_EQ(listing.entries.size(), 1u) << "the header's size passes the bound";
  const fs::path temp = dir_ / "unpacked";
  try {
    source->materialise(listing.entries[0], temp);
    FAIL() << "unpacked in full";
  } catch (const RecordingError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("unpacks to more than the ", 0), 0u) << e.what();
  }
  EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
}  // namespace lumisa::recitation_import
