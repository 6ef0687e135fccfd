// The app's import of a family's recordings, run as a person runs it (the lumisa program), on
// recordings made here: a few seconds of a tone in each format, in a folder or a zip.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <algorithm>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/reciters.h"
#include "recitation_import/sound_file.h"

namespace fs = std::filesystem;

namespace {

constexpr double kHz = 330;

// A tone of `seconds` at 44.1 kHz in stereo (at 48 kHz for Opus, which knows no other rate).
void write_recording(const fs::path& file, int format, double seconds) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 44100;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << file << ": " << sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
  std::vector<float> samples(static_cast<size_t>(frames) * 2);
  for (sf_count_t i = 0; i < frames; ++i) {
    const auto s =
        static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * kHz * i / info.samplerate));
    samples[static_cast<size_t>(2 * i)] = samples[static_cast<size_t>(2 * i + 1)] = s;
  }
  ASSERT_EQ(sf_writef_float(f, samples.data(), frames), frames);
  sf_close(f);
}

void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `dir` with its bytes: what "left exactly as it was" is held against.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().lexically_relative(dir).string()] = read_text(e.path());
  return out;
}

std::vector<std::string> leftovers(const fs::path& reciters) {
  std::vector<std::string> out;
  if (!fs::exists(reciters)) return out;
  for (const auto& e : fs::directory_iterator(reciters)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".import-") || name.starts_with(".old-")) out.push_back(name);
  }
  return out;
}

// Entries added to a zip: a file's bytes, or a link, or a made-up size of zeros (a zip bomb).
struct ZipEntry {
  std::string name;
  fs::path file;
  bool symlink = false;
  uint64_t zeros = 0;
};

void write_zip(const fs::path& zip_file, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* z = zip_open(zip_file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const ZipEntry& e : entries) {
    zip_source_t* src = nullptr;
    std::string* held = nullptr;
    if (e.zeros > 0) {
      held = new std::string(static_cast<size_t>(e.zeros), '\0');
      src = zip_source_buffer(z, held->data(), held->size(), 0);
    } else if (e.symlink) {
      src = zip_source_buffer(z, "/etc/passwd", 11, 0);
    } else {
      src = zip_source_file(z, e.file.c_str(), 0, -1);
    }
    ASSERT_NE(src, nullptr);
    const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0) << zip_strerror(z);
    if (e.symlink)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
    if (held) {
      ASSERT_EQ(zip_close(z), 0);  // the buffer must live until the zip is written
      delete held;
      z = zip_open(zip_file.c_str(), 0, &error);
      ASSERT_NE(z, nullptr);
    }
  }
  ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

struct RunResult {
  int status = -1;  // exit status; 128 + N for signal N
  std::string out, err;
  int most_threads = 0;  // seen at once, when the run was watched
};

// What the program runs within. A disk that is full once `bytes` more have been written to files
// under `dir` (tests/recitation_import/full_disk.c, preloaded), and the number of CPUs it may use.
struct RunLimits {
  fs::path dir;
  long long bytes = -1;  // none: the disk has room
  int cpus = 0;          // 0: those of the test
};

