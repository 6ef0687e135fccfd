#include "open_tanween.h"

namespace lumisa::pack {

std::string map_open_tanween(std::string_view utf8) {
  // U+0656..U+065E are two bytes, 0xD9 0x96..0x9E; U+08F0..U+08F2 are three,
  // 0xE0 0xA3 0xB0..0xB2. A 0xD9 byte only ever starts a character, so a
  // byte-wise scan cannot match inside another character.
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 8);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xD9 && i + 1 < utf8.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
      char mapped = 0;
      if (next == 0x97)
        mapped = static_cast<char>(0xB0);  // U+0657 -> U+08F0
      else if (next == 0x9E)
        mapped = static_cast<char>(0xB1);  // U+065E -> U+08F1
      else if (next == 0x96)
        mapped = static_cast<char>(0xB2);  // U+0656 -> U+08F2
      if (mapped != 0) {
        out += static_cast<char>(0xE0);
        out += static_cast<char>(0xA3);
        out += mapped;
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace lumisa::pack
