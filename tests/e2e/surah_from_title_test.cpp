// End to end on the real backend: the lumisa binary in a real (offscreen, else Xvfb) window with
// SDL's disk audio driver, driven by a script whose input goes through SDL's own event path. From
// the title to surah 112: the verse picture must be drawn where the layout puts it, and the audio
// written to the disk must hold the opening verse's recitation, sample for sample.
//
// When no display can be had at all the test is skipped, not failed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/sound_decoder.h"
#include "platform/scene/layout.h"
#include "platform/storage/asset_pack.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kW = 850, kH = 480;  // design units: the screenshot is taken at this size

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program (no shell) with extra environment entries; its stderr goes to `err_file`.
int run(const std::vector<std::string>& args, const std::vector<std::string>& env,
        const fs::path& cwd, const fs::path& err_file) {
  // The given entries replace inherited ones of the same name (getenv takes the first it finds).
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    const bool replaced = std::any_of(env.begin(), env.end(),
                                      [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (!replaced) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), env.begin(), env.end());
  std::vector<char*> envp, argv;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// An image as 8-bit pixels at a given size, through ImageMagick.
struct Raster {
  int w = 0, h = 0, channels = 0;
  std::vector<uint8_t> px;
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * channels]; }
};

std::optional<Raster> load(const fs::path& png, int w, int h, bool alpha, const fs::path& work) {
  const fs::path raw = work / (png.stem().string() + (alpha ? ".rgba" : ".rgb"));
  const std::string size = std::to_string(w) + "x" + std::to_string(h) + "!";
  const int rc = run({"convert", png.string(), "-resize", size, "-depth", "8",
                      std::string(alpha ? "rgba:" : "rgb:") + raw.string()},
                     {}, work, work / "convert.err");
  if (rc != 0) return std::nullopt;
  Raster r{w, h, alpha ? 4 : 3, {}};
  const std::string bytes = read_file(raw);
  if (bytes.size() != static_cast<size_t>(w) * h * r.channels) return std::nullopt;
  r.px.assign(bytes.begin(), bytes.end());
  return r;
}

int pixel_distance(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

struct Placed {
  std::string asset;
  double x = 0, y = 0;
};

// "TICK add displaypicture P001001 425 82" and "TICK gift G001001 verse 0 at 425 82 ..." lines.
std::vector<Placed> find_lines(const std::string& trace, const std::string& what, int asset_word,
                               int x_word) {
  std::vector<Placed> out;
  std::stringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    std::stringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() > static_cast<size_t>(x_word + 1) && w[1] == what)
      out.push_back({w[asset_word], std::stod(w[x_word]), std::stod(w[x_word + 1])});
  }
  return out;
}

class SurahFromTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: CTest runs them side by side.
    work_ =
        fs::path(LUMISA_E2E_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(work_);
    fs::create_directories(work_ / "data");
    std::string error;
    pack_ = lumisa::platform::AssetPack::open(LUMISA_E2E_PACK, error);
    ASSERT_TRUE(pack_) << error;
  }

  // Launch, start, two drags that take the strip to its right end (surah 112's button is then on
  // the stage), a tap on it, and a screenshot while the opening verse plays; on the offscreen
  // driver, else on Xvfb. Sets skipped_ when no display can be had.
  int run_to_surah_112(const fs::path& shot, const fs::path& audio, const fs::path& trace_file,
                       const std::vector<std::string>& extra) {
    const fs::path script = work_ / "surah112.lumisa";
    std::ofstream(script) << "wait 2\ntap button_Start\nwait 1\n"
                             "press 25 255\nmove 25 255\nmove 25 255\nmove 25 255\nmove 25 255\n"
                             "move 825 255\nrelease 825 255\n"
                             "press 25 255\nmove 25 255\nmove 25 255\nmove 25 255\nmove 25 255\n"
                             "move 230 255\nrelease 230 255\n"
                             "tap mainBtn35/btn1sub0\nwait 2\nwait-ms 300\n"
                          << "screenshot " << shot.string() << "\nwait-ms 1500\n";
    // The software renderer draws the same on every machine and keeps the GL driver's own leaks
    // out of the sanitizer build.
    std::vector<std::string> args = {
        LUMISA_BIN,   "--software-renderer",     "--script", script.string(),
        "--trace",    trace_file.string(),       "--seed",   "1",
        "--data-dir", (work_ / "data").string(), "--assets", LUMISA_E2E_PACK};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::vector<std::string> audio_env = {"SDL_AUDIODRIVER=disk",
                                                "SDL_DISKAUDIOFILE=" + audio.string()};
    std::vector<std::string> env = audio_env;
    env.push_back("SDL_VIDEODRIVER=offscreen");
    int status = run(args, env, work_, work_ / "lumisa.err");
    if (status == 1 && on_path("xvfb-run")) {
      std::vector<std::string> xvfb = {"xvfb-run", "-a"};
      xvfb.insert(xvfb.end(), args.begin(), args.end());
      env = audio_env;
      env.push_back("SDL_VIDEODRIVER=x11");
      status = run(xvfb, env, work_, work_ / "lumisa.err");
    }
    const std::string err = read_file(work_ / "lumisa.err");
    if (status == 1 && err.find("cannot open a window") != std::string::npos)
      skipped_ = "no display can be had";
    return status;
  }

  // The disk driver's file as 16-bit stereo frames, and a pack sound decoded.
  static std::vector<int16_t> disk_audio(const fs::path& file) {
    const std::string bytes = read_file(file);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
  }
  lumisa::platform::Pcm decoded(const std::string& name) {
    lumisa::platform::Pcm pcm;
    std::string error;
    const auto* sound = pack_->sound(name);
    EXPECT_NE(sound, nullptr) << name;
    if (sound) {
      EXPECT_TRUE(lumisa::platform::decode_sound_file(sound->file, pcm, error)) << error;
    }
    return pcm;
  }

  fs::path work_;
  std::unique_ptr<lumisa::platform::AssetPack> pack_;
  const char* skipped_ = nullptr;
};

