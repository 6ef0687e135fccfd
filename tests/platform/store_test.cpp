#include "platform/storage/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "lumisa-store-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class StoreTest : public ::testing::Test {
 protected:
  std::optional<double> reopen(std::string_view store, std::string_view key) {
    Trace quiet;
    FolderStoreProvider fresh(dir_path(), quiet);
    return fresh.open(store).get(key);
  }
  fs::path dir_path() const { return tmp.path() / "data" / "lumisa"; }

  TempDir tmp;
  std::ostringstream out;
  Trace trace{&out};
};

TEST_F(StoreTest, WrittenValuesComeBackInANewRun) {
  {
    FolderStoreProvider stores(dir_path(), trace);  // the folder does not exist yet
    LocalStore& s = stores.open("repe3_");
    EXPECT_EQ(&s, &stores.open("repe3_"));
    EXPECT_FALSE(s.get("BL_Quran"));
    s.set("BL_Quran", -1234.5);
    s.set("other", 3);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(out.str(), "0 store-write repe3_ BL_Quran -1234.5\n0 store-write repe3_ other 3\n");
    s.set("BL_Quran", 7);  // not flushed: not kept
  }
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), -1234.5);
  EXPECT_EQ(reopen("repe3_", "other"), 3);
  EXPECT_FALSE(reopen("another", "BL_Quran"));
}

TEST_F(StoreTest, UnreadableFilesReadAsEmpty) {
  const struct {
    const char* what;
    const char* text;  // nullptr: no file at all
  } cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"truncated", "{\"BL_Quran\": -12"},
      {"cut after the colon", "{\"BL_Quran\":"},
      {"string value", "{\"BL_Quran\": \"-12\"}"},
      {"null value", "{\"BL_Quran\": null}"},
      {"one good, one bad", "{\"a\": 1, \"BL_Quran\": [1]}"},
      {"not json", "BL_Quran=-12"},
      {"array", "[-12]"},
      {"bare number", "-12"},
      {"overflowing number", "{\"BL_Quran\": 1e999}"},
      {"binary", "\x01\xff\xfe{"},
  };
  fs::create_directories(dir_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir_path() / "repe3_.json";
    fs::remove(file);
    if (c.text) write_file(file, c.text);
    Trace quiet;
    FolderStoreProvider stores(dir_path(), quiet);
    LocalStore& s = stores.open("repe3_");
    EXPECT_FALSE(s.get("BL_Quran"));
    EXPECT_FALSE(s.get("a"));
    // And it can be written over with good data.
    s.set("BL_Quran", 5);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(reopen("repe3_", "BL_Quran"), 5);
  }
}

TEST_F(StoreTest, FailedWriteLeavesThePreviousFileIntact) {
  FolderStoreProvider stores(dir_path(), trace);
  LocalStore& s = stores.open("repe3_");
  s.set("BL_Quran", 1);
  ASSERT_TRUE(s.flush());
  const std::string before = read_file(dir_path() / "repe3_.json");
  out.str("");

  // The temporary file cannot be made (a folder stands in its place, which stops even root).
  const fs::path tmp = dir_path() / ("repe3_.json." + std::to_string(getpid()) + ".tmp");
  fs::create_directory(tmp);
  s.set("BL_Quran", 2);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(s.flush());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(dir_path() / "repe3_.json"), before);
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), 1);
  EXPECT_EQ(s.get("BL_Quran"), 2);  // still in memory
  // Nothing was written out, so no store-write line: only the failure, in the debug log.
  EXPECT_EQ(out.str().find("store-write"), std::string::npos);

  fs::remove(tmp);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), 2);
}

TEST_F(StoreTest, HalfWrittenTemporaryFromACrashIsIgnored) {
  {
    FolderStoreProvider stores(dir_path(), trace);
    stores.open("repe3_").set("BL_Quran", 8);
    ASSERT_TRUE(stores.open("repe3_").flush());
  }
  write_file(dir_path() / "repe3_.json.tmp", "{\"BL_Quran\": 99");
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), 8);
}

// What a killed write left behind is removed when the store is next opened.
TEST_F(StoreTest, StaleTemporaryFileIsRemovedAtTheNextOpen) {
  fs::create_directories(dir_path());
  write_file(dir_path() / "repe3_.json.tmp", "{\"BL_Quran\": 99");
  FolderStoreProvider stores(dir_path(), trace);
  stores.open("repe3_");
  EXPECT_FALSE(fs::exists(dir_path() / "repe3_.json.tmp"));
}

