#include "promo/parental_gate.h"

#include <array>
#include <string>
#include <utility>

#include "platform/text_field.h"

namespace lumisa::promo {

namespace {
using platform::EventType;
using platform::PointerEvent;

int draw(platform::RandomSource& random, int lo, int hi) {
  return lo + static_cast<int>(random.next() * (hi - lo + 1));
}

void set_text(platform::Node& card, const std::string& name, const std::string& text) {
  if (auto* field = dynamic_cast<platform::TextField*>(card.find(name))) field->set_text(text);
}
}  // namespace

ParentalGate::ParentalGate(platform::Stage& stage, platform::LayoutLibrary& layouts,
                           platform::RandomSource& random)
    : stage_(stage), layouts_(layouts), random_(random) {}

ParentalGate::~ParentalGate() {
  if (card_) card_->remove_from_parent();
}

bool ParentalGate::showing() const {
  return card_ && card_->parent() != nullptr;
}

void ParentalGate::close() {
  pass_ = nullptr;
  if (!card_) return;
  card_->remove_from_parent();
  // Its own handler may be running now.
  stage_.release_later(std::move(card_));
  card_.reset();
}

void ParentalGate::ask(std::function<void()> pass) {
  close();
  card_ = layouts_.make_clip(kGateLayout);
  if (!card_) return;
  const int a = draw(random_, 12, 39);
  const int b = draw(random_, 12, 39);
  answer_ = a + b;
  // The wrong answers are ten or twenty off, so that the last digit gives nothing away, and on
  // either side, so that the right one is not always the middle one.
  std::array<int, 4> offsets{-20, -10, 10, 20};
  std::swap(offsets[0], offsets[static_cast<size_t>(draw(random_, 0, 3))]);
  std::swap(offsets[1], offsets[static_cast<size_t>(draw(random_, 1, 3))]);
  std::array<int, 3> choices{answer_ + offsets[0], answer_ + offsets[1], answer_};
  std::swap(choices[2], choices[static_cast<size_t>(draw(random_, 0, 2))]);
  card_->start(1, false);
  set_text(*card_, "gateQuestion",
           "For grown-ups: what is " + std::to_string(a) + " + " + std::to_string(b) + "?");
  for (size_t i = 0; i < choices.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    set_text(*card_, "gateLabel" + n, std::to_string(choices[i]));
    if (platform::Node* button = card_->find("gateAnswer" + n)) {
      button->on(EventType::Click, "gateAnswer", [this, value = choices[i]](const PointerEvent&) {
        std::function<void()> pass = std::move(pass_);
        const bool right_answer = value == answer_;
        close();
        if (right_answer && pass) pass();
      });
    }
  }
  if (platform::Node* cancel = card_->find("gateClose"))
    cancel->on(EventType::Click, "gateClose", [this](const PointerEvent&) { close(); });
  pass_ = std::move(pass);
  stage_.overlay().add_child(card_);
}

}  // namespace lumisa::promo