TEST_F(SurahFromTitle, TapsLeadToTheOpeningVersePictureAndItsSound) {
  const fs::path shot = work_ / "shot.png";
  const fs::path audio = work_ / "audio.raw";
  const fs::path trace_file = work_ / "trace.txt";
  // The disk must hold the recitation alone: the taps' own sounds come before it.
  const int status = run_to_surah_112(shot, audio, trace_file, {"--no-effects"});
  if (skipped_) GTEST_SKIP() << skipped_;
  ASSERT_EQ(status, 0) << read_file(work_ / "lumisa.err");
  const std::string trace = read_file(trace_file);
  ASSERT_NE(trace.find("enter SurahScreen surah-112"), std::string::npos) << trace;

  // The picture: where the trace says the code put it, against the layout's background there.
  const auto pictures = find_lines(trace, "add", 3, 4);
  ASSERT_FALSE(pictures.empty());
  const Placed picture = pictures.front();
  ASSERT_EQ(picture.asset, "P001001");
  const auto* info = pack_->image(picture.asset);
  ASSERT_NE(info, nullptr);
  std::string error;
  const auto layout_file = pack_->layout_file("SurahScreen");
  ASSERT_TRUE(layout_file);
  const auto layout = lumisa::platform::parse_layout_file(*layout_file, error);
  ASSERT_TRUE(layout) << error;
  const int state = layout->labels.at("surah-112");
  const auto bg_def = std::find_if(layout->children.begin(), layout->children.end(), [&](auto& e) {
    return e.kind == lumisa::platform::NodeKind::Picture && e.from <= state && state <= e.to;
  });
  ASSERT_NE(bg_def, layout->children.end());
  const auto* bg_info = pack_->image(bg_def->asset);
  ASSERT_NE(bg_info, nullptr);
  ASSERT_EQ(bg_info->w, kW) << "the test expects a background over the whole stage";

  const auto screen = load(shot, kW, kH, false, work_);
  const auto bg = load(bg_info->file, kW, kH, false, work_);
  const int pw = static_cast<int>(info->w), ph = static_cast<int>(info->h);
  const auto verse = load(info->file, pw, ph, true, work_);
  ASSERT_TRUE(screen && bg && verse);

  // Gifts may land on the picture's box; their squares are left out.
  const auto gifts = find_lines(trace, "gift", 2, 6);
  const auto under_gift = [&](int x, int y) {
    return std::any_of(gifts.begin(), gifts.end(), [&](const Placed& g) {
      return std::abs(x - g.x) < 64 && std::abs(y - g.y) < 64;
    });
  };
  const int left = static_cast<int>(std::lround(picture.x - info->rx));
  const int top = static_cast<int>(std::lround(picture.y - info->ry));
  // Where the picture's ink stands out from the background, the screen must show the ink; over
  // the whole box the screen must look like the picture laid over the background.
  int counted = 0, ink = 0, ink_shown = 0, unlike_picture = 0;
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      const int sx = left + x, sy = top + y;
      if (sx < 0 || sy < 0 || sx >= kW || sy >= kH || under_gift(sx, sy)) continue;
      const uint8_t* s = screen->at(sx, sy);
      const uint8_t* b = bg->at(sx, sy);
      const uint8_t* p = verse->at(x, y);
      uint8_t expect[3];
      for (int c = 0; c < 3; ++c)
        expect[c] = static_cast<uint8_t>((p[c] * p[3] + b[c] * (255 - p[3])) / 255);
      ++counted;
      if (pixel_distance(s, expect) > 60) ++unlike_picture;
      if (p[3] > 200 && pixel_distance(p, b) > 120) {
        ++ink;
        if (pixel_distance(s, p) < pixel_distance(s, b)) ++ink_shown;
      }
    }
  }
  ASSERT_GT(counted, pw * ph / 2);
  ASSERT_GT(ink, 500) << picture.asset << " has hardly any ink over this background";
  EXPECT_GT(ink_shown, ink * 9 / 10) << "the verse's ink is not on the screen where it belongs";
  EXPECT_LT(unlike_picture, counted / 50)
      << "the picture's box does not look like " << picture.asset;

  // The sound: the disk file holds the decoded recitation from its first sound on.
  const std::string bytes = read_file(audio);
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  lumisa::platform::Pcm pcm;
  const auto* sound = pack_->sound("_001001");
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(lumisa::platform::decode_sound_file(sound->file, pcm, error)) << error;
  const auto first_sound = [](const std::vector<int16_t>& s, size_t step) {
    for (size_t i = 0; i < s.size(); i += step)
      if (s[i] != 0) return i / step;
    return s.size();
  };
  const size_t out_frames = out.size() / 2;
  const size_t out_start = first_sound(out, 1) / 2;
  ASSERT_LT(out_start, out_frames) << "the audio written is silent";
  const size_t ch = static_cast<size_t>(pcm.channels);
  const size_t pcm_start = first_sound(pcm.samples, ch);
  // Half a second of the verse (it was still playing at the end of the run).
  const size_t frames = std::min<size_t>(lumisa::platform::kMixRate / 2, out_frames - out_start);
  ASSERT_GT(frames, size_t{lumisa::platform::kMixRate / 4}) << "too little audio written";
  size_t same = 0;
  for (size_t f = 0; f < frames && pcm_start + f < static_cast<size_t>(pcm.frames()); ++f) {
    const int16_t l = pcm.samples[(pcm_start + f) * ch];
    const int16_t r = pcm.samples[(pcm_start + f) * ch + (ch > 1 ? 1 : 0)];
    if (out[(out_start + f) * 2] == l && out[(out_start + f) * 2 + 1] == r) ++same;
  }
  EXPECT_GT(same, frames * 99 / 100) << same << " of " << frames << " frames match _001001";
}

