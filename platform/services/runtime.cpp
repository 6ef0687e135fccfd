#include "platform/services/runtime.h"

#include <algorithm>
#include <limits>

#include "platform/scene/clip.h"
#include "platform/scene/text_field.h"
#include "platform/services/ads_demo.h"
#include "platform/services/ads_fake.h"
#include "platform/services/ads_traced.h"

namespace lumisa::platform {

namespace {

// The placeholders of the demo advertising extension, drawn on the stage's overlay: a labelled
// strip at the bottom centre for the banner, and a full-stage panel for the full-screen advert
// that a tap closes.
class DemoAdPlaceholders {
 public:
  DemoAdPlaceholders(Stage& stage, LayoutLibrary& layouts) : stage_(stage), layouts_(layouts) {}
  void attach(DemoAds* ads) { ads_ = ads; }

  void banner(bool visible) {
    if (!banner_) {
      banner_ = make_panel("demo_banner", kBannerW, kBannerH, 0xfff3b0);
      banner_->set_position((kDesignWidth - kBannerW) / 2, kDesignHeight - kBannerH);
    }
    if (visible) say(*banner_, kBannerWords, "Advert (demo)", "");
    show(banner_, visible);
    // A full-screen advert covers everything, the banner too.
    if (fullscreen_ && fullscreen_->parent()) stage_.overlay().add_child(fullscreen_);
  }

  void fullscreen(bool visible) {
    if (!fullscreen_) {
      fullscreen_ = make_panel("demo_fullscreen", kDesignWidth, kDesignHeight, 0xe8f4ff);
      fullscreen_->on(EventType::Click, "demo_fullscreen_close", [this](const PointerEvent&) {
        if (ads_) ads_->dismiss_fullscreen();
      });
    }
    // Lower than the middle, as the words of an advert are.
    if (visible)
      say(*fullscreen_, kFullscreenWords, "Full-screen advert (demo)\n\nTap to close", "\n\n\n");
    show(fullscreen_, visible);
  }

 private:
  static constexpr double kBannerW = 320;
  static constexpr double kBannerH = 50;
  // The placeholders' words in every language are the texts of this layout (where the pack has
  // it), so that they are translated as every other word is.
  static constexpr std::string_view kWordsLayout = "DemoAdverts";
  static constexpr std::string_view kBannerWords = "demoBannerWords";
  static constexpr std::string_view kFullscreenWords = "demoFullscreenWords";

  // Sets `panel` to the words of the layout's text `name` in the language spoken now, after
  // `lead`; to `english` where the pack has no such text.
  void say(TextField& panel, std::string_view name, std::string_view english,
           std::string_view lead) const {
    std::string words(english);
    bool translated = false;
    if (const auto def = layouts_.layout(kWordsLayout)) {
      for (const ElementDef& e : def->children) {
        if (e.kind != NodeKind::Text || e.name != name) continue;
        words = e.text;
        if (const auto it = e.translations.find(layouts_.language());
            layouts_.language() != "en" && it != e.translations.end()) {
          words = it->second;
          translated = true;
        }
      }
    }
    panel.set_font(translated ? layouts_.text_font() : "sans");
    panel.set_right_to_left(translated && layouts_.right_to_left());
    panel.set_text(std::string(lead) + words);
  }

  static std::shared_ptr<TextField> make_panel(std::string name, double w, double h,
                                               uint32_t background) {
    auto panel = std::make_shared<TextField>(std::move(name));
    TextStyle style;
    style.bold = true;
    style.color = 0x5a2d82;
    style.size = h < 100 ? 22 : 36;
    panel->set_base_style(style);
    panel->set_align(TextAlign::Center);
    panel->set_box(w, h);
    panel->set_background(background);
    return panel;
  }

  void show(const std::shared_ptr<TextField>& panel, bool visible) {
    if (visible) {
      stage_.overlay().add_child(panel);  // in front of anything else on the overlay
    } else if (panel->parent()) {
      // We keep our own reference, so taking it off during its own click is safe.
      panel->remove_from_parent();
    }
  }

