/*
 * Runs the pack builder on small source folders for surah 112 and compares its report, manifest
 * and output files with what the sources call for. The tests first add or spoil sources in the
 * fixture's folders, then build, and only then read the result, since the manifest and pictures
 * exist only after a build. Most call build_pack directly; the last two start the program through
 * the shell to check its exit status and what it leaves on disk. Together they cover a full build,
 * imported recordings, rebuilding in place, identical bytes from identical sources, and stopping
 * on a bad source.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "pack_fixture.h"
#include "source_error.h"

namespace lumisa::pack::testing {
namespace {

using nlohmann::json;

// The size comes back through pointers because ASSERT_EQ can only be used in a function returning
// void. Its failure leaves this helper alone: the caller carries on with the zeros it started
// with, so its own size checks fail as well.
void png_size(const fs::path& png, int* w, int* h) {
  // Cairo hands back a surface in an error state, not a null pointer, when the file is absent or
  // unreadable, so the status has to be checked before the size is read.
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
  *w = cairo_image_surface_get_width(s);
  *h = cairo_image_surface_get_height(s);
  cairo_surface_destroy(s);
}

// Wider than it is high, with the circle off centre, so that swapped sides or a wrong registration
// point show up: the centre of the canvas is 60, 25, the circle's is 25, 25.
constexpr const char* kStarSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="50" viewBox="0 0 120 50">)"
    R"(<circle cx="25" cy="25" r="20" fill="#ffcc00"/></svg>)";

using PackBuild = PackFixture;

// The folder the app and the linter read: names, files, sizes in design
// units, registration points, sound lengths, layouts and the notice.
TEST_F(PackBuild, WritesTheManifestAndEveryFileItNames) {
  // One drawing sits in a subfolder and one directly in art. Both must come out flat in images,
  // named by the file's stem, so the folder does not become part of the picture's name.
  write_text(assets_ / "art" / "stars" / "GroupStars.svg", kStarSvg);
  write_text(assets_ / "art" / "stars" / "GroupStars.reg.json", R"({"rx": 25, "ry": 40})");
  write_text(assets_ / "art" / "Fader_btn.svg", kStarSvg);
  write_text(assets_ / "layouts" / "Surah112.json", R"({"controls": []})");

  const BuildReport report = build_pack(options(), nullptr);
  EXPECT_EQ(report.verse_pictures.built, 4);
  EXPECT_EQ(report.recitations.built, 4);
  EXPECT_EQ(report.tafsir_tracks.built, 1);
  EXPECT_EQ(report.art_pictures.built, 2);
  EXPECT_TRUE(report.missing_recitations.empty()) << "no import folder, nothing is missing";

  const json m = manifest();
  EXPECT_EQ(m.at("format"), 1);
  // Four verse pictures and two drawings.
  ASSERT_EQ(m.at("images").size(), 6u);
  for (const char* name : {"P112001", "P112002", "P112003", "P112004"}) {
    const json& e = m.at("images").at(name);
    EXPECT_EQ(e.at("file"), std::string("images/") + name + ".png");
    // The manifest holds design units while the PNG has two pixels to each: 760 by 120 becomes
    // 1520 by 240. A verse picture is registered at its centre, 760 / 2 = 380 and 120 / 2 = 60.
    EXPECT_EQ(e.at("w"), 760);
    EXPECT_EQ(e.at("h"), 120);
    EXPECT_EQ(e.at("rx"), 380);
    EXPECT_EQ(e.at("ry"), 60);
    int w = 0, h = 0;
    png_size(out_ / e.at("file").get<std::string>(), &w, &h);
    EXPECT_EQ(w, 1520);
    EXPECT_EQ(h, 240);
  }
  const json& stars = m.at("images").at("GroupStars");
  EXPECT_EQ(stars.at("w"), 120);
  EXPECT_EQ(stars.at("h"), 50);
  EXPECT_EQ(stars.at("rx"), 25) << "from the sidecar";
  EXPECT_EQ(stars.at("ry"), 40);
  // Half of the width of 120; GroupStars has the same drawing but takes 25 from its sidecar.
  EXPECT_EQ(m.at("images").at("Fader_btn").at("rx"), 60) << "centre without a sidecar";
  int w = 0, h = 0;
  png_size(out_ / "images" / "GroupStars.png", &w, &h);
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 100);

  ASSERT_EQ(m.at("sounds").size(), 5u);
  for (const char* name : {"_112001", "_112002", "_112003", "_112004", "T_112_01"}) {
    const json& e = m.at("sounds").at(name);
    EXPECT_EQ(e.at("file"), std::string("sounds/") + name + ".opus");
    EXPECT_TRUE(e.at("placeholder").get<bool>());
    EXPECT_TRUE(fs::exists(out_ / e.at("file").get<std::string>())) << name;
  }
  // 112:2 is the shortest verse here and the tafsir track covers all four.
  EXPECT_LT(m.at("sounds").at("_112002").at("ms"), m.at("sounds").at("_112001").at("ms"));
  EXPECT_GE(m.at("sounds").at("T_112_01").at("ms"), 20000);

  // Comparing the whole object also catches a layout entry that should not be there. The file
  // itself must arrive byte for byte, not parsed and written out again.
  EXPECT_EQ(m.at("layouts"), json::parse(R"({"Surah112": {"file": "layouts/Surah112.json"}})"));
  EXPECT_EQ(read_text(out_ / "layouts" / "Surah112.json"), R"({"controls": []})");

  const std::string notice = read_text(out_ / "NOTICE");
  EXPECT_NE(notice.find("CC BY-SA 4.0"), std::string::npos);
  EXPECT_NE(notice.find("quranenc.com"), std::string::npos);
  EXPECT_NE(notice.find("SIL Open Font License"), std::string::npos);
  EXPECT_NE(notice.find("Text notice for the test."), std::string::npos);
}

// Five recordings cover the ways a file can be sorted: 112001 and 112003 are imported, 113001 and
// T_078_01 are well named but belong to surahs outside this build, and 112-002 has the wrong form
// of name. Verse 2 therefore still counts as missing, and its stray file is reported separately.
TEST_F(PackBuild, ImportsRecordingsAndListsWhatKeptItsPlaceholder) {
  const fs::path recitations = root_ / "recitations";
  const fs::path tafsir = root_ / "tafsir";
  write_recording(recitations / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  write_recording(recitations / "112003.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2.5);
  write_recording(recitations / "113001.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.5);
  write_recording(recitations / "112-002.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.5);
  write_recording(tafsir / "T_078_01.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5);
  BuildOptions o = options();
  o.recitations = recitations;
  o.tafsir = tafsir;

  const BuildReport report = build_pack(o, nullptr);
  EXPECT_EQ(report.imported_recitations, 2);
  EXPECT_EQ(report.imported_tafsir, 0) << "surah 78 was not asked for";
  // The files to add, as a person would name them, and the file that was named otherwise.
  EXPECT_EQ(report.missing_recitations, (std::vector<std::string>{"112002.mp3", "112004.mp3"}));
  EXPECT_EQ(report.missing_tafsir, (std::vector<std::string>{"T_112_01.mp3"}));
  // 113001.mp3 must not appear here: its name is in the right form, only its surah is not being
  // built.
  EXPECT_EQ(report.misnamed_recitations, (std::vector<std::string>{"112-002.mp3"}));

  const json sounds = manifest().at("sounds");
  EXPECT_FALSE(sounds.at("_112001").at("placeholder").get<bool>());
  EXPECT_FALSE(sounds.at("_112003").at("placeholder").get<bool>());
  EXPECT_TRUE(sounds.at("_112002").at("placeholder").get<bool>());
  EXPECT_TRUE(sounds.at("T_112_01").at("placeholder").get<bool>());
  // Resampled from 44.1 kHz and through Opus, the length must survive.
  EXPECT_NEAR(sounds.at("_112001").at("ms").get<int>(), 1000, 5);
  // An MP3 frame is 1152 samples, about 26 ms at 44.1 kHz, so the length can be off by a frame;
  // the WAV above gets a tolerance of 5 ms.
  EXPECT_NEAR(sounds.at("_112003").at("ms").get<int>(), 2500, 30) << "mp3 frames are padded";
  EXPECT_FALSE(sounds.contains("_113001")) << "surah 113 was not asked for";
}

// Four builds into the same folder with the same options. Each round depends on what the one
// before left there, so the order of the steps matters.
TEST_F(PackBuild, RebuildsOnlyWhatChangedAndDropsWhatIsGone) {
  const fs::path recitations = root_ / "recitations";
  write_recording(recitations / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  write_text(assets_ / "art" / "Fader_btn.svg", kStarSvg);
  BuildOptions o = options();
  o.recitations = recitations;
  build_pack(o, nullptr);

  // Nothing has changed since the first build, so each output must be counted as up to date and
  // the sum of the built counters must be 0.
  BuildReport again = build_pack(o, nullptr);
  EXPECT_EQ(again.verse_pictures.up_to_date, 4);
  EXPECT_EQ(again.recitations.up_to_date, 4);
  EXPECT_EQ(again.tafsir_tracks.up_to_date, 1);
  EXPECT_EQ(again.art_pictures.up_to_date, 1);
  EXPECT_EQ(again.verse_pictures.built + again.recitations.built + again.tafsir_tracks.built +
                again.art_pictures.built,
            0);
  EXPECT_EQ(manifest().at("sounds").at("_112001").at("placeholder"), false)
      << "an up-to-date import keeps its manifest entry";

  // A new recording and a removed drawing: exactly those outputs change.
  write_recording(recitations / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.5);
  // Deleting the source has to take away both its manifest entry and the PNG that the earlier
  // builds wrote.
  fs::remove(assets_ / "art" / "Fader_btn.svg");
  again = build_pack(o, nullptr);
  EXPECT_EQ(again.recitations.built, 1);
  EXPECT_EQ(again.recitations.up_to_date, 3);
  EXPECT_EQ(again.verse_pictures.built, 0);
  EXPECT_NEAR(manifest().at("sounds").at("_112001").at("ms").get<int>(), 1500, 5);
  EXPECT_FALSE(manifest().at("images").contains("Fader_btn"));
  EXPECT_FALSE(fs::exists(out_ / "images" / "Fader_btn.png"));

  // A damaged output is noticed through its missing file, not trusted.
  fs::remove(out_ / "images" / "P112003.png");
  again = build_pack(o, nullptr);
  // The sources are unchanged here, so a comparison of sources alone would skip this picture.
  // Exactly one is rebuilt because the other three are still in place.
  EXPECT_EQ(again.verse_pictures.built, 1);
  EXPECT_TRUE(fs::exists(out_ / "images" / "P112003.png"));
}

// Two builds of the same sources, in two folders, are the same files with the same bytes: the
// sounds (placeholders and an imported recording) as much as the pictures and the manifest.
TEST_F(PackBuild, BuildsTheSameBytesFromTheSameSources) {
  const fs::path recitations = root_ / "recitations";
  write_recording(recitations / "112002.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.8);
  write_text(assets_ / "art" / "Fader_btn.svg", kStarSvg);
  BuildOptions o = options();
  o.recitations = recitations;
  build_pack(o, nullptr);
  const fs::path first = out_;
  // Only the output folder differs between the two builds, so a path or a random value that finds
  // its way into an output makes the files differ.
  o.out = root_ / "again";
  build_pack(o, nullptr);

  // Paths are taken relative to each folder so that the two lists can be equal, and sorted because
  // directory iteration has no fixed order.
  const auto files = [](const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> names = files(first);
  // Must hold before the loop below, which reads every name from both folders.
  ASSERT_EQ(names, files(o.out));
  int sounds = 0;
  for (const std::string& name : names) {
    if (name.ends_with(".opus")) ++sounds;
    // EXPECT_TRUE on the comparison, where EXPECT_EQ would print two whole binary files on a
    // mismatch.
    EXPECT_TRUE(read_text(first / name) == read_text(o.out / name)) << name << " differs";
  }
  // Without this count the loop would also pass for packs that hold no sounds at all.
  EXPECT_EQ(sounds, 5) << "four verses and a tafsir track";
}

// One way to break a build. The spoil function may change files, or the options through its
// reference, and the path it returns must equal the one in the SourceError exactly.
struct BadSource {
  const char* what;
  // Breaks one source in the fixture and returns the file the error must name.
  std::function<fs::path(const fs::path& assets, const fs::path& root, BuildOptions&)> spoil;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadSource. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadSource& c, std::ostream* os) {
  *os << c.what;
}

class PackBuildStops : public PackFixture, public ::testing::WithParamInterface<BadSource> {};

TEST_P(PackBuildStops, OnAMissingOrMalformedSourceNamingIt) {
  // The options are made before the source is spoilt, because some cases point them at an import
  // folder of their own.
  BuildOptions o = options();
  const fs::path bad = GetParam().spoil(assets_, root_, o);
  // Only SourceError is caught. Another type of exception escapes the test body, and GoogleTest
  // reports that as a failure, so stopping for the wrong reason does not pass.
  try {
    build_pack(o, nullptr);
    FAIL() << "built despite " << GetParam().what;
  } catch (const SourceError& e) {
    EXPECT_EQ(e.file(), bad);
    EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PackBuildStops,
    ::testing::Values(
        BadSource{"text data missing",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    fs::remove(a / "text" / "surahs.json");
                    return a / "text" / "surahs.json";
                  }},
        BadSource{"text data not JSON",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    write_text(a / "text" / "surahs.json", R"({"surahs": [)");
                    return a / "text" / "surahs.json";
                  }},
        BadSource{"a verse missing from the text data",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    // Cuts from the comma before verse 4 up to the end of the verse list, which
                    // keeps the JSON well formed, then lowers the stated count from 4 to 3 to
                    // match. Neither a parse error nor a disagreement between count and list can
                    // give the gap away. The 16 is the length of the replaced text, "verse_count":
                    // 4, quotes included.
                    std::string text = kSurah112;
                    const std::size_t v4 = text.find(R"(,
      {"number": 4)");
                    text.erase(v4, text.find("\n    ]}") - v4);
                    text.replace(text.find(R"("verse_count": 4)"), 16, R"("verse_count": 3)");
                    write_text(a / "text" / "surahs.json", text);
                    return a / "text" / "surahs.json";
                  }},
        BadSource{"text notice missing",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    fs::remove(a / "text" / "NOTICE.md");
                    return a / "text" / "NOTICE.md";
                  }},
        BadSource{"layout not JSON",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    // A layout that does not carry the surah's name is checked too.
                    write_text(a / "layouts" / "Title.json", "{\"controls\": ");
                    return a / "layouts" / "Title.json";
                  }},
        BadSource{"SVG not SVG",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    write_text(a / "art" / "gifts" / "G112001.svg", "<svg width='10' height=");
                    return a / "art" / "gifts" / "G112001.svg";
                  }},
        BadSource{"SVG without a size",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    // A viewBox by itself does not count as a size; width and height must be
                    // given.
                    write_text(a / "art" / "Track_mc.svg",
                               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"/>)");
                    return a / "art" / "Track_mc.svg";
                  }},
        BadSource{"registration sidecar malformed",
                  [](const fs::path& a, const fs::path&, BuildOptions&) {
                    // The drawing is a good one, so the error can only come from the sidecar,
                    // where rx is a string and not a number.
                    write_text(a / "art" / "Track_mc.svg", kStarSvg);
                    write_text(a / "art" / "Track_mc.reg.json", R"({"rx": "left"})");
                    return a / "art" / "Track_mc.reg.json";
                  }},
        BadSource{"recording that does not decode",
                  [](const fs::path&, const fs::path& root, BuildOptions& o) {
                    // The name is in the right form, so the file is picked for verse 2 and the
                    // failure comes from its contents.
                    write_text(root / "rec" / "112002.mp3", "ID3 but not really an mp3");
                    o.recitations = root / "rec";
                    return root / "rec" / "112002.mp3";
                  }},
        BadSource{"import folder missing",
                  [](const fs::path&, const fs::path& root, BuildOptions& o) {
                    o.tafsir = root / "no-such-folder";
                    return root / "no-such-folder";
                  }},
        // It would turn every recording of the pack back into a tone.
        BadSource{"import folder with only misnamed files",
                  [](const fs::path&, const fs::path& root, BuildOptions& o) {
                    // With no usable name in the folder the error names the folder, not a file. A
                    // misnamed file among good ones, as in the import test above, is merely
                    // reported.
                    write_text(root / "rec" / "112_001.mp3", "x");
                    write_text(root / "rec" / "Al-Ikhlas 01.mp3", "x");
                    o.recitations = root / "rec";
                    return root / "rec";
                  }},
        BadSource{"recording too long for a verse",
                  [](const fs::path&, const fs::path& root, BuildOptions& o) {
                    // The recording is well named and is real audio, so its length of 181 seconds
                    // is what must stop the build.
                    write_recording(root / "rec" / "112001.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                    181);
                    o.recitations = root / "rec";
                    return root / "rec" / "112001.wav";
                  }}),
    [](const ::testing::TestParamInfo<BadSource>& info) {
      // Test names may hold only letters, digits and underscores, so "text data not JSON" becomes
      // text_data_not_JSON. Descriptions must still differ from each other after this, since
      // GoogleTest requires unique names.
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The program, as the build runs it: exit status 1 and the file on stderr.
TEST_F(PackBuild, CommandLineFailsWithStatusOneNamingTheFile) {
  write_text(assets_ / "text" / "surahs.json", "not json");
  const fs::path err = root_ / "stderr.txt";
  const std::string command = std::string(LUMISA_PACK_BUILDER_EXE) + " --quiet --surahs 112" +
                              " --out '" + out_.string() + "' --assets '" + assets_.string() +
                              "' >/dev/null 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, and WEXITSTATUS has meaning only after a
  // normal exit. A program the shell cannot find gives 127, so it is not mistaken for the expected
  // 1.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read_text(err).find((assets_ / "text" / "surahs.json").string()), std::string::npos)
      << read_text(err);
}

// A build that fails never costs the pack that was there, nor leaves a new folder half made: the
// error found before building (a missing import folder) and the one found half-way (a recording
// that does not decode) alike, into a folder that held a pack with its index and into none.
TEST_F(PackBuild, AFailedBuildLeavesThePackAsItWas) {
  // The spoil text goes onto the command line as it is, which also tries both ways to write an
  // option: --tafsir=folder and --tafsir folder.
  struct Case {
    const char* what;
    const char* spoil;  // the builder's option that breaks the build
    bool existing;
  };
  write_text(root_ / "rec" / "112001.mp3", "ID3 but not really an mp3");
  const Case cases[] = {
      {"missing import folder, over a pack", "--tafsir=/no/such/folder", true},
      {"recording that does not decode, over a pack", "--recitations=rec", true},
      {"missing import folder, into a new folder", "--tafsir /no/such/folder", false},
      {"recording that does not decode, into a new folder", "--recitations rec", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left. For a case without an existing pack, the output folder
    // is then absent and the map of files stays empty.
    fs::remove_all(out_);
    std::map<std::string, std::string> before;
    if (c.existing) {
      // A pack as the app last accepted it: its files and its index.
      write_text(out_ / "sounds" / "_112001.opus", "the recording that was there");
      write_text(out_ / "manifest.json", "{}");
      write_text(out_ / "index", "lumisa-pack-index 1\n");
      for (const auto& e : fs::recursive_directory_iterator(out_))
        if (e.is_regular_file()) before[e.path().string()] = read_text(e.path());
    }
    // The builder is started from the fixture's root so that the relative folder rec in two of the
    // cases is found.
    const std::string command = "cd '" + root_.string() + "' && " + LUMISA_PACK_BUILDER_EXE +
                                " --quiet --surahs 112 --out '" + out_.string() + "' --assets '" +
                                assets_.string() + "' " + c.spoil + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::map<std::string, std::string> after;
    // Iterating over a folder that does not exist would throw, and for the two new-folder cases
    // its absence is the expected result.
    if (fs::exists(out_)) {
      for (const auto& e : fs::recursive_directory_iterator(out_))
        if (e.is_regular_file()) after[e.path().string()] = read_text(e.path());
    }
    EXPECT_EQ(after, before);
    // The maps list files only, so an empty folder left behind would look the same as none; this
    // check tells them apart.
    EXPECT_EQ(fs::exists(out_), c.existing);
    EXPECT_FALSE(fs::exists(root_ / "pack.building")) << "the build's own folder is removed";
  }
}

}  // namespace
}  // namespace lumisa::pack::testing
