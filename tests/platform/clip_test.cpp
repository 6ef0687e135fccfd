/*
 * Checks how a clip's moves between states interleave with the set-ups of those states. Each
 * parameterised case starts a clip inside one Stage delivery, may move it inside a second, then
 * ticks the stage and compares one log with the expected order. The rule throughout is that a move
 * changes the current state and its controls at once, while the set-up of the new state waits in a
 * queue until the running set-up or handler has returned. The other tests use a bare SetupQueue,
 * where nothing queued runs until drain() is called.
 */
#include "platform/scene/clip.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/scene/stage.h"

namespace lumisa::platform {
namespace {

// GCC 12 warns wrongly (-Wrestrict) about `"s" + std::to_string(n)` in optimised builds.
std::string control_name(int state) {
  std::string name = "s";
  name += std::to_string(state);
  return name;
}

// Gives each state one control, "s<state>", so that a case can see that the controls of a state
// exist as soon as the clip stands on it.
class OneControlPerState : public ClipContent {
 public:
  // A from of 0 means that no state was left, so there is no control to take away. Otherwise the
  // old control goes before the new one comes: after a move from 1 to 2 only "s2" can be found.
  void enter_state(Clip& clip, int from, int to) override {
    if (from != 0)
      if (Node* old = clip.find(control_name(from))) old->remove_from_parent();
    clip.add_child(std::make_shared<Node>(NodeKind::Group, control_name(to)));
  }
};

struct SetupCase {
  const char* what;
  int states;
  bool playing;
  // The moves each state's set-up asks for, in order.
  std::map<int, std::vector<int>> setup_moves;
  // Moves asked for by one pointer handler after the start has settled.
  std::vector<int> handler_moves;
  // Ticks run after the handler. On a playing clip of 3 states, 4 ticks lead from 1 through 2, 3
  // and 1 to 2.
  int ticks;
  std::vector<std::string> expected_log;
  int expected_state;
};

// The log: "enter N" when N's set-up starts, "N: at M" after each move it asks for (with the
// control of M found by name at once), "leave N" when the set-up returns.
std::string at(const Clip& clip) {
  const int s = clip.current_state();
  // Looked up right after the move, before the queued set-up of the new state has run. A missing
  // control adds text that no expected log contains, so the case fails.
  const bool control = clip.find(control_name(s)) != nullptr;
  return "at " + std::to_string(s) + (control ? "" : " (no control)");
}

class ClipSetups : public ::testing::TestWithParam<SetupCase> {};

TEST_P(ClipSetups, RunInTheOrderTheRuntimeModelGives) {
  const SetupCase& c = GetParam();
  Stage stage;
  auto clip = std::make_shared<Clip>(stage.setups(), "anim", c.states,
                                     std::make_shared<OneControlPerState>());
  std::vector<std::string> log;
  for (int s = 1; s <= c.states; ++s) {
    // A state left out of the map gets an empty list, so its set-up logs only its enter and leave
    // lines.
    const std::vector<int> moves =
        c.setup_moves.count(s) ? c.setup_moves.at(s) : std::vector<int>{};
    // s and moves are copied, because they end with this pass of the loop while the set-up runs
    // later. log stays in scope for the whole test and can be held by reference.
    clip->set_setup(s, [&log, s, moves](Clip& self) {
      log.push_back("enter " + std::to_string(s));
      for (int m : moves) {
        self.goto_and_stop(m);
        log.push_back(std::to_string(s) + ": " + at(self));
      }
      log.push_back("leave " + std::to_string(s));
    });
  }
  stage.root().add_child(clip);
  // The set-ups queued by the start have run by the time deliver() returns, so a case with no
  // handler and no ticks already has its full log here.
  stage.deliver([&] { clip->start(1, c.playing); });
  if (!c.handler_moves.empty()) {
    stage.deliver([&] {
      for (int m : c.handler_moves) {
        clip->goto_and_stop(m);
        log.push_back("handler: " + at(*clip));
      }
      // Logged last in the handler, so a set-up that ran too early would show up above this line.
      log.push_back("handler returns");
    });
  }
  for (int i = 0; i < c.ticks; ++i) stage.tick();
  EXPECT_EQ(log, c.expected_log);
  EXPECT_EQ(clip->current_state(), c.expected_state);
  EXPECT_TRUE(stage.setups().empty());
}

// The case {{1, {2, 3}}} shows why set-ups wait: the clip stands on 2 and then on 3 while set-up 1
// is still running, so when the queue is served only 3 is current and no "enter 2" may appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipSetups,
    ::testing::Values(
        SetupCase{"a set-up moving to another state: the new state is current at once, its set-up "
                  "runs after",
                  3,
                  false,
                  {{1, {2}}},
                  {},
                  0,
                  {"enter 1", "1: at 2", "leave 1", "enter 2", "leave 2"},
                  2},
        SetupCase{"three set-ups chained",
                  3,
                  false,
                  {{1, {2}}, {2, {3}}},
                  {},
                  0,
                  {"enter 1", "1: at 2", "leave 1", "enter 2", "2: at 3", "leave 2", "enter 3",
                   "leave 3"},
                  3},
        SetupCase{"two moves in one set-up: the clip ends on the last, whose set-up runs once",
                  3,
                  false,
                  {{1, {2, 3}}},
                  {},
                  0,
                  {"enter 1", "1: at 2", "1: at 3", "leave 1", "enter 3", "leave 3"},
                  3},
        SetupCase{"a move to the current state runs nothing",
                  3,
                  false,
                  {{1, {1}}},
                  {},
                  0,
                  {"enter 1", "1: at 1", "leave 1"},
                  1},
        SetupCase{"a move from a handler: current at once, its set-up after the handler returned",
                  3,
                  false,
                  {},
                  {3},
                  0,
                  {"enter 1", "leave 1", "handler: at 3", "handler returns", "enter 3", "leave 3"},
                  3},
        SetupCase{"moving away and back in one handler enters the state again, once",
                  3,
                  false,
                  {},
                  {2, 1},
                  0,
                  {"enter 1", "leave 1", "handler: at 2", "handler: at 1", "handler returns",
                   "enter 1", "leave 1"},
                  1},
        SetupCase{"a playing clip advances one state per tick and wraps, each entry runs its "
                  "set-up",
                  3,
                  true,
                  {},
                  {},
                  4,
                  {"enter 1", "leave 1", "enter 2", "leave 2", "enter 3", "leave 3", "enter 1",
                   "leave 1", "enter 2", "leave 2"},
                  2},
        SetupCase{
            "a stopped clip does not advance", 3, false, {}, {}, 3, {"enter 1", "leave 1"}, 1},
        SetupCase{"a one-state playing clip never re-enters its state",
                  1,
                  true,
                  {},
                  {},
                  3,
                  {"enter 1", "leave 1"},
                  1}),
    [](const ::testing::TestParamInfo<SetupCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the index is
      // used instead of the sentence in what.
      return "case" + std::to_string(info.index);
    });

TEST(Clip, LabelsAndOutOfRangeMoves) {
  SetupQueue queue;
  auto clip = std::make_shared<Clip>(queue, "c", 4);
  clip->add_label("fin", 4);
  clip->add_label("end", 4);  // a state may carry several labels
  EXPECT_FALSE(clip->started());
  clip->start();
  EXPECT_EQ(clip->current_state(), 1);
  clip->goto_and_stop("fin");
  EXPECT_EQ(clip->current_state(), 4);
  EXPECT_EQ(clip->state_of("end"), 4);
  EXPECT_EQ(clip->state_of("nope"), 0);
  // Unknown labels and states outside 1..count change nothing, not even playing.
  clip->goto_and_play("nope");
  clip->goto_and_play(5);
  // 0 is also what state_of() gives for an unknown label, so a failed lookup passed on to a move
  // leaves the clip where it is.
  clip->goto_and_play(0);
  EXPECT_EQ(clip->current_state(), 4);
  EXPECT_FALSE(clip->playing());
  clip->goto_and_play(2);
  EXPECT_TRUE(clip->playing());
  clip->advance();
  EXPECT_EQ(clip->current_state(), 3);
  // Starting again is no second start.
  clip->start(1);
  EXPECT_EQ(clip->current_state(), 3);
}

TEST(SetupQueue, NestedDrainLeavesTheRestToTheOuterOne) {
  SetupQueue queue;
  auto a = std::make_shared<Clip>(queue, "a", 2);
  auto b = std::make_shared<Clip>(queue, "b", 2);
  std::vector<std::string> log;
  a->set_setup(1, [&](Clip&) {
    log.push_back("a1 begins");
    // Queues b's set-up while a's is still running, so the inner drain() has something it could
    // wrongly run.
    b->start();
    queue.drain();  // must not run b's set-up inside a's
    log.push_back("a1 ends");
  });
  b->set_setup(1, [&](Clip&) { log.push_back("b1"); });
  a->start();
  queue.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"a1 begins", "a1 ends", "b1"}));
  EXPECT_FALSE(queue.draining());
}

