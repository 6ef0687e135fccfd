#pragma once

// The app's answers to a touch, a gift, a finished part and a page turned: short sounds from the
// pack on the effects voice. They are off when the store says so (`--no-effects` writes that), and
// the audio refuses them while a verse or tafsir track plays, so they never talk over one.

#include <string_view>

#include "platform/audio.h"
#include "platform/store.h"

namespace lumisa::state {

inline constexpr std::string_view kSettingsStore = "settings";
inline constexpr std::string_view kEffectsKey = "effects";

class InterfaceSounds {
 public:
  // Reads the store once: a run keeps what it started with.
  InterfaceSounds(platform::Audio& audio, platform::StoreProvider& stores);

  bool on() const { return on_; }
  // Plays the effect `asset` where effects are on and nothing is being recited. An effect the
  // pack lacks (a pack built before it existed) stays silent.
  void play(std::string_view asset);

 private:
  platform::Audio& audio_;
  bool on_;
};

}  // namespace lumisa::state
