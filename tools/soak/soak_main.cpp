// A whole-app random soak through the scripted mode: random taps, drags, presses, releases, keys,
// waits and advert events over every screen, each one a command of the automation driver, with
// fixed seeds. After every event it checks that at most one sound is live (the recitation or the
// tafsir track), that a visible control still leads on (no dead end) and that the driver reported
// no fault. Sanitizer reports, when built with them, end the run by themselves.
//
// Random taps alone reach the deep places seldom (book mode a few times in 50,000 events), so
// half of the taps on buttons are steered: towards whichever place has been reached least so far,
// by a button that leads there from where the app stands now. Every place is counted as reached
// when it is entered: each screen, the tafsir and book modes, the exit panel and the parental gate.
//
//   lumisa_soak --assets PACK [--seeds FIRST..LAST] [--events N] [--ads none|demo|test] [--real]
//               [--commands FILE] [--every-place]
//
// --commands writes each seed's commands to FILE.SEED in script form, to replay a failure.
// --every-place fails the run when some place was never reached.
// Prints one line of figures a seed and the totals; exits 1 when any check failed.

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_factory.h"
#include "platform/base/trace.h"
#include "platform/headless/driver.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/scene/clip.h"
#include "platform/services/runtime.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"
#if LUMISA_SOAK_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace lumisa {
namespace {

using platform::Command;
using platform::CommandKind;
using platform::Node;
using platform::Point;
using platform::Target;

struct Options {
  std::filesystem::path pack;
  uint64_t first_seed = 1, last_seed = 1;
  int64_t events = 1000;
  std::string ads = "test";
  bool real = false;
  // Where to write every command in script form ("# restart" where the app started again), so
  // that a failure can be replayed with lumisa --script.
  std::filesystem::path commands;
  bool every_place = false;
};

// The places a soak must reach, and the buttons that lead towards each from wherever the app
// stands (the first screen's buttons for a deep place lead to the next screen on its way).
enum Place { kTitle, kHelp, kIndex, kSurah, kTafsir, kBook, kExitPanel, kGate, kPlaces };
constexpr const char* kPlaceNames[kPlaces] = {"title",  "help", "index",      "surah layouts",
                                              "tafsir", "book", "exit panel", "parental gate"};

bool index_entry(std::string_view button) {
  return button.starts_with("btn") && button.find("sub") != std::string_view::npos;
}

bool leads_towards(Place place, std::string_view b) {
  const bool back_to_index = b == "button_Return3" || b == "button_Return105" || b == "button_No";
  const bool back_to_title = back_to_index || b == "button_Return";
  switch (place) {
    case kTitle:
      return back_to_title;
    case kHelp:
      return b == "HELP_B" || back_to_title;
    case kIndex:
      return b == "button_Start" || back_to_index;
    case kSurah:
      return index_entry(b) || b == "button_Start" || b == "button_No";
    case kTafsir:
      return b == "B_Tafser" || index_entry(b) || b == "button_Start" || b == "button_No";
    case kBook:
      return b == "B_Book" || index_entry(b) || b == "button_Start" || b == "button_No";
    case kExitPanel:
      return b == "exit_btn" || b == "button_Start" || b == "button_Return3" ||
             b == "button_Return105";
    case kGate:
      return b == "ourApps1" || b == "ourApps1m1" || b.ends_with("_Button") || back_to_title;
    case kPlaces:
      break;
  }
  return false;
}

struct Figures {
  int64_t events = 0;
  int64_t restarts = 0;
  int64_t overlapping_sounds = 0;
  int64_t dead_ends = 0;
  int64_t faults = 0;
  // Entries into each place (tafsir: tracks started), and verses started: what the soak reached.
  int64_t reached[kPlaces] = {};
  int64_t verses = 0;
  double rss_after_first_10000_mb = 0;
  double rss_at_end_mb = 0;
  void add(const Figures& o) {
    events += o.events;
    restarts += o.restarts;
    overlapping_sounds += o.overlapping_sounds;
    dead_ends += o.dead_ends;
    faults += o.faults;
    for (int p = 0; p < kPlaces; ++p) reached[p] += o.reached[p];
    verses += o.verses;
  }
  bool every_place_reached() const {
    return std::all_of(std::begin(reached), std::end(reached), [](int64_t n) { return n > 0; });
  }
  bool clean() const { return overlapping_sounds == 0 && dead_ends == 0 && faults == 0; }
};

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

bool on_stage(Point p) {
  return p.x >= 0 && p.y >= 0 && p.x < platform::kDesignWidth && p.y < platform::kDesignHeight;
}

bool inside(const Node* node, const Node* ancestor) {
  for (; node; node = node->parent())
    if (node == ancestor) return true;
  return false;
}

// The centres of the buttons a finger can reach now: visible, on the stage, and topmost there
// (on the screen, or on a card over it such as the parental gate).
std::vector<std::pair<std::string, Point>> reachable_buttons(platform::Stage& stage) {
  std::vector<std::pair<std::string, Point>> out;
  const Node* screen = stage.screen();
  if (!screen) return out;
  const auto walk = [&](const auto& self, const Node& node) -> void {
    for (const auto& child : node.children()) {
      if (!child->visible() || !child->touchable()) continue;
      if (child->kind() == platform::NodeKind::Button) {
        const platform::Rect r = child->stage_bounds();
        const Point c{r.x + r.w / 2, r.y + r.h / 2};
        if (!r.empty() && on_stage(c) && inside(stage.hit_test(c), child.get()))
          out.emplace_back(child->name(), c);
      }
      self(self, *child);
    }
  };
  walk(walk, *screen);
  walk(walk, stage.overlay());
  return out;
}

// The button topmost at `p`, or its name's holder: what a tap there presses.
std::string button_at(const platform::Stage& stage, Point p) {
  for (const Node* n = stage.hit_test(p); n; n = n->parent())
    if (n->kind() == platform::NodeKind::Button) return n->name();
  return {};
}

class Soak {
 public:
  Soak(const Options& options, uint64_t seed, platform::AssetPack& pack)
      : options_(options), random_(seed), pack_(pack) {
    trace_.set_output(&sink_);
    if (options.real) {
#if LUMISA_SOAK_HAVE_SDL
      platform::SdlOptions sdl;
      sdl.windowed = true;
      std::string error;
      backend_ = platform::SdlBackend::create(sdl, pack, trace_, error);
      if (!backend_) throw std::runtime_error(error);
#else
      throw std::runtime_error("this build has no real backend");
#endif
    } else {
      auto headless = std::make_unique<platform::HeadlessBackend>(pack, trace_);
      headless_ = headless.get();
      backend_ = std::move(headless);
    }
    seed_ = seed;
    if (!launch()) throw std::runtime_error("the app could not start");
    if (!options.commands.empty()) {
      commands_.open(options.commands.string() + "." + std::to_string(seed));
      if (!commands_) throw std::runtime_error("cannot write " + options.commands.string());
    }
  }

