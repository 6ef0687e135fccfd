#pragma once

// Clips: animations with numbered states from 1, optional labels, and a set-up per state.
//
// Ordering rule (the app depends on it): a move takes effect at once (the clip stands on the new
// state and that state's controls exist), but the new state's set-up is queued and runs only after
// the running handler or set-up has returned. Several moves before the queue drains leave one
// set-up to run, the last state's. A move to the current state is no entry and runs nothing.
// An entry is queued before the clip's content builds the state, so a clip's set-up runs before
// those of the clips made inside it by that entry: it may still attach set-ups to them.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace lumisa::platform {

class Clip;

// Runs the set-ups of entered states after the code that entered them has returned.
class SetupQueue {
 public:
  void entered(Clip& clip, int state, uint64_t serial);
  // Runs pending set-ups in the order their states were entered, including those queued by the
  // set-ups it runs, until none is left. A nested call returns at once: the outer call goes on.
  void drain();
  bool empty() const { return pending_.empty(); }
  bool draining() const { return draining_; }

 private:
  struct Pending {
    std::weak_ptr<Clip> clip;
    int state;
    uint64_t serial;
  };
  std::deque<Pending> pending_;
  bool draining_ = false;
};

// Builds and updates a clip's children when it changes state (layouts implement this).
class ClipContent {
 public:
  virtual ~ClipContent() = default;
  // Called after the clip's current state became `to` (`from` is 0 at creation).
  virtual void enter_state(Clip& clip, int from, int to) = 0;
};

using Setup = std::function<void(Clip&)>;

// Clips are made with std::make_shared: the queue holds them weakly, and a clip that nobody holds
// any more never runs a set-up.
class Clip : public Node {
 public:
  Clip(SetupQueue& queue, std::string name, int state_count,
       std::shared_ptr<ClipContent> content = nullptr);

  // The symbol (layout) this clip was made from, "" for one made in code.
  const std::string& symbol() const { return symbol_; }
  void set_symbol(std::string s) { symbol_ = std::move(s); }

  int state_count() const { return state_count_; }
  int current_state() const { return current_; }
  void add_label(std::string label, int state) { labels_[std::move(label)] = state; }
  // 0 when there is no such label.
  int state_of(std::string_view label) const;
  const std::map<std::string, int, std::less<>>& labels() const { return labels_; }
  // A label of `state` (the first in name order when it has several); empty when it has none.
  std::string label_of(int state) const;

  // Enters the clip's first state (queueing its set-up); done once, by whoever made the clip,
  // after attaching what it wants attached. A state outside 1..count starts on 1. The first form
  // keeps the playing flag (an autoplay layout's clip comes made playing); the second sets it.
  void start(int state = 1);
  void start(int state, bool playing);
  bool started() const { return current_ != 0; }

  void goto_and_stop(int state);
  void goto_and_stop(std::string_view label);
  void goto_and_play(int state);
  void goto_and_play(std::string_view label);
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool playing() const { return playing_; }
  // Moves to states outside 1..count and to unknown labels are ignored (nothing changes).
  // One tick of a playing clip: next state, wrapping from the last to the first (nothing when the
  // clip is stopped or not started).
  void advance();

  // The set-up run on every entry into `state`; replaces an earlier one.
  void set_setup(int state, Setup setup);
  void clear_setup(int state);
  bool has_setup(int state) const;
  // Used by the queue; runs the set-up of `state` when `serial` is still the latest entry.
  void run_setup_if_current(int state, uint64_t serial);

 private:
  void move_to(int state);

  SetupQueue& queue_;
  std::string symbol_;
  int state_count_;
  int current_ = 0;
  bool playing_ = false;
  uint64_t entry_serial_ = 0;
  std::map<std::string, int, std::less<>> labels_;
  std::map<int, Setup> setups_;
  std::shared_ptr<ClipContent> content_;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace lumisa::platform