// The lumisa program as a person starts it. `fsize` limits every file it writes (a file too large
// for the process); `kill_when` is polled while it runs and the program is killed once it holds.
RunResult run_lumisa(const std::vector<std::string>& args, const fs::path& scratch,
                     rlim_t fsize = 0, const std::function<bool()>& kill_when = {},
                     const RunLimits& full = {}) {
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (full.cpus > 0) {
    // The first of the test's own CPUs.
    cpu_set_t mine;
    sched_getaffinity(0, sizeof mine, &mine);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < full.cpus; ++c) {
      if (!CPU_ISSET(c, &mine)) continue;
      CPU_SET(c, &cpus);
      ++taken;
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (full.cpus > 0 && sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(127);
    if (fsize != 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
      const rlimit limit{fsize, fsize};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(LUMISA_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (full.bytes >= 0) {
      setenv("LD_PRELOAD", LUMISA_FULL_DISK_SHIM, 1);
      setenv("LUMISA_FULL_DISK_DIR", fs::weakly_canonical(full.dir).c_str(), 1);
      setenv("LUMISA_FULL_DISK_BYTES", std::to_string(full.bytes).c_str(), 1);
      // The sanitizers' runtime would refuse to come after the preloaded library.
      const char* asan = getenv("ASAN_OPTIONS");
      const std::string options =
          std::string(asan ? asan : "") + (asan ? ":" : "") + "verify_asan_link_order=0";
      setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
    execv(LUMISA_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  RunResult r;
  const bool watch = kill_when || full.cpus > 0;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (;;) {
    const pid_t done = waitpid(pid, &status, watch ? WNOHANG : 0);
    if (done == pid) break;
    if (kill_when && kill_when()) kill(pid, SIGKILL);
    std::error_code ec;
    int threads = 0;
    for (auto it = fs::directory_iterator(tasks, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      ++threads;
    r.most_threads = std::max(r.most_threads, threads);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_text(out);
  r.err = read_text(err);
  return r;
}

// Zero crossings of a decoded sound, per second: twice the tone's frequency for our recordings,
// and nothing like it for a placeholder's melody.
double crossings_per_second(const fs::path& file) {
  int rate = 0;
  const std::vector<float> s = lumisa::recitation_import::read_mono(file, &rate);
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  return crossings / (static_cast<double>(s.size()) / rate);
}

class ImportTest : public ::testing::Test {
 protected:
  // The case's name as one folder: a parameterised case's (NAME/PARAM) would make two, and
  // TearDown would leave the outer one behind.
  static std::string folder_name() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }

  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("lumisa_import_" + std::to_string(getpid()) + "_" + folder_name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    data_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  RunResult import(const fs::path& source, const std::string& name,
                   const char* what = "--import-recitations", rlim_t fsize = 0,
                   const std::function<bool()>& kill_when = {}, long long full_after = -1) {
    return run_lumisa({what, source.string(), "--reciter", name, "--data-dir", data_.string()},
                      root_, fsize, kill_when, RunLimits{data_, full_after});
  }
  // The app on the headless backend for a moment, over the data folder.
  RunResult start_app(const std::vector<std::string>& extra = {}) {
    write_text(root_ / "s.lumisa", "wait 2\n");
    std::vector<std::string> args{"--headless",   "--script", (root_ / "s.lumisa").string(),
                                  "--trace",      "-",        "--data-dir",
                                  data_.string(), "--assets", LUMISA_TEST_PACK};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_lumisa(args, root_);
  }
  fs::path reciters() const { return data_ / "reciters"; }

  fs::path root_, data_;
};

struct FormatCase {
  const char* file;
  int format;
  double seconds;
};

constexpr FormatCase kFormats[] = {
    {"078001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0},
    {"078002.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.5},
    {"078003.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.8},
    {"078004.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1.2},
    {"078005.MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2.0},
};

class ImportFormats : public ImportTest, public ::testing::WithParamInterface<bool> {};

// Every format, from a folder and from a zip: the lengths are the recordings', the sound is the
// recording (its tone), and the summary names the files still to make.
TEST_P(ImportFormats, EveryFormatBecomesASoundOfItsOwnLength) {
  const bool zipped = GetParam();
  const fs::path folder = root_ / "Sheikh";
  std::vector<ZipEntry> entries;
  for (const FormatCase& c : kFormats) {
    write_recording(folder / "inner" / c.file, c.format, c.seconds);
    entries.push_back({std::string("Sheikh/") + c.file, folder / "inner" / c.file});
  }
  write_text(folder / "inner" / "cover.jpg", "not a recording");
  fs::path source = folder;
  if (zipped) {
    source = root_ / "Sheikh.zip";
    write_zip(source, entries);
  }
  // No --reciter: the name is the folder's or the zip's.
  const RunResult r =
      run_lumisa({"--import-recitations", source.string(), "--data-dir", data_.string()}, root_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("5 verses imported"), std::string::npos) << r.out;
  // Surah 1 and everything after 78:5 are missing, as two runs.
  EXPECT_NE(r.out.find("\n    001001-001007, 078006-114006\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("078001"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("cover.jpg"), std::string::npos) << "other files are ignored";

  std::string error;
  const auto reciter = lumisa::platform::ReciterLibrary(data_).open("Sheikh", error);
  ASSERT_TRUE(reciter) << error;
  ASSERT_EQ(reciter->sounds.size(), std::size(kFormats));
  for (const FormatCase& c : kFormats) {
    const std::string asset = "_" + std::string(c.file).substr(0, 6);
    const auto& info = reciter->sounds.at(asset);
    // mp3 and Vorbis encoders pad a little; the decoded length is what is recorded.
    EXPECT_NEAR(info.ms, c.seconds * 1000, 30) << c.file;
    EXPECT_NEAR(crossings_per_second(info.file), 2 * kHz, 4) << c.file;
  }
  EXPECT_TRUE(leftovers(reciters()).empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, ImportFormats, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Zip" : "Folder"; });

// A re-import of verses replaces them and keeps the tafsir tracks; the list shows both.
TEST_F(ImportTest, ReimportReplacesItsKindAndKeepsTheOther) {
  write_recording(root_ / "v1" / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  write_recording(root_ / "v1" / "112002.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  write_recording(root_ / "t" / "T_078_01.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2.0);
  write_recording(root_ / "v2" / "112003.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.5);
  ASSERT_EQ(import(root_ / "v1", "Family").status, 0);
  ASSERT_EQ(import(root_ / "t", "Family", "--import-tafsir").status, 0);
  ASSERT_EQ(import(root_ / "v2", "Family").status, 0);
  std::string error;
  const auto reciter = lumisa::platform::ReciterLibrary(data_).open("Family", error);
  ASSERT_TRUE(reciter) << error;
  EXPECT_EQ(reciter->sounds.size(), 2u);
  EXPECT_TRUE(reciter->sounds.contains("_112003"));
  EXPECT_TRUE(reciter->sounds.contains("T_078_01"));
  const RunResult list = run_lumisa({"--list-reciters", "--data-dir", data_.string()}, root_);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out.rfind("Family  1 verses, 1 tafsir tracks, ", 0), 0u) << list.out;
  EXPECT_TRUE(leftovers(reciters()).empty());
}

// What the kernel saw done in watched folders (inotify): each as "FOLDER EVENT NAME".
class FolderWatch {
 public:
  FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) { EXPECT_GE(fd_, 0); }
  ~FolderWatch() { close(fd_); }
  void watch(const fs::path& dir, const std::string& label) {
    constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MOVE_SELF;
    const int wd = inotify_add_watch(fd_, dir.c_str(), kChanges);
    ASSERT_GE(wd, 0) << dir;
    labels_[wd] = label;
  }
  std::vector<std::string> events() {
    std::vector<std::string> out;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        EXPECT_FALSE(e->mask & IN_Q_OVERFLOW);
        static const std::pair<uint32_t, const char*> kNames[] = {
            {IN_CREATE, "create"},     {IN_DELETE, "delete"},         {IN_MODIFY, "modify"},
            {IN_CLOSE_WRITE, "write"}, {IN_MOVED_FROM, "moved-from"}, {IN_MOVED_TO, "moved-to"},
            {IN_ATTRIB, "attrib"},     {IN_MOVE_SELF, "move-self"}};
        for (const auto& [bit, name] : kNames)
          if (e->mask & bit)
            out.push_back(labels_[e->wd] + " " + name + " " + (e->len ? e->name : ""));
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return out;
  }

 private:
  int fd_;
  std::map<int, std::string> labels_;
};

// A reciter is replaced whole: made in a folder of its own, it takes the name in one rename. So
// its name is never created and filled in place, and nothing is created, written or moved in or
// out of the folder of the reciter it replaces (its files may gain links and, once it is set
// aside, go).
TEST_F(ImportTest, AReciterTakesItsNameByTheRenameOfAFolderMadeWhole) {
  write_recording(root_ / "v1" / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  write_recording(root_ / "v2" / "112002.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  fs::create_directories(reciters());
  const fs::path family = reciters() / "Family";
  const auto events_at_the_name = [](const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.starts_with("reciters ") && e.ends_with(" Family")) out.push_back(e);
    return out;
  };
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing the reciter there was" : "a new reciter");
    FolderWatch watch;
    watch.watch(reciters(), "reciters");
    struct stat before {};
    if (replacing) {
      ASSERT_EQ(stat(family.c_str(), &before), 0);
      watch.watch(family, "old");
      watch.watch(family / "sounds", "old-sounds");
    }
    ASSERT_EQ(import(root_ / (replacing ? "v2" : "v1"), "Family").status, 0);
    const std::vector<std::string> events = watch.events();
    const std::vector<std::string> at_name = events_at_the_name(events);
    EXPECT_FALSE(at_name.empty()) << "the name was never taken by a rename";
    for (const std::string& e : at_name)
      EXPECT_TRUE(e == "reciters moved-to Family" || e == "reciters moved-from Family") << e;
    for (const std::string& e : events) {
      if (!e.starts_with("old")) continue;
      EXPECT_TRUE(e.find(" delete ") != std::string::npos ||
                  e.find(" attrib ") != std::string::npos ||
                  e.find(" move-self ") != std::string::npos)
          << e;
    }
    if (replacing) {
      struct stat after {};
      ASSERT_EQ(stat(family.c_str(), &after), 0);
      EXPECT_NE(after.st_ino, before.st_ino) << "another folder holds the name";
    }
    std::string error;
    const auto reciter = lumisa::platform::ReciterLibrary(data_).open("Family", error);
    ASSERT_TRUE(reciter) << error;
    EXPECT_TRUE(reciter->sounds.contains(replacing ? "_112002" : "_112001"));
  }
}

// The app plays the reciter's recording where it has one and the pack's sound otherwise, on the
// recording's length; the choice is remembered for the next start.
TEST_F(ImportTest, TheChosenReciterPlaysAndIsRemembered) {
  write_recording(root_ / "v" / "078001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4.0);
  ASSERT_EQ(import(root_ / "v", "Family").status, 0);
  // Surah 78 from the index: the opening verse (the pack's) and 78:1 (the reciter's, 4 s).
  write_text(root_ / "play.lumisa",
             "wait 2\ntap button_Start\nwait 1\ntap mainBtn1/btn1sub0\nwait 9\n"
             "tap mainBtn1/btn1sub1\nwait 12\nfinish\nfinish\n");
  const auto ticks_of_078001 = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--headless",   "--script", (root_ / "play.lumisa").string(),
                                  "--trace",      "-",        "--data-dir",
                                  data_.string(), "--assets", LUMISA_TEST_PACK};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = run_lumisa(args, root_);
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int start = -1, end = -1;
    while (std::getline(lines, line)) {
      if (line.ends_with(" sound-play _078001 0")) start = std::stoi(line);
      if (line.ends_with(" sound-complete _078001")) end = std::stoi(line);
    }
    return end - start;
  };
  EXPECT_EQ(ticks_of_078001({"--reciter", "Family"}), 120) << "4 s at 30 ticks a second";
  EXPECT_EQ(ticks_of_078001({}), 120) << "remembered";
  std::string error;
  auto pack = lumisa::platform::AssetPack::open(LUMISA_TEST_PACK, error);
  ASSERT_TRUE(pack) << error;
  EXPECT_NE(std::lround(pack->sound("_078001")->ms * 30 / 1000), 120)
      << "the fixture proves little";
}

// An Ogg Vorbis recording cut off after its first page: the identification header alone, as a
// download or a copy stopped early leaves it.
void write_cut_vorbis(const fs::path& file) {
  write_recording(file, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.5);
  std::string bytes = read_text(file);
  const size_t second_page = bytes.find("OggS", 4);
  ASSERT_NE(second_page, std::string::npos);
  bytes.resize(second_page);
  write_text(file, bytes);
}

// Each fault as a row: what is done to the source, the disk or the reciter, and what must follow.
enum class Outcome {
  kFileNamed,       // the import goes on; the summary names the file and the reason
  kNothingChanged,  // the import stops; the reciter there was is exactly as it was
  kReciterRefused,  // the app starts on the pack, naming the file
};

struct Fault {
  const char* name;
  Outcome outcome;
  // Prepares the fault in `src` (a folder that already holds a good 078001.wav) or in the
  // imported reciter's folder; returns the source to import (src, or a zip made of it).
  std::function<fs::path(const fs::path& src, const fs::path& reciter)> make;
  const char* expect;  // in the summary, or in the app's message
  rlim_t fsize = 0;
  bool kill = false;
  long long full_after = -1;  // bytes the data folder's disk takes before it is full
};

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

fs::path in_zip(const fs::path& src, const std::vector<ZipEntry>& more) {
  std::vector<ZipEntry> entries{{"078001.wav", src / "078001.wav"}};
  entries.insert(entries.end(), more.begin(), more.end());
  const fs::path zip = src.parent_path() / "src.zip";
  write_zip(zip, entries);
  return zip;
}

const Fault kFaults[] = {
    {"Empty", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       write_text(s / "078002.mp3", "");
       return s;
     },
     "078002.mp3: is empty (0 bytes)"},
    {"TextNamedMp3", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       write_text(s / "112001.mp3", "these are not the sounds you are looking for\n");
       return s;
     },
     "112001.mp3: is not audio in a format the import reads"},
    {"Folder", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       fs::create_directories(s / "deeper" / "078003.wav" / "x");
       return s;
     },
     "deeper/078003.wav: is a folder, not a file"},
    {"DanglingLink", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       fs::create_symlink(s / "gone.wav", s / "078004.ogg");
       return s;
     },
     "078004.ogg: is a symbolic link to a file that does not exist"},
    {"TooLongForAVerse", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       write_recording(s / "078005.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 185);
       return s;
     },
     "078005.flac: lasts 3:05, longer than the 3:00 it may last"},
    {"Misnamed", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       write_recording(s / "112-001.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.5);
       return s;
     },
     "112-001.mp3: expected SSSVVV.mp3"},
    {"UnreadFormat", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       write_text(s / "112001.m4a", "m4a");
       return s;
     },
     "112001.m4a: a format the import does not read"},
    {"ZipClimbsOut", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       return in_zip(s, {{"../078002.wav", s / "078001.wav"}});
     },
     "../078002.wav: refused: a name that points outside"},
    {"ZipAbsoluteName", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       return in_zip(s, {{"/tmp/078002.wav", s / "078001.wav"}});
     },
     "/tmp/078002.wav: refused: a name that points outside"},
    {"ZipSymlink", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       return in_zip(s, {{"078002.wav", {}, true}});
     },
     "078002.wav: is a symbolic link"},
    {"ZipBomb", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       return in_zip(s, {{"078002.wav", {}, false, 200u << 20}});
     },
     "078002.wav: unpacks to 200 MB, more than the"},
    {"VorbisCutAfterItsFirstPage", Outcome::kFileNamed,
     [](const fs::path& s, const fs::path&) {
       write_cut_vorbis(s / "078002.ogg");
       return s;
     },
     "078002.ogg: is damaged"},
    {"NothingUsable", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) {
       fs::remove(s / "078001.wav");
       write_text(s / "078002.mp3", "");
       return s;
     },
     "nothing was imported"},
    {"SourceMissing", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) { return s / "not-here"; }, "does not exist"},
    {"FileTooLarge", Outcome::kNothingChanged, [](const fs::path& s, const fs::path&) { return s; },
     "cannot be written: the file is larger than this program may write", 4096},
    {"DiskFullAtOnce", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) { return s; }, "cannot be written: the disk is full", 0,
     false, 0},
    {"DiskFullWithinASound", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) { return s; }, "cannot be written: the disk is full", 0,
     false, 2000},
    {"DiskFullUnpackingAZip", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) { return in_zip(s, {}); },
     "cannot be written: the disk is full", 0, false, 1000},
    {"KilledMidway", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) {
       for (int v = 2; v <= 40; ++v) {
         char name[16];
         std::snprintf(name, sizeof name, "078%03d.wav", v);
         write_recording(s / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3.0);
       }
       return s;
     },
     "", 0, true},
    {"FileChangedAfterImport", Outcome::kReciterRefused,
     [](const fs::path&, const fs::path& r) {
       std::fstream f(r / "sounds" / "_112001.opus",
                      std::ios::in | std::ios::out | std::ios::binary);
       f.seekp(200);
       f.put('!');
       return r / "sounds" / "_112001.opus";
     },
     "changed since the reciter was imported"},
    {"FileRemovedAfterImport", Outcome::kReciterRefused,
     [](const fs::path&, const fs::path& r) {
       fs::remove(r / "sounds" / "_112001.opus");
       return r / "sounds" / "_112001.opus";
     },
     "removed since the reciter was imported"},
};

class ImportFaults : public ImportTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(ImportFaults, AreNamedAndNeverCostTheReciterThereWas) {
  const Fault& fault = GetParam();
  // The reciter there was: one verse, 112:1.
  write_recording(root_ / "before" / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  ASSERT_EQ(import(root_ / "before", "Family").status, 0);
  const fs::path reciter = reciters() / "Family";
  const auto before = snapshot(reciter);

  const fs::path src = root_ / "src";
  write_recording(src / "078001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  const fs::path made = fault.make(src, reciter);

  if (fault.outcome == Outcome::kReciterRefused) {
    write_text(root_ / "s.lumisa", "wait 2\n");
    const RunResult r = run_lumisa(
        {"--headless", "--script", (root_ / "s.lumisa").string(), "--trace", "-", "--data-dir",
         data_.string(), "--reciter", "Family", "--assets", LUMISA_TEST_PACK},
        root_);
    EXPECT_EQ(r.status, 0) << "the app starts on the pack";
    EXPECT_NE(r.err.find(made.string() + ": " + fault.expect), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("playing the pack's own sounds"), std::string::npos) << r.err;
    return;
  }

  const auto half_way = [&] {
    // Killed once the import has written some of its sounds aside.
    for (const auto& e : fs::directory_iterator(reciters())) {
      if (!e.path().filename().string().starts_with(".import-")) continue;
      std::error_code ec;
      size_t n = 0;
      for (auto it = fs::directory_iterator(e.path() / "sounds", ec);
           !ec && it != fs::directory_iterator(); it.increment(ec))
        n += it->path().extension() == ".opus";
      if (n >= 3) return true;
    }
    return false;
  };
  const std::string name = fault.outcome == Outcome::kFileNamed ? "Other" : "Family";
  const RunResult r = import(made, name, "--import-recitations", fault.fsize,
                             fault.kill ? std::function<bool()>(half_way) : std::function<bool()>(),
                             fault.full_after);
  if (fault.outcome == Outcome::kFileNamed) {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("1 verses imported"), std::string::npos) << "the good file: " << r.out;
    EXPECT_NE(r.out.find(fault.expect), std::string::npos) << r.out;
  } else {
    EXPECT_EQ(r.status, fault.kill ? 128 + SIGKILL : 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(fault.expect), std::string::npos) << r.out << r.err;
    if (!fault.kill) {
      EXPECT_TRUE(leftovers(reciters()).empty());
    }
  }
  EXPECT_EQ(snapshot(reciter), before) << "the reciter there was is as it was";
  std::string error;
  EXPECT_TRUE(lumisa::platform::ReciterLibrary(data_).open("Family", error)) << error;
  if (fault.kill) {
    // The next import clears what the killed one left.
    write_recording(root_ / "again" / "112002.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
    EXPECT_EQ(import(root_ / "again", "Family").status, 0);
    EXPECT_TRUE(leftovers(reciters()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ImportFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The two locks, the data folder's and the import's, with each thing that may stand at their
// place. A link is never followed, so nothing is made or locked outside the data folder, and a
// lock that cannot be had is said and nothing runs.
enum class Lock { kDataFolder, kImport };

struct LockCase {
  const char* name;
  // Puts something at `lock`; `outside` is a folder beside the data folder.
  std::function<void(const fs::path& lock, const fs::path& outside)> make;
  const char* said;  // on stderr; empty: the lock is taken and the run goes on
};

void PrintTo(const LockCase& c, std::ostream* os) {
  *os << c.name;
}

const LockCase kLockCases[] = {
    {"RegularFile", [](const fs::path& lock, const fs::path&) { write_text(lock, ""); }, ""},
    {"LinkToAFile",
     [](const fs::path& lock, const fs::path& outside) {
       write_text(outside / "someone-elses", "kept");
       fs::create_symlink(outside / "someone-elses", lock);
     },
     "is a symbolic link; a lock is never taken through one"},
    {"DanglingLink",
     [](const fs::path& lock, const fs::path& outside) {
       fs::create_symlink(outside / "made-there", lock);
     },
     "is a symbolic link; a lock is never taken through one"},
    {"LinkToAFolder",
     [](const fs::path& lock, const fs::path& outside) {
       fs::create_directories(outside / "folder");
       fs::create_symlink(outside / "folder", lock);
     },
     "is a symbolic link; a lock is never taken through one"},
    {"Folder", [](const fs::path& lock, const fs::path&) { fs::create_directories(lock / "x"); },
     "is a folder, so it cannot be a lock"},
};

class LockFiles : public ImportTest,
                  public ::testing::WithParamInterface<std::tuple<Lock, LockCase>> {};

TEST_P(LockFiles, AreNeverFollowedAndARefusalIsSaid) {
  const auto& [which, c] = GetParam();
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  const fs::path lock = which == Lock::kDataFolder ? data_ / "lock" : reciters() / ".lock";
  fs::create_directories(lock.parent_path());
  c.make(lock, outside);
  const auto outside_before = snapshot(outside);
  std::vector<std::string> names_before;
  for (const auto& e : fs::directory_iterator(outside))
    names_before.push_back(e.path().filename().string());

  RunResult r;
  if (which == Lock::kDataFolder) {
    write_text(root_ / "s.lumisa", "wait 2\n");
    r = run_lumisa({"--headless", "--script", (root_ / "s.lumisa").string(), "--trace", "-",
                    "--data-dir", data_.string(), "--assets", LUMISA_TEST_PACK},
                   root_);
  } else {
    write_recording(root_ / "src" / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
    r = import(root_ / "src", "Family");
  }

  if (*c.said == '\0') {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (which == Lock::kDataFolder) {
      EXPECT_NE(r.out.find("enter TitleScreen"), std::string::npos) << "the app ran";
    }
  } else {
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(lock.string() + " " + c.said), std::string::npos) << r.err;
    if (which == Lock::kDataFolder) {
      EXPECT_EQ(r.out, "") << "nothing ran";
    } else {
      EXPECT_FALSE(fs::exists(reciters() / "Family")) << "nothing was imported";
    }
    EXPECT_TRUE(fs::is_symlink(lock) || fs::is_directory(lock)) << "left for its owner to see";
  }
  std::vector<std::string> names_after;
  for (const auto& e : fs::directory_iterator(outside))
    names_after.push_back(e.path().filename().string());
  EXPECT_EQ(names_after, names_before) << "nothing made outside the data folder";
  EXPECT_EQ(snapshot(outside), outside_before);
}

INSTANTIATE_TEST_SUITE_P(Table, LockFiles,
                         ::testing::Combine(::testing::Values(Lock::kDataFolder, Lock::kImport),
                                            ::testing::ValuesIn(kLockCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Lock::kDataFolder
                                                  ? "DataFolder"
                                                  : "Import") +
                                  std::get<1>(info.param).name;
                         });

}  // namespace

namespace {

// What a stopped import left (its folder for the new reciter, the old reciter set aside) goes at
// the next start of the app; while an import holds the lock, its folders are its own and stay.
class StoppedImports : public ImportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedImports, AreClearedAtTheNextStartUnlessAnImportIsRunning) {
  const bool import_running = GetParam();
  write_recording(root_ / "v" / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
  ASSERT_EQ(import(root_ / "v", "Family").status, 0);
  write_text(reciters() / ".import-4242" / "sounds" / "_078001.opus", std::string(5000, 'x'));
  write_text(reciters() / ".old-4242" / "index", "an old reciter");
  const auto family = snapshot(reciters() / "Family");

  int held = -1;
  if (import_running) {
    held = ::open((reciters() / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  }
  const RunResult r = start_app();
  if (held >= 0) ::close(held);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected =
      import_running ? std::vector<std::string>{".import-4242", ".old-4242"}
                     : std::vector<std::string>{};
  std::vector<std::string> left = leftovers(reciters());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(snapshot(reciters() / "Family"), family) << "a reciter is never touched";
  EXPECT_TRUE(fs::exists(reciters() / ".lock"));
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedImports, ::testing::Bool(), [](const auto& info) {
  return info.param ? "WhileAnImportRuns" : "WithNoImportRunning";
});

// A reciter asked for that is not there is said to be missing, with those that are; the app plays
// the pack's sounds and forgets no choice it had.
struct MissingReciterCase {
  const char* name;
  std::vector<std::string> imported;
  const char* said;
};

void PrintTo(const MissingReciterCase& c, std::ostream* os) {
  *os << c.name;
}

class MissingReciter : public ImportTest,
                       public ::testing::WithParamInterface<MissingReciterCase> {};

TEST_P(MissingReciter, IsSaidToBeMissingWithTheReciterThereAre) {
  for (const std::string& name : GetParam().imported) {
    write_recording(root_ / name / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
    ASSERT_EQ(import(root_ / name, name).status, 0);
  }
  const RunResult r = start_app({"--reciter", "NOPE"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("enter TitleScreen title"), std::string::npos) << "the app runs";
  EXPECT_NE(r.err.find("lumisa: there is no reciter \"NOPE\"; " + std::string(GetParam().said)),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("playing the pack's own sounds"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("again"), std::string::npos) << "nothing to import again: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingReciter,
    ::testing::Values(MissingReciterCase{"NoneImported", {}, "none has been imported"},
                      MissingReciterCase{"TwoImported",
                                         {"Family", "Grandad"},
                                         "the reciters there are: \"Family\", \"Grandad\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The import works on as many threads as the CPUs it may use, not as the machine has.
TEST_F(ImportTest, WorksOnNoMoreThreadsThanItsCPUs) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  if (CPU_COUNT(&mine) < 3 || std::thread::hardware_concurrency() < 3)
    GTEST_SKIP() << "a machine of fewer than 3 CPUs cannot tell 2 from all";
  for (int v = 1; v <= 24; ++v) {
    char name[16];
    std::snprintf(name, sizeof name, "078%03d.wav", v);
    write_recording(root_ / "v" / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0);
  }
  const RunResult r = run_lumisa({"--import-recitations", (root_ / "v").string(), "--reciter",
                                  "Family", "--data-dir", data_.string()},
                                 root_, 0, {}, RunLimits{{}, -1, 2});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("24 verses imported"), std::string::npos) << r.out;
  EXPECT_GE(r.most_threads, 1) << "the run was watched";
  EXPECT_LE(r.most_threads, 2);
}

}  // namespace
