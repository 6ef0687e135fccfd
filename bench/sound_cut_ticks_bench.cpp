// Ticks at cuts and joins on the real backend (offscreen video, SDL's disk audio driver): one
// journey through surah 78 that makes every kind of cut the app has, and plays 10 verses on from
// one another; then every sample-to-sample step in what the device wrote that stands far above
// the signal's own curvature around it is counted, and put down to the nearest cut or join.
//  - 10 joins: part 2 plays on from verse to verse;
//  - Again mid-verse, the next part mid-verse, the tafsir mid-verse (every mode change stops
//    all), two seeks in the tafsir, book mode over the tafsir, a gift pressed while the gift
//    sound plays (an interface sound cut by a recitation), a gift pressed while another's verse
//    plays, Return mid-verse.
// Goal: 0 ticks.
// Usage: sound_cut_ticks_bench [PACK]

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/real_app.h"
#include "platform/sdl/sdl_audio_device.h"

namespace fs = std::filesystem;
using namespace lumisa;

namespace {

constexpr double kTurnMs = 1000.0 / 60.0;  // the loop as a person's run turns it

struct App : bench::RealApp {
  state::AppState& state() { return root->state(); }
  platform::Stage& stage() { return runtime->stage(); }
  platform::sdl::SdlAudioDevice* device() {
    return dynamic_cast<platform::sdl::SdlAudioDevice*>(&backend->audio_device());
  }
  int64_t written() { return device() ? static_cast<int64_t>(device()->stats().frames) : 0; }
};

// Something the journey did, and the frame the device had mixed to by then.
struct Event {
  std::string kind;
  int64_t frame = 0;
};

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

// A finger on `node`, as the backend's input, handled by the next turn.
void press(App& app, const platform::Node& node) {
  platform::InputEvent e;
  e.kind = platform::InputKind::Press;
  e.point = centre_of(node);
  app.backend->inject(e);
  e.kind = platform::InputKind::Release;
  app.backend->inject(e);
}

bool press_control(App& app, const char* control) {
  platform::Node* screen = app.stage().screen();
  platform::Node* node = screen ? screen->find(control) : nullptr;
  if (!node) {
    std::fprintf(stderr, "sound_cut_ticks_bench: no control %s\n", control);
    return false;
  }
  press(app, *node);
  return true;
}

// The knob of the tafsir's bar dragged to `share` of the way along it and let go.
void seek_to(App& app, double share) {
  auto& s = app.state();
  const double travel = s.seek_track->stage_bounds().w - s.seek_knob->stage_bounds().w;
  const platform::Point grip = centre_of(*s.seek_knob);
  const platform::Point to{s.seek_track->x() + share * travel + (grip.x - s.seek_knob->x()),
                           grip.y};
  app.stage().pointer_press(grip);
  app.stage().pointer_move(to);
  app.stage().pointer_release(to);
}

// The journey; false when it could not be made.
bool journey(platform::AssetPack& pack, platform::Trace& trace, std::vector<Event>& events) {
  App app;
  if (!bench::make_real_app(app, pack, trace, "sound_cut_ticks_bench")) return false;
  if (!app.device()) {
    std::fprintf(stderr, "sound_cut_ticks_bench: no audio device (SDL_AUDIODRIVER=disk?)\n");
    return false;
  }
  auto& s = app.state();
  const auto mark = [&](const char* kind) { events.push_back({kind, app.written()}); };
  const auto act = [&](const char* kind, const std::function<bool()>& what) {
    mark(kind);
    if (!what()) return false;
    run_for(app, 700);
    return true;
  };

  app.stage().deliver([&] {
    s.surah = 78;
    s.part = 2;
    s.part_count = 6;
    s.verse_index = 1;
    app.root->show_surah_entry({78, 2, 6});
  });
  // Each verse that follows another on its own is a join.
  int joins = 0;
  platform::ChannelId playing = 0;
  run_for(
      app, 60000, [&] { return joins == 10; },
      [&] {
        const platform::Channel now = s.recitation_channel;
        if (now.live() && now.id() != playing) {
          if (playing != 0) {
            mark("join");
            ++joins;
          }
          playing = now.id();
        }
      });
  if (joins < 10) {
    std::fprintf(stderr, "sound_cut_ticks_bench: only %d joins in a minute\n", joins);
    return false;
  }
  run_for(app, 700);
  bool ok = act("again", [&] { return press_control(app, "B_Agin_part"); }) &&
            act("next part", [&] { return press_control(app, "B_Next_part"); }) &&
            act("tafsir", [&] { return press_control(app, "B_Tafser"); });
  if (!ok) return false;
  run_for(app, 300);
  if (!s.seek_track || !s.seek_knob) {
    std::fprintf(stderr, "sound_cut_ticks_bench: the tafsir has no seek bar\n");
    return false;
  }
  act("seek", [&] {
    seek_to(app, 0.3);
    return true;
  });
  act("seek", [&] {
    seek_to(app, 0.6);
    return true;
  });
  // Book mode stops the tafsir and greets with the gift sound, which the first gift's verse
  // cuts; the second gift's verse cuts the first's.
  mark("book");
  if (!press_control(app, "B_Book")) return false;
  run_for(app, 150);
  if (s.gift_list.size() < 2) {
    std::fprintf(stderr, "sound_cut_ticks_bench: book mode shows %zu gifts\n", s.gift_list.size());
    return false;
  }
  ok = act("gift sound cut by verse",
           [&] {
             press(app, *s.gift_list[0]->clip);
             return true;
           }) &&
       act("gift over a gift",
           [&] {
             press(app, *s.gift_list[1]->clip);
             return true;
           }) &&
       act("return", [&] { return press_control(app, "button_Return3"); });
  app.runtime.reset();
  app.backend.reset();  // closes the device, flushing the file
  return ok;
}

struct Tick {
  int64_t frame;
  int bend;    // |x[i+1] - 2 x[i] + x[i-1]|
  int around;  // the largest bend within 2 ms either side, the few frames next to it left out
};

// A sound's own bend from one sample to the next follows its pitch and level smoothly: within a
// couple of milliseconds either side it reaches at least as far as it does at any one frame. A
// step (a sound stopped dead, or started on a sample far from zero) bends it at one frame by the
// whole step: many times what surrounds it.
std::vector<Tick> find_ticks(const std::vector<int16_t>& x) {
  constexpr int64_t kAround = 96;  // 2 ms
  constexpr int64_t kSkip = 3;     // a step bends the frames right next to it too
  constexpr int kRatio = 3;
  constexpr int kFloor = 300;  // about 1 % of full scale: rounding and codec noise stay below
  const auto n = static_cast<int64_t>(x.size());
  std::vector<int> bend(x.size(), 0);
  for (int64_t i = 1; i + 1 < n; ++i)
    bend[static_cast<size_t>(i)] =
        std::abs(x[static_cast<size_t>(i + 1)] - 2 * x[static_cast<size_t>(i)] +
                 x[static_cast<size_t>(i - 1)]);
  std::vector<Tick> ticks;
  for (int64_t i = 1; i + 1 < n; ++i) {
    const int b = bend[static_cast<size_t>(i)];
    if (b < kFloor) continue;
    int around = 0;
    for (int64_t j = std::max<int64_t>(0, i - kAround); j <= std::min(n - 1, i + kAround); ++j)
      if (std::abs(j - i) > kSkip) around = std::max(around, bend[static_cast<size_t>(j)]);
    if (b <= kRatio * around) continue;
    // One step is one tick, however many frames around it it bends.
    if (!ticks.empty() && i - ticks.back().frame <= 2 * kSkip) continue;
    ticks.push_back({i, b, around});
  }
  return ticks;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path pack_dir = argc > 1 && argv[1][0] != 0 ? argv[1] : LUMISA_BENCH_PACK;
  const fs::path raw = bench::write_audio_to_disk("ticks");

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "sound_cut_ticks_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;
  std::vector<Event> events;
  const bool made = journey(*pack, trace, events);
  const std::vector<int16_t> out = bench::written_left(raw);
  fs::remove(raw);
  if (!made || out.empty()) {
    std::printf("ticks: not measured (the journey did not run through)\n");
    return 1;
  }
  const std::vector<Tick> ticks = find_ticks(out);

  // Each tick goes to the cut or join it is nearest, within 100 ms (the device mixes a buffer or
  // two after the frame counted when the journey acted).
  struct Kind {
    std::string name;
    int times = 0, ticks = 0;
  };
  std::vector<Kind> kinds;
  const auto kind_of = [&](const std::string& name) -> Kind& {
    for (Kind& k : kinds)
      if (k.name == name) return k;
    kinds.push_back({name});
    return kinds.back();
  };
  for (const Event& e : events) ++kind_of(e.kind).times;
  int elsewhere = 0;
  for (const Tick& t : ticks) {
    const Event* nearest = nullptr;
    for (const Event& e : events)
      if (!nearest || std::llabs(e.frame - t.frame) < std::llabs(nearest->frame - t.frame))
        nearest = &e;
    if (nearest && std::llabs(nearest->frame - t.frame) <= 4800)
      ++kind_of(nearest->kind).ticks;
    else
      ++elsewhere;
    std::printf(
        "  tick at %.3f s: a bend of %.3f of full scale, %.1f times the %.4f around it%s%s; "
        "samples",
        t.frame / double(platform::kMixRate), t.bend / 32768.0,
        t.around ? double(t.bend) / t.around : 0.0, t.around / 32768.0, nearest ? ", near " : "",
        nearest ? nearest->kind.c_str() : "");
    for (int64_t j = std::max<int64_t>(0, t.frame - 3);
         j <= std::min<int64_t>(static_cast<int64_t>(out.size()) - 1, t.frame + 3); ++j)
      std::printf(" %d", out[static_cast<size_t>(j)]);
    std::printf("\n");
  }
  for (const Kind& k : kinds)
    std::printf("%-22s %2d times: %d ticks\n", k.name.c_str(), k.times, k.ticks);
  std::printf("%-22s %d ticks\n", "elsewhere", elsewhere);
  std::printf("ticks: %zu in %.1f s written (goal 0)\n", ticks.size(),
              out.size() / double(platform::kMixRate));
  return 0;
}
