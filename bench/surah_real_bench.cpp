// The surah screen on the real backend (offscreen video, SDL's disk audio driver), two figures:
//  - the silence added between verses, in samples: a whole part of surah 78 and the whole of
//    surah 1 are played, each verse is found in what the disk driver wrote (at its default
//    delay) by its own decoded samples, and each gap is the number of frames between one verse's
//    last frame and the next one's first (goal: 0, every gap; the placeholders have no silence
//    at either end, so nothing else is counted);
//  - the CPU time of one frame of surah 78 with 14 gifts, the verse picture and the stars on the
//    software renderer (goal: at most 2 ms).
// Usage: surah_real_bench [PACK] [gaps|frame]  (both by default)

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/real_app.h"
#include "catalogue/surah_catalogue.h"
#include "platform/audio/sound_decoder.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services/runtime.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"
#include "shell/root.h"

namespace fs = std::filesystem;
using namespace lumisa;

namespace {

double cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

using App = bench::RealApp;

bool make_app(App& app, platform::AssetPack& pack, platform::Trace& trace) {
  return bench::make_real_app(app, pack, trace, "surah_real_bench");
}

void enter(App& app, int surah, int part, int parts) {
  app.runtime->stage().deliver([&] {
    auto& s = app.root->state();
    s.surah = surah;
    s.part = part;
    s.part_count = parts;
    s.verse_index = part == 1 ? 0 : 1;
    app.root->show_surah_entry({surah, part, parts});
  });
}

// The loop as a person's run turns it: about 60 frames a second.
void run_until(App& app, const std::function<bool()>& done, double limit_ms) {
  const double start = app.backend->now_ms();
  double next = start;
  while (!done() && app.backend->now_ms() - start < limit_ms) {
    app.runtime->turn();
    next += 1000.0 / 60.0;
    app.backend->wait_until(next);
  }
}

std::vector<int16_t> left_side(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> left(bytes.size() / 4);
  for (size_t f = 0; f < left.size(); ++f) std::memcpy(&left[f], &bytes[f * 4], 2);
  return left;
}

// Where `verse` (mono) starts in `out` at or after `from`: its first frames must match exactly.
// npos when it is not there within `window` frames.
size_t find_verse(const std::vector<int16_t>& out, const std::vector<int16_t>& verse, size_t from,
                  size_t window) {
  const size_t k = std::min<size_t>(verse.size(), 256);
  for (size_t at = from; at + k <= out.size() && at <= from + window; ++at) {
    if (std::equal(verse.begin(), verse.begin() + static_cast<ptrdiff_t>(k),
                   out.begin() + static_cast<ptrdiff_t>(at)))
      return at;
  }
  return std::string::npos;
}

struct GapRun {
  std::vector<long> gaps;  // frames added before each verse after the first
  std::string fault;       // a verse that could not be found
};

// Plays part `part` of `surah` to its end and measures the gaps in what was written.
GapRun measure_gaps(platform::AssetPack& pack, platform::Trace& trace, const fs::path& raw,
                    int surah, int part, int parts) {
  GapRun run;
  {
    App app;
    if (!make_app(app, pack, trace)) {
      run.fault = "no app";
      return run;
    }
    enter(app, surah, part, parts);
    run_until(
        app, [&] { return app.root->state().verse_index == 1000; }, 180000);
    app.runtime.reset();
    app.backend.reset();  // closes the device, flushing the file
  }
  const std::vector<int16_t> out = left_side(raw);
  fs::remove(raw);
  const auto lists = catalogue::SurahCatalogue::part_for_lists(surah, part);
  const std::vector<std::string> names = lists->recitation_list();
  size_t cursor = 0;
  for (size_t i = part == 1 ? 0 : 1; i < names.size(); ++i) {
    platform::Pcm verse;
    std::string error;
    const platform::SoundInfo* info = pack.sound(names[i]);
    if (!info || !platform::decode_sound_file(info->file, verse, error) || verse.channels != 1) {
      run.fault = names[i] + ": cannot be decoded " + error;
      return run;
    }
    const bool first = cursor == 0;
    const size_t at = find_verse(out, verse.samples, cursor, first ? out.size() : 48000);
    if (at == std::string::npos) {
      run.fault = names[i] + " is not in the output after frame " + std::to_string(cursor);
      return run;
    }
    if (!first) run.gaps.push_back(static_cast<long>(at - cursor));
    cursor = at + verse.samples.size();
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path pack_dir = argc > 1 ? argv[1] : LUMISA_BENCH_PACK;
  const fs::path raw = bench::write_audio_to_disk("gap");

  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "surah_real_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;

  const std::string only = argc > 2 ? argv[2] : "";

  // 1. Gaps between verses: surah 78, part 2 (11 verses), and surah 1 (7 verses).
  if (only != "frame") {
    struct Part {
      int surah, part, parts;
    };
    for (const Part& p : {Part{78, 2, 6}, Part{1, 1, 1}}) {
      const GapRun run = measure_gaps(*pack, trace, raw, p.surah, p.part, p.parts);
      std::printf("verse gaps, surah %d part %d: ", p.surah, p.part);
      if (!run.fault.empty()) {
        std::printf("not measured: %s\n", run.fault.c_str());
        continue;
      }
      long max = 0, silent = 0;
      for (long g : run.gaps) max = std::max(max, g), silent += g == 0 ? 0 : 1;
      std::printf("%zu gaps, %ld with added silence, at most %ld samples (%.2f ms); goal 0 [",
                  run.gaps.size(), silent, max, max * 1000.0 / platform::kMixRate);
      for (size_t i = 0; i < run.gaps.size(); ++i) std::printf(i ? " %ld" : "%ld", run.gaps[i]);
      std::printf("]\n");
    }
  }

  // 2. One frame of surah 78 with 14 gifts, the picture and the stars.
  if (only != "gaps") {
    App app;
    if (!make_app(app, *pack, trace)) return 1;
    enter(app, 78, 1, 6);
    app.runtime->turn();
    auto& s = app.root->state();
    app.runtime->stage().deliver([&] {
      platform::Node* screen = app.runtime->stage().screen();
      for (size_t i = s.gift_list.size(); i < 14 && i < s.gift_slot_x.size(); ++i) {
        auto gift = app.runtime->services().layouts.make_clip("G07800" + std::to_string(1 + i % 4));
        gift->start(1, true);
        gift->set_position(s.gift_slot_x[i], s.gift_slot_y[i]);
        screen->add_child(gift);
      }
      auto stars = app.runtime->services().layouts.make_clip("GroupStars", "groupstars");
      stars->start(1, true);
      stars->set_position(s.marker_x[0], s.marker_y[0]);
      screen->add_child(stars);
    });
    for (int i = 0; i < 30; ++i) app.backend->draw_frame(app.runtime->stage());  // warm the caches
    const int frames = 300;
    const double before = cpu_ms();
    for (int i = 0; i < frames; ++i) {
      app.runtime->stage().deliver([&] { app.runtime->stage().tick(); });
      app.backend->draw_frame(app.runtime->stage());
    }
    std::printf(
        "surah 78 frame (14 gifts, picture, stars; software renderer, 850x480): %.3f ms "
        "CPU per frame\n",
        (cpu_ms() - before) / frames);
  }
  return 0;
}