  Stage& stage_;
  LayoutLibrary& layouts_;
  DemoAds* ads_ = nullptr;
  std::shared_ptr<TextField> banner_, fullscreen_;
};

// The demo and test extensions trace every call the app makes; the desktop default has nothing
// to trace.
std::unique_ptr<AdvertisingExtension> make_ads(const std::string& kind,
                                               DemoAdPlaceholders& placeholders, Trace& trace,
                                               FakeAds*& fake) {
  fake = nullptr;
  if (kind == "demo") {
    auto demo = std::make_unique<DemoAds>(
        DemoAdsDisplay{[&placeholders](bool visible) { placeholders.banner(visible); },
                       [&placeholders](bool visible) { placeholders.fullscreen(visible); }});
    placeholders.attach(demo.get());
    return std::make_unique<TracedAds>(std::move(demo), trace);
  }
  if (kind == "test") {
    auto test = std::make_unique<FakeAds>();
    fake = test.get();
    return std::make_unique<TracedAds>(std::move(test), trace);
  }
  return std::make_unique<UnsupportedAds>();
}

std::unique_ptr<LinkOpener> make_links(bool open_links, Backend& backend, Trace& trace,
                                       DebugLog& log) {
  if (!open_links) return std::make_unique<RecordingLinkOpener>(trace, log);
  if (auto own = backend.make_link_opener(trace, log)) return own;
  return std::make_unique<SystemLinkOpener>(trace, log);
}

// A real loop that fell this far behind (a suspended machine, a debugger) starts its tick grid
// again rather than racing through the missed ticks.
constexpr double kMaxTickLagMs = 10 * kTickMs;

}  // namespace

// Everything one run owns. Destruction order matters: the root first (it holds nodes, transfers
// and handlers that point into the services), then the advertising extension and its
// placeholders (they hold objects on the stage), then the stage, then the remaining services.
struct Runtime::Run {
  Run(Backend& backend, const RunOptions& options, StoreProvider& stores, Trace& trace,
      AssetPack& pack)
      : stage(std::make_unique<Stage>()),
        layouts(std::make_unique<LayoutLibrary>(pack, stage->setups())),
        log(std::make_unique<DebugLog>(trace, options.debug)),
        audio(std::make_unique<Audio>(backend.audio_device(), backend.sound_loader(), trace,
                                      log.get())),
        links(make_links(options.open_links, backend, trace, *log)),
        keys(std::make_unique<KeyHandlers>()),
        random(std::make_unique<RandomSource>(options.seed)),
        ad_placeholders(std::make_unique<DemoAdPlaceholders>(*stage, *layouts)),
        ads(make_ads(options.ads, *ad_placeholders, trace, fake_ads)),
        application(std::make_unique<Application>()),
        images(std::make_unique<DownloadedImages>(
            [&backend](const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                       double& h) { return backend.register_image(name, bytes, w, h); })),
        imports(options.make_imports ? options.make_imports()
                                     : std::make_unique<NoRecordingImports>()),
        services(std::make_unique<Services>(
            Services{*stage, *layouts, pack, *audio, stores, backend.http(), *images, *links, *keys,
                     *random, *log, trace, *ads, options.settings, *application, *imports})) {
    // A layout the pack lists but that cannot be used ends the run when it is first needed,
    // rather than leaving a screen with nothing on it.
    layouts->on_unusable([app = application.get()](const std::string& why) {
      app->fail("cannot use a layout of the asset pack: " + why);
    });
  }

  ~Run() {
    root.reset();
    ads.reset();
    ad_placeholders.reset();
    stage.reset();
  }

