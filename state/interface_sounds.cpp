#include "state/interface_sounds.h"

#include <string>

namespace lumisa::state {

InterfaceSounds::InterfaceSounds(platform::Audio& audio, platform::StoreProvider& stores)
    : audio_(audio), on_(stores.open(kSettingsStore).get(kEffectsKey).value_or(1) != 0) {}

void InterfaceSounds::play(std::string_view asset) {
  if (!on_) return;
  std::string unused;
  audio_.play_effect(audio_.sound(asset, unused));
}

}  // namespace lumisa::state
