#include "shell/root.h"

#include <string>

#include "shell/state_fields.h"

namespace lumisa::shell {

namespace {
using platform::EventType;
using platform::PointerEvent;

constexpr const char* kStartupToTitle = "startupToTitle";
constexpr int kHelpPages = 9;

int state_or_first(const platform::Clip& clip, std::string_view label) {
  const int state = clip.state_of(label);
  return state ? state : 1;
}
}  // namespace

Root::Root(platform::Services& services)
    : sv_(services),
      objects_(services.stage, services.trace),
      ads_(services.ads, services.log, state_),
      context_{services, state_, objects_, *this, ads_},
      surah_(context_),
      index_(services, state_, *this) {}

Root::~Root() {
  sv_.stage.root().off(EventType::Tick, kStartupToTitle);
  sv_.keys.remove("onKeyDown1");
}

void Root::launch() {
  show_title_startup();
}

void Root::trace_enter(const std::string& screen, const std::string& state) {
  sv_.trace.line("enter " + screen + " " + state);
}

bool Root::showing(Screen screen) const {
  return shown_ == screen && !shown_node_.expired() &&
         sv_.stage.screen() == shown_node_.lock().get();
}

void Root::show(Screen screen, platform::ClipPtr clip, int state) {
  if (!clip) {
    sv_.log.write("screen layout missing: " + sv_.layouts.last_error());
    return;
  }
  shown_ = screen;
  shown_node_ = clip;
  sv_.stage.show_screen(clip);
  clip->start(state, false);
}

platform::ClipPtr Root::make_screen(const char* layout) {
  return sv_.layouts.make_clip(layout);
}

// Title screen ---------------------------------------------------------------------------------

void Root::show_title_startup() {
  platform::ClipPtr title = make_screen("TitleScreen");
  if (title) {
    title->set_setup(state_or_first(*title, "startup"), [this](platform::Clip& clip) {
      trace_enter("TitleScreen", "startup");
      title_startup_setup(clip);
    });
    title->set_setup(state_or_first(*title, "title"), [this](platform::Clip& clip) {
      trace_enter("TitleScreen", "title");
      title_setup(clip);
    });
  }
  show(Screen::Title, title, title ? state_or_first(*title, "startup") : 1);
}

void Root::title_startup_setup(platform::Clip& title) {
  ads_.AdMob_setVisibility_F();
  title.stop();
  // The start-up state moves on by itself into the title state on the next display tick.
  std::weak_ptr<platform::Node> weak = title.shared_from_this();
  sv_.stage.root().on(EventType::Tick, kStartupToTitle, [this, weak](const PointerEvent&) {
    sv_.stage.root().off(EventType::Tick, kStartupToTitle);
    auto node = weak.lock();
    if (!node || sv_.stage.screen() != node.get()) return;
    auto* clip = static_cast<platform::Clip*>(node.get());
    clip->goto_and_stop("title");
  });
}

void Root::title_setup(platform::Clip& title) {
  ads_.AdMob_setVisibility_F();
  if (platform::Node* apps = title.find("ourApps1")) {
    apps->on(EventType::Release, "fl_GoogolePlayButton2",
             [this](const PointerEvent&) { sv_.links.open(sv_.settings.developer_page); });
  }
  state_.outPro = 1;
  if (platform::Node* exit = title.find("exit_btn2")) {
    exit->on(EventType::Press, "fl_CloseWindow2",
             [this](const PointerEvent&) { sv_.application.quit(); });
  }
  sv_.keys.add("onKeyDown1", [this](platform::KeyEvent& e) { onKeyDown1(e); });
  title.stop();
  if (platform::Node* start = title.find("button_Start"))
    start->on(EventType::Click, "fl_Start", [this](const PointerEvent&) { fl_Start(); });
  if (platform::Node* help = title.find("HELP_B"))
    help->on(EventType::Click, "fl_HELP", [this](const PointerEvent&) { fl_HELP(); });
}

void Root::fl_Start() {
  show_index();
}

void Root::fl_HELP() {
  show_help_first_page();
}

// The back and menu keys belong to the app: the platform never acts on them.
void Root::onKeyDown1(platform::KeyEvent& event) {
  if (event.key == platform::Key::Back || event.key == platform::Key::Menu) event.handled = true;
}

// Index screen -----------------------------------------------------------------------------------

void Root::show_index() {
  if (showing(Screen::Index)) return;
  platform::ClipPtr index = make_screen("IndexScreen");
  if (index) {
    index->set_setup(state_or_first(*index, "index"), [this](platform::Clip& clip) {
      trace_enter("IndexScreen", "index");
      index_setup(clip);
    });
  }
  show(Screen::Index, index, index ? state_or_first(*index, "index") : 1);
}

void Root::index_setup(platform::Clip& index) {
  index.stop();
  hold_exit_panel(index);
  index_.setup(index);
}

// The exit panel's own set-up is not wired yet. Left to itself its clip plays through its states
// and its dimmed backdrop covers the strip on every other tick, so until then it rests hidden on
// its panel state, as its set-up will leave it.
void Root::hold_exit_panel(platform::Clip& index) {
  platform::Node* panel = index.find("ExitClipe");
  if (!panel || panel->kind() != platform::NodeKind::Clip) return;
  auto& clip = static_cast<platform::Clip&>(*panel);
  const int state = clip.state_of("panel") ? clip.state_of("panel") : clip.state_count();
  clip.set_setup(state, [](platform::Clip& c) {
    c.stop();
    c.set_visible(false);
  });
}

// Surah screen -----------------------------------------------------------------------------------

void Root::show_surah_entry() {
  if (showing(Screen::Surah)) return;
  platform::ClipPtr surah = surah_.make();
  show(Screen::Surah, surah, surah ? state_or_first(*surah, "entry") : 1);
}

// Help screen ------------------------------------------------------------------------------------

void Root::show_help_first_page() {
  if (showing(Screen::Help)) return;
  platform::ClipPtr help = make_screen("HelpScreen");
  if (help) {
    for (int page = 1; page <= kHelpPages; ++page) {
      const std::string label = "page-" + std::to_string(page);
      if (help->state_of(label) == 0) continue;
      help->set_setup(help->state_of(label), [this, page, label](platform::Clip& clip) {
        trace_enter("HelpScreen", label);
        help_setup(clip, page);
      });
    }
  }
  show(Screen::Help, help, help ? state_or_first(*help, "page-1") : 1);
}

void Root::help_setup(platform::Clip& help, int /*page*/) {
  help.stop();
  state_.outPro = 1;
  if (platform::Node* back = help.find("button_Return4"))
    back->on(EventType::Click, "fl_Return4", [this](const PointerEvent&) { show_title_startup(); });
}

// Automation hooks -------------------------------------------------------------------------------

std::optional<std::string> Root::field_value(std::string_view name) {
  return format_field(state_, name);
}

std::optional<platform::Point> Root::gift_point(int index) {
  if (index < 0 || static_cast<size_t>(index) >= state_.ArrayGift.size()) return std::nullopt;
  const platform::Rect r = state_.ArrayGift[static_cast<size_t>(index)]->clip->stage_bounds();
  if (r.empty()) return std::nullopt;
  return platform::Point{r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace lumisa::shell
