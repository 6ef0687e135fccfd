#pragma once

// The app's root object: owns AppState and the screens, and moves between them. One screen is
// shown at a time; each screen is made anew from its layout when it is shown, and each state's
// set-up runs on every entry into it.

#include <memory>
#include <optional>
#include <string>

#include "index/index_screen.h"
#include "platform/clip.h"
#include "platform/services.h"
#include "promo/advertising.h"
#include "recitation/surah_context.h"
#include "recitation/surah_screen.h"
#include "shell/app_state.h"
#include "shell/screen_flow.h"
#include "shell/screen_objects.h"

namespace lumisa::shell {

class Root : public platform::AppRoot, public ScreenFlow {
 public:
  explicit Root(platform::Services& services);
  ~Root() override;

  // AppRoot.
  void launch() override;
  std::optional<std::string> field_value(std::string_view name) override;
  std::optional<platform::Point> gift_point(int index) override;
  platform::Channel recitation_channel() override { return state_.mySoundChanel1; }

  // ScreenFlow. Asking for the screen that is shown does nothing.
  void show_title_startup() override;
  void show_index() override;
  void show_surah_entry() override;
  void show_help_first_page() override;

  AppState& state() { return state_; }
  recitation::SurahScreen& surah_screen() { return surah_; }
  index::IndexScreen& index_screen() { return index_; }

  // Handlers of the title screen.
  void fl_Start();
  void fl_HELP();
  void onKeyDown1(platform::KeyEvent& event);

 private:
  enum class Screen { None, Title, Index, Surah, Help };
  bool showing(Screen screen) const;
  void show(Screen screen, platform::ClipPtr clip, int state);
  void title_startup_setup(platform::Clip& title);
  void title_setup(platform::Clip& title);
  void index_setup(platform::Clip& index);
  void hold_exit_panel(platform::Clip& index);
  void help_setup(platform::Clip& help, int page);
  // A clip of a screen layout with a traced set-up on each of its labelled states.
  platform::ClipPtr make_screen(const char* layout);
  void trace_enter(const std::string& screen, const std::string& state);

  platform::Services& sv_;
  AppState state_;
  ScreenObjects objects_;
  promo::Advertising ads_;
  recitation::SurahContext context_;
  recitation::SurahScreen surah_;
  index::IndexScreen index_;
  Screen shown_ = Screen::None;
  std::weak_ptr<platform::Node> shown_node_;
};

}  // namespace lumisa::shell
