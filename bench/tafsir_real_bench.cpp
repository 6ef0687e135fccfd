// The tafsir player and book mode on the real backend (offscreen video, SDL's disk audio driver),
// three figures:
//  - seek accuracy: the knob is dragged to a quarter, a half and three quarters of the track and
//    let go; the first samples written after each release are looked up in the track's own
//    decoded samples (goal: they are the samples at seek_target_ms, off by at most 1 ms), and any
//    silence written between the old position's samples and the new one's is measured;
//  - the knob following the sound: over a whole track, the knob's x after each frame against the
//    x that the samples written so far give (goal: at most one frame behind, never ahead);
//  - a press on a gift in book mode, injected as input, to the first sample of its verse that the
//    device writes (goal: at most one audio buffer plus one tick).
// Usage: tafsir_real_bench [PACK] [seek|follow|book]  (all by default; "" for the built pack)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/real_app.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_decoder.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services/runtime.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"
#include "recitation/surah_screen.h"
#include "shell/root.h"

namespace fs = std::filesystem;
using namespace lumisa;

namespace {

constexpr double kFramesPerMs = platform::kMixRate / 1000.0;
constexpr double kTurnMs = 1000.0 / 60.0;  // the loop as a person's run turns it
// A sound cut fades out under the one that takes its place for this long.
constexpr size_t kFade = platform::Mixer::kFadeFrames;

struct App : bench::RealApp {
  state::AppState& state() { return root->state(); }
  platform::Stage& stage() { return runtime->stage(); }
  platform::sdl::SdlAudioDevice* device() {
    return dynamic_cast<platform::sdl::SdlAudioDevice*>(&backend->audio_device());
  }
  uint64_t frames_written() { return device() ? device()->stats().frames : 0; }
};

bool make_app(App& app, platform::AssetPack& pack, platform::Trace& trace) {
  if (!bench::make_real_app(app, pack, trace, "tafsir_real_bench")) return false;
  if (!app.device()) {
    std::fprintf(stderr, "tafsir_real_bench: no audio device (SDL_AUDIODRIVER=disk?)\n");
    return false;
  }
  return true;
}

void enter(App& app, int surah) {
  app.stage().deliver([&] {
    auto& s = app.state();
    s.surah = surah;
    s.part = 1;
    s.verse_index = 0;
    app.root->show_surah_entry({surah, 1, 1});
  });
  app.runtime->turn();
}

// Turns the loop every 1/60 s for `ms`, or until `done`; `each` runs after every turn.
void run_for(App& app, double ms, const std::function<bool()>& done = nullptr,
             const std::function<void()>& each = nullptr) {
  const double start = app.backend->now_ms();
  double next = start;
  while (app.backend->now_ms() - start < ms && !(done && done())) {
    app.runtime->turn();
    if (each) each();
    next += kTurnMs;
    app.backend->wait_until(next);
  }
}

platform::Point centre_of(const platform::Node& node) {
  const platform::Rect r = node.stage_bounds();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

void tap(App& app, const char* control) {
  platform::Node* node = app.stage().screen()->find(control);
  if (!node) return;
  const platform::Point p = centre_of(*node);
  app.stage().pointer_press(p);
  app.stage().pointer_release(p);
}

double width_of(const platform::Node& node) {
  return node.stage_bounds().w;
}

std::vector<int16_t> track_left(const platform::AssetPack& pack, const std::string& name) {
  const platform::SoundInfo* info = pack.sound(name);
  platform::Pcm pcm;
  std::string error;
  if (!info || !platform::decode_sound_file(info->file, pcm, error)) {
    std::fprintf(stderr, "tafsir_real_bench: %s: %s\n", name.c_str(), error.c_str());
    return {};
  }
  std::vector<int16_t> left(static_cast<size_t>(pcm.frames()));
  for (size_t f = 0; f < left.size(); ++f)
    left[f] = pcm.samples[f * static_cast<size_t>(pcm.channels)];
  return left;
}

// Where in `hay` the `n` values of `needle` from `at` stand, the occurrence nearest to `near`.
std::optional<size_t> find_block(const std::vector<int16_t>& hay,
                                 const std::vector<int16_t>& needle, size_t at, size_t n,
                                 size_t near) {
  if (at + n > needle.size() || n > hay.size()) return std::nullopt;
  std::optional<size_t> best;
  for (size_t i = 0; i + n <= hay.size(); ++i) {
    if (hay[i] != needle[at]) continue;
    if (!std::equal(needle.begin() + static_cast<long>(at),
                    needle.begin() + static_cast<long>(at + n), hay.begin() + static_cast<long>(i)))
      continue;
    const auto gap = [&](size_t k) { return k > near ? k - near : near - k; };
    if (!best || gap(i) < gap(*best)) best = i;
  }
  return best;
}

int seek_bench(platform::AssetPack& pack, platform::Trace& trace, const fs::path& raw) {
  const char* name = "T_112_01";
  std::vector<double> targets, release_ms;
  {
    App app;
    if (!make_app(app, pack, trace)) return 1;
    enter(app, 112);
    run_for(app, 300);
    tap(app, "B_Tafser");
    run_for(app, 500);
    auto& s = app.state();
    const double track_x = s.seek_track->x();
    const double travel = width_of(*s.seek_track) - width_of(*s.seek_knob);
    for (double share : {0.25, 0.5, 0.75}) {
      const platform::Point grip = centre_of(*s.seek_knob);
      const double offset = grip.x - s.seek_knob->x();
      app.stage().pointer_press(grip);
      app.stage().pointer_move({track_x + share * travel + offset, grip.y});
      const double released_at = app.backend->now_ms();
      app.stage().pointer_release({track_x + share * travel + offset, grip.y});
      release_ms.push_back(app.backend->now_ms() - released_at);
      targets.push_back(s.seek_target_ms);
      run_for(app, 600);
    }
    app.runtime.reset();
    app.backend.reset();  // closes the device, flushing the file
  }
  const std::vector<int16_t> out = bench::written_left(raw);
  const std::vector<int16_t> track = track_left(pack, name);
  if (track.empty() || out.empty()) return 1;

  // The track from 0 first, then one stretch per seek: each stretch follows the track sample for
  // sample until the next seek breaks it. Each begins under the fade of what it cut, so it is
  // looked up from the fade's end.
  constexpr size_t kBlock = 4800;  // 100 ms: long enough to be found in one place only
  std::optional<size_t> start = find_block(out, track, kFade, kBlock, kFade);
  if (start) *start -= kFade;
  if (!start) {
    std::printf("seek accuracy: the track's start is not among the written samples\n");
    return 1;
  }
  size_t i = *start + kFade;                     // past the fade of what it cut
  int64_t shift = static_cast<int64_t>(*start);  // written index - track index
  double worst = 0, worst_silence = 0;
  for (size_t k = 0; k < targets.size(); ++k) {
    while (i < out.size() && static_cast<int64_t>(i) - shift < static_cast<int64_t>(track.size()) &&
           out[i] == track[static_cast<size_t>(static_cast<int64_t>(i) - shift)])
      ++i;
    const size_t expected = static_cast<size_t>(std::llround(targets[k] * kFramesPerMs));
    // Silence the device wrote between the old samples and the new ones (the track itself has
    // none there: its placeholder is never silent).
    size_t silent = 0;
    while (i + silent < out.size() && out[i + silent] == 0) ++silent;
    // The first samples written after the release, looked up in the track (from the end of the
    // old position's fade, which they are mixed with).
    const size_t from = i + silent;
    std::vector<int16_t> after(
        out.begin() + static_cast<long>(std::min(out.size(), from + kFade)),
        out.begin() + static_cast<long>(std::min(out.size(), from + kFade + kBlock)));
    std::optional<size_t> found = find_block(track, after, 0, after.size(), expected + kFade);
    if (found && *found >= kFade) *found -= kFade;
    if (!found) {
      std::printf("seek to %.0f%%: the samples after the release are not in the track\n",
                  25.0 * static_cast<double>(k + 1));
      return 1;
    }
    const double off_ms =
        (static_cast<double>(*found) - static_cast<double>(expected)) / kFramesPerMs;
    worst = std::max(worst, std::fabs(off_ms));
    worst_silence = std::max(worst_silence, silent / kFramesPerMs);
    std::printf(
        "seek to %.0f%%: mp3Position %.3f ms; first samples written after the release are the "
        "track's at %.3f ms: off by %+.3f ms, after %.2f ms of silence (the release took %.2f "
        "ms to handle)\n",
        25.0 * static_cast<double>(k + 1), targets[k], *found / kFramesPerMs, off_ms,
        silent / kFramesPerMs, release_ms[k]);
    i = from + kFade;
    shift = static_cast<int64_t>(from) - static_cast<int64_t>(*found);
  }
  std::printf(
      "seek accuracy: worst %.3f ms off (goal: at most 1 ms); at most %.2f ms of silence written "
      "before the new position's samples (one buffer is %.2f ms)\n",
      worst, worst_silence, platform::sdl::kAudioFrames / kFramesPerMs);
  return 0;
}

int follow_bench(platform::AssetPack& pack, platform::Trace& trace, const fs::path& raw) {
  const char* name = "T_108_01";  // the shortest track
  struct Frame {
    uint64_t written;  // frames the device had written by then
    double knob_ms;    // where the knob stands, as a position in the track
  };
  std::vector<Frame> seen;
  double length = 0, travel = 0;
  {
    App app;
    if (!make_app(app, pack, trace)) return 1;
    enter(app, 108);
    run_for(app, 300);
    app.stage().deliver([&] { app.root->shown_as<recitation::SurahScreen>()->show_tafsir(); });
    auto& s = app.state();
    const platform::Channel channel = s.recitation_channel;
    length = s.tafsir_sounds.at(1)->length_ms;
    const double track_x = s.seek_track->x();
    travel = width_of(*s.seek_track) - width_of(*s.seek_knob);
    uint64_t last_tick = app.stage().tick_count();
    run_for(
        app, length + 2000, [&] { return !channel.live(); },
        [&] {
          if (app.stage().tick_count() == last_tick) return;  // no frame in this turn
          last_tick = app.stage().tick_count();
          seen.push_back(
              {app.frames_written(), (s.seek_knob->x() + 3 - track_x) / travel * length});
        });
    app.runtime.reset();
    app.backend.reset();
  }
  // The track's first sample among what was written: every frame written from there on is the
  // track's (nothing else plays).
  const std::vector<int16_t> out = bench::written_left(raw);
  const std::vector<int16_t> track = track_left(pack, name);
  std::optional<size_t> start = find_block(out, track, kFade, 4800, kFade);  // past the fade
  if (start) *start -= kFade;
  if (!start) {
    std::printf("knob following: the track's start is not among the written samples\n");
    return 1;
  }
  double worst_behind = 0, worst_ahead = 0, sum_behind = 0;
  for (const Frame& f : seen) {
    const double written_ms =
        f.written > *start ? std::min(length, (f.written - *start) / kFramesPerMs) : 0;
    const double behind = written_ms - f.knob_ms;
    worst_behind = std::max(worst_behind, behind);
    worst_ahead = std::max(worst_ahead, -behind);
    sum_behind += behind;
  }
  const double unit_ms = length / travel;  // what one design unit of the knob stands for
  std::printf(
      "knob following %s (%.0f ms, %zu frames): behind the written samples by %.2f ms on "
      "average, %.2f ms at worst (%.3f units; one frame is %.2f ms); ahead by %.2f ms at worst "
      "(goal: at most one frame behind, never ahead)\n",
      name, length, seen.size(), seen.empty() ? 0.0 : sum_behind / seen.size(), worst_behind,
      worst_behind / unit_ms, platform::kTickMs, worst_ahead);
  return 0;
}

int book_bench(platform::AssetPack& pack, platform::Trace& trace) {
  App app;
  if (!make_app(app, pack, trace)) return 1;
  enter(app, 112);
  run_for(app, 300);
  tap(app, "B_Book");
  run_for(app, 300);
  auto& s = app.state();
  std::vector<double> waits;
  for (size_t g = 0; g < s.gift_list.size(); ++g) {
    const platform::Point p = centre_of(*s.gift_list[g]->clip);
    platform::InputEvent press;
    press.kind = platform::InputKind::Press;
    press.point = p;
    platform::InputEvent release = press;
    release.kind = platform::InputKind::Release;
    const platform::Channel before = s.recitation_channel;
    const double pressed_at = app.backend->now_ms();
    app.backend->inject(press);
    app.backend->inject(release);
    // The loop turns every 1/60 s; between turns, watch for the first written sample of the verse.
    double first_at = -1;
    double next_turn = pressed_at;
    while (app.backend->now_ms() - pressed_at < 1000 && first_at < 0) {
      if (app.backend->now_ms() >= next_turn) {
        app.runtime->turn();
        next_turn += kTurnMs;
      }
      const platform::Channel now = s.recitation_channel;
      if (now.id() != before.id() && now.position() > 0) first_at = app.backend->now_ms();
      usleep(200);
    }
    if (first_at < 0) {
      std::printf("gift %zu: its verse was not heard within 1 s\n", g);
      continue;
    }
    waits.push_back(first_at - pressed_at);
    run_for(app, 10000, [&] { return !s.recitation_channel.live(); });
    run_for(app, 200);
  }
  if (waits.empty()) return 1;
  std::sort(waits.begin(), waits.end());
  const double buffer_ms = platform::sdl::kAudioFrames / kFramesPerMs;
  std::printf(
      "book press to the verse's first written sample (%zu presses): median %.2f ms, worst %.2f "
      "ms (goal: at most one buffer plus one tick, %.2f ms)\n",
      waits.size(), waits[waits.size() / 2], waits.back(), buffer_ms + platform::kTickMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path pack_dir = argc > 1 && argv[1][0] != 0 ? argv[1] : LUMISA_BENCH_PACK;
  const fs::path raw = bench::write_audio_to_disk("tafsir");

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "tafsir_real_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;
  const std::string only = argc > 2 ? argv[2] : "";
  int status = 0;
  if (only.empty() || only == "seek") status |= seek_bench(*pack, trace, raw);
  if (only.empty() || only == "follow") status |= follow_bench(*pack, trace, raw);
  if (only.empty() || only == "book") status |= book_bench(*pack, trace);
  fs::remove(raw);
  return status;
}
