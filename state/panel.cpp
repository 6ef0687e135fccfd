/*
 * Runs both kinds of panel through the same hooks, with stage_ telling them apart: set for a card,
 * null for a part. A part is held weakly, so once its clip is gone, opening and closing do
 * nothing.
 */
#include "state/panel.h"

#include <utility>

namespace lumisa::state {

Panel::Panel(platform::Clip& part)
    : part_(std::static_pointer_cast<platform::Clip>(part.shared_from_this())) {}

Panel::Panel(platform::Stage& stage) : stage_(&stage) {}

Panel::~Panel() {
  // The closed() hook is not run here, as the derived object is already destroyed.
  if (card_) card_->remove_from_parent();
}

platform::Clip* Panel::clip() const {
  if (stage_) return card_.get();
  return part_.lock().get();
}

bool Panel::is_open() const {
  if (stage_) return card_ && card_->parent() != nullptr;
  auto part = part_.lock();
  return part && part->visible();
}

void Panel::open() {
  auto part = part_.lock();
  if (!part) return;
  part->set_visible(true);
  opened(*part);
}

void Panel::open(platform::ClipPtr card) {
  if (!stage_ || !card) return;
  close();
  card_ = std::move(card);
  stage_->overlay().add_child(card_);
  opened(*card_);
}

void Panel::start_closed() {
  if (auto part = part_.lock()) part->set_visible(false);
}

void Panel::close() {
  if (stage_) {
    if (!card_) return;
    card_->remove_from_parent();
    stage_->release_later(std::move(card_));
    card_.reset();
  } else {
    auto part = part_.lock();
    if (!part) return;
    part->set_visible(false);
  }
  // By now card_ is empty, so clip() gives a card's hook nullptr. Closing a part that is already
  // hidden runs the hook again.
  closed();
}

void Panel::leave() {
  left();
}

}  // namespace lumisa::state
