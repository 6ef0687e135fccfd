// Memory of the whole app over a long run on the real backend: the random mix of the soak (taps
// on what a finger can reach, gift taps, stray taps, drags, presses, moves, releases, back and
// menu keys, advert loads and dismissals, finishing the verse, waits) over every screen, tafsir,
// book and the exit panel with its downloads from a loopback server. Twice: once with the app
// quitting and starting again in the process as it does in the soak, once without (a touch that
// would land on the title's exit button or on Yes of the exit panel waits a tick instead; the
// panel still opens and closes by its other buttons and keys).
// Every 1,000 events it prints resident size, the heap in use and the time an event took.
// Goal: resident after the last event within 10 MB of resident after 2,000.
//
// Time: the display tick is real time on this backend, so waits are shortened (at most
// --max-wait ticks; the soak's own is 45); the disk audio driver plays faster than real time
// (SDL_DISKAUDIODELAY, 1 ms a buffer by default here), so verses and tafsir tracks end sooner.
//
//   soak_memory_bench [--events N] [--mode both|restarts|none] [--seed S] [--max-wait TICKS]
//                     [--renderer default|software] [--pack DIR]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/memory_figures.h"
#include "bench/promo_server_process.h"
#include "bench/real_app.h"
#include "platform/headless/driver.h"
#include "platform/headless/script.h"
#include "platform/scene/node.h"
#include "platform/scene/stage.h"

namespace {

namespace fs = std::filesystem;
using namespace lumisa;
using platform::Command;
using platform::CommandKind;
using platform::Point;

bool on_stage(Point p) {
  return p.x >= 0 && p.y >= 0 && p.x < platform::kDesignWidth && p.y < platform::kDesignHeight;
}

bool within(const platform::Node* node, const platform::Node* ancestor) {
  for (; node; node = node->parent())
    if (node == ancestor) return true;
  return false;
}

// Buttons a finger can reach now (visible, on the stage, topmost at their centre), by name: on
// the screen, or on a card over it such as the parental gate.
std::vector<std::pair<std::string, Point>> buttons_in_reach(platform::Stage& stage) {
  std::vector<std::pair<std::string, Point>> out;
  const platform::Node* screen = stage.screen();
  if (!screen) return out;
  const auto walk = [&](const auto& self, const platform::Node& node) -> void {
    for (const auto& child : node.children()) {
      if (!child->visible() || !child->touchable()) continue;
      if (child->kind() == platform::NodeKind::Button) {
        const platform::Rect r = child->stage_bounds();
        const Point c{r.x + r.w / 2, r.y + r.h / 2};
        if (!r.empty() && on_stage(c) && within(stage.hit_test(c), child.get()))
          out.emplace_back(child->name(), c);
      }
      self(self, *child);
    }
  };
  walk(walk, *screen);
  walk(walk, stage.overlay());
  return out;
}

struct Options {
  int64_t events = 20000;
  std::string mode = "both";
  uint64_t seed = 1;
  int max_wait = 6;
  bool software = false;
  fs::path pack = LUMISA_BENCH_PACK;
};

class Run {
 public:
  Run(const Options& options, bool restarts) : options_(options), restarts_(restarts) {
    random_.seed(options.seed);
    trace_.set_output(&sink_);
  }

