#pragma once

// The one record of the app, owned by the root and kept across every screen move. The names the
// trace and the scripts know the fields by are data, in one table (kFields, state_fields.cpp);
// here each field is named for what it holds. Integers are 32-bit, reals 64-bit and NaN while
// unset; everything else starts empty.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene/clip.h"
#include "platform/scene/node.h"
#include "platform/services/ads.h"
#include "platform/storage/store.h"

namespace lumisa::state {

inline constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// A gift on the surah screen: an instance of a gift clip and the verse index it was made for.
struct Gift {
  platform::ClipPtr clip;
  int32_t AlAeh = 0;
};
using GiftPtr = std::shared_ptr<Gift>;

// The AlAeh of a part whose verses have all been heard, and of a verse replayed alone in book
// mode: past every verse index, so the end of what plays leads on to no next verse.
inline constexpr int32_t kAlAehNoNextVerse = 1000;

struct AppState {
  // Selection and position of the recitation.
  int32_t AlSoura = 0;
  int32_t part_of_Soura = 0;
  int32_t Max_Part = 0;
  int32_t AlAeh = 0;

  // Index strip.
  int32_t distanc = 0;
  bool Part_Show = false;
  int32_t count = 0;
  int32_t velocitX = 0, velocitY = 0;
  int32_t NvelocitX = 0, NvelocitY = 0;
  double BL_QuranX = kUnset;
  platform::LocalStore* MySoBL_Quran = nullptr;

  // Shell.
  int32_t outPro = 0;
  int32_t waitPanelSi = 0;

  // Surah screen.
  std::vector<std::string> Array_P, Array_S, Array_T, Array_G;
  std::shared_ptr<platform::Picture> displaypicture;
  platform::ClipPtr groupstars;
  GiftPtr displayGift;
  platform::Channel mySoundChanel1;
  std::vector<GiftPtr> ArrayGift;
  std::vector<double> pos_GiftX, pos_GiftY;
  // The stage positions of the layout's markers position0..position13 (the trace's X0..Y13).
  std::array<double, 14> marker_x = filled(kUnset), marker_y = filled(kUnset);
  double X_BSM = kUnset, Y_BSM = kUnset;
  int32_t Length_of_audio = 0;
  int32_t Length_of_gift = 0;

  // Tafsir player.
  platform::ClipPtr track_mc, fader_btn;
  platform::SoundPtr ST;
  std::vector<platform::SoundPtr> mp3Players;
  double mp3Index = kUnset;
  double mp3Position = kUnset;
  bool playing = false;
  bool dragging = false;

  // Advertising.
  std::shared_ptr<platform::BannerView> _adView;
  std::optional<platform::AdRequestConfiguration> requestConfiguration;
  std::shared_ptr<platform::Interstitial> _interstitial;

 private:
  static constexpr std::array<double, 14> filled(double v) {
    std::array<double, 14> a{};
    a.fill(v);
    return a;
  }
};

}  // namespace lumisa::state
