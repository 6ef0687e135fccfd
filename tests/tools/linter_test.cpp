// The pack linter on the real pack of this build, and on copies of it with one fault each: the
// fault must be reported, by name, and nothing else.

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "image_pixels.h"
#include "pack_linter.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kRealPack = LUMISA_TEST_PACK_DIR;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

json read_json(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

void write_json(const fs::path& file, const json& value) {
  std::ofstream(file) << value.dump(1);
}

// A copy of the real pack to break: its manifest and layouts copied, its pictures and sounds
// shared through hard links (the checks read them, none of the faults needs to change them; a
// symbolic link out of the pack would be refused).
class BrokenPack {
 public:
  explicit BrokenPack(const std::string& name)
      : dir_(fs::temp_directory_path() / ("lumisa_lint_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(kRealPack / "manifest.json", dir_ / "manifest.json");
    fs::copy(kRealPack / "layouts", dir_ / "layouts");
    for (const char* sub : {"images", "sounds"}) {
      std::error_code ec;
      fs::copy(kRealPack / sub, dir_ / sub,
               fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
      if (ec) fs::copy(kRealPack / sub, dir_ / sub, fs::copy_options::recursive);  // another disk
    }
  }
  ~BrokenPack() { fs::remove_all(dir_); }

  const fs::path& dir() const { return dir_; }

  void edit_manifest(const std::function<void(json&)>& change) {
    json manifest = read_json(dir_ / "manifest.json");
    change(manifest);
    write_json(dir_ / "manifest.json", manifest);
  }
  void edit_layout(const std::string& name, const std::function<void(json&)>& change) {
    const fs::path file = dir_ / "layouts" / (name + ".json");
    json layout = read_json(file);
    change(layout);
    write_json(file, layout);
  }

 private:
  fs::path dir_;
};

// The element called `name` anywhere in a layout (in groups and inline clips too), optionally
// only one that exists on `state` of the root alone.
json* find_element(json& node, const std::string& name, int state = 0) {
  if (!node.contains("children")) return nullptr;
  for (json& e : node["children"]) {
    const bool on_state =
        state == 0 || (e.contains("states") && e["states"][0] == state && e["states"][1] == state);
    if (e.value("name", "") == name && on_state) return &e;
    if (json* inner = find_element(e, name, state)) return inner;
    if (e.contains("clip"))
      if (json* inner = find_element(e["clip"], name, state)) return inner;
  }
  return nullptr;
}

void remove_element(json& layout, const std::string& name, int state = 0) {
  std::function<bool(json&)> remove = [&](json& node) {
    if (!node.contains("children")) return false;
    json& list = node["children"];
    for (auto it = list.begin(); it != list.end(); ++it) {
      const bool on_state = state == 0 || ((*it).contains("states") && (*it)["states"][0] == state);
      if (it->value("name", "") == name && on_state) {
        list.erase(it);
        return true;
      }
      if (remove(*it)) return true;
      if (it->contains("clip") && remove((*it)["clip"])) return true;
    }
    return false;
  };
  ASSERT_TRUE(remove(layout)) << name;
}

TEST(PackLinter, TheBuiltPackIsClean) {
  ASSERT_TRUE(fs::exists(kRealPack / "manifest.json")) << "no pack at " << kRealPack;
  const std::vector<std::string> problems = lumisa::lint::lint_pack(kRealPack);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << joined(problems);
}

TEST(PackLinter, APackThatCannotBeOpenedIsOneProblem) {
  const std::vector<std::string> problems =
      lumisa::lint::lint_pack(fs::temp_directory_path() / "lumisa_no_such_pack");
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_NE(problems[0].find("lumisa_no_such_pack"), std::string::npos) << problems[0];
}

// Puts in place of `name` one second of a sine at 0.3 of full scale (Ogg Opus) that rises from a
// zero crossing to a crest, or, reversed, falls from a crest to a zero crossing, and gives the
// manifest its length.
void replace_sound_with_sine(BrokenPack& p, const std::string& name, bool ends_on_the_crest) {
  const fs::path file = p.dir() / "sounds" / (name + ".opus");
  fs::remove(file);  // a hard link: writing through it would change the real pack
  constexpr int kFrames = 48000;
  // 440.25 cycles from the first frame to the last: a zero crossing to a crest.
  const double hz = 440.25 * 48000 / (kFrames - 1);
  std::vector<float> samples(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const int t = ends_on_the_crest ? i : kFrames - 1 - i;
    samples[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * t / 48000));
  }
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  sf_writef_float(out, samples.data(), kFrames);
  sf_close(out);
  SF_INFO written{};
  SNDFILE* in = sf_open(file.c_str(), SFM_READ, &written);
  ASSERT_NE(in, nullptr);
  sf_close(in);
  p.edit_manifest([&](json& m) {
    m["sounds"][name]["ms"] = static_cast<double>(written.frames) * 1000 / written.samplerate;
  });
}

// Surah 78's layout is state 3 of SurahScreen (after the entry state and surah 1's).
constexpr int kSurah78 = 3;
constexpr int kSurah90 = 15;
constexpr int kSurah94 = 19;

struct Fault {
  const char* name;
  std::function<void(BrokenPack&)> make;
  // Every problem must name this; together they must mention each of `mentions`.
  const char* subject;
  std::vector<const char*> mentions;
};

// Test names and failure messages show the fault's name rather than its bytes.
void PrintTo(const Fault& fault, std::ostream* os) {
  *os << fault.name;
}

const std::vector<Fault>& faults() {
  static const std::vector<Fault> kFaults{
      {"missing_verse_picture",
       [](BrokenPack& p) { p.edit_manifest([](json& m) { m["images"].erase("P078001"); }); },
       "P078001",
       {"verse picture P078001 is missing"}},
      {"picture_file_gone",
       [](BrokenPack& p) {
         p.edit_manifest([](json& m) { m["images"]["P112003"]["file"] = "images/gone.png"; });
       },
       "P112003",
       {"images/gone.png is missing"}},
      {"missing_tafsir_track",
       [](BrokenPack& p) { p.edit_manifest([](json& m) { m["sounds"].erase("T_085_04"); }); },
       "T_085_04",
       {"tafsir track"}},
      {"surah_layout_without_position3",
       [](BrokenPack& p) {
         p.edit_layout("SurahScreen", [](json& l) { remove_element(l, "position3", kSurah78); });
       },
       "surah-78",
       {"no marker position3"}},
      {"single_part_layout_with_next_button",
       [](BrokenPack& p) {
         p.edit_layout("SurahScreen", [](json& l) {
           l["children"].push_back({{"kind", "button"},
                                    {"name", "B_Next_part"},
                                    {"asset", "btn_next"},
                                    {"x", 48},
                                    {"y", 305},
                                    {"states", {kSurah94, kSurah94}}});
         });
       },
       "surah-94",
       {"B_Next_part", "one part"}},
      {"gifts_that_cover_each_other",
       [](BrokenPack& p) {
         p.edit_layout("SurahScreen", [](json& l) {
           json* four = find_element(l, "position4", kSurah90);
           json* five = find_element(l, "position5", kSurah90);
           (*five)["x"] = (*four)["x"].get<double>() + 30;
           (*five)["y"] = (*four)["y"];
         });
       },
       "surah-90",
       {"position4 and position5"}},
      {"index_clip_without_its_labels",
       [](BrokenPack& p) {
         p.edit_layout("IndexScreen", [](json& l) {
           (*find_element(l, "mainBtn7"))["clip"]["labels"] = json::object();
         });
       },
       "mainBtn7",
       {"no label closed", "no label opening", "no label open", "no label closing",
        "no label end"}},
      {"index_clip_with_short_opening",
       [](BrokenPack& p) {
         p.edit_layout("IndexScreen", [](json& l) {
           (*find_element(l, "mainBtn12"))["clip"]["labels"]["open"] = 9;
         });
       },
       "mainBtn12",
       {"opening animation has 7 steps"}},
      {"index_clip_without_a_part_button",
       [](BrokenPack& p) {
         p.edit_layout("IndexScreen", [](json& l) {
           remove_element((*find_element(l, "mainBtn4"))["clip"], "btn1sub4");
         });
       },
       "mainBtn4",
       {"no button btn1sub4"}},
      {"index_out_of_order",
       [](BrokenPack& p) {
         p.edit_layout("IndexScreen", [](json& l) {
           // Two columns apart: mainBtn31 is left standing right of mainBtn30.
           json* a = find_element(l, "mainBtn30");
           json* b = find_element(l, "mainBtn32");
           std::swap((*a)["x"], (*b)["x"]);
           std::swap((*a)["y"], (*b)["y"]);
         });
       },
       "mainBtn31",
       {"stands right of mainBtn30"}},
      {"sub_menu_off_screen_at_its_snap",
       [](BrokenPack& p) {
         p.edit_layout("IndexScreen", [](json& l) {
           // Far enough left in the strip that its snap position, 90, cannot bring it in.
           json* clip = find_element(l, "mainBtn5");
           (*clip)["x"] = (*clip)["x"].get<double>() - 700;
         });
       },
       "mainBtn",
       {"with the strip at 90, btn1sub3"}},
      {"malformed_layout_file",
       [](BrokenPack& p) {
         std::ofstream(p.dir() / "layouts" / "G079003.json") << "{ \"format\":";
       },
       "G079003",
       {"does not parse"}},
      {"layout_naming_a_missing_picture",
       [](BrokenPack& p) {
         p.edit_layout("TitleScreen",
                       [](json& l) { (*find_element(l, "HELP_B"))["asset"] = "btn_nowhere"; });
       },
       "btn_nowhere",
       {"HELP_B shows image btn_nowhere"}},
      {"text_under_14",
       [](BrokenPack& p) {
         p.edit_layout("ParentsScreen",
                       [](json& l) { (*find_element(l, "repeatTitle"))["size"] = 12; });
       },
       "repeatTitle",
       {"text repeatTitle is set at 12, under 14"}},
      // Amiri's Latin letters stand smaller than the sans face's at one size.
      {"letters_small_for_their_face",
       [](BrokenPack& p) {
         p.edit_layout("ParentsScreen", [](json& l) {
           json& title = *find_element(l, "repeatTitle");
           title["size"] = 14;
           title["font"] = "arabic";
           title["height"] = 60;
         });
       },
       "repeatTitle",
       {"text repeatTitle in en has letters", "less than the 8 of the sans face's x at 14"}},
      {"layout_without_direction",
       [](BrokenPack& p) { p.edit_layout("ParentalGate", [](json& l) { l.erase("direction"); }); },
       "ParentalGate",
       {"layout ParentalGate does not say how it reads from the right"}},
      {"mirrored_face_missing",
       [](BrokenPack& p) {
         p.edit_layout("HelpScreen", [](json& l) {
           (*find_element(l, "H_nextFrame"))["mirror_asset"] = "btn_page_nowhere";
         });
       },
       "btn_page_nowhere",
       {"H_nextFrame shows image btn_page_nowhere when mirrored"}},
      {"exit_panel_without_no",
       [](BrokenPack& p) {
         p.edit_layout("ExitClipe", [](json& l) { remove_element(l, "button_No"); });
       },
       "ExitClipe",
       {"no button button_No"}},
      {"wait_clip_too_short",
       [](BrokenPack& p) {
         p.edit_layout("waitPanelS", [](json& l) {
           l["states"] = 20;
           l["labels"] = {{"startWait", 2}, {"EXitPanelWait", 20}};
           for (json& e : l["children"]) e["states"] = {2, 19};
           for (json& e : l["children"])
             if (e.contains("keys")) e["keys"].back()["state"] = 19;
         });
       },
       "waitPanelS",
       {"27th"}},
      {"banner_short_of_entries",
       [](BrokenPack& p) {
         p.edit_layout("ADRandom2_143", [](json& l) {
           l["states"] = 10;
           json& kids = l["children"];
           kids.erase(kids.begin() + 10);  // entry 11's picture
         });
       },
       "ADRandom2_143",
       {"it needs one per entry, 11"}},
      {"help_button_remade_per_page",
       [](BrokenPack& p) {
         p.edit_layout("HelpScreen", [](json& l) {
           json* next = find_element(l, "H_nextFrame");
           json later = *next;
           (*next)["states"] = {1, 4};
           later["states"] = {5, 9};
           l["children"].push_back(later);
         });
       },
       "H_nextFrame",
       {"must be one control from state 1 to 9"}},
      {"knob_registered_at_its_centre",
       [](BrokenPack& p) { p.edit_manifest([](json& m) { m["images"]["Fader_btn"]["rx"] = 30; }); },
       "Fader_btn",
       {"top left"}},
      {"symbol_nested_in_itself",
       [](BrokenPack& p) {
         p.edit_layout("G112002", [](json& l) {
           l["children"].push_back({{"kind", "clip"}, {"symbol", "G112002"}});
         });
       },
       "G112002",
       {"nests itself"}},
      {"flower_gift_without_its_flower",
       [](BrokenPack& p) {
         p.edit_layout("G111001", [](json& l) { remove_element(l, "FLOWER"); });
       },
       "G111001",
       {"FLOWER"}},
      // Bounds and files the parsers alone cannot see.
      {"picture_scaled_far_past_the_screen",
       [](BrokenPack& p) {
         p.edit_layout("G112002", [](json& l) { l["children"][0]["scale"] = 60; });
       },
       "G112002",
       {"is scaled by 60", "at most 2048"}},
      {"sound_length_that_disagrees_with_its_file",
       [](BrokenPack& p) {
         p.edit_manifest([](json& m) {
           m["sounds"]["_112002"]["ms"] = m["sounds"]["_112002"]["ms"].get<double>() + 500;
         });
       },
       "_112002",
       {"but its file lasts"}},
      {"sound_that_starts_on_a_crest",
       [](BrokenPack& p) { replace_sound_with_sine(p, "_112002", false); },
       "_112002",
       {"its first sample stands at 0.", "more than 0.02 from zero", "where it starts"}},
      {"sound_that_ends_on_a_crest",
       [](BrokenPack& p) { replace_sound_with_sine(p, "_112002", true); },
       "_112002",
       {"its last sample stands at 0.", "where it ends or is cut"}},
      {"number_past_a_double_in_a_layout",
       [](BrokenPack& p) {
         // Used to escape the linter as an uncaught exception.
         std::ofstream(p.dir() / "layouts" / "G112002.json")
             << R"({"format": "lumisa-layout/1", "name": "G112002", "states": 16,
                   "children": [{"kind": "marker", "x": 1e400}]})";
       },
       "G112002",
       {"does not parse", "malformed JSON"}},
      {"sound_linked_from_outside_the_pack",
       [](BrokenPack& p) {
         // The shared file is unlinked first: writing through a hard link would change the
         // real pack.
         const fs::path file = p.dir() / "sounds" / "_112002.opus";
         fs::remove(file);
         fs::create_symlink(fs::absolute(kRealPack / "sounds" / "_112002.opus"), file);
       },
       "_112002",
       {"leads out of the pack's folder"}},
      {"symbols_nested_past_the_bound",
       [](BrokenPack& p) {
         // A chain of twenty layouts of which each holds the next: every one above the sixth
         // reaches more than sixteen levels.
         p.edit_manifest([](json& m) {
           for (int i = 0; i < 20; ++i)
             m["layouts"]["Deep" + std::to_string(i)] = {
                 {"file", "layouts/Deep" + std::to_string(i) + ".json"}};
         });
         for (int i = 0; i < 20; ++i) {
           json l = {{"format", "lumisa-layout/1"},
                     {"name", "Deep" + std::to_string(i)},
                     {"direction", "free"},
                     {"children", json::array()}};
           if (i < 19)
             l["children"].push_back(
                 {{"kind", "clip"}, {"symbol", "Deep" + std::to_string(i + 1)}});
           write_json(p.dir() / "layouts" / ("Deep" + std::to_string(i) + ".json"), l);
         }
       },
       "Deep",
       {"layout Deep0 (layouts/Deep0.json) nests clips 20 deep, more than 16: Deep0 > Deep1",
        "layout Deep3 (layouts/Deep3.json) nests clips 17 deep"}},
      {"picture_whose_header_asks_for_gigabytes",
       [](BrokenPack& p) {
         const fs::path file = p.dir() / "images" / "P112002.png";
         fs::remove(file);
         const unsigned char header[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                         13,   'I',  'H', 'D', 'R',  0,    0,    0x3e, 0x80, 0, 0,
                                         0x3e, 0x80, 8,   6,   0,    0,    0,    0,    0,    0, 0};
         std::ofstream(file, std::ios::binary)
             .write(reinterpret_cast<const char*>(header), sizeof header);
       },
       "P112002",
       {"is 16000 x 16000 pixels, more than 4096 x 4096"}},
  };
  return kFaults;
}