  int go(platform::AssetPack& pack, const std::string& promo_base) {
    platform::RunOptions run;
    run.seed = options_.seed;
    run.ads = "test";
    run.settings.promo_base = promo_base;
    if (!bench::make_real_app(app_, pack, trace_, "soak_memory_bench", run, options_.software))
      return 1;
    std::printf(
        "\n%s in-process restarts, renderer %s, %lld events, seed %llu, waits of 1 to %d "
        "ticks\n",
        restarts_ ? "with" : "without", app_.backend->renderer_name().c_str(),
        static_cast<long long>(options_.events), static_cast<unsigned long long>(options_.seed),
        options_.max_wait);
    std::printf("  %7s %10s %10s %9s %9s %9s\n", "events", "resident", "heap", "ms/event",
                "restarts", "faults");
    driver_ = std::make_unique<platform::Driver>(*app_.runtime, *app_.backend, trace_, nullptr);
    double at_2000 = 0, last = 0;
    auto block_start = std::chrono::steady_clock::now();
    for (int64_t i = 1; i <= options_.events; ++i) {
      Command command = next_command();
      if (!restarts_ && quits(command)) {
        command = Command{};
        command.kind = CommandKind::Wait;
        command.count = 1;
      }
      // A script fault (a tap the app refused) is counted; the run goes on.
      if (driver_->run(platform::Script({command})).status == 2) ++faults_;
      if (app_.runtime->quit_requested()) restart();
      count_reached();
      if (buttons_in_reach(app_.runtime->stage()).empty()) {
        ++dead_ends_;
        restart();
      }
      if (i % 1000 == 0) {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - block_start).count();
        block_start = now;
        last = bench::resident_mb();
        if (i == 2000) at_2000 = last;
        std::printf("  %7lld %7.1f MB %7.1f MB %9.2f %9lld %9lld\n", static_cast<long long>(i),
                    last, bench::heap_in_use_mb(), ms / 1000.0,
                    static_cast<long long>(restarts_done_), static_cast<long long>(faults_));
        std::fflush(stdout);
      }
    }
    if (at_2000 > 0)
      std::printf("  resident grown from 2,000 events to %lld: %+.1f MB (goal within 10)\n",
                  static_cast<long long>(options_.events), last - at_2000);
    std::printf(
        "  reached: title %lld, help %lld, index %lld, surah layouts %lld, verse plays "
        "%lld, tafsir plays %lld, book taps %lld, downloads %lld, advert lines %lld\n",
        reached_.title, reached_.help, reached_.index, reached_.surah, reached_.verses,
        reached_.tafsir, reached_.book, reached_.downloads, reached_.adverts);
    std::printf("  dead ends %lld, advert events %lld\n", static_cast<long long>(dead_ends_),
                static_cast<long long>(ads_));
    driver_.reset();
    app_.runtime.reset();
    app_.backend.reset();
    return 0;
  }

 private:
  void restart() {
    driver_.reset();
    app_.runtime->restart();
    driver_ = std::make_unique<platform::Driver>(*app_.runtime, *app_.backend, trace_, nullptr);
    ++restarts_done_;
  }

  // What the trace says was reached, then the trace is dropped.
  void count_reached() {
    std::istringstream lines(sink_.str());
    std::string line;
    while (std::getline(lines, line)) {
      const std::string_view event = std::string_view(line).substr(line.find(' ') + 1);
      const auto starts = [&](std::string_view what) { return event.rfind(what, 0) == 0; };
      reached_.title += starts("enter TitleScreen title");
      reached_.help += starts("enter HelpScreen page-1");
      reached_.index += starts("enter IndexScreen");
      reached_.surah += starts("enter SurahScreen surah-");
      reached_.verses += starts("sound-play _");
      reached_.tafsir += starts("sound-play T_");
      reached_.downloads += starts("http-get");
      reached_.adverts += starts("ad ");
    }
    sink_.str("");
  }

