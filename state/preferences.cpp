#include "state/preferences.h"

#include <algorithm>
#include <cmath>

namespace lumisa::state {

namespace {
constexpr const char* kRepeatKey = "repeat";
constexpr const char* kLanguageKey = "language";
constexpr const char* kEffectsKey = "effects";
constexpr const char* kEchoKey = "echo";
constexpr const char* kMutedKey = "muted";
constexpr const char* kVolumeKey = "volume";
}  // namespace

Preferences::Preferences(platform::StoreProvider& stores) : store_(stores.open(kPreferencesStore)) {
  // Read now, so that a write of another choice keeps this one (the store writes out only what a
  // run used).
  store_.get(kRepeatKey);
  store_.get(kLanguageKey);
  store_.get(kEffectsKey);
  store_.get(kEchoKey);
  store_.get(kMutedKey);
  store_.get(kVolumeKey);
}

bool Preferences::effects() const {
  return store_.get(kEffectsKey).value_or(1) != 0;
}

void Preferences::set_effects(bool on) {
  store_.set(kEffectsKey, on ? 1 : 0);
  store_.flush();
}

bool Preferences::echo() const {
  const auto stored = store_.get(kEchoKey);
  return stored && *stored != 0;
}

void Preferences::set_echo(bool on) {
  store_.set(kEchoKey, on ? 1 : 0);
  store_.flush();
}

int Preferences::repeat() const {
  const auto stored = store_.get(kRepeatKey);
  if (!stored) return kMinRepeat;
  // A hand-edited file may hold anything: it never makes a verse play 0 or a million times.
  return static_cast<int>(std::lround(std::clamp(*stored, 1.0 * kMinRepeat, 1.0 * kMaxRepeat)));
}

void Preferences::set_repeat(int times) {
  store_.set(kRepeatKey, std::clamp(times, kMinRepeat, kMaxRepeat));
  store_.flush();
}

std::optional<int> Preferences::language() const {
  const auto stored = store_.get(kLanguageKey);
  if (!stored || !(*stored >= 0 && *stored < 1000)) return std::nullopt;
  return static_cast<int>(*stored);
}

void Preferences::set_language(int place) {
  store_.set(kLanguageKey, place);
  store_.flush();
}

bool Preferences::muted() const {
  const auto stored = store_.get(kMutedKey);
  return stored && *stored != 0;
}

void Preferences::set_muted(bool muted) {
  store_.set(kMutedKey, muted ? 1 : 0);
  store_.flush();
}

int Preferences::volume() const {
  const auto stored = store_.get(kVolumeKey);
  if (!stored || !(*stored >= 25 && *stored <= 100)) return 100;
  // Only the four levels the corner offers: a hand-edited 0 must not silence the app unseen.
  return static_cast<int>(std::lround(*stored / 25)) * 25;
}

void Preferences::set_volume(int percent) {
  store_.set(kVolumeKey, std::clamp((percent + 12) / 25 * 25, 25, 100));
  store_.flush();
}

}  // namespace lumisa::state