class PackLinterFault : public ::testing::TestWithParam<Fault> {};

TEST_P(PackLinterFault, IsReportedByNameAndAlone) {
  const Fault& fault = GetParam();
  BrokenPack pack(fault.name);
  fault.make(pack);
  const std::vector<std::string> problems = lumisa::lint::lint_pack(pack.dir());
  ASSERT_FALSE(problems.empty()) << "the fault went unnoticed";
  for (const std::string& line : problems)
    EXPECT_NE(line.find(fault.subject), std::string::npos)
        << "a problem that is not about " << fault.subject << ":\n  " << line;
  for (const char* mention : fault.mentions) {
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& l) {
      return l.find(mention) != std::string::npos;
    });
    EXPECT_TRUE(found) << "nothing says \"" << mention << "\"; the problems:\n" << joined(problems);
  }
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, PackLinterFault, ::testing::ValuesIn(faults()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// What the child sees (lint_artwork): each check with a fault that breaks it and a near miss that
// does not. The figures are worked out by hand from the layout and the pictures' sizes.

// A PNG of w x h px: `fill` everywhere, `square` in a centred box of `inner` px (alpha 0 = none).
void write_png(const fs::path& file, int w, int h, std::uint32_t fill, std::uint32_t square,
               int inner) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool in = std::abs(2 * x + 1 - w) < inner && std::abs(2 * y + 1 - h) < inner;
      const std::uint32_t c = in ? square : fill;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = c >> 24, p[1] = (c >> 16) & 0xff, p[2] = (c >> 8) & 0xff, p[3] = c & 0xff;
    }
  fs::create_directories(file.parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) << file;
}

