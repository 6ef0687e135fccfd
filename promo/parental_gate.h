#pragma once

// The parental gate, built in only where the build asks for it: before a link leaves the app, a
// card asks for the sum of two two-digit numbers, with three answers to choose from (the wrong
// ones ten or twenty off). An adult does it at a glance; a small child who cannot yet add such
// numbers gets it wrong two times in three and the card goes away. Only the right answer opens
// the link.

#include <functional>
#include <memory>

#include "platform/layout.h"
#include "platform/random.h"
#include "platform/stage.h"

namespace lumisa::promo {

inline constexpr const char* kGateLayout = "ParentalGate";

class ParentalGate {
 public:
  ParentalGate(platform::Stage& stage, platform::LayoutLibrary& layouts,
               platform::RandomSource& random);
  ~ParentalGate();
  ParentalGate(const ParentalGate&) = delete;
  ParentalGate& operator=(const ParentalGate&) = delete;

  // Shows the card over everything; `pass` runs once, after the right answer. A card already up
  // is replaced, and what it guarded is dropped. Without the card's layout nothing opens.
  void ask(std::function<void()> pass);
  bool showing() const;
  // The answer that passes (for tests, which play the adult).
  int answer() const { return answer_; }

 private:
  void close();

  platform::Stage& stage_;
  platform::LayoutLibrary& layouts_;
  platform::RandomSource& random_;
  std::shared_ptr<platform::Clip> card_;
  std::function<void()> pass_;
  int answer_ = 0;
};

}  // namespace lumisa::promo
