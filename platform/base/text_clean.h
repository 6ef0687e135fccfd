#pragma once

// Text from outside (layouts, downloads, reciters' names) made safe to show and to compare: UTF-8
// decoded one code point at a time, never trusting a sequence's length.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumisa::platform {

// What a malformed sequence or an impossible character reference becomes.
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

void append_utf8(std::string& out, uint32_t cp);
// Decodes one UTF-8 sequence at `i` (advancing it); malformed input gives U+FFFD for one byte.
uint32_t next_code_point(std::string_view s, size_t& i);
// False for control characters other than tab and newline.
bool allowed_in_text(uint32_t cp);
// `text` as valid UTF-8 without control characters (tab and newline stay; CR LF and CR become LF).
std::string clean_text(std::string_view text);

}  // namespace lumisa::platform