// A 64-unit button face in grey `grey` with a white square label in the middle, and its label
// twin; the button (or a picture of that face, `kind`) stands on the title screen, clear of
// everything else.
void add_labelled_button(BrokenPack& p, std::uint32_t grey, int twin_px = 128,
                         const char* kind = "button") {
  write_png(p.dir() / "fixtures" / "face.png", 128, 128, grey, 0xffffffff, 60);
  write_png(p.dir() / "fixtures" / "face-label.png", twin_px, twin_px, 0x00000000, 0xffffffff,
            60 * twin_px / 128);
  p.edit_manifest([&](json& m) {
    m["images"]["fixture_face"] = {
        {"file", "fixtures/face.png"}, {"w", 64}, {"h", 64}, {"rx", 32}, {"ry", 32}};
    m["images"]["fixture_face-label"] = {{"file", "fixtures/face-label.png"},
                                         {"w", twin_px / 2},
                                         {"h", twin_px / 2},
                                         {"rx", twin_px / 4},
                                         {"ry", twin_px / 4}};
  });
  p.edit_layout("TitleScreen", [kind](json& l) {
    l["children"].push_back({{"kind", kind},
                             {"name", "fixture_button"},
                             {"asset", "fixture_face"},
                             {"x", 425},
                             {"y", 430},
                             {"states", {2, 2}}});
  });
}

