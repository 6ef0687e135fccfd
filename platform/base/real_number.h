#pragma once

// Reals read from text (the pack's index, a script's arguments). std::from_chars for doubles is
// missing from emscripten's libc++, so the web build reads them with strtod under the same rules:
// the whole text is the number, in the form from_chars accepts (no leading space, no '+', no hex).

#include <string_view>

namespace lumisa::platform {

// False when `text` is not wholly one real, or the real is out of a double's range.
bool parse_real(std::string_view text, double& out);

// The strtod reading that parse_real uses where from_chars is missing; the same answers.
bool parse_real_with_strtod(std::string_view text, double& out);

}  // namespace lumisa::platform
