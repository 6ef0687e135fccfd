#pragma once

// The parental gate: before a link leaves the app, a card asks for the sum of two two-digit
// numbers, typed on a keypad of ten digits. An adult does it at a glance; a small child who cannot
// yet add such numbers has about one chance in a hundred of typing the right two digits, and the
// card goes away after one wrong answer. Only the right answer opens the link. The question's words
// and the keys' digits are the layout's (ParentalGate), so that they can be translated. The card is
// a panel of its own over everything on the stage, made anew for each question.

#include <functional>
#include <memory>
#include <string>

#include "platform/base/debug_log.h"
#include "platform/base/random.h"
#include "platform/scene/layout.h"
#include "platform/scene/stage.h"
#include "state/panel.h"

namespace lumisa::promo {

inline constexpr const char* kGateLayout = "ParentalGate";

class ParentalGate : public state::Panel {
 public:
  // What the gate does goes to the debug log ("parental gate: asked", "... passed", "... wrong
  // answer", "... closed"), so that a scripted run shows it.
  ParentalGate(platform::Stage& stage, platform::LayoutLibrary& layouts,
               platform::RandomSource& random, platform::DebugLog& log);

  // Shows the card over everything; `pass` runs once, after the right answer. A card already up
  // is replaced, and what it guarded is dropped. Without the card's layout nothing opens.
  void ask(std::function<void()> pass);
  // The answer that passes (for tests, which play the adult).
  int answer() const { return answer_; }

 private:
  // What it guarded and the digits typed go with the card.
  void closed() override;
  void key(char digit);

  platform::LayoutLibrary& layouts_;
  platform::RandomSource& random_;
  platform::DebugLog& log_;
  std::function<void()> pass_;
  int answer_ = 0;
  std::string typed_;
};

}  // namespace lumisa::promo
