/*
 * Holds the app's long-lived objects, shows one screen at a time and carries out what screens,
 * keys and drops ask for. The constructor settles preferences, language and gain; launch then
 * registers the handlers and shows the title. Moves between screens end in show, which takes leave
 * of the old screen and starts the new one. A drop starts an import whose callbacks feed the
 * import panel, and import_ended makes the new reciter the voice before telling the parents'
 * corner, if that is shown.
 */
#include "shell/root.h"

#include <string>

#include "catalogue/asset_names.h"
#include "catalogue/code_words.h"
#include "catalogue/languages.h"
#include "catalogue/surah_catalogue.h"
#include "index/exit_panel.h"
#include "index/index_screen.h"
#include "platform/storage/reciters.h"
#include "promo/banners.h"
#include "promo/parental_gate.h"
#include "recitation/surah_screen.h"
#include "shell/help_screen.h"
#include "shell/parents_screen.h"
#include "shell/title_screen.h"
#include "state/code_words.h"
#include "state/state_fields.h"

namespace lumisa::shell {

namespace {
// launch and the destructor must use the same names: a handler left registered would call into a
// Root that is gone.
constexpr const char* kKeyHandler = "onKeyDown1";
constexpr const char* kTouchHandler = "effects/touch";

// Lists (surah number, part) with parts counted from 1: an entry numbered 2 with three parts gives
// (2,1), (2,2), (2,3). Progress is built from this list.
std::vector<std::pair<int, int>> every_part() {
  std::vector<std::pair<int, int>> parts;
  for (const catalogue::SurahEntry& entry : catalogue::kSurahRows)
    for (int part = 1; part <= entry.part_count; ++part) parts.emplace_back(entry.number, part);
  return parts;
}

std::shared_ptr<promo::ParentalGate> make_gate(platform::Services& sv,
                                               std::shared_ptr<promo::GateRest> rest) {
  // The setting governs the gate for links alone; the constructor makes parents_gate_ directly,
  // without asking it.
  if (!sv.settings.parental_gate) return nullptr;
  return std::make_shared<promo::ParentalGate>(sv.stage, sv.layouts, sv.random, sv.log,
                                               std::move(rest));
}
}  // namespace

// Members are built in the order the header declares them. gate_rest_ must come before both gates,
// and context_ after the members it is given.
Root::Root(platform::Services& services)
    : sv_(services),
      objects_(services.stage, services.trace),
      ads_(services.ads, services.log, services.audio, services.settings, state_),
      gate_rest_(std::make_shared<promo::GateRest>(services.stage)),
      links_out_(services.links, make_gate(services, gate_rest_)),
      parents_gate_(std::make_shared<promo::ParentalGate>(
          services.stage, services.layouts, services.random, services.log, gate_rest_)),
      progress_(services.stores, services.trace, every_part()),
      preferences_(services.stores),
      effects_(services.audio, preferences_),
      context_{services,   state_,    objects_,     *this,   ads_,
               links_out_, progress_, preferences_, effects_},
      import_panel_(services) {
  // Values given in the settings replace the stored preferences, and before the gain is worked out
  // from those below.
  if (services.settings.repeat) preferences_.set_repeat(*services.settings.repeat);
  if (services.settings.effects) preferences_.set_effects(*services.settings.effects);
  if (services.settings.echo) preferences_.set_echo(*services.settings.echo);
  apply_language(starting_language());
  services.audio.set_gain(preferences_.gain());
  index::bind_exit_hints(services.layouts, services.stage);
  promo::bind_banners(services.layouts, services.random, services.settings, links_out_);
}

Root::~Root() {
  // The screen takes its leave while the members it reaches through context_ still exist.
  if (shown_) shown_->leave();
  sv_.keys.remove(kKeyHandler);
  sv_.stage.root().off(platform::EventType::Press, kTouchHandler);
}

void Root::launch() {
  // The title state registers the key handler too, but a back key pressed before its first tick
  // must not reach the platform, which would end the app.
  sv_.keys.add(kKeyHandler, [this](platform::KeyEvent& e) { on_key_down(e); });
  sv_.stage.root().on(platform::EventType::Press, kTouchHandler,
                      [this](const platform::PointerEvent& e) { touched(e); });
  show_title_startup();
}

bool Root::showing() const {
  // The expired test matters when the stage has no screen: an expired node locks to null, which
  // would equal the null screen and pass for showing.
  return shown_ && !shown_node_.expired() && sv_.stage.screen() == shown_node_.lock().get();
}

void Root::show(std::shared_ptr<state::Screen> screen) {
  // Made before the old screen is touched, so a missing layout is found while that screen is still
  // in place.
  platform::ClipPtr clip = screen->make_clip();
  if (!clip) {
    sv_.log.write("screen layout missing: " + sv_.layouts.last_error());
    // A screen with nothing on it leaves a child nothing to touch: the app ends, saying why.
    sv_.application.fail("cannot show a screen: " + sv_.layouts.last_error());
    return;
  }
  if (shown_) {
    shown_->leave();
    // Its handlers may be running in the event that replaced it.
    sv_.stage.release_later(std::move(shown_));
  }
  // Both are set, and the stage switched, before the clip starts, so showing() already answers for
  // the new screen from its first state on.
  shown_ = std::move(screen);
  shown_node_ = clip;
  sv_.stage.show_screen(clip);
  clip->start(shown_->first_state(*clip), false);
}

void Root::touched(const platform::PointerEvent& event) {
  // The press may land on a picture or text inside a button, so the walk goes up through the
  // parents. It stops at the first button, so nested buttons sound once; a press outside any
  // button is silent.
  for (const platform::Node* n = event.target; n != nullptr; n = n->parent()) {
    if (n->kind() == platform::NodeKind::Button) {
      effects_.play(catalogue::kTouchEffect);
      return;
    }
  }
}

void Root::show_title_startup() {
  // Unlike the index, surah and help screens, the title is made anew even while it is shown.
  show(std::make_shared<TitleScreen>(context_, ads_,
                                     [this](platform::KeyEvent& e) { on_key_down(e); }));
}

void Root::show_index() {
  if (showing_a<index::IndexScreen>()) return;
  show(std::make_shared<index::IndexScreen>(context_));
}

void Root::show_surah_entry(const state::SurahChoice& choice) {
  if (showing_a<recitation::SurahScreen>()) return;
  show(std::make_shared<recitation::SurahScreen>(context_, choice));
}

void Root::show_help_first_page() {
  if (showing_a<HelpScreen>()) return;
  show(std::make_shared<HelpScreen>(context_));
}

// Asked for now, else chosen before, else the desktop's, else English.
const catalogue::Language& Root::starting_language() {
  const platform::Settings& settings = sv_.settings;
  if (settings.language) {
    if (const catalogue::Language* asked = catalogue::find_language(*settings.language)) {
      // The choice is kept as a place in kLanguages, so 2 means the third row; reordering the
      // table would change what a stored choice means.
      preferences_.set_language(static_cast<int>(asked - catalogue::kLanguages.data()));
      return *asked;
    }
  }
  if (const auto place = preferences_.language();
      place && static_cast<size_t>(*place) < catalogue::kLanguages.size())
    return catalogue::kLanguages[static_cast<size_t>(*place)];
  // Not stored, so until a language is chosen each start follows the desktop's locale afresh.
  if (const catalogue::Language* system = catalogue::language_of_locale(settings.system_locale))
    return *system;
  return catalogue::kLanguages[0];
}

void Root::apply_language(const catalogue::Language& language) {
  sv_.layouts.set_language(std::string(language.code), language.right_to_left,
                           std::string(language.text_font), language.least_text_size);
}

void Root::choose_language(std::string_view code) {
  const catalogue::Language* chosen = catalogue::find_language(code);
  // An unknown code changes nothing: neither the stored choice nor the words shown.
  if (!chosen) return;
  const catalogue::Language& language = *chosen;
  preferences_.set_language(static_cast<int>(&language - catalogue::kLanguages.data()));
  apply_language(language);
  // The corner is made anew in its new words; it was reached past the gate already.
  if (showing_a<ParentsScreen>()) show(std::make_shared<ParentsScreen>(context_));
}

void Root::show_parents() {
  if (showing_a<ParentsScreen>()) return;
  parents_gate_->ask([this] {
    // Tested again because this runs when the gate calls it, and the corner may have been opened
    // since the question was put.
    if (!showing_a<ParentsScreen>()) show(std::make_shared<ParentsScreen>(context_));
  });
}

// The back and menu keys belong to the app: the platform never acts on them. They act only where
// back_key_ignored says so, and then only on a screen that has something to do with them (the
// index).
void Root::on_key_down(platform::KeyEvent& event) {
  // Handled ahead of back_key_ignored, so muting works on every screen.
  if (event.key == platform::Key::Mute) {
    // Every sound goes on playing and ending on time, unheard; the choice is kept.
    const bool muted = !preferences_.muted();
    // Stored before gain() is read, so that the gain set below reflects the new choice.
    preferences_.set_muted(muted);
    sv_.audio.set_gain(preferences_.gain());
    sv_.log.write(muted ? "sound muted" : "sound on");
    event.handled = true;
    return;
  }
  if (event.key != platform::Key::Back && event.key != platform::Key::Menu) return;
  if (state_.back_key_ignored == 0 && showing()) shown_->back_key();
  // Marked as handled even when no screen acted on it; otherwise an ignored back key would fall
  // through to the platform.
  event.handled = true;
  event.stop_propagation();
}

void Root::dropped(const std::vector<std::filesystem::path>& paths) {
  const auto& dir = sv_.settings.data_dir;
  if (!dir) {
    import_panel_.show_message(state::code_words(sv_.layouts, catalogue::kImportNoFolderWords));
    return;
  }
  // This message covers the progress of the import under way. The next progress call writes over
  // it and makes the panel ignore taps again.
  if (sv_.imports.busy()) {
    import_panel_.show_message(state::code_words(sv_.layouts, catalogue::kImportBusyWords));
    return;
  }
  platform::ImportCallbacks callbacks;
  callbacks.on_progress = [this](size_t done, size_t total) {
    import_panel_.show_progress(done, total);
  };
  callbacks.on_done = [this](const platform::ImportOutcome& outcome) { import_ended(outcome); };
  if (!sv_.imports.start(paths, *dir, std::move(callbacks))) {
    import_panel_.show_message(state::code_words(sv_.layouts, catalogue::kImportUnavailableWords));
    return;
  }
  // Zero of zero shows the "reading" words until the import reports its first real count.
  import_panel_.show_progress(0, 0);
}

void Root::import_ended(const platform::ImportOutcome& outcome) {
  const auto& dir = sv_.settings.data_dir;
  if (outcome.error.empty() && dir) {
    const platform::ReciterLibrary library(*dir);
    std::string error;
    // A reciter that cannot be opened is neither used nor remembered: the former voice goes on,
    // the reason is logged, and the summary is still shown.
    if (const auto sounds = library.open(outcome.reciter, error)) {
      sv_.pack.use_sounds(sounds->dir, sounds->sounds);
      platform::ReciterLibrary::remember(sv_.stores.open(platform::kReciterStore), outcome.reciter);
      sv_.trace.line("import-done " + outcome.reciter + " " + std::to_string(outcome.verses) + " " +
                     std::to_string(outcome.tafsir));
    } else {
      sv_.log.write("imported reciter not used: " + error);
    }
  }
  import_panel_.show_summary(outcome);
  // Comes after remember above, because reciter_changed reads the name back from the store.
  if (ParentsScreen* corner = shown_as<ParentsScreen>()) corner->reciter_changed();
}

std::optional<std::string> Root::field_value(std::string_view name) {
  return state::format_field(state_, name);
}

std::optional<platform::Point> Root::gift_point(int index) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= state_.gift_list.size()) return std::nullopt;
  const platform::Rect r = state_.gift_list[static_cast<size_t>(index)]->clip->stage_bounds();
  // A clip with empty bounds has no point to give. Otherwise it is the centre: x 100 and width 40
  // give 120.
  if (r.empty()) return std::nullopt;
  return platform::Point{r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace lumisa::shell
