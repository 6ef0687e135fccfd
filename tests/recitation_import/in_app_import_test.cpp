// Recordings dropped onto the running app (the script's `drop`): imported by the command line's
// rules while the loop turns, the new reciter the voice at once; and the runs of missing verses
// that every summary lists.
#include <sndfile.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/reciters.h"
#include "recitation_import/in_app_import.h"
#include "recitation_import/missing_ranges.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
namespace ri = lumisa::recitation_import;

namespace {

// Writes a mono 16-bit WAV holding a 440 Hz tone, so that its length alone decides what the tests
// measure: 1.0 s at 16000 Hz gives 16000 samples. The return type must stay void, because
// ASSERT_NE returns from the function it stands in; it leaves this helper, not the test that
// called it.
void write_tone(const fs::path& file, double seconds) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<size_t>(seconds * info.samplerate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the app or a script is started on it.
  std::ofstream(file) << text;
}

void write_zip(const fs::path& zip_file, const std::vector<fs::path>& files) {
  int error = 0;
  zip_t* zip = zip_open(zip_file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const fs::path& f : files) {
    // The length -1 takes the file to its end. libzip reads the sources only in zip_close, so the
    // files must still exist at that point.
    zip_source_t* source = zip_source_file(zip, f.c_str(), 0, -1);
    ASSERT_NE(source, nullptr);
    // Each entry is stored under its bare file name: src/078001.wav becomes 078001.wav, and the
    // source folder's name never reaches the archive.
    ASSERT_GE(zip_file_add(zip, f.filename().c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every run of the missing verses, as a person counts them on the catalogue: surah 1 has 7
// verses, 78 has 40, 79 has 46, 114 has 6.
struct RangesCase {
  const char* what;
  std::vector<std::string> missing;
  std::vector<std::string> ranges;
};

std::vector<std::string> every_verse_file() {
  std::vector<std::string> all;
  for (const std::string& asset : ri::all_sound_names(ri::RecordingKind::kVerse))
    all.push_back(ri::file_name_for(asset, ri::RecordingKind::kVerse));
  return all;
}

TEST(MissingRanges, RunsFollowTheCatalogue) {
  std::vector<std::string> surah78;
  for (int v = 1; v <= 40; ++v) {
    // The longest name, such as 078040.mp3, takes 10 characters and the terminator, well within
    // 16.
    char name[16];
    std::snprintf(name, sizeof name, "078%03d.mp3", v);
    surah78.push_back(name);
  }
  // Inputs are file names and expected runs are the same names without extension, a single verse
  // standing alone. A run goes on over a surah's end: 079046 and 080001 join because surah 79 has
  // 46 verses.
  const RangesCase cases[] = {
      {"nothing missing", {}, {}},
      {"everything", every_verse_file(), {"001001-114006"}},
      {"one surah whole", surah78, {"078001-078040"}},
      {"one verse", {"078005.mp3"}, {"078005"}},
      {"gaps", {"078001.mp3", "078002.mp3", "078004.mp3"}, {"078001-078002", "078004"}},
      // Surah 1 ends where surah 78 begins: nothing lies between 1:7 and 78:1.
      {"across surahs",
       {"001007.mp3", "078001.mp3", "079046.mp3", "080001.mp3"},
       {"001007-078001", "079046-080001"}},
      {"the very last", {"114006.mp3"}, {"114006"}},
  };
  for (const RangesCase& c : cases)
    EXPECT_EQ(ri::missing_ranges(c.missing, ri::RecordingKind::kVerse), c.ranges) << c.what;
  EXPECT_EQ(ri::missing_ranges({"T_078_01.mp3", "T_078_02.mp3", "T_079_01.mp3"},
                               ri::RecordingKind::kTafsir),
            (std::vector<std::string>{"T_078_01-T_078_02", "T_079_01"}))
      << "surah 78 has three parts; its third is there";
}

// The width counts the comma that ends a line. When the lines run out, the tail "and 2 more" is
// added beyond the width: the one line allowed is already 30 characters long, and 079005 and
// 079007 are the two left over.
TEST(MissingRanges, WrappedRunsStayOnAScreen) {
  const std::vector<std::string> runs{"078001-078040", "079001", "079003", "079005", "079007"};
  // 14 + 8 + 8 = 30 characters fit a line of 30; the fourth run goes to the next.
  EXPECT_EQ(ri::wrap_ranges(runs, 30, 5),
            (std::vector<std::string>{"078001-078040, 079001, 079003,", "079005, 079007"}));
  EXPECT_EQ(ri::wrap_ranges(runs, 30, 1),
            (std::vector<std::string>{"078001-078040, 079001, 079003, and 2 more"}));
  EXPECT_TRUE(ri::wrap_ranges({}, 30, 5).empty());
}

class DropTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path(); }
  // The app's data lies inside the test's folder, so removing root() also forgets every imported
  // reciter, while removing data() alone keeps the recordings.
  fs::path data() const { return dir_.path() / "data"; }

  // Runs the app on `script`, its trace returned.
  std::string run(const std::string& script) {
    // Each run overwrites the script, but the data folder stays as the previous run left it. Tests
    // rely on this to see what a second start remembers.
    write_text(root() / "play.lumisa", script);
    const fs::path trace = root() / "trace.txt";
    // The paths are in single quotes because std::system hands the line to a shell. The app's
    // output goes to a file so that a failed run can show it.
    const std::string command = std::string(LUMISA_EXE) + " --headless --script '" +
                                (root() / "play.lumisa").string() + "' --trace '" + trace.string() +
                                "' --data-dir '" + data().string() + "' --assets '" +
                                LUMISA_TEST_PACK + "' >'" + (root() / "out").string() + "' 2>&1";
    // The call returns when the app has ended, so the trace is complete when it is read.
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << read_file(root() / "out");
    return read_file(trace);
  }
  static std::vector<std::string> lines_with(const std::string& trace, const std::string& what) {
    std::vector<std::string> out;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
      if (line.find(what) != std::string::npos) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  // Lists what is on disk through a new library object in the test's own process, so it checks
  // what the app saved and not what it held in memory.
  std::vector<std::string> reciters() const {
    std::vector<std::string> names;
    for (const auto& r : lumisa::platform::ReciterLibrary(data()).list()) names.push_back(r.name);
    return names;
  }

  lumisa::testing::TempDir dir_;
};

// What is dropped, and what the app then says it has: the same rules as the command line's.
struct DropCase {
  const char* what;
  std::function<void(const fs::path& root)> make;
  std::string dropped;  // the drop command's paths, under the test's folder
  // An empty list means that no import-done line may appear at all, as when the path does not
  // exist or holds no recording.
  std::vector<std::string> done;
  std::vector<std::string> reciters;
};

TEST_F(DropTest, WhatIsDroppedBecomesAReciterByTheImportsRules) {
  const DropCase cases[] = {
      {"a folder of verses and a tafsir track, with a file that is no recording",
       [](const fs::path& r) {
         write_tone(r / "Family" / "078001.wav", 0.3);
         // Files in subfolders count too: this one and 078001 make the 2 verses of "import-done
         // Family 2 1", and the tafsir track is the 1.
         write_tone(r / "Family" / "sub" / "078002.wav", 0.3);
         write_tone(r / "Family" / "T_078_01.wav", 0.5);
         // The name is a valid verse name but the content is no audio, so the verse count must
         // stay at 2.
         write_text(r / "Family" / "078003.wav", "x");
       },
       "Family",
       {"import-done Family 2 1"},
       {"Family"}},
      {"a zip, named as its file",
       [](const fs::path& r) {
         write_tone(r / "src" / "078001.wav", 0.3);
         write_tone(r / "src" / "112001.wav", 0.3);
         write_tone(r / "src" / "112002.wav", 0.3);
         write_zip(r / "Grandpa.zip",
                   {r / "src" / "078001.wav", r / "src" / "112001.wav", r / "src" / "112002.wav"});
       },
       "Grandpa.zip",
       {"import-done Grandpa 3 0"},
       {"Grandpa"}},
      {"several recordings at once, named as their folder",
       [](const fs::path& r) {
         write_tone(r / "Mum" / "001001.wav", 0.3);
         // Made but not dropped. A count of 2 and not 3 shows that only the named files are taken,
         // not their whole folder.
         write_tone(r / "Mum" / "001002.wav", 0.3);
         write_tone(r / "Mum" / "001003.wav", 0.3);
       },
       "Mum/001001.wav Mum/001003.wav",
       {"import-done Mum 2 0"},
       {"Mum"}},
      {"nothing there", [](const fs::path&) {}, "Nobody", {}, {}},
      {"nothing usable",
       [](const fs::path& r) { write_text(r / "Empty" / "notes.txt", "hi"); },
       "Empty",
       {},
       {}},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The data folder goes as well, so the reciters found afterwards come from this case alone.
    fs::remove_all(root());
    fs::create_directories(root());
    c.make(root());
    const std::string trace = run("wait 2\ndrop " + c.dropped + "\nwait 40\n");
    EXPECT_EQ(lines_with(trace, "import-done"), c.done);
    EXPECT_EQ(reciters(), c.reciters);
    // One write of the reciter setting is expected for each finished import, and none when nothing
    // was imported.
    EXPECT_EQ(lines_with(trace, "store-write reciter").size(), c.done.size()) << "remembered";
  }
}

// The reciter dropped plays at once, on its recording's length, and from the next start; the
// import ends on the same tick whatever the machine, so that a script's waits hold.
TEST_F(DropTest, TheDroppedVoicePlaysAtOnceAndTheImportEndsOnTheSameTick) {
  write_tone(root() / "Family" / "078001.wav", 1.0);
  const std::string play =
      "tap button_Start\nwait 1\ntap mainBtn1/btn1sub0\nwait 9\n"
      "tap mainBtn1/btn1sub1\nwait 12\nfinish\nfinish\n";
  // Gives the ticks between the start and the end of the sound. std::stoi reads the number that
  // opens the line and stops at the space. If neither line is in the trace the result is 0, which
  // cannot pass for the 30 expected.
  const auto ticks_of_078001 = [](const std::string& trace) {
    std::istringstream lines(trace);
    int start = -1, end = -1;
    for (std::string line; std::getline(lines, line);) {
      if (line.ends_with(" sound-play _078001 0")) start = std::stoi(line);
      if (line.ends_with(" sound-complete _078001")) end = std::stoi(line);
    }
    return end - start;
  };
  // The summary is closed with a tap before the child goes on.
  const std::string first = run("wait 2\ndrop Family\nwait 40\ntap 425 240\nwait 1\n" + play);
  ASSERT_EQ(lines_with(first, "import-done"), std::vector<std::string>{"import-done Family 1 0"});
  EXPECT_EQ(ticks_of_078001(first), 30) << "1 s at 30 ticks a second";
  // This script drops nothing, so the voice and its length can only come from what the first run
  // stored.
  EXPECT_EQ(ticks_of_078001(run("wait 2\n" + play)), 30) << "remembered";

  // The stored reciter is removed so that both timed imports start from the same empty state; the
  // recordings in Family stay for them to read.
  fs::remove_all(data());
  const auto tick_of_done = [&] {
    const std::string trace = run("wait 2\ndrop Family\nwait 40\n");
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" import-done ") != std::string::npos) return std::stoi(line);
    return -1;
  };
  const int once = tick_of_done();
  // This also rules out the -1 for a missing import-done line; otherwise two runs that both failed
  // would compare as equal.
  EXPECT_GT(once, 2);
  fs::remove_all(data());
  EXPECT_EQ(tick_of_done(), once);
}

// On real time the import goes on by itself; the app ending before it leaves nothing behind.
TEST(BackgroundImports, RunsAwayFromTheLoopAndLeavesNothingWhenTheAppEnds) {
  lumisa::testing::TempDir dir;
  for (const char* name : {"112001.wav", "112002.wav", "112003.wav", "112004.wav"})
    write_tone(dir.path() / "Dad" / name, 0.3);
  write_tone(dir.path() / "Dad" / "078001.wav", 0.3);
  // poll passes its work to this function, which runs it on the spot, so the variables captured
  // below are written on the test's own thread.
  const auto now = [](const std::function<void()>& fn) { fn(); };
  {
    ri::BackgroundImports imports(false);
    std::optional<lumisa::platform::ImportOutcome> outcome;
    size_t last_total = 0;
    lumisa::platform::ImportCallbacks callbacks;
    callbacks.on_progress = [&](size_t, size_t total) { last_total = total; };
    callbacks.on_done = [&](const lumisa::platform::ImportOutcome& o) { outcome = o; };
    ASSERT_TRUE(imports.start({dir.path() / "Dad"}, dir.path() / "data", callbacks));
    EXPECT_FALSE(imports.start({dir.path() / "Dad"}, dir.path() / "data", {})) << "one at once";
    // The deadline turns an import that never finishes into a failed assertion instead of a test
    // that hangs.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!outcome && std::chrono::steady_clock::now() < give_up) {
      imports.poll(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // This has to be an ASSERT, since the checks below dereference the outcome.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(imports.busy());
    EXPECT_EQ(outcome->error, "");
    EXPECT_EQ(outcome->reciter, "Dad");
    EXPECT_EQ(outcome->verses, 5) << "surah 112 whole (4 verses) and 78:1";
    EXPECT_EQ(outcome->missing, 571 - 5);
    // The gaps around the five verses present: 78:1 ends the first run after 1:7, and the whole of
    // surah 112 splits the rest between 111:5 and 113:1.
    EXPECT_EQ(outcome->missing_ranges,
              (std::vector<std::string>{"001001-001007", "078002-111005", "113001-114006"}));
    EXPECT_EQ(last_total, 5u);
  }
  // Ended at once: the import stops at its next file, and takes its half-made reciter away.
  fs::remove_all(dir.path() / "data");
  {
    ri::BackgroundImports imports(false);
    // The object is destroyed at the end of this block, right after the start and without a single
    // poll.
    ASSERT_TRUE(imports.start({dir.path() / "Dad"}, dir.path() / "data", {}));
  }
  // With an error code the iterator becomes an end iterator when the reciters folder was never
  // created, where the other constructor would throw.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir.path() / "data" / "reciters", ec))
    EXPECT_FALSE(e.path().filename().string().starts_with(".import-")) << e.path();
  // Either it was done before the end, and whole, or nothing of it is there.
  if (fs::exists(dir.path() / "data" / "reciters" / "Dad")) {
    std::string error;
    EXPECT_TRUE(lumisa::platform::ReciterLibrary(dir.path() / "data").open("Dad", error)) << error;
  }
}

// The corner's folder chooser: the desktop's own (here a stand-in on the PATH) is run without a
// shell, and the folder it names comes back as a drop; closed with nothing chosen, nothing comes.
TEST(BackgroundImports, TheDesktopsFolderChooserNamesTheFolderToImport) {
  lumisa::testing::TempDir dir;
  const fs::path bin = dir.path() / "bin";
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH belongs to the whole process, so the destructor puts it back however the test is left, an
  // early return included.
  struct PathBack {
    std::string path;
    ~PathBack() { ::setenv("PATH", path.c_str(), 1); }
  } path_back{old_path};
  ::setenv("PATH", bin.c_str(), 1);
  const auto chosen_by = [&](const std::string& zenity) {
    // Clears the program written by the previous call, so that an empty argument really leaves no
    // chooser to be found.
    fs::remove_all(bin);
    fs::create_directories(bin);
    if (!zenity.empty()) {
      // The script names its shell by full path, since PATH now holds nothing but this folder.
      write_text(bin / "zenity", "#!/bin/sh\n" + zenity);
      fs::permissions(bin / "zenity", fs::perms::owner_all);
    }
    ri::BackgroundImports imports(false);
    // The marker tells a callback that never ran from one that ran with an empty list: only the
    // first leaves "(nothing)" in place.
    std::vector<fs::path> got{"(nothing)"};
    // This is true even when no chooser program exists; that case shows only later, as an end
    // without a callback.
    EXPECT_TRUE(imports.choose([&](std::vector<fs::path> paths) { got = std::move(paths); }));
    EXPECT_FALSE(imports.choose({})) << "one chooser at once";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop waits on busy() and not on the callback, because a cancelled chooser never calls
    // it.
    while (imports.busy() && std::chrono::steady_clock::now() < give_up) {
      imports.poll([](const std::function<void()>& fn) { fn(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(imports.busy());
    return got;
  };
  // The script exits with 3 unless its first two arguments are exactly these, so getting the
  // folder back also proves how the chooser was called.
  EXPECT_EQ(chosen_by("[ \"$1 $2\" = \"--file-selection --directory\" ] || exit 3\n"
                      "echo \"/home/a/My Reciter\"\n"),
            std::vector<fs::path>{"/home/a/My Reciter"})
      << "a name with a space is one folder: no shell splits it";
  EXPECT_EQ(chosen_by("exit 1\n"), std::vector<fs::path>{"(nothing)"}) << "cancelled";
  EXPECT_EQ(chosen_by(""), std::vector<fs::path>{"(nothing)"}) << "no chooser on this desktop";
  ri::BackgroundImports scripted(true);
  EXPECT_FALSE(scripted.choose({})) << "a script has nobody to answer a dialog";
}

}  // namespace
