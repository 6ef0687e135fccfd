#pragma once

// Scripts of the automation driver (docs/automation.md): UTF-8, one command per line, '#' starts
// a comment, blank lines are ignored. A script is checked whole before it runs, so a mistake
// anywhere in it is reported before the app has done anything; then it keeps only its text and
// reads each command again as it runs, so that a long script costs its bytes and not a Command a
// line (9.5 million `wait 0` lines once held 3.2 GB).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/services/keys.h"

namespace lumisa::platform {

enum class CommandKind {
  Wait,
  WaitMs,
  Finish,
  Tap,
  Press,
  Move,
  Release,
  Drag,
  Key,
  Field,
  Dump,
  Screenshot,
  Restart,
  NetAnswer,
  NetFail,
  Text,
  State,
  AdsLoaded,
  AdsDismiss,
  AdsFail,
  AdsUnfail,
  Drop,
};

struct ScriptFault {
  int line = 0;  // 0: not tied to a line
  std::string message;
  // "line N: message"
  std::string describe() const;
};

struct Target {
  enum class Kind { Point, Name, Gift };
  Kind kind = Kind::Point;
  Point point;       // Point
  std::string name;  // Name: a name or a '/'-separated path
  int gift = 0;      // Gift: entry of gift_list, from 0
};

struct Command {
  CommandKind kind = CommandKind::Wait;
  int line = 0;
  int64_t count = 0;  // wait, wait-ms; drag: moves
  Target target;      // tap, press, release
  Point from, to;     // move: from; drag: from and to
  Key key = Key::Other;
  std::string text;            // field: name; screenshot: file; net: path; ads fail: call
  std::filesystem::path file;  // net: the answer's file, resolved against the script's folder
  std::vector<std::filesystem::path> dropped;  // drop: likewise resolved
};

class Script {
 public:
  Script() = default;
  // A script made in code (the soak's): it holds its commands.
  explicit Script(std::vector<Command> commands) : built_(std::move(commands)) {}

  size_t size() const { return built_.size() + text_commands_; }
  // Calls `visit` on each command in order until it returns false.
  void each(const std::function<bool(const Command&)>& visit) const;
  // Every command at once, for a look at a small script.
  std::vector<Command> commands() const;

 private:
  friend std::optional<Script> parse_script(std::string text, const std::filesystem::path& base_dir,
                                            ScriptFault& fault);
  std::string text_;  // checked, without a byte order mark
  std::filesystem::path base_dir_;
  size_t text_commands_ = 0;
  std::vector<Command> built_;
};

// `base_dir` resolves relative answer files of `net`. nullopt with `fault` set on the first fault.
std::optional<Script> parse_script(std::string text, const std::filesystem::path& base_dir,
                                   ScriptFault& fault);
std::optional<Script> load_script(const std::filesystem::path& file, ScriptFault& fault);

}  // namespace lumisa::platform
