// The app's import of a family's recordings, run as a person runs it (the lumisa program), on
// recordings made here: a few seconds of a tone in each format, in a folder or a zip.
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/reciters.h"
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
};

// The lumisa program as a person starts it. `fsize` limits every file it writes (a full disk);
// `kill_when` is polled while it runs and the program is killed once it holds.
RunResult run_lumisa(const std::vector<std::string>& args, const fs::path& scratch,
                     rlim_t fsize = 0, const std::function<bool()>& kill_when = {}) {
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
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
    execv(LUMISA_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, kill_when ? WNOHANG : 0);
    if (done == pid) break;
    if (kill_when && kill_when()) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  RunResult r;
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
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("lumisa_import_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    data_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  RunResult import(const fs::path& source, const std::string& name,
                   const char* what = "--import-recitations", rlim_t fsize = 0,
                   const std::function<bool()>& kill_when = {}) {
    return run_lumisa({what, source.string(), "--reciter", name, "--data-dir", data_.string()},
                      root_, fsize, kill_when);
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
    {"NothingUsable", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) {
       fs::remove(s / "078001.wav");
       write_text(s / "078002.mp3", "");
       return s;
     },
     "nothing was imported"},
    {"SourceMissing", Outcome::kNothingChanged,
     [](const fs::path& s, const fs::path&) { return s / "not-here"; }, "does not exist"},
    {"DiskFull", Outcome::kNothingChanged, [](const fs::path& s, const fs::path&) { return s; },
     "could not be written in full", 4096},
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
  const RunResult r =
      import(made, name, "--import-recitations", fault.fsize,
             fault.kill ? std::function<bool()>(half_way) : std::function<bool()>());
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
