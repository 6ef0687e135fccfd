// The rich-text subset: any bytes parse, in linear time, to runs of valid UTF-8 without control
// characters, with sizes in range and no more runs than the cap.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/scene/text_field.h"

using namespace lumisa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  // The default style is what a run has before any markup changes it, so the size and colour
  // checks below cover both the defaults and the values read from the input.
  platform::TextStyle base;
  const auto runs = platform::parse_html_subset(html, base);
  fuzz::require(runs.size() <= platform::kMaxTextRuns, "more runs than the cap");
  for (const auto& run : runs) {
    fuzz::require(!run.text.empty(), "an empty run");
    fuzz::require(fuzz::valid_utf8(run.text), "a run that is not UTF-8");
    for (const char ch : run.text) {
      // The cast keeps bytes of 0x80 and above positive. With a signed char they would be negative
      // and every multi-byte character would be reported as a control character.
      const auto c = static_cast<unsigned char>(ch);
      fuzz::require(c >= 0x20 || c == '\n' || c == '\t', "a control character in a run");
      fuzz::require(c != 0x7f, "DEL in a run");
    }
    fuzz::require(std::isfinite(run.style.size) && run.style.size >= platform::kMinTextSize &&
                      run.style.size <= platform::kMaxTextSize,
                  "a text size out of range");
    fuzz::require(run.style.color <= 0xFFFFFF, "a colour past 24 bits");
  }
  platform::TextField field;
  field.set_html(html);
  fuzz::require(field.plain_text().size() <= 3 * platform::kMaxTextBytes,
                "a field holding more than its cap allows");
  // The same field now takes the same bytes as plain text, so this checks the path that reads no
  // markup.
  field.set_text(html);
  fuzz::require(fuzz::valid_utf8(field.plain_text()), "plain text that is not UTF-8");
  return 0;
}
