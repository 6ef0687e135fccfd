#pragma once

// The parental gate: before a link leaves the app or the parents' corner opens, a card asks for
// the sum of two two-digit numbers, typed on a keypad of ten digits. An adult does it at a glance.
// The first number runs from 10 to 60 and the second from 10 to 39, so every sum has two digits and
// none comes up more than 30 times in the 51 x 30 questions: a child who always types the same two
// digits passes at most one time in 51. The card goes away after a wrong answer, and after three in
// a row the keypad rests for a minute, on every gate of the app, saying so; nothing opens then.
// Only the right answer opens what the gate guards. The question's words and the keys' digits are
// the layout's (ParentalGate), so that they can be translated. The card is a panel of its own over
// everything on the stage, made anew for each question.

#include <cstdint>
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
inline constexpr int kWrongAnswersBeforeRest = 3;
inline constexpr uint64_t kRestTicks = 60 * 30;  // a minute of display ticks

// Wrong answers in a row, kept across questions and shared by every gate of the app, so that a
// child kept out of one cannot try another.
class GateRest {
 public:
  explicit GateRest(const platform::Stage& stage) : stage_(stage) {}
  bool resting() const { return stage_.tick_count() < rest_until_; }
  // Whole seconds left of the rest, rounded up.
  int seconds_left() const;
  // True when this wrong answer starts a rest.
  bool wrong_answer();
  void right_answer() { wrong_in_a_row_ = 0; }

 private:
  const platform::Stage& stage_;
  int wrong_in_a_row_ = 0;
  uint64_t rest_until_ = 0;
};

class ParentalGate : public state::Panel {
 public:
  // What the gate does goes to the debug log ("parental gate: asked", "... passed", "... wrong
  // answer", "... closed"), so that a scripted run shows it.
  ParentalGate(platform::Stage& stage, platform::LayoutLibrary& layouts,
               platform::RandomSource& random, platform::DebugLog& log,
               std::shared_ptr<GateRest> rest);

  // Shows the card over everything; `pass` runs once, after the right answer. A card already up
  // is replaced, and what it guarded is dropped. Without the card's layout nothing opens.
  void ask(std::function<void()> pass);
  // The answer that passes (for tests, which play the adult).
  int answer() const { return answer_; }

 private:
  // What it guarded and the digits typed go with the card.
  void closed() override;
  void key(char digit);
  // The keypad put away and the rest said, in the card's language.
  void show_rest(platform::Node& card);

  platform::LayoutLibrary& layouts_;
  platform::RandomSource& random_;
  platform::DebugLog& log_;
  std::shared_ptr<GateRest> rest_;
  std::function<void()> pass_;
  int answer_ = 0;
  std::string typed_;
};

}  // namespace lumisa::promo
