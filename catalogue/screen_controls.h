// Names of the screens' layouts, their states and the controls that code reaches by name. The
// layouts in the pack carry the same names; the pack linter checks that they do.
#pragma once

#include <string>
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
// The index screen's state where the back key opens the exit panel.
inline constexpr std::string_view kExitPanelLabel = "EXitPanel";
inline constexpr std::string_view kLeadHint = "Symbol33bnjjj_279";
inline constexpr std::string_view kLeadHintControl = "hintLead";
inline constexpr int kLeadHintRestState = 74;
inline constexpr int kLeadHintHomeState = 237;

// The exit panel: its own state where it is set up, and its controls. The promotion slots are
// numbered 1 to 3; slot k's controls end in k.
inline constexpr int kExitPanelSetupState = 2;
inline constexpr std::string_view kYesButton = "button_yes";
inline constexpr std::string_view kNoButton = "button_No";
inline constexpr std::string_view kPlayHand = "playHand";
inline constexpr std::string_view kBoyMovie = "boyMovie";
inline constexpr std::string_view kPanelOurAppsButton = "ourApps1m1";
inline constexpr std::string_view kInfoBox = "infoBox";
inline constexpr std::string_view kPanelHint = "h1nt12";
inline constexpr std::string_view kFollowUpHint = "h1nt1xxx2";
inline constexpr std::string_view kFollowUpHintSymbol = "Symbol33hintsxxx_280";
inline constexpr int kFollowUpHintStartState = 2;
inline constexpr int kFollowUpHintBubbleState = 200;
inline constexpr int kPromoSlots = 3;
inline constexpr std::string_view kSlotTextPrefix = "textA";  // textA1..textA3
inline constexpr std::string_view kSlotBoxPrefix = "demo";    // demo1Ax..demo3Ax
inline constexpr std::string_view kSlotBoxSuffix = "Ax";
inline constexpr std::string_view kSlotArrowPrefix = "btnLoad";  // btnLoad1Ax..btnLoad3Ax
inline constexpr std::string_view kSlotImagePrefix = "image";    // image1Ax..image3Ax

// The name of slot k's control: its prefix, k, and the suffix where it has one.
inline std::string promo_slot_control(std::string_view prefix, int k,
                                      std::string_view suffix = {}) {
  return std::string(prefix) + std::to_string(k) + std::string(suffix);
}

// The cross-promotion banners: symbol, entries, pressable control.
struct BannerKind {
  std::string_view symbol;
  int entries;
  std::string_view button;
};
inline constexpr BannerKind kBanners[] = {
#define BANNER(symbol, entries, button) {#symbol, entries, #button},
#include "catalogue/banner_table.def"
#undef BANNER
};

// The parents' corner, reached by holding the title's logo; its repeat choices are numbered 1 to
// 5, and the reset is asked twice.
inline constexpr std::string_view kParentsScreen = "ParentsScreen";
inline constexpr std::string_view kParentsState = "corner";
inline constexpr std::string_view kTitleLogo = "titleLogo";
inline constexpr int kParentsHoldTicks = 60;                                 // two seconds
inline constexpr std::string_view kRepeatButtonPrefix = "repeatButton";      // repeatButton1..5
inline constexpr std::string_view kRepeatLitPrefix = "repeatLit";            // repeatLit1..5
inline constexpr std::string_view kLanguageButtonPrefix = "languageButton";  // 1.. in the order
inline constexpr std::string_view kLanguageLitPrefix = "languageLit";        // of kLanguages
inline constexpr std::string_view kSoundLevel = "soundLevel";
inline constexpr std::string_view kSoundLevelButton = "soundLevelButton";
inline constexpr std::string_view kSoundLevelLabel = "soundLevelLabel";
inline constexpr std::string_view kEffectsSwitch = "effects";
inline constexpr std::string_view kEffectsButton = "effectsButton";
inline constexpr std::string_view kEffectsOnLabel = "effectsOnLabel";
inline constexpr std::string_view kEffectsOffLabel = "effectsOffLabel";
inline constexpr std::string_view kReciterButton = "reciterButton";
inline constexpr std::string_view kReciterLabel = "reciterLabel";
inline constexpr std::string_view kAddReciterButton = "addReciterButton";
inline constexpr std::string_view kVoiceRealLabel = "voiceReal";
inline constexpr std::string_view kResetButton = "resetProgressButton";
inline constexpr std::string_view kResetYes = "resetYes";
inline constexpr std::string_view kResetYesButton = "resetYesButton";
inline constexpr std::string_view kResetNo = "resetNo";
inline constexpr std::string_view kResetNoButton = "resetNoButton";
inline constexpr std::string_view kParentsMessage = "parentsMessage";
inline constexpr std::string_view kParentsReturnButton = "button_ReturnParents";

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