// A link at a temporary name (the one older versions used, or this process's own) is never
// written through: what it points at stays as it was.
TEST_F(StoreTest, LinksAtTheTemporaryNameAreNotFollowed) {
  fs::create_directories(dir_path());
  const fs::path victim = tmp.path() / "victim";
  write_file(victim, "keep me");
  for (const std::string& tmp_name :
       {std::string("repe3_.json.tmp"), "repe3_.json." + std::to_string(getpid()) + ".tmp"})
    fs::create_symlink(victim, dir_path() / tmp_name);
  FolderStoreProvider stores(dir_path(), trace);
  stores.open("repe3_").set("BL_Quran", 4);
  ASSERT_TRUE(stores.open("repe3_").flush());
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), 4);
  EXPECT_FALSE(fs::is_symlink(dir_path() / "repe3_.json"));
}

// A file at this process's temporary name when a write begins (planted, or a leftover of a dead
// process of the same id) is neither truncated nor written into: a second name for it still
// reads as it was, and the store holds the new value.
TEST_F(StoreTest, AFileAtTheTemporaryNameIsNeverWrittenInto) {
  FolderStoreProvider stores(dir_path(), trace);
  LocalStore& s = stores.open("repe3_");
  s.set("BL_Quran", 6);
  const fs::path tmp_name = dir_path() / ("repe3_.json." + std::to_string(getpid()) + ".tmp");
  fs::create_directories(dir_path());
  const std::string planted = "{\"BL_Quran\": 1234567, \"planted\": 1, \"and\": \"more bytes\"}";
  write_file(tmp_name, planted);
  const fs::path second_name = tmp.path() / "second-name";
  fs::create_hard_link(tmp_name, second_name);
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(read_file(second_name), planted);
  EXPECT_EQ(fs::hard_link_count(second_name), 1u) << "the planted file was renamed into place";
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), 6);
}

// The calls a write makes, watched as they pass to the system: the fd each one is about is
// named by the file it was opened on.
class WatchedCalls : public StoreFileCalls {
 public:
  struct Call {
    std::string what, file, to;
    int flags = 0;
  };
  std::vector<Call> calls;

  int open(const char* path, int flags, unsigned mode) override {
    const int fd = StoreFileCalls::open(path, flags, mode);
    if (fd >= 0) open_[fd] = fs::path(path).filename().string();
    calls.push_back({"open", fs::path(path).filename().string(), "", flags});
    return fd;
  }
  long write(int fd, const void* data, size_t size) override {
    calls.push_back({"write", open_[fd], "", 0});
    return StoreFileCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    calls.push_back({"fsync", open_[fd], "", 0});
    return StoreFileCalls::fsync(fd);
  }
  int close(int fd) override {
    calls.push_back({"close", open_[fd], "", 0});
    return StoreFileCalls::close(fd);
  }
  int rename(const char* from, const char* to) override {
    calls.push_back(
        {"rename", fs::path(from).filename().string(), fs::path(to).filename().string()});
    return StoreFileCalls::rename(from, to);
  }

 private:
  std::map<int, std::string> open_;
};

// The temporary file is made afresh (exclusive, never through a link), all of it is written and
// flushed to the disk before it is closed and renamed over the store, and the folder is flushed
// after the rename.
TEST_F(StoreTest, TheTemporaryIsCreatedExclusivelyAndFlushedBeforeTheRename) {
  const auto watched = std::make_shared<WatchedCalls>();
  FolderStoreProvider stores(dir_path(), trace, watched);
  LocalStore& s = stores.open("repe3_");
  s.set("BL_Quran", 9);
  ASSERT_TRUE(s.flush());
  const std::string temp = "repe3_.json." + std::to_string(getpid()) + ".tmp";
  std::vector<std::string> seen;  // what was done to the temporary, then to the folder
  for (const WatchedCalls::Call& c : watched->calls) {
    if (c.what == "open" && c.file == temp) {
      EXPECT_EQ(c.flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
      EXPECT_EQ(c.flags & O_TRUNC, 0);
    }
    if (c.what == "rename") {
      EXPECT_EQ(c.file, temp);
      EXPECT_EQ(c.to, "repe3_.json");
    }
    if (c.file == temp || c.file == "lumisa") {
      const std::string call = c.what + " " + c.file;
      if (seen.empty() || seen.back() != call) seen.push_back(call);  // writes in any number
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"open " + temp, "write " + temp, "fsync " + temp,
                                            "close " + temp, "rename " + temp, "open lumisa",
                                            "fsync lumisa", "close lumisa"}));
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), 9);
}

