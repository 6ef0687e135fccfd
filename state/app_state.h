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
  int32_t verse_index = 0;
};
using GiftPtr = std::shared_ptr<Gift>;

// The verse_index of a part whose verses have all been heard, and of a verse replayed alone in book
// mode: past every verse index, so the end of what plays leads on to no next verse.
inline constexpr int32_t kFinishedVerseIndex = 1000;

struct AppState {
  // Selection and position of the recitation.
  int32_t surah = 0;
  int32_t part = 0;
  int32_t part_count = 0;
  int32_t verse_index = 0;

  // Index strip.
  int32_t gesture_distance = 0;
  bool part_menu_open = false;
  int32_t count = 0;
  int32_t press_x = 0, press_y = 0;
  int32_t release_x = 0, release_y = 0;
  double strip_x = kUnset;
  platform::LocalStore* strip_store = nullptr;

  // Shell.
  int32_t back_key_ignored = 0;
  int32_t advert_wait_state = 0;

  // Surah screen.
  std::vector<std::string> verse_pictures, verse_sounds, tafsir_tracks, gift_pool;
  std::shared_ptr<platform::Picture> verse_picture;
  platform::ClipPtr stars;
  GiftPtr last_gift;
  platform::Channel recitation_channel;
  std::vector<GiftPtr> gift_list;
  std::vector<double> gift_slot_x, gift_slot_y;
  // The stage positions of the layout's markers position0..position13 (the trace's X0..Y13).
  std::array<double, 14> marker_x = filled(kUnset), marker_y = filled(kUnset);
  double opening_marker_x = kUnset, opening_marker_y = kUnset;
  int32_t verses_in_part = 0;
  int32_t gifts_in_part = 0;

  // Tafsir player.
  platform::ClipPtr seek_track, seek_knob;
  platform::SoundPtr tafsir_track_sound;
  std::vector<platform::SoundPtr> tafsir_sounds;
  double tafsir_sound_slot = kUnset;
  double seek_target_ms = kUnset;
  bool playing = false;
  bool dragging = false;

  // Advertising.
  std::shared_ptr<platform::BannerView> banner_view;
  std::optional<platform::AdRequestConfiguration> ad_request_settings;
  std::shared_ptr<platform::Interstitial> interstitial;

 private:
  static constexpr std::array<double, 14> filled(double v) {
    std::array<double, 14> a{};
    a.fill(v);
    return a;
  }
};

}  // namespace lumisa::state