  Figures run() {
    Figures f;
    for (int64_t i = 0; i < options_.events; ++i) {
      const Command command = next_command(f);
      const bool book_tap = command.kind == CommandKind::Tap &&
                            button_at(runtime_->stage(), command.target.point) == "B_Book";
      last_.push_back(describe(command));
      if (commands_) commands_ << last_.back() << "\n";
      if (last_.size() > 12) last_.erase(last_.begin());
      if (!execute(command)) {
        ++f.faults;
        report(i, "script fault: " + fault_);
        if (!restart()) return f;
        ++f.restarts;
      }
      if (runtime_->quit_requested()) {
        if (!restart()) {
          ++f.faults;
          report(i, "the app could not start again");
          return f;
        }
        ++f.restarts;
      }
      ++f.events;
      count_screens(f);
      if (book_tap) ++f.reached[kBook];
      count_panels(f);
      if (runtime_->audio().live_channels() > 1) {
        ++f.overlapping_sounds;
        report(i, std::to_string(runtime_->audio().live_channels()) + " sounds live at once");
      }
      if (reachable_buttons(runtime_->stage()).empty()) {
        ++f.dead_ends;
        report(i, "no visible control leads on");
        // Start again, so that one dead end is counted once.
        if (!restart()) return f;
        ++f.restarts;
      }
      if (f.events == 10000) f.rss_after_first_10000_mb = resident_mb();
    }
    f.rss_at_end_mb = resident_mb();
    return f;
  }

