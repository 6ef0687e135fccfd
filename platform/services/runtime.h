#pragma once

// One run of the app on a backend: builds the services, makes the app's root and turns the main
// loop. One turn: input events, then sound completions, then network and advert events, then one
// display tick if it is due, then drawing. Each event is delivered through the stage, so its
// handlers run to the end and pending set-ups drain before the next event.
//
// Ticks are due on a fixed grid from the start of a run (start + n/30 s), so fake time in
// headless runs lands exactly on them and real time never drifts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/services/backend.h"
#include "platform/services/services.h"

namespace lumisa::platform {

inline constexpr double kTickMs = 1000.0 / 30.0;

struct RunOptions {
  bool debug = false;  // debug log to stderr
  uint64_t seed = 1;
  std::string ads = "none";  // none | demo | test
  bool open_links = true;    // false: links are traced and recorded, not launched
  // The first tick is due at launch rather than a tick later, so that the start-up state moves on
  // to the title in the first turn.
  bool first_tick_at_launch = false;
  // Input that sets a still stage moving has its first tick at once rather than on the tick grid
  // kept while nothing moved (up to a tick later): a tap's animation, and whatever follows it,
  // comes a tick sooner. Off for scripts, whose waits count on the grid.
  bool tick_at_once_when_input_wakes = false;
  Settings settings = default_settings();
  // What imports dropped recordings; none makes NoRecordingImports.
  std::function<std::unique_ptr<RecordingImports>()> make_imports;
};

using AppFactory = std::function<std::unique_ptr<AppRoot>(Services&)>;

class FakeAds;

class Runtime {
 public:
  // `stores`, `trace` and `pack` outlive restarts; everything else is made anew by start().
  Runtime(Backend& backend, RunOptions options, AppFactory factory, StoreProvider& stores,
          Trace& trace, AssetPack& pack);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Builds a run and launches the root. False (and no run) when the factory makes no root.
  bool start();
  // One loop turn. `tick_when_due` false leaves the tick to a later turn even when it is due: the
  // automation driver's input turns do so, leaving every tick to its waits, so that a script's
  // tick numbers come out the same on the real backend, where time passes during input, as on the
  // headless one.
  void turn(bool tick_when_due = true);
  // Ends the app as quitting does (trace "quit"), keeps the store, starts again from launch.
  bool restart();
  // Ends the app: traces "quit" once per run; the loop stops at the end of the turn.
  void quit();
  bool quit_requested() const;
  // Why the app ended because it could not go on (Application::fail); nullopt otherwise.
  std::optional<std::string> failure() const;
  bool running() const { return run_ != nullptr; }
  double next_tick_ms() const;
  // When the main loop must turn next: at once while events are waiting to be delivered, soon
  // while downloads are under way, at the next tick while a tick has work (platform/scene/stage.h);
  // otherwise infinity: only input or a sound's end can change anything, and they wake the loop.
  double next_wake_ms() const;
  // Before the main loop's turn after a sleep: the ticks that fell due while it slept, with nothing
  // to run, are counted as though each had run when it fell due, before the input that woke the
  // loop. The tick grid and every trace line come out as they would with a loop that never slept.
  void count_idle_ticks();
  // A person's run on a real backend: turns the loop until the app quits (or, for a benchmark,
  // until `until_ms`), sleeping between turns until next_wake_ms() or until input or a sound's
  // end wakes it. A still screen costs nothing.
  void run_loop(double until_ms = std::numeric_limits<double>::infinity());
  // Ticks of every run so far: the trace's clock, which goes on across restarts.
  uint64_t tick_count() const;

  Stage& stage();
  Services& services();
  AdvertisingExtension& ads();
  // The scriptable extension of a run with --ads test; nullptr otherwise.
  FakeAds* fake_ads();
  Audio& audio();
  AppRoot& root();

 private:
  struct Run;
  void stop_run();
  void note_quit();
  void deliver_input(const InputEvent& event);

  Backend& backend_;
  RunOptions options_;
  AppFactory factory_;
  StoreProvider& stores_;
  Trace& trace_;
  AssetPack& pack_;
  std::unique_ptr<Run> run_;
  double tick_base_ms_ = 0;     // when this run's tick grid starts
  uint64_t earlier_ticks_ = 0;  // ticks of runs ended by restart
};

}  // namespace lumisa::platform
