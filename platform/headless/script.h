#pragma once

// Scripts of the automation driver (docs/automation.md): UTF-8, one command per line, '#' starts
// a comment, blank lines are ignored. A script is parsed whole before it runs, so a mistake
// anywhere in it is reported before the app has done anything.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/keys.h"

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
};

struct Target {
  enum class Kind { Point, Name, Gift };
  Kind kind = Kind::Point;
  Point point;       // Point
  std::string name;  // Name: a name or a '/'-separated path
  int gift = 0;      // Gift: entry of ArrayGift, from 0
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
};

struct Script {
  std::vector<Command> commands;
};

struct ScriptFault {
  int line = 0;  // 0: not tied to a line
  std::string message;
  // "line N: message"
  std::string describe() const;
};

// `base_dir` resolves relative answer files of `net`. nullopt with `fault` set on the first fault.
std::optional<Script> parse_script(std::string_view text, const std::filesystem::path& base_dir,
                                   ScriptFault& fault);
std::optional<Script> load_script(const std::filesystem::path& file, ScriptFault& fault);

}  // namespace lumisa::platform
