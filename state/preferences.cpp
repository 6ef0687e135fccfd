#include "state/preferences.h"

#include <algorithm>
#include <cmath>

namespace lumisa::state {

namespace {
constexpr const char* kRepeatKey = "repeat";
constexpr const char* kLanguageKey = "language";
constexpr const char* kEffectsKey = "effects";
}  // namespace

Preferences::Preferences(platform::StoreProvider& stores) : store_(stores.open(kPreferencesStore)) {
  // Read now, so that a write of another choice keeps this one (the store writes out only what a
  // run used).
  store_.get(kRepeatKey);
  store_.get(kLanguageKey);
  store_.get(kEffectsKey);
}

bool Preferences::effects() const {
  return store_.get(kEffectsKey).value_or(1) != 0;
}

void Preferences::set_effects(bool on) {
  store_.set(kEffectsKey, on ? 1 : 0);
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

}  // namespace lumisa::state
