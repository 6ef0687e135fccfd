// Peak resident memory of the headless app after the first part, and after every part of every
// surah has been played to its end. Prints figures; never fails on them.

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "platform/asset_pack.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "recitation/catalogue/surah_catalogue.h"
#include "shell/root.h"

namespace {

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumisa;
  const std::string pack_dir = argc > 1 ? argv[1] : LUMISA_BENCH_PACK;
  std::string error;
  auto pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) {
    std::fprintf(stderr, "recitation_memory_bench: %s\n", error.c_str());
    return 1;
  }
  platform::Trace trace;  // no output: the bench measures the app, not the trace
  platform::HeadlessBackend backend(*pack, trace);
  platform::MemoryStoreProvider stores(trace);
  shell::Root* root = nullptr;
  platform::RunOptions options;
  options.open_links = false;
  platform::Runtime runtime(
      backend, options,
      [&](platform::Services& services) {
        auto made = std::make_unique<shell::Root>(services);
        root = made.get();
        return made;
      },
      stores, trace, *pack);
  runtime.start();
  auto turn = [&] {
    backend.wait_until(runtime.next_tick_ms());
    runtime.turn();
  };
  auto play_part = [&](int surah, int part, int parts) {
    runtime.stage().deliver([&] {
      auto& s = root->state();
      s.AlSoura = surah;
      s.part_of_Soura = part;
      if (parts > 1) s.Max_Part = parts;
      s.AlAeh = part == 1 ? 0 : 1;
      root->show_title_startup();  // leave the surah screen so that each part is a fresh entry
    });
    turn();
    runtime.stage().deliver([&] { root->show_surah_entry(); });
    for (int i = 0; i < 30 * 60 * 10 && root->state().AlAeh != 1000; ++i) turn();
  };

  long after_first = 0;
  int parts_played = 0;
  for (const auto& surah : catalogue::SurahCatalogue::surahs()) {
    for (int part = 1; part <= surah.part_count; ++part) {
      play_part(surah.number, part, surah.part_count);
      if (++parts_played == 1) after_first = peak_rss_kb();
    }
  }
  const long after_all = peak_rss_kb();
  std::printf("parts played: %d\n", parts_played);
  std::printf("peak RSS after the first part: %.1f MB\n", after_first / 1024.0);
  std::printf("peak RSS after every part:     %.1f MB\n", after_all / 1024.0);
  std::printf("growth: %.1f MB (goal: at most 20 MB)\n", (after_all - after_first) / 1024.0);
  return 0;
}