  std::unique_ptr<Stage> stage;
  std::unique_ptr<LayoutLibrary> layouts;
  std::unique_ptr<DebugLog> log;  // before the audio, which writes to it
  std::unique_ptr<Audio> audio;
  std::unique_ptr<LinkOpener> links;
  std::unique_ptr<KeyHandlers> keys;
  std::unique_ptr<RandomSource> random;
  std::unique_ptr<DemoAdPlaceholders> ad_placeholders;
  FakeAds* fake_ads = nullptr;  // inside `ads` with --ads test
  std::unique_ptr<AdvertisingExtension> ads;
  std::unique_ptr<Application> application;
  std::unique_ptr<DownloadedImages> images;
  std::unique_ptr<RecordingImports> imports;  // after the root, which holds its callbacks
  std::unique_ptr<Services> services;
  std::unique_ptr<AppRoot> root;
  bool quit_traced = false;
};

Runtime::Runtime(Backend& backend, RunOptions options, AppFactory factory, StoreProvider& stores,
                 Trace& trace, AssetPack& pack)
    : backend_(backend),
      options_(std::move(options)),
      factory_(std::move(factory)),
      stores_(stores),
      trace_(trace),
      pack_(pack) {
  trace_.set_tick_source([this] { return tick_count(); });
}

Runtime::~Runtime() {
  stop_run();
  // The trace outlives us; leave it a clock that does not point here.
  trace_.set_tick_source([ticks = earlier_ticks_] { return ticks; });
}

bool Runtime::start() {
  stop_run();
  run_ = std::make_unique<Run>(backend_, options_, stores_, trace_, pack_);
  run_->root = factory_ ? factory_(*run_->services) : nullptr;
  if (!run_->root) {
    run_.reset();
    return false;
  }
  tick_base_ms_ = backend_.now_ms() - (options_.first_tick_at_launch ? kTickMs : 0.0);
  run_->stage->deliver([this] { run_->root->launch(); });
  note_quit();
  return true;
}

void Runtime::stop_run() {
  if (!run_) return;
  earlier_ticks_ += run_->stage->tick_count();
  // Sounds of the old run must neither go on playing nor report to the new run's channels, whose
  // ids start again from 1.
  backend_.audio_device().stop_all();
  (void)backend_.audio_device().take_completions();
  run_.reset();
}

bool Runtime::restart() {
  quit();
  stop_run();
  return start();
}

void Runtime::quit() {
  if (!run_) return;
  run_->application->quit();
  note_quit();
}

void Runtime::note_quit() {
  if (run_ && run_->application->quit_requested() && !run_->quit_traced) {
    run_->quit_traced = true;
    trace_.line("quit");
  }
}

std::optional<std::string> Runtime::failure() const {
  if (!run_) return std::nullopt;
  return run_->application->failure();
}

bool Runtime::quit_requested() const {
  return !run_ || run_->application->quit_requested();
}

double Runtime::next_tick_ms() const {
  const uint64_t done = run_ ? run_->stage->tick_count() : 0;
  return tick_base_ms_ + static_cast<double>(done + 1) * kTickMs;
}

uint64_t Runtime::tick_count() const {
  return earlier_ticks_ + (run_ ? run_->stage->tick_count() : 0);
}

void Runtime::deliver_input(const InputEvent& event) {
  Stage& stage = *run_->stage;
  switch (event.kind) {
    case InputKind::Press:
      stage.deliver([&] { stage.pointer_press(event.point); });
      break;
    case InputKind::Move:
      stage.deliver([&] { stage.pointer_move(event.point); });
      break;
    case InputKind::Release:
      stage.deliver([&] { stage.pointer_release(event.point); });
      break;
    case InputKind::Key: {
      bool handled = false;
      stage.deliver([&] { handled = run_->keys->dispatch(event.key); });
      // As a phone's system does: a back key that nobody took ends the app.
      if (!handled && event.key == Key::Back) run_->application->quit();
      break;
    }
    case InputKind::Quit:
      run_->application->quit();
      break;
    case InputKind::Drop:
      stage.deliver([&] { run_->root->dropped(event.dropped); });
      break;
  }
  note_quit();
}

namespace {

// Clips on the stage that move on at each tick.
size_t playing_clips(const Node& node) {
  size_t n = 0;
  if (node.kind() == NodeKind::Clip) {
    const auto& clip = static_cast<const Clip&>(node);
    if (clip.started() && clip.playing()) ++n;
  }
  for (const auto& child : node.children()) n += playing_clips(*child);
  return n;
}

}  // namespace

void Runtime::turn(bool tick_when_due) {
  if (!run_ || quit_requested()) return;
  Run& run = *run_;
  Stage& stage = *run.stage;
  const auto deliver = [&stage](const std::function<void()>& fn) { stage.deliver(fn); };

  InputEvent event;
  bool had_input = false;
  size_t playing_before = 0;
  while (backend_.poll_input(event)) {
    if (!had_input && options_.tick_at_once_when_input_wakes) {
      // The ticks a still stage let pass are counted as they would have come.
      count_idle_ticks();
      playing_before = playing_clips(stage.root());
    }
    had_input = true;
    deliver_input(event);
    if (quit_requested()) return;
  }
  // Input that starts an animation (a tap on a surah's button) has its first step at once, not
  // up to a tick later on the grid: whatever waits for the animation's end comes that much
  // sooner. What was already playing has one tick come early, once for such a tap.
  if (had_input && options_.tick_at_once_when_input_wakes &&
      playing_clips(stage.root()) > playing_before)
    tick_base_ms_ = backend_.now_ms() - static_cast<double>(stage.tick_count() + 1) * kTickMs;

  run.audio->dispatch_completions(deliver);
  note_quit();
  if (quit_requested()) return;

  run.services->http.poll(deliver);
  note_quit();
  if (quit_requested()) return;
  run.ads->poll(deliver);
  note_quit();
  if (quit_requested()) return;
  run.imports->poll(deliver);
  note_quit();
  if (quit_requested()) return;

  const double now = backend_.now_ms();
  const double due = next_tick_ms();
  if (tick_when_due && now >= due) {
    stage.deliver([&stage] { stage.tick(); });
    note_quit();
    if (quit_requested()) return;
    if (now - due > kMaxTickLagMs) {
      tick_base_ms_ = now - static_cast<double>(stage.tick_count()) * kTickMs;
    }
  }

  backend_.present(stage);
}

double Runtime::next_wake_ms() const {
  // While transfers are under way libcurl moves them on only when polled.
  constexpr double kTransferPollMs = 10;
  const double now = backend_.now_ms();
  if (!run_ || quit_requested()) return now;
  if (run_->audio->has_pending() || run_->ads->has_events()) return now;
  double wake = std::numeric_limits<double>::infinity();
  if (run_->stage->has_tick_work()) wake = next_tick_ms();
  if (run_->services->http.busy()) wake = std::min(wake, now + kTransferPollMs);
  // An import under way shows its progress about every tick.
  if (run_->imports->busy()) wake = std::min(wake, next_tick_ms());
  return wake;
}

void Runtime::count_idle_ticks() {
  if (!run_) return;
  const double behind = backend_.now_ms() - next_tick_ms();
  if (behind < 0 || run_->stage->has_tick_work()) return;
  run_->stage->skip_idle_ticks(static_cast<uint64_t>(behind / kTickMs) + 1);
}

void Runtime::run_loop(double until_ms) {
  while (!quit_requested() && backend_.now_ms() < until_ms) {
    count_idle_ticks();
    turn();
    if (quit_requested()) break;
    backend_.wait_for_input_until(std::min(next_wake_ms(), until_ms));
  }
}

Stage& Runtime::stage() {
  return *run_->stage;
}
Services& Runtime::services() {
  return *run_->services;
}
AdvertisingExtension& Runtime::ads() {
  return *run_->ads;
}
FakeAds* Runtime::fake_ads() {
  return run_ ? run_->fake_ads : nullptr;
}
Audio& Runtime::audio() {
  return *run_->audio;
}
AppRoot& Runtime::root() {
  return *run_->root;
}

}  // namespace lumisa::platform
