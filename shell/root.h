#pragma once

// The app's root object: owns AppState and the screen shown now, and makes the moves between
// screens. Each showing of a screen is an object of its own, made for it and let go, together with
// its node, after the event that replaced it has been handled.

#include <memory>
#include <optional>
#include <string>

#include "catalogue/languages.h"
#include "platform/services/keys.h"
#include "platform/services/services.h"
#include "promo/advertising.h"
#include "promo/link_out.h"
#include "promo/parental_gate.h"
#include "shell/import_panel.h"
#include "state/app_context.h"
#include "state/app_state.h"
#include "state/screen.h"
#include "state/screen_flow.h"
#include "state/screen_objects.h"

namespace lumisa::shell {

class Root : public platform::AppRoot, public state::ScreenFlow {
 public:
  explicit Root(platform::Services& services);
  ~Root() override;

  // AppRoot.
  void launch() override;
  std::optional<std::string> field_value(std::string_view name) override;
  std::optional<platform::Point> gift_point(int index) override;
  platform::Channel recitation_channel() override { return state_.recitation_channel; }
  // Recordings dropped onto the window become a reciter, the chosen voice from then on.
  void dropped(const std::vector<std::filesystem::path>& paths) override;

  // ScreenFlow. Asking for the index, surah or help screen while it is shown does nothing.
  void show_title_startup() override;
  void show_index() override;
  void show_surah_entry(const state::SurahChoice& choice) override;
  void show_help_first_page() override;
  void show_parents() override;
  void choose_language(std::string_view code) override;
  void add_recordings(const std::vector<std::filesystem::path>& paths) override { dropped(paths); }

  state::AppState& state() { return state_; }
  promo::Advertising& advertising() { return ads_; }
  promo::LinkOut& links_out() { return links_out_; }
  state::Progress& progress() { return progress_; }
  // The gate before the parents' corner, asked whatever the build says of links.
  promo::ParentalGate& parents_gate() { return *parents_gate_; }
  // The screen shown now as a `T`; nullptr when another is shown.
  template <typename T>
  T* shown_as() {
    return showing() ? dynamic_cast<T*>(shown_.get()) : nullptr;
  }

  // The app-wide handler of the hardware back and menu keys.
  void on_key_down(platform::KeyEvent& event);

 private:
  bool showing() const;
  template <typename T>
  bool showing_a() {
    return shown_as<T>() != nullptr;
  }
  void show(std::shared_ptr<state::Screen> screen);
  // A press on any button answers with the touch sound.
  void touched(const platform::PointerEvent& event);
  const catalogue::Language& starting_language();
  void apply_language(const catalogue::Language& language);
  void import_ended(const platform::ImportOutcome& outcome);

  platform::Services& sv_;
  state::AppState state_;
  state::ScreenObjects objects_;
  promo::Advertising ads_;
  std::shared_ptr<promo::GateRest> gate_rest_;  // before the gates that share it
  promo::LinkOut links_out_;
  std::shared_ptr<promo::ParentalGate> parents_gate_;
  state::Progress progress_;
  state::Preferences preferences_;
  state::InterfaceSounds effects_;
  state::AppContext context_;
  std::shared_ptr<state::Screen> shown_;
  std::weak_ptr<platform::Node> shown_node_;
  ImportPanel import_panel_;
};

}  // namespace lumisa::shell