// Another process's temporary file is its write under way: a store opening beside it leaves it
// alone while that process lives, and removes it once it has gone.
TEST_F(StoreTest, TemporaryFileOfARunningProcessIsLeftAlone) {
  fs::create_directories(dir_path());
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    pause();
    _exit(0);
  }
  const fs::path theirs = dir_path() / ("repe3_.json." + std::to_string(writer) + ".tmp");
  const fs::path not_ours = dir_path() / "repe3_.json.backup.tmp";
  write_file(theirs, "{\"BL_Quran\": 9");
  write_file(not_ours, "{}");
  reopen("repe3_", "BL_Quran");
  EXPECT_TRUE(fs::exists(theirs));
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  reopen("repe3_", "BL_Quran");
  EXPECT_FALSE(fs::exists(theirs));
  EXPECT_TRUE(fs::exists(not_ours));
}

// Two processes writing one store (no folder lock between them), killed at moments of the
// kernel's choosing, round after round: the store always reads whole, holding one of the values
// written. With one temporary name for both, one process renamed the other's half-written file
// into place.
TEST_F(StoreTest, TwoWritersKilledMidWriteNeverLeaveABrokenStore) {
  fs::create_directories(dir_path());
  {
    FolderStoreProvider stores(dir_path(), trace);
    stores.open("repe3_").set("BL_Quran", 1);
    ASSERT_TRUE(stores.open("repe3_").flush());
  }
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    pid_t writers[2];
    for (pid_t& w : writers) {
      w = fork();
      ASSERT_GE(w, 0);
      if (w == 0) {
        Trace quiet;
        FolderStoreProvider stores(dir_path(), quiet);
        LocalStore& s = stores.open("repe3_");
        // A value padded with many keys makes each write long enough to be cut.
        for (int k = 0; k < 200; ++k) s.set("pad" + std::to_string(k), k);
        for (int i = 2;; ++i) {
          s.set("BL_Quran", i);
          s.flush();
        }
      }
    }
    usleep(static_cast<useconds_t>(2000 + round * 500));
    for (pid_t w : writers) kill(w, SIGKILL);
    for (pid_t w : writers) waitpid(w, nullptr, 0);
    const auto value = reopen("repe3_", "BL_Quran");
    ASSERT_TRUE(value) << "the store was left empty or broken: "
                       << read_file(dir_path() / "repe3_.json").size() << " bytes";
    EXPECT_GE(*value, 1);
  }
  // What the killed writes left behind went with them.
  size_t left = 0;
  for (const auto& entry : fs::directory_iterator(dir_path()))
    left += entry.path().extension() == ".tmp";
  EXPECT_EQ(left, 0u);
}

// Writing out keeps only what the app read or set in this run; the rest of a file (thousands of
// planted keys, say) does not live on.
TEST_F(StoreTest, OnlyTheEntriesTheAppUsesAreKept) {
  fs::create_directories(dir_path());
  write_file(dir_path() / "repe3_.json", R"({"BL_Quran": 3, "count": 4, "junk1": 5, "junk2": 6})");
  {
    FolderStoreProvider stores(dir_path(), trace);
    LocalStore& s = stores.open("repe3_");
    EXPECT_EQ(s.get("count"), 4);
    s.set("BL_Quran", 7);
    ASSERT_TRUE(s.flush());
  }
  EXPECT_EQ(nlohmann::json::parse(read_file(dir_path() / "repe3_.json")),
            nlohmann::json::parse(R"({"BL_Quran": 7, "count": 4})"));
  EXPECT_EQ(out.str(), "0 store-write repe3_ BL_Quran 7\n0 store-write repe3_ count 4\n");
}

// A store file that is too large, or is not a regular file, reads as empty (a FIFO used to block
// the app for ever).
TEST_F(StoreTest, LargeOrIrregularFilesReadAsEmpty) {
  fs::create_directories(dir_path());
  // Whitespace pads the files: one byte past the bound, and exactly at it.
  const std::string value = R"({"BL_Quran": 3)";
  write_file(dir_path() / "big.json",
             value + std::string(kMaxStoreBytes - value.size(), ' ') + "}");
  EXPECT_FALSE(reopen("big", "BL_Quran"));
  write_file(dir_path() / "fits.json",
             value + std::string(kMaxStoreBytes - value.size() - 1, ' ') + "}");
  EXPECT_EQ(reopen("fits", "BL_Quran"), 3);
  ASSERT_EQ(::mkfifo((dir_path() / "fifo.json").c_str(), 0600), 0);
  EXPECT_FALSE(reopen("fifo", "BL_Quran"));
  fs::create_directory(dir_path() / "folder.json");
  EXPECT_FALSE(reopen("folder", "BL_Quran"));
}

