#pragma once

// What a family chose, kept in the local store across runs: how many times each verse is heard
// before the next, whether a silence follows each hearing, the language of the words around the
// verses, and whether the interface sounds play. A choice given on the command line is remembered
// as if made in the app.

#include <optional>

#include "platform/storage/store.h"

namespace lumisa::state {

inline constexpr const char* kPreferencesStore = "preferences";
inline constexpr int kMinRepeat = 1;
inline constexpr int kMaxRepeat = 5;

class Preferences {
 public:
  explicit Preferences(platform::StoreProvider& stores);

  // 1 (each verse once, then the next) to 5.
  int repeat() const;
  // Out of range values are clamped; written out at once.
  void set_repeat(int times);
  // The language chosen, as its place in the app's list of languages (the list only grows at its
  // end, so a stored place keeps its meaning); none until one was chosen.
  std::optional<int> language() const;
  void set_language(int place);
  // All sound off (the desktop's `m`), until turned on again.
  bool muted() const;
  void set_muted(bool muted);
  // The sound level a parent chose, in percent: 25, 50, 75 or 100 (the default).
  int volume() const;
  void set_volume(int percent);
  // What everything is heard at: 0 when muted, else the level.
  double gain() const { return muted() ? 0 : volume() / 100.0; }
  // The interface sounds (a touch, a gift, the stars, a page): on until turned off.
  bool effects() const;
  void set_effects(bool on);
  // Listen and repeat: a silence after each hearing for the child to say the verse back; off
  // until turned on.
  bool echo() const;
  void set_echo(bool on);

 private:
  platform::LocalStore& store_;
};

}  // namespace lumisa::state