// A 64-unit grey picture on the title screen (68..132 across) with a text field in `colour` over
// it: its box (85..125) within the picture, or `off` units wider, past the picture's right edge.
void add_text_on_grey(BrokenPack& p, std::uint32_t grey, const char* colour, double off = 0) {
  write_png(p.dir() / "fixtures" / "grey.png", 128, 128, grey, grey, 0);
  p.edit_manifest([&](json& m) {
    m["images"]["fixture_grey"] = {
        {"file", "fixtures/grey.png"}, {"w", 64}, {"h", 64}, {"rx", 32}, {"ry", 32}};
  });
  p.edit_layout("TitleScreen", [&](json& l) {
    l["children"].push_back({{"kind", "picture"},
                             {"asset", "fixture_grey"},
                             {"x", 100},
                             {"y", 240},
                             {"states", {2, 2}}});
    l["children"].push_back({{"kind", "text"},
                             {"name", "fixture_text"},
                             {"text", "Hello"},
                             {"x", 85},
                             {"y", 230},
                             {"width", 40 + off},
                             {"height", 20},
                             {"color", colour},
                             {"states", {2, 2}}});
  });
}

void add_title_button(BrokenPack& p, json fields) {
  p.edit_layout("TitleScreen", [&](json& l) {
    json button = {{"kind", "button"}, {"name", "small_button"}, {"asset", "btn_exit"}, {"x", 425},
                   {"y", 430},         {"states", {2, 2}}};
    button.update(fields);
    l["children"].push_back(button);
  });
}

