// The script parser: any bytes give a script or a fault with a line, never a crash; a script has
// no more commands than lines, and every number in it is within its bound.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/headless/script.h"

using namespace lumisa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::ScriptFault fault;
  const auto script = platform::parse_script(std::string(text), fuzz::scratch_dir(), fault);
  size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  if (!script) {
    fuzz::require(fault.line >= 1 && static_cast<size_t>(fault.line) <= lines,
                  "a fault outside the script's lines");
    fuzz::require(!fault.message.empty(), "a fault with no message");
    fuzz::require(fault.message.find('\0') == std::string::npos, "a NUL byte in a fault");
    return 0;
  }
  fuzz::require(script->size() <= lines, "more commands than lines");
  const auto commands = script->commands();
  fuzz::require(commands.size() == script->size(), "read again, the script is another");
  for (const auto& c : commands) {
    fuzz::require(c.count >= 0 && c.count <= 36'000'000, "a count past its bound");
    fuzz::require(c.line >= 1 && static_cast<size_t>(c.line) <= lines, "a command off its lines");
  }
  return 0;
}
