#pragma once

// The app's answers to a touch, a gift, a finished part and a page turned: short sounds from the
// pack on the effects voice. They are off while the family's preferences say so (`--no-effects`
// writes that), and the audio refuses them while a verse or tafsir track plays, so they never talk
// over one.

#include <string_view>

#include "platform/audio/audio.h"
#include "state/preferences.h"

namespace lumisa::state {

class InterfaceSounds {
 public:
  InterfaceSounds(platform::Audio& audio, const Preferences& preferences)
      : audio_(audio), preferences_(preferences) {}

  // Plays the effect `asset` where effects are on and nothing is being recited. An effect the
  // pack lacks (a pack built before it existed) stays silent.
  void play(std::string_view asset);

 private:
  platform::Audio& audio_;
  const Preferences& preferences_;
};

}  // namespace lumisa::state