void move(BrokenPack& p, const std::string& name, int state, double x, double y) {
  p.edit_layout("SurahScreen", [&](json& l) {
    json* e = find_element(l, name, state);
    ASSERT_NE(e, nullptr) << name;
    (*e)["x"] = x;
    (*e)["y"] = y;
  });
}

constexpr int kSurah1 = 2;
constexpr int kSurah103 = 28;
constexpr int kSurah107 = 32;

struct ArtCase {
  const char* name;
  std::function<void(BrokenPack&)> make;
  // Empty: the pack stays clean. Otherwise every problem names `subject` and together they say
  // each of `mentions`.
  const char* subject;
  std::vector<const char*> mentions;
};

void PrintTo(const ArtCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<ArtCase>& art_cases() {
  static const std::vector<ArtCase> kCases{
      // The title's background is exactly the stage: one unit to the right is one unit out.
      {"background_a_unit_off_the_stage",
       [](BrokenPack& p) {
         p.edit_layout("TitleScreen", [](json& l) { l["children"][0]["x"] = 426; });
       },
       "#0 (bg_title) reaches 1 unit past the right edge",
       {"TitleScreen, title: #0 (bg_title)", "TitleScreen, startup: #0 (bg_title)"}},
      // The strip is dragged sideways: it may run past the sides, so long as its height fits.
      {"strip_past_the_sides",
       [](BrokenPack& p) {
         p.edit_layout("IndexScreen", [](json& l) { (*find_element(l, "BL"))["x"] = -600; });
       },
       "",
       {}},
      {"gift_slot_on_a_button",
       [](BrokenPack& p) { move(p, "position4", kSurah90, 802, 305); },
       "position4",
       {"SurahScreen, surah-90: the gift", "lies on the button B_Tafser"}},
      {"gift_slots_on_each_other",
       [](BrokenPack& p) {
         move(p, "position5", kSurah90, 300, 300);
         move(p, "position4", kSurah90, 330, 300);
       },
       "surah-90",
       {"at position4 (330, 300) and the gift", "at position5 (300, 300) cover each other"}},
      {"gift_slot_on_the_verse",
       [](BrokenPack& p) { move(p, "position2", kSurah94, 425, 130); },
       "position2",
       {"SurahScreen, surah-94: the gift", "covers the verse picture"}},
      // The opening verse's garland moved down onto the words of surah 103's verses.
      {"opening_gift_on_the_words",
       [](BrokenPack& p) {
         p.edit_layout("G001001", [](json& l) {
           for (json& e : l["children"]) e["y"] = 40;
         });
       },
       "G001001 at position0",
       {"surah-103", "lies on the words of"}},
      // Verse pictures are 120 high around their centre: at y 60 the top edge meets the stage's.
      {"verse_picture_a_unit_above_the_stage",
       [](BrokenPack& p) { move(p, "position0", kSurah1, 425, 59); },
       "SurahScreen, surah-1: the verse picture",
       {"at (425, 59) reaches 1 unit past the top edge"}},
      {"verse_picture_at_the_top_edge",
       [](BrokenPack& p) { move(p, "position0", kSurah1, 425, 60); },
       "",
       {}},
      {"stars_on_a_button",
       [](BrokenPack& p) {
         p.edit_layout("SurahScreen", [](json& l) {
           json* back = find_element(l, "button_Return3", kSurah107);
           (*back)["x"] = 300;
           (*back)["y"] = 170;
         });
       },
       "button_Return3",
       {"the stars GroupStars at (300, 100) lie on the button button_Return3"}},
      // The stars raised from under the verse card onto the words of a replayed verse.
      {"stars_on_the_words",
       [](BrokenPack& p) {
         p.edit_layout("GroupStars", [](json& l) {
           for (json& e : l["children"]) {
             e["y"] = 0;
             for (json& k : e["keys"]) k.erase("y");
           }
         });
       },
       "the stars GroupStars at",
       {"surah-112", "lie on the words of the verses"}},
      // The lead hint's hand brought up from the strip's lower rim onto the second row's names.
      {"hint_over_the_names",
       [](BrokenPack& p) {
         p.edit_layout("Symbol33bnjjj_279", [](json& l) {
           for (json& k : l["children"][1]["keys"])
             if (k.contains("y")) k["y"] = 330;
         });
       },
       "IndexScreen: the lead hint's #1 (hint_hand) covers the label of",
       {"BL/mainBtn1/btn1sub0"}},
      // White on #777777 is 4.48 : 1, on #767676 4.54 : 1.
      {"label_just_too_faint",
       [](BrokenPack& p) { add_labelled_button(p, 0x777777ff); },
       "fixture_button",
       {"the label of fixture_face stands out only 4.48 : 1"}},
      {"label_just_readable", [](BrokenPack& p) { add_labelled_button(p, 0x767676ff); }, "", {}},
      // Words drawn into a picture are read the same way as a button's.
      {"picture_words_just_too_faint",
       [](BrokenPack& p) { add_labelled_button(p, 0x777777ff, 128, "picture"); },
       "fixture_button",
       {"the label of fixture_face stands out only 4.48 : 1"}},
      // White words on a clear face: what they will stand on is anyone's guess.
      {"picture_words_on_nothing",
       [](BrokenPack& p) { add_labelled_button(p, 0x00000000, 128, "picture"); },
       "fixture_button",
       {"the words of fixture_face lie on nothing of the picture's own"}},
      // A text field against the picture behind it: the same 4.48 and 4.54 as the labels'.
      {"text_just_too_faint",
       [](BrokenPack& p) { add_text_on_grey(p, 0x777777ff, "#ffffff"); },
       "fixture_text",
       {"layout TitleScreen (title): the text fixture_text in #ffffff (\"Hello\") stands out only "
        "4.48 : 1 from what is behind it"}},
      {"text_just_readable",
       [](BrokenPack& p) { add_text_on_grey(p, 0x767676ff, "#ffffff"); },
       "",
       {}},
      // Its box (85..145) running 13 units off the grey (68..132) onto the title's pale sky, where
      // white words are lost: the grey alone would pass (7 : 1).
      {"text_off_its_ground",
       [](BrokenPack& p) { add_text_on_grey(p, 0x595959ff, "#ffffff", 20); },
       "fixture_text",
       {"the text fixture_text in #ffffff", "from what is behind it"}},
      {"text_on_its_ground",
       [](BrokenPack& p) { add_text_on_grey(p, 0x595959ff, "#ffffff"); },
       "",
       {}},
      {"label_twin_of_another_size",
       [](BrokenPack& p) { add_labelled_button(p, 0x767676ff, 120); },
       "fixture_button",
       {"fixture_face-label is 120 x 120 px, but the face fixture_face it labels is 128 x 128"}},
      // btn_exit is 80 units square: at 0.79 it is 63.2, at 0.8 exactly 64.
      {"touch_target_too_small",
       [](BrokenPack& p) {
         add_title_button(p, {{"scale", 0.79}});
       },
       "small_button",
       {"layout TitleScreen: small_button (btn_exit) is a touch target of only 63.2 x 63.2"}},
      {"touch_target_just_big_enough",
       [](BrokenPack& p) {
         add_title_button(p, {{"scale", 0.8}});
       },
       "",
       {}},
      {"hit_area_too_low",
       [](BrokenPack& p) {
         add_title_button(p, {{"hit", {-50, -30, 100, 60}}});
       },
       "small_button",
       {"only 100 x 60 design units"}},
      // A picture with words shows its own words in every language: missing there, it would
      // stay English.
      {"words_without_their_translated_picture",
       [](BrokenPack& p) { p.edit_manifest([](json& m) { m["images"].erase("btn_yes_fr"); }); },
       "btn_yes_fr",
       {"layout ExitClipe: button_yes: btn_yes draws words, but the pack has no btn_yes_fr to "
        "show in fr"}},
      {"translated_picture_without_its_twin",
       [](BrokenPack& p) {
         p.edit_manifest([](json& m) { m["images"].erase("hint_bubble_ar-label"); });
       },
       "hint_bubble_ar",
       {"hint_bubble_ar has no twin hint_bubble_ar-label"}},
      // The layout places the French card where it places the English one (260 x 80).
      {"translated_picture_of_another_size",
       [](BrokenPack& p) {
         p.edit_manifest(
             [](json& m) { m["images"]["wait_card_fr"] = m["images"]["hint_bubble_fr"]; });
       },
       "wait_card_fr",
       {"wait_card_fr is 120 x 72 units, but wait_card is 260 x 80"}},
      // Words drawn over the whole canvas of a round part button: past the ball, in its
      // corners, there is nothing of the picture under them.
      {"translated_words_off_their_picture",
       [](BrokenPack& p) {
         const fs::path twin =
             p.dir() /
             read_json(p.dir() / "manifest.json")["images"]["index_part_2_ar-label"]["file"]
                 .get<std::string>();
         fs::remove(twin);  // a hard link: writing through it would change the real pack
         write_png(twin, 168, 168, 0xffffffff, 0xffffffff, 0);
       },
       "index_part_2_ar",
       {"in ar: the words of index_part_2_ar run off it"}},
  };
  return kCases;
}

// The cases run in one process (see CMakeLists.txt) and share what the linter learns from the
// pictures they do not change: only the first decodes the whole pack.
class ArtworkLint : public ::testing::TestWithParam<ArtCase> {
 protected:
  // Both sets of cases below (each a suite of its own to gtest) share it.
  static void SetUpTestSuite() {
    if (!memo_) memo_ = std::make_unique<lumisa::lint::PictureMemo>();
  }
  static inline std::unique_ptr<lumisa::lint::PictureMemo> memo_;
};

TEST_P(ArtworkLint, ReportsTheFaultByNameOrStaysClean) {
  const ArtCase& c = GetParam();
  BrokenPack pack(std::string("art_") + c.name);
  c.make(pack);
  const std::vector<std::string> problems = lumisa::lint::lint_artwork(pack.dir(), *memo_);
  if (c.mentions.empty()) {
    EXPECT_TRUE(problems.empty()) << joined(problems);
    return;
  }
  ASSERT_FALSE(problems.empty()) << "the fault went unnoticed";
  for (const std::string& line : problems)
    EXPECT_NE(line.find(c.subject), std::string::npos)
        << "a problem that is not about " << c.subject << ":\n  " << line;
  for (const char* mention : c.mentions) {
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& l) {
      return l.find(mention) != std::string::npos;
    });
    EXPECT_TRUE(found) << "nothing says \"" << mention << "\"; the problems:\n" << joined(problems);
  }
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, ArtworkLint, ::testing::ValuesIn(art_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArtworkLint, TheBuiltPackShowsEverythingClearly) {
  const std::vector<std::string> problems = lumisa::lint::lint_artwork(kRealPack);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << joined(problems);
}

