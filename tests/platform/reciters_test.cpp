// A reciter's check at start: files whose times moved (a copy, a restore from a backup) are read
// once and found good, and the next start goes by what that check recorded, reading nothing;
// a file changed after it is still caught, whatever its times were set to.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/storage/pack_index.h"
#include "platform/storage/reciters.h"
#include "tests/support/temp_dir.h"

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"sounds/_078001.opus", "sounds/_078002.opus", "sounds/T_078_01.opus"};

void write_bytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets a file's modification time, as a copy that keeps no times (or a restore) leaves it.
void set_mtime(const fs::path& file, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

int64_t ctime_ns(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Until the clock that stamps files has moved past every file's last change: what a person's
// next start, seconds or days later, finds.
void let_the_clock_move(const fs::path& dir) {
  int64_t latest = 0;
  for (const char* f : kFiles) latest = std::max(latest, ctime_ns(dir / f));
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec > latest) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class ReciterCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = data_.path() / "reciters" / "Family";
    std::string table;
    int ms = 1000;
    for (const char* f : kFiles) {
      write_bytes(dir_ / f, std::string(3000, 'a') + f);
      table +=
          reciter_sound_line(fs::path(f).stem().string(), ms += 100, f, file_mtime_ns(dir_ / f));
    }
    std::string error;
    ASSERT_TRUE(PackIndex::write(dir_, error, table)) << error;
  }
  std::optional<ReciterSounds> open() {
    error_.clear();
    return ReciterLibrary(data_.path()).open("Family", error_);
  }

  testing::TempDir data_;
  fs::path dir_;
  std::string error_;
};

TEST_F(ReciterCheck, FilesAsImportedAreNeverRead) {
  const auto first = open();
  ASSERT_TRUE(first) << error_;
  EXPECT_EQ(first->sounds.size(), std::size(kFiles));
  EXPECT_EQ(first->files_read, 0);
}

TEST_F(ReciterCheck, MovedTimesAreReadOnceAndTheNextStartReadsNothing) {
  set_mtime(dir_ / kFiles[0], 1000000000);
  set_mtime(dir_ / kFiles[2], 1000000000);
  let_the_clock_move(dir_);
  const auto first = open();
  ASSERT_TRUE(first) << error_;
  EXPECT_EQ(first->files_read, 2);
  const auto second = open();
  ASSERT_TRUE(second) << error_;
  EXPECT_EQ(second->files_read, 0);
  EXPECT_EQ(second->sounds.size(), std::size(kFiles));

  // Another file's time moves too: only that one is read.
  set_mtime(dir_ / kFiles[1], 1100000000);
  let_the_clock_move(dir_);
  const auto third = open();
  ASSERT_TRUE(third) << error_;
  EXPECT_EQ(third->files_read, 1);
  EXPECT_EQ(open()->files_read, 0);
}

// Changed after the check, in place and of the same size, with its time put back to the one the
// check saw: the record no longer fits it, so it is read, and refused.
TEST_F(ReciterCheck, AFileChangedAfterTheCheckIsCaughtWhateverItsTimes) {
  const fs::path file = dir_ / kFiles[0];
  set_mtime(file, 1000000000);
  let_the_clock_move(dir_);
  ASSERT_TRUE(open()) << error_;
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(10);
    f.put('!');
  }
  set_mtime(file, 1000000000);
  const auto after = open();
  EXPECT_FALSE(after);
  EXPECT_EQ(error_, file.string() + ": changed since the reciter was imported");
}

// The record is only a hint: damaged, it costs a read and nothing else.
TEST_F(ReciterCheck, ADamagedRecordIsReadAgainAndMended) {
  set_mtime(dir_ / kFiles[0], 1000000000);
  let_the_clock_move(dir_);
  ASSERT_TRUE(open()) << error_;
  write_bytes(dir_ / kReciterCheckedFileName, "lumisa-reciter-checked 1\nsounds/_078001.opus x\n");
  const auto again = open();
  ASSERT_TRUE(again) << error_;
  EXPECT_EQ(again->files_read, 1);
  EXPECT_EQ(open()->files_read, 0);
}

}  // namespace
}  // namespace lumisa::platform
