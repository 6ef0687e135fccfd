#pragma once

// The app's root object: owns AppState and the screen shown now, and makes the moves between
// screens. Each showing of a screen is an object of its own, made for it and let go, together with
// its node, after the event that replaced it has been handled.

#include <memory>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/services.h"
#include "promo/advertising.h"
#include "promo/link_out.h"
#include "state/app_context.h"
#include "state/app_state.h"
#include "state/screen.h"
#include "state/screen_flow.h"
#include "state/screen_objects.h"

namespace lumisa::shell {

class ExitPanel;

class Root : public platform::AppRoot, public state::ScreenFlow {
 public:
  explicit Root(platform::Services& services);
  ~Root() override;

  // AppRoot.
  void launch() override;
  std::optional<std::string> field_value(std::string_view name) override;
  std::optional<platform::Point> gift_point(int index) override;
  platform::Channel recitation_channel() override { return state_.mySoundChanel1; }

  // ScreenFlow. Asking for the index, surah or help screen while it is shown does nothing.
  void show_title_startup() override;
  void show_index() override;
  void show_surah_entry() override;
  void show_help_first_page() override;
  void make_exit_panel(platform::Clip& panel) override;
  void open_exit_panel() override;
  bool exit_panel_open() const override;

  state::AppState& state() { return state_; }
  promo::Advertising& advertising() { return ads_; }
  promo::LinkOut& links_out() { return links_out_; }
  // The screen shown now as a `T`; nullptr when another is shown.
  template <typename T>
  T* shown_as() {
    return showing() ? dynamic_cast<T*>(shown_.get()) : nullptr;
  }

  // The app-wide handler of the hardware back and menu keys.
  void onKeyDown1(platform::KeyEvent& event);

 private:
  bool showing() const;
  template <typename T>
  bool showing_a() {
    return shown_as<T>() != nullptr;
  }
  void show(std::shared_ptr<state::Screen> screen);
  // A press on any button answers with the touch sound.
  void touched(const platform::PointerEvent& event);

  platform::Services& sv_;
  state::AppState state_;
  state::ScreenObjects objects_;
  promo::Advertising ads_;
  promo::LinkOut links_out_;
  state::InterfaceSounds effects_;
  state::AppContext context_;
  std::shared_ptr<state::Screen> shown_;
  std::weak_ptr<platform::Node> shown_node_;
  // The exit panel of the shown index screen; it goes when that screen leaves.
  std::shared_ptr<ExitPanel> exit_panel_;
};

}  // namespace lumisa::shell