 private:
  int pick(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
  }
  double between(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random_);
  }
  Point any_point() {
    return {between(0, platform::kDesignWidth), between(0, platform::kDesignHeight)};
  }

  // Counts what the trace says was reached, then drops it: no other line is checked here.
  void count_screens(Figures& f) {
    std::istringstream lines(sink_.str());
    std::string line;
    while (std::getline(lines, line)) {
      const auto space = line.find(' ');
      const std::string_view event = std::string_view(line).substr(space + 1);
      if (event.rfind("enter TitleScreen title", 0) == 0) ++f.reached[kTitle];
      if (event.rfind("enter IndexScreen", 0) == 0) ++f.reached[kIndex];
      if (event.rfind("enter SurahScreen surah-", 0) == 0) ++f.reached[kSurah];
      if (event.rfind("enter HelpScreen page-1", 0) == 0) ++f.reached[kHelp];
      if (event.rfind("sound-play _", 0) == 0) ++f.verses;
      if (event.rfind("sound-play T_", 0) == 0) ++f.reached[kTafsir];
    }
    sink_.str("");
  }

  // The exit panel and the gate's card count when they come up.
  void count_panels(Figures& f) {
    platform::Stage& stage = runtime_->stage();
    const Node* screen = stage.screen();
    const Node* panel = screen ? screen->find("ExitClipe") : nullptr;
    const bool panel_open = panel && panel->visible();
    const Node* card = stage.overlay().find("ParentalGate");
    const bool gate_up = card && card->visible();
    if (panel_open && !panel_was_open_) ++f.reached[kExitPanel];
    if (gate_up && !gate_was_up_) ++f.reached[kGate];
    panel_was_open_ = panel_open;
    gate_was_up_ = gate_up;
  }

  // The place reached least so far (ties broken at random).
  Place least_reached(const Figures& f) {
    std::vector<Place> least;
    for (int p = 0; p < kPlaces; ++p) {
      if (!least.empty() && f.reached[p] > f.reached[least.front()]) continue;
      if (!least.empty() && f.reached[p] < f.reached[least.front()]) least.clear();
      least.push_back(static_cast<Place>(p));
    }
    return least[static_cast<size_t>(pick(static_cast<int>(least.size())))];
  }

  static Command at(CommandKind kind, Point p) {
    Command c;
    c.kind = kind;
    c.target.kind = Target::Kind::Point;
    c.target.point = p;
    c.from = p;
    return c;
  }

  Command next_command(const Figures& f) {
    const int roll = pick(100);
    Command c;
    if (roll < 45) {
      const auto buttons = reachable_buttons(runtime_->stage());
      if (buttons.empty()) return at(CommandKind::Tap, any_point());
      const auto one = [&] {
        return buttons[static_cast<size_t>(pick(static_cast<int>(buttons.size())))];
      };
      if (pick(2) == 0) {
        const Place goal = least_reached(f);
        std::vector<Point> towards;
        for (const auto& [name, point] : buttons)
          if (leads_towards(goal, name)) towards.push_back(point);
        if (!towards.empty())
          return at(CommandKind::Tap,
                    towards[static_cast<size_t>(pick(static_cast<int>(towards.size())))]);
      }
      auto chosen = one();
      // Quitting starts the run over; choosing it less often lets the soak go deeper.
      if ((chosen.first == "exit_btn2" || chosen.first == "button_yes") && pick(8) != 0)
        chosen = one();
      return at(CommandKind::Tap, chosen.second);
    }
    if (roll < 53) {
      // A surah screen holds at most 14 gift slots.
      if (auto p = runtime_->root().gift_point(pick(14)); p && on_stage(*p))
        return at(CommandKind::Tap, *p);
      return at(CommandKind::Tap, any_point());
    }
    if (roll < 62) return at(CommandKind::Tap, any_point());
    if (roll < 70) {
      c.kind = CommandKind::Drag;
      c.from = any_point();
      c.to = any_point();
      c.count = 1 + pick(12);
      return c;
    }
    if (roll < 73) return at(CommandKind::Press, any_point());
    if (roll < 76) return at(CommandKind::Move, any_point());
    if (roll < 79) return at(CommandKind::Release, any_point());
    if (roll < 84) {
      c.kind = CommandKind::Key;
      const int k = pick(10);
      c.key = k < 6 ? platform::Key::Back : k < 9 ? platform::Key::Menu : platform::Key::Other;
      return c;
    }
    if (options_.ads == "test" && roll < 88) {
      c.kind = pick(3) == 0 ? CommandKind::AdsDismiss : CommandKind::AdsLoaded;
      return c;
    }
    if (roll < 90) {
      c.kind = CommandKind::Finish;
      return c;
    }
    c.kind = CommandKind::Wait;
    c.count = 1 + pick(45);
    return c;
  }