// The command line prints what the library finds, one line each, and fails on any.
TEST(PackLinterCommand, PrintsOneLinePerProblemAndFails) {
  BrokenPack pack("command");
  pack.edit_manifest([](json& m) {
    m["images"].erase("P093001");
    m["sounds"].erase("_093001");
  });
  const std::vector<std::string> expected = lumisa::lint::lint_pack(pack.dir());
  ASSERT_EQ(expected.size(), 2u) << joined(expected);

  const std::string command = std::string(LUMISA_PACK_LINT_EXE) + " " + pack.dir().string();
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::vector<std::string> lines;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, out)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  const int status = pclose(out);
  EXPECT_EQ(lines, expected);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Apart from the test above, so that each stays well inside its time-out under the sanitizers:
// each runs the whole of both sets of checks.
TEST(PackLinterCommand, PassesTheBuiltPack) {
  const int clean = std::system(
      (std::string(LUMISA_PACK_LINT_EXE) + " " + kRealPack.string() + " > /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(clean));
  EXPECT_EQ(WEXITSTATUS(clean), 0);
}

// ---------------------------------------------------------------------------------------------
// Two edges the artwork cases above leave out, through the same check: the bottom edge, and ink
// that lies on the first verse picture alone.

// The opening verse's picture (760 x 120 units at 2 px a unit, its centre at the anchor) inked
// only in a 16 px box at its centre, and, `with_dot`, a 4-unit dot added at the centre of the
// opening verse's gift G001001. Wherever position0 is also the picture's anchor, the dot lies on
// that ink, which counts as the first verse picture's before any later verse's.
void ink_the_opening_verse_at_its_centre(BrokenPack& p, bool with_dot) {
  const fs::path verse =
      p.dir() /
      read_json(p.dir() / "manifest.json")["images"]["P001001"]["file"].get<std::string>();
  fs::remove(verse);  // a hard link: writing through it would change the real pack
  write_png(verse, 1520, 240, 0x00000000, 0x202020ff, 16);
  if (!with_dot) return;
  write_png(p.dir() / "fixtures" / "dot.png", 8, 8, 0x202020ff, 0x202020ff, 8);
  p.edit_manifest([](json& m) {
    m["images"]["fixture_dot"] = {
        {"file", "fixtures/dot.png"}, {"w", 4}, {"h", 4}, {"rx", 2}, {"ry", 2}};
  });
  p.edit_layout("G001001", [](json& l) {
    l["children"].push_back({{"kind", "picture"}, {"asset", "fixture_dot"}});
  });
}

const std::vector<ArtCase>& edge_cases() {
  static const std::vector<ArtCase> kCases{
      // One unit down is one unit out, far less than the background's height.
      {"background_a_unit_below_the_stage",
       [](BrokenPack& p) {
         p.edit_layout("TitleScreen", [](json& l) { l["children"][0]["y"] = 241; });
       },
       "#0 (bg_title) reaches 1 unit past the bottom edge",
       {"TitleScreen, title: #0 (bg_title)", "TitleScreen, startup: #0 (bg_title)"}},
      // Without the dot nothing lies on the opening verse's remaining ink.
      {"opening_verse_inked_at_its_centre",
       [](BrokenPack& p) { ink_the_opening_verse_at_its_centre(p, false); },
       "",
       {}},
      {"opening_gift_on_the_first_verse_alone",
       [](BrokenPack& p) { ink_the_opening_verse_at_its_centre(p, true); },
       "G001001 at position0",
       {"surah-103", "lies on the words of P001001: 16 square units"}},
  };
  return kCases;
}

INSTANTIATE_TEST_SUITE_P(Edges, ArtworkLint, ::testing::ValuesIn(edge_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