TEST_F(StoreTest, NonFiniteValuesAreNeverWritten) {
  FolderStoreProvider stores(dir_path(), trace);
  LocalStore& s = stores.open("repe3_");
  s.set("BL_Quran", -40);
  s.set("BL_Quran", std::nan(""));
  s.set("BL_Quran", std::numeric_limits<double>::infinity());
  s.set("fresh", std::nan(""));
  EXPECT_EQ(s.get("BL_Quran"), -40);
  EXPECT_FALSE(s.get("fresh"));
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(reopen("repe3_", "BL_Quran"), -40);
}

TEST_F(StoreTest, StoreNamesCannotLeaveTheFolder) {
  {
    FolderStoreProvider stores(dir_path(), trace);
    stores.open("../escape").set("k", 1);
    ASSERT_TRUE(stores.open("../escape").flush());
  }
  EXPECT_FALSE(fs::exists(dir_path().parent_path() / "escape.json"));
  EXPECT_EQ(reopen("../escape", "k"), 1);
  for (const auto& entry : fs::directory_iterator(dir_path().parent_path()))
    EXPECT_EQ(entry.path(), dir_path());
}

// A data folder that is a file, or under /proc, or read-only: every store in it fails to write.
// The user hears of it once, on stderr and in the debug log, and the values stay for the run.
TEST_F(StoreTest, UnwritableFolderIsSaidOnceAndValuesStayInMemory) {
  write_file(tmp.path() / "plain-file", "not a folder");
  for (const fs::path& dir : {tmp.path() / "plain-file", fs::path("/proc/lumisa-test")}) {
    out.str("");
    FolderStoreProvider stores(dir, trace);
    testing::internal::CaptureStderr();
    for (const char* name : {"repe3_", "settings", "repe3_"}) {
      LocalStore& s = stores.open(name);
      s.set("k", 7);
      EXPECT_FALSE(s.flush()) << dir << " " << name;
      EXPECT_EQ(s.get("k"), 7);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "lumisa: cannot save in " + dir.string() +
                        "; this run's settings and progress are kept until it ends\n");
    EXPECT_EQ(out.str(), "0 log cannot save in " + dir.string() +
                             "; this run's settings and progress are kept until it ends\n");
  }
}

TEST(MemoryStore, KeepsValuesForTheProvidersLifeAndTracesWrites) {
  std::ostringstream out;
  Trace trace(&out);
  MemoryStoreProvider stores(trace);
  stores.open("repe3_").set("BL_Quran", 0.25);
  EXPECT_TRUE(stores.open("repe3_").flush());
  EXPECT_EQ(stores.open("repe3_").get("BL_Quran"), 0.25);
  EXPECT_EQ(out.str(), "0 store-write repe3_ BL_Quran 0.25\n");
}

class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  void set(const char* value) {
    if (value)
      setenv(name_, value, 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The sixth field of the user's line, read by hand rather than through getpwuid.
fs::path home_in_etc_passwd(uid_t uid) {
  std::ifstream in("/etc/passwd");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, ':');) fields.push_back(f);
    if (fields.size() >= 6 && fields[2] == std::to_string(uid)) return fields[5];
  }
  return {};
}

TEST(FolderStoreProvider, DefaultFolderFollowsXdgDataHome) {
  EnvVar xdg("XDG_DATA_HOME"), home("HOME");
  const struct {
    const char* xdg;
    const char* home;
    const char* dir;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/lumisa"},
      {nullptr, "/home/u", "/home/u/.local/share/lumisa"},
      {"", "/home/u", "/home/u/.local/share/lumisa"},
      {"relative/data", "/home/u", "/home/u/.local/share/lumisa"},
      // No $HOME: the user's entry in /etc/passwd, never the current folder.
      {nullptr, nullptr, nullptr},
      {nullptr, "", nullptr},
  };
  const fs::path passwd_home = home_in_etc_passwd(getuid());
  ASSERT_FALSE(passwd_home.empty()) << "this test needs the user in /etc/passwd";
  for (const auto& c : cases) {
    xdg.set(c.xdg);
    home.set(c.home);
    const fs::path want = c.dir ? fs::path(c.dir) : passwd_home / ".local/share/lumisa";
    EXPECT_EQ(FolderStoreProvider::default_dir(), want)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace lumisa::platform