// With the interface sounds on, the taps are heard before the verse: the first a whole copy of
// fx_touch, all of them at the effects' level (0.15 of full scale, under the recitation's), and
// none mixed into the verse, which is still on the disk sample for sample.
TEST_F(SurahFromTitle, TouchSoundsComeQuieterThanTheRecitationAndNeverUnderIt) {
  const fs::path audio = work_ / "audio.raw";
  const int status = run_to_surah_112(work_ / "shot.png", audio, work_ / "trace.txt", {});
  if (skipped_) GTEST_SKIP() << skipped_;
  ASSERT_EQ(status, 0) << read_file(work_ / "lumisa.err");
  EXPECT_NE(read_file(work_ / "trace.txt").find(" effect fx_touch\n"), std::string::npos);
  const std::vector<int16_t> out = disk_audio(audio);
  const lumisa::platform::Pcm touch = decoded("fx_touch");
  const lumisa::platform::Pcm verse = decoded("_001001");
  ASSERT_GT(touch.frames(), 0);
  ASSERT_GT(verse.frames(), 0);
  const size_t frames = out.size() / 2;
  const auto first_sound = [](const lumisa::platform::Pcm& pcm) {
    for (int64_t f = 0; f < pcm.frames(); ++f)
      if (pcm.samples[static_cast<size_t>(f * pcm.channels)] != 0) return static_cast<size_t>(f);
    return static_cast<size_t>(pcm.frames());
  };
  // How many of `n` frames of `pcm` from its frame `from` stand on the disk from frame `at`.
  const auto same = [&](const lumisa::platform::Pcm& pcm, size_t from, size_t at, size_t n) {
    const size_t ch = static_cast<size_t>(pcm.channels);
    size_t count = 0;
    for (size_t f = 0; f < n && from + f < static_cast<size_t>(pcm.frames()) && at + f < frames;
         ++f) {
      const int16_t l = pcm.samples[(from + f) * ch];
      const int16_t r = pcm.samples[(from + f) * ch + (ch > 1 ? 1 : 0)];
      if (out[(at + f) * 2] == l && out[(at + f) * 2 + 1] == r) ++count;
    }
    return count;
  };
  const size_t verse_from = first_sound(verse);
  const size_t half_second = lumisa::platform::kMixRate / 2;
  // A touch the verse cuts short fades out under the verse's first 5 ms: the verse stands on the
  // disk whole from there.
  const size_t fade = lumisa::platform::kMixRate * 5 / 1000;
  const int16_t after_fade =
      verse.samples[(verse_from + fade) * static_cast<size_t>(verse.channels)];
  size_t verse_at = frames;
  for (size_t f = 0; f + fade + half_second < frames && verse_at == frames; ++f)
    if (out[(f + fade) * 2] == after_fade && out[(f + fade) * 2] != 0 &&
        same(verse, verse_from + fade, f + fade, half_second) > half_second * 99 / 100)
      verse_at = f;
  ASSERT_LT(verse_at, frames) << "half a second of _001001 is nowhere on the disk whole";

  size_t heard_at = 0;
  while (heard_at < verse_at && out[heard_at * 2] == 0) ++heard_at;
  ASSERT_LT(heard_at, verse_at) << "no touch was heard before the verse";
  const size_t touch_from = first_sound(touch);
  const size_t touch_frames = static_cast<size_t>(touch.frames()) - touch_from;
  EXPECT_GT(same(touch, touch_from, heard_at, touch_frames), touch_frames * 99 / 100)
      << "the first sound on the disk is not fx_touch";
  int peak_before = 0, peak_verse = 0;
  for (size_t i = 0; i < verse_at * 2; ++i) peak_before = std::max(peak_before, std::abs(out[i]));
  for (size_t i = verse_at * 2; i < (verse_at + half_second) * 2 && i < out.size(); ++i)
    peak_verse = std::max(peak_verse, std::abs(out[i]));
  EXPECT_LE(peak_before, 32767 * 16 / 100) << "something louder than an effect before the verse";
  EXPECT_GT(peak_verse, peak_before) << "the touches are not quieter than the recitation";
}

}  // namespace