  bool execute(const Command& command) {
    const platform::DriverResult result = driver_->run(platform::Script({command}));
    fault_ = result.error;
    return result.status != 2;
  }

  // As the script's restart does; the driver runs no command once the app has quit.
  // A new process, as it were: a fresh store too, so that what follows a restart in the
  // commands file replays exactly with lumisa --headless --seed SEED --script.
  bool launch() {
    driver_.reset();
    runtime_.reset();
    stores_ = std::make_unique<platform::MemoryStoreProvider>(trace_);
    platform::RunOptions run;
    run.seed = seed_;
    run.ads = options_.ads;
    run.open_links = false;
    runtime_ = std::make_unique<platform::Runtime>(*backend_, run, app::make_app_factory(),
                                                   *stores_, trace_, pack_);
    if (!runtime_->start()) return false;
    driver_ = std::make_unique<platform::Driver>(*runtime_, *backend_, trace_, headless_);
    return true;
  }
  bool restart() {
    if (commands_) commands_ << "# restart\n";
    return launch() && !runtime_->quit_requested();
  }

  static std::string describe(const Command& c) {
    std::ostringstream out;
    switch (c.kind) {
      case CommandKind::Tap:
        out << "tap ";
        break;
      case CommandKind::Press:
        out << "press ";
        break;
      case CommandKind::Release:
        out << "release ";
        break;
      case CommandKind::Move:
        out << "move " << c.from.x << " " << c.from.y;
        return out.str();
      case CommandKind::Drag:
        out << "drag " << c.from.x << " " << c.from.y << " " << c.to.x << " " << c.to.y << " "
            << c.count;
        return out.str();
      case CommandKind::Key:
        out << "key "
            << (c.key == platform::Key::Back   ? "back"
                : c.key == platform::Key::Menu ? "menu"
                                               : "other");
        return out.str();
      case CommandKind::Wait:
        out << "wait " << c.count;
        return out.str();
      case CommandKind::Finish:
        return "finish";
      case CommandKind::AdsLoaded:
        return "ads loaded";
      case CommandKind::AdsDismiss:
        return "ads dismiss";
      case CommandKind::Restart:
        return "restart";
      default:
        return "?";
    }
    out << c.target.point.x << " " << c.target.point.y;
    return out.str();
  }

  void report(int64_t event, const std::string& what) {
    if (reported_++ >= 5) return;
    std::cerr << "soak: event " << event << ": " << what << where() << "\n  after:";
    for (const auto& l : last_) std::cerr << "\n    " << l;
    std::cerr << "\n";
  }

  // The screen and its state, and the selection, for a report.
  std::string where() {
    const auto* screen = dynamic_cast<const platform::Clip*>(runtime_->stage().screen());
    if (!screen) return " (no screen)";
    std::string out = " (" + screen->symbol() + " " + screen->label_of(screen->current_state());
    for (const char* field : {"AlSoura", "part_of_Soura", "AlAeh"})
      if (auto v = runtime_->root().field_value(field)) out += std::string(", ") + field + " " + *v;
    return out + ")";
  }

