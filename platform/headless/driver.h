#pragma once

// The automation driver: runs a parsed script against a running Runtime on either backend, and
// answers `field` and `dump` on the trace. Script input goes through backend.inject() and then a
// loop turn, so it takes the same path as a person's; waits move the tick grid (fake time on the
// headless backend, sleeping on the real one).

#include <string>

#include "platform/headless/script.h"
#include "platform/services/runtime.h"

namespace lumisa::platform {

class HeadlessBackend;

struct DriverResult {
  // 0: the script ran to its end or the app quit; 1: the app could not start again after
  // `restart`, or could not go on (Runtime::failure); 2: a script fault (already written to the
  // trace as an `error` line).
  int status = 0;
  std::string error;  // the fault, for stderr
};

class Driver {
 public:
  // `headless` is the backend when it is the headless one (net rules, screenshots skipped),
  // nullptr on the real backend.
  Driver(Runtime& runtime, Backend& backend, Trace& trace, HeadlessBackend* headless);

  DriverResult run(const Script& script);

 private:
  // Each returns false when the run stops (fault or quit); a fault sets fault_.
  bool execute(const Command& command);
  bool tick();
  bool ticks(int64_t n);
  bool finish();
  bool input(InputKind kind, Point p, Key key = Key::Other);
  bool resolve(const Command& command, Point& out);
  // The visible object a named target names; nullptr (and a fault) when there is none.
  const Node* named(const Command& command);
  void dump();
  bool fail(std::string message);

  Runtime& runtime_;
  Backend& backend_;
  Trace& trace_;
  HeadlessBackend* headless_;
  bool faulted_ = false;
  bool restart_failed_ = false;
  std::string fault_;
};

// How a named target is found: the visible object of `path` under `from`, each '/'-separated step
// looked up breadth first among visible descendants, by name, else (when no visible object has
// that name) by asset.
const Node* find_visible(const Node& from, std::string_view path);

}  // namespace lumisa::platform
