#include "platform/scene/clip.h"

#include <algorithm>

namespace lumisa::platform {

void SetupQueue::entered(Clip& clip, int state, uint64_t serial) {
  // Clips live in shared_ptrs (children are owned that way); the queue must not keep a clip
  // alive that everybody else let go of, so it holds it weakly.
  std::weak_ptr<Node> node = clip.weak_from_this();
  if (auto locked = node.lock())
    pending_.push_back(Pending{std::static_pointer_cast<Clip>(locked), state, serial});
}

void SetupQueue::drain() {
  // Re-entrancy: a set-up that itself ends up here (through a nested deliver) must not run the
  // next set-up before it has returned; the outer loop picks up whatever it queued.
  if (draining_) return;
  draining_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{draining_};
  while (!pending_.empty()) {
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    if (auto clip = next.clip.lock()) clip->run_setup_if_current(next.state, next.serial);
  }
}

Clip::Clip(SetupQueue& queue, std::string name, int state_count,
           std::shared_ptr<ClipContent> content)
    : Node(NodeKind::Clip, std::move(name)),
      queue_(queue),
      state_count_(std::max(1, state_count)),
      content_(std::move(content)) {}

int Clip::state_of(std::string_view label) const {
  const auto it = labels_.find(label);
  return it == labels_.end() ? 0 : it->second;
}

void Clip::start(int state) {
  if (started()) return;
  if (state < 1 || state > state_count_) state = 1;
  move_to(state);
}

void Clip::start(int state, bool playing) {
  if (started()) return;
  playing_ = playing;
  start(state);
}

void Clip::goto_and_stop(int state) {
  if (state < 1 || state > state_count_) return;
  playing_ = false;
  move_to(state);
}

void Clip::goto_and_stop(std::string_view label) {
  goto_and_stop(state_of(label));
}

void Clip::goto_and_play(int state) {
  if (state < 1 || state > state_count_) return;
  playing_ = true;
  move_to(state);
}

void Clip::goto_and_play(std::string_view label) {
  goto_and_play(state_of(label));
}

void Clip::advance() {
  if (!playing_ || !started()) return;
  move_to(current_ % state_count_ + 1);
}

void Clip::set_setup(int state, Setup setup) {
  setups_[state] = std::move(setup);
}

void Clip::clear_setup(int state) {
  setups_.erase(state);
}

bool Clip::has_setup(int state) const {
  return setups_.count(state) != 0;
}

void Clip::run_setup_if_current(int state, uint64_t serial) {
  // Only the latest entry runs: several moves before the queue drained leave one set-up, the one
  // of the state the clip stands on.
  if (serial != entry_serial_ || state != current_) return;
  const auto it = setups_.find(state);
  if (it == setups_.end() || !it->second) return;
  // A copy: the set-up may replace or clear itself while it runs.
  const Setup setup = it->second;
  setup(*this);
}

void Clip::move_to(int state) {
  if (state == current_) return;
  const int from = current_;
  current_ = state;
  const uint64_t serial = ++entry_serial_;
  // Queued first: clips that the content makes now queue their own entries after ours.
  queue_.entered(*this, state, serial);
  // Controls of the new state exist at once; its set-up waits for the queue.
  if (content_) content_->enter_state(*this, from, state);
}

std::string Clip::label_of(int state) const {
  for (const auto& [label, at] : labels_)
    if (at == state) return label;
  return {};
}

}  // namespace lumisa::platform