  const Options& options_;
  std::mt19937_64 random_;
  platform::AssetPack& pack_;
  std::ostringstream sink_;
  platform::Trace trace_;
  std::unique_ptr<platform::Backend> backend_;
  platform::HeadlessBackend* headless_ = nullptr;
  std::unique_ptr<platform::StoreProvider> stores_;
  std::unique_ptr<platform::Runtime> runtime_;
  std::unique_ptr<platform::Driver> driver_;
  uint64_t seed_ = 1;
  std::vector<std::string> last_;
  std::ofstream commands_;
  std::string fault_;
  int reported_ = 0;
  bool panel_was_open_ = false;
  bool gate_was_up_ = false;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--assets") {
      o.pack = value();
    } else if (a == "--seeds") {
      const std::string v = value();
      const auto dots = v.find("..");
      o.first_seed = std::stoull(v.substr(0, dots));
      o.last_seed = dots == std::string::npos ? o.first_seed : std::stoull(v.substr(dots + 2));
    } else if (a == "--events") {
      o.events = std::stoll(value());
    } else if (a == "--ads") {
      o.ads = value();
    } else if (a == "--real") {
      o.real = true;
    } else if (a == "--commands") {
      o.commands = value();
    } else if (a == "--every-place") {
      o.every_place = true;
    } else {
      return false;
    }
  }
  return !o.pack.empty() && o.first_seed <= o.last_seed && o.events > 0;
}

void print_reached(const Figures& f) {
  std::printf("  reached:");
  for (int p = 0; p < kPlaces; ++p)
    std::printf("%s %s %lld", p ? "," : "", kPlaceNames[p], static_cast<long long>(f.reached[p]));
  std::printf("; verse plays %lld\n", static_cast<long long>(f.verses));
}

}  // namespace
}  // namespace lumisa

int main(int argc, char** argv) {
  using namespace lumisa;
  Options options;
  try {
    if (!parse(argc, argv, options)) {
      std::cerr << "usage: lumisa_soak --assets PACK [--seeds FIRST..LAST] [--events N] "
                   "[--ads none|demo|test] [--real] [--commands FILE] [--every-place]\n";
      return 2;
    }
  } catch (const std::exception&) {
    std::cerr << "lumisa_soak: bad number in the options\n";
    return 2;
  }
  std::string error;
  auto pack = platform::AssetPack::open(options.pack, error);
  if (!pack) {
    std::cerr << "lumisa_soak: " << error << "\n";
    return 1;
  }
  Figures total;
  for (uint64_t seed = options.first_seed; seed <= options.last_seed; ++seed) {
    Figures f;
    try {
      Soak soak(options, seed, *pack);
      f = soak.run();
    } catch (const std::exception& e) {
      std::cerr << "lumisa_soak: seed " << seed << ": " << e.what() << "\n";
      return 1;
    }
    std::printf(
        "seed %llu: %lld events, %lld restarts, %lld overlapping sounds, %lld dead ends, "
        "%lld faults",
        static_cast<unsigned long long>(seed), static_cast<long long>(f.events),
        static_cast<long long>(f.restarts), static_cast<long long>(f.overlapping_sounds),
        static_cast<long long>(f.dead_ends), static_cast<long long>(f.faults));
    if (f.rss_after_first_10000_mb > 0)
      std::printf(", resident %.1f MB after 10000 events, %.1f MB at the end",
                  f.rss_after_first_10000_mb, f.rss_at_end_mb);
    std::printf("\n");
    print_reached(f);
    total.add(f);
  }
  std::printf("total: %lld events, %lld overlapping sounds, %lld dead ends, %lld faults\n",
              static_cast<long long>(total.events),
              static_cast<long long>(total.overlapping_sounds),
              static_cast<long long>(total.dead_ends), static_cast<long long>(total.faults));
  print_reached(total);
  if (options.every_place && !total.every_place_reached()) {
    std::printf("some place was never reached\n");
    return 1;
  }
  return total.clean() ? 0 : 1;
}
