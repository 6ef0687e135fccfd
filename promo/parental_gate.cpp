/*
 * Handles one question at a time: ask() puts up a card with a sum, key() collects the digits, and
 * the second digit settles it by running the stored callback, closing the card or starting a rest.
 * The callback and the digits belong to the card on show, and closed() empties both. The count of
 * wrong answers and the end of the rest sit in the GateRest object, so they outlast the card.
 */
#include "promo/parental_gate.h"

#include <string>
#include <utility>

#include "platform/scene/text_field.h"

namespace lumisa::promo {

namespace {
using platform::EventType;
using platform::PointerEvent;

// Both ends can come up: for 10 to 60 the factor is 51, so a random 0.5 gives 10 + 25 = 35.
int draw(platform::RandomSource& random, int lo, int hi) {
  return lo + static_cast<int>(random.next() * (hi - lo + 1));
}

platform::TextField* text_of(platform::Node& card, const std::string& name) {
  return dynamic_cast<platform::TextField*>(card.find(name));
}

// The search resumes after the inserted text, so a replacement that holds the mark is not replaced
// again. `what` must not be empty, or the loop would never end.
void replace_all(std::string& text, std::string_view what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}
}  // namespace

int GateRest::seconds_left() const {
  if (!resting()) return 0;
  // Adding 29 rounds up at 30 ticks a second: 1 tick left gives 1, 31 give 2 and 1800 give 60.
  return static_cast<int>((rest_until_ - stage_.tick_count() + 29) / 30);
}

bool GateRest::wrong_answer() {
  if (++wrong_in_a_row_ < kWrongAnswersBeforeRest) return false;
  // Counting starts afresh, so after the rest it takes three more wrong answers to start another.
  wrong_in_a_row_ = 0;
  rest_until_ = stage_.tick_count() + kRestTicks;
  return true;
}

ParentalGate::ParentalGate(platform::Stage& stage, platform::LayoutLibrary& layouts,
                           platform::RandomSource& random, platform::DebugLog& log,
                           std::shared_ptr<GateRest> rest)
    : Panel(stage), layouts_(layouts), random_(random), log_(log), rest_(std::move(rest)) {}

void ParentalGate::show_rest(platform::Node& card) {
  for (char digit = '0'; digit <= '9'; ++digit)
    if (platform::Node* button = card.find(std::string("gateKey") + digit))
      button->set_visible(false);
  if (platform::Node* entry = card.find("gateEntry")) entry->set_visible(false);
  if (platform::Node* question = card.find("gateQuestion")) question->set_visible(false);
  if (platform::TextField* note = text_of(card, "gateResting")) {
    std::string text = note->plain_text();
    // The mark is used up here, so the card keeps the seconds left at this moment.
    replace_all(text, "{s}", std::to_string(rest_->seconds_left()));
    note->set_text(text);
    note->set_visible(true);
  }
}

void ParentalGate::closed() {
  pass_ = nullptr;
  typed_.clear();
}

void ParentalGate::ask(std::function<void()> pass) {
  close();
  platform::ClipPtr card = layouts_.make_clip(kGateLayout);
  if (!card) return;
  // Sums from 20 to 99: always two digits to type, and none more likely than 1 in 51.
  const int a = draw(random_, 10, 60);
  const int b = draw(random_, 10, 39);
  answer_ = a + b;
  card->start(1, false);
  if (platform::TextField* question = text_of(*card, "gateQuestion")) {
    std::string text = question->plain_text();
    replace_all(text, "{a}", std::to_string(a));
    replace_all(text, "{b}", std::to_string(b));
    question->set_text(text);
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    if (platform::Node* button = card->find(std::string("gateKey") + digit)) {
      button->on(EventType::Click, "gateKey", [this, digit](const PointerEvent&) { key(digit); });
    }
  }
  if (platform::Node* cancel = card->find("gateClose"))
    cancel->on(EventType::Click, "gateClose", [this](const PointerEvent&) {
      log_.write("parental gate: closed");
      close();
    });
  if (rest_->resting()) show_rest(*card);
  open(std::move(card));
  // Stored only now, because the close() at the top empties pass_.
  pass_ = std::move(pass);
  log_.write(rest_->resting() ? "parental gate: asked while resting" : "parental gate: asked");
}

// Digits go into the entry until there are as many as the answer has; then the card closes, and
// only the right number lets the link through.
void ParentalGate::key(char digit) {
  // The rest is shared, so one begun at another gate silences this card too, even while its keys
  // still show.
  if (!is_open() || rest_->resting()) return;
  typed_ += digit;
  if (platform::TextField* entry = text_of(*clip(), "gateEntry")) entry->set_text(typed_);
  const std::string expected = std::to_string(answer_);
  if (typed_.size() < expected.size()) return;
  // Taken out before close() empties pass_, and run only once the card is gone.
  std::function<void()> pass = std::move(pass_);
  const bool right_answer = typed_ == expected;
  log_.write(right_answer ? "parental gate: passed" : "parental gate: wrong answer");
  if (right_answer) {
    rest_->right_answer();
  } else if (rest_->wrong_answer()) {
    // The card stays to say why the keypad is gone; what it guarded is dropped.
    log_.write("parental gate: resting");
    pass_ = nullptr;
    typed_.clear();
    show_rest(*clip());
    return;
  }
  close();
  if (right_answer && pass) pass();
}

}  // namespace lumisa::promo
