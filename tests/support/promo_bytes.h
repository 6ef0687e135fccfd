#pragma once

// Bytes that the promotion server's files may hold: the header of a PNG of a given size (the
// headless backend measures images from their headers alone), padded to a length.

#include <cstdint>
#include <string>

namespace lumisa::testing {

inline std::string png_bytes(uint32_t w, uint32_t h, size_t length = 64) {
  std::string b = "\x89PNG\r\n\x1a\n";
  b += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<char>((v >> shift) & 0xff));
  b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // depth, colour, CRC
  if (b.size() < length) b.append(length - b.size(), '\0');
  return b;
}

}  // namespace lumisa::testing
