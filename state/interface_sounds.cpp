/*
 * Plays a named effect, reading the preference on each call so a change applies at once.
 */
#include "state/interface_sounds.h"

#include <string>

namespace lumisa::state {

void InterfaceSounds::play(std::string_view asset) {
  if (!preferences_.effects()) return;
  std::string unused;
  audio_.play_effect(audio_.sound(asset, unused));
}

}  // namespace lumisa::state
