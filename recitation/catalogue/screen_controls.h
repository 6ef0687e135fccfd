// Names of the screens' layouts, their states and the controls that code reaches by name. The
// layouts in the pack carry the same names; the pack linter checks that they do.
#pragma once

#include <string_view>

namespace lumisa::catalogue {

// Screen layouts and the labels of their states.
inline constexpr std::string_view kTitleScreen = "TitleScreen";
inline constexpr std::string_view kIndexScreen = "IndexScreen";
inline constexpr std::string_view kSurahScreen = "SurahScreen";
inline constexpr std::string_view kHelpScreen = "HelpScreen";
inline constexpr std::string_view kStartupState = "startup";
inline constexpr std::string_view kTitleState = "title";
inline constexpr std::string_view kIndexState = "index";
inline constexpr std::string_view kEntryState = "entry";
inline constexpr std::string_view kPastLastPage = "past-last";
inline constexpr int kHelpPages = 9;

// Title screen.
inline constexpr std::string_view kStartButton = "button_Start";
inline constexpr std::string_view kHelpButton = "HELP_B";
inline constexpr std::string_view kOurAppsButton = "ourApps1";
inline constexpr std::string_view kTitleExitButton = "exit_btn2";

// Index screen.
inline constexpr std::string_view kStrip = "BL";
inline constexpr std::string_view kIndexReturnButton = "button_Return";
inline constexpr std::string_view kIndexExitButton = "exit_btn";
inline constexpr std::string_view kExitPanel = "ExitClipe";

// Help screen.
inline constexpr std::string_view kHelpReturnButton = "button_Return4";
inline constexpr std::string_view kHelpNextButton = "H_nextFrame";
inline constexpr std::string_view kHelpPreviousButton = "H_prevFrame";

// The advert wait clip and its labelled states.
inline constexpr std::string_view kWaitClip = "waitPanelS";
inline constexpr std::string_view kWaitRestLabel = "EXitPanelWait";
inline constexpr std::string_view kWaitPlayLabel = "startWait";
inline constexpr int kWaitBannerState = 27;

}  // namespace lumisa::catalogue