  // True where the command's touch would land on one of the two controls that end the app: the
  // title's exit button and Yes on the exit panel.
  bool quits(const Command& c) const {
    Point p;
    if (c.kind == CommandKind::Tap || c.kind == CommandKind::Press)
      p = c.target.point;
    else if (c.kind == CommandKind::Drag)
      p = c.from;
    else
      return false;
    for (const platform::Node* n = app_.runtime->stage().hit_test(p); n; n = n->parent())
      if (n->name() == "exit_btn2" || n->name() == "button_yes") return true;
    return false;
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  Point anywhere() {
    return {std::uniform_real_distribution<double>(0, platform::kDesignWidth)(random_),
            std::uniform_real_distribution<double>(0, platform::kDesignHeight)(random_)};
  }
  static Command touch(CommandKind kind, Point p) {
    Command c;
    c.kind = kind;
    c.target.kind = platform::Target::Kind::Point;
    c.target.point = p;
    c.from = p;
    return c;
  }

  // The soak's proportions: 45 in 100 a reachable button, 8 a gift, 9 anywhere, 8 a drag, 3 each
  // a press, a move and a release, 5 a key, 4 an advert event, 2 finishing the verse, 10 a wait.
  Command next_command() {
    const int roll = pick(100);
    Command c;
    if (roll < 45) {
      const auto buttons = buttons_in_reach(app_.runtime->stage());
      if (buttons.empty()) return touch(CommandKind::Tap, anywhere());
      const auto one = [&] {
        return buttons[static_cast<size_t>(pick(static_cast<int>(buttons.size())))];
      };
      auto chosen = one();
      // Quitting starts the run over: chosen less often, so that the run goes deeper. (Without
      // restarts it is never done: see quits().)
      if ((chosen.first == "exit_btn2" || chosen.first == "button_yes") && pick(8) != 0)
        chosen = one();
      reached_.book += chosen.first == "B_Book";
      return touch(CommandKind::Tap, chosen.second);
    }
    if (roll < 53) {
      if (auto p = app_.runtime->root().gift_point(pick(14)); p && on_stage(*p))
        return touch(CommandKind::Tap, *p);
      return touch(CommandKind::Tap, anywhere());
    }
    if (roll < 62) return touch(CommandKind::Tap, anywhere());
    if (roll < 70) {
      c.kind = CommandKind::Drag;
      c.from = anywhere();
      c.to = anywhere();
      c.count = 1 + pick(12);
      return c;
    }
    if (roll < 73) return touch(CommandKind::Press, anywhere());
    if (roll < 76) return touch(CommandKind::Move, anywhere());
    if (roll < 79) return touch(CommandKind::Release, anywhere());
    if (roll < 84) {
      c.kind = CommandKind::Key;
      const int k = pick(10);
      c.key = k < 6 ? platform::Key::Back : k < 9 ? platform::Key::Menu : platform::Key::Other;
      return c;
    }
    if (roll < 88) {
      ++ads_;
      c.kind = pick(3) == 0 ? CommandKind::AdsDismiss : CommandKind::AdsLoaded;
      return c;
    }
    if (roll < 90) {
      c.kind = CommandKind::Finish;
      return c;
    }
    c.kind = CommandKind::Wait;
    c.count = 1 + pick(options_.max_wait);
    return c;
  }

  const Options& options_;
  const bool restarts_;
  std::mt19937_64 random_;
  std::ostringstream sink_;
  platform::Trace trace_;
  struct {
    long long title = 0, help = 0, index = 0, surah = 0, verses = 0, tafsir = 0, book = 0,
              downloads = 0, adverts = 0;
  } reached_;
  bench::RealApp app_;
  std::unique_ptr<platform::Driver> driver_;
  int64_t restarts_done_ = 0, faults_ = 0, dead_ends_ = 0, ads_ = 0;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--events")
      o.events = std::max(1000ll, std::atoll(v));
    else if (a == "--mode")
      o.mode = v;
    else if (a == "--seed")
      o.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--max-wait")
      o.max_wait = std::max(1, std::atoi(v));
    else if (a == "--renderer")
      o.software = std::strcmp(v, "software") == 0;
    else if (a == "--pack")
      o.pack = v;
    else
      return false;
  }
  return o.mode == "both" || o.mode == "restarts" || o.mode == "none";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: soak_memory_bench [--events N] [--mode both|restarts|none] [--seed S] "
                 "[--max-wait TICKS] [--renderer default|software] [--pack DIR]\n");
    return 2;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  setenv("SDL_DISKAUDIODELAY", "1", 0);

  bench::PromoServerProcess server(LUMISA_PROMO_SAMPLE);
  if (server.base().empty()) {
    std::fprintf(stderr, "soak_memory_bench: the loopback promotion server did not start\n");
    return 1;
  }
  std::string error;
  auto pack = platform::AssetPack::open(options.pack, error);
  if (!pack) {
    std::fprintf(stderr, "soak_memory_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("soak memory, real backend, audio delay %s ms a buffer\n",
              std::getenv("SDL_DISKAUDIODELAY"));
  for (const bool restarts : {true, false}) {
    if (options.mode == (restarts ? "none" : "restarts")) continue;
    Run run(options, restarts);
    if (run.go(*pack, server.base()) != 0) return 1;
  }
  return 0;
}