TEST(SetupQueue, AClipFreedBeforeTheQueueDrainsIsSkipped) {
  SetupQueue queue;
  int runs = 0;
  {
    // This is the only owner the test holds, so the clip ends with the block unless the queue
    // keeps it alive, which it must not.
    auto clip = std::make_shared<Clip>(queue, "gone", 2);
    clip->set_setup(1, [&](Clip&) { ++runs; });
    clip->start();
  }
  // The entry itself is still queued; drain() has to notice that its clip has gone and drop it.
  EXPECT_FALSE(queue.empty());
  queue.drain();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(queue.empty());
}

TEST(SetupQueue, ASetupAttachedBeforeTheDrainRunsAndMayReplaceItself) {
  SetupQueue queue;
  auto clip = std::make_shared<Clip>(queue, "c", 2);
  // Queued before any set-up is attached, so the function has to be looked up when the entry is
  // drained, not when it is queued.
  clip->start();
  std::vector<std::string> log;
  clip->set_setup(1, [&](Clip& self) {
    log.push_back("first");
    // Replaces the very function that is running. The new one waits for the next entry into state
    // 1.
    self.set_setup(1, [&](Clip&) { log.push_back("second"); });
  });
  queue.drain();
  // The detour by state 2 is needed, as a move to the current state would queue nothing.
  clip->goto_and_stop(2);
  clip->goto_and_stop(1);
  queue.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace lumisa::platform
