#pragma once

// The pixel size of a PNG or JPEG from its header alone, without decoding it. The bytes come from
// the network, so every read is bounds-checked and a truncated or malformed header is no image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumisa::platform {

struct ImageSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// nullopt unless the bytes start a PNG (signature and IHDR) or a JPEG (SOI and a frame header
// before the scan) of a non-zero size.
std::optional<ImageSize> read_image_size(std::span<const uint8_t> bytes);

// No image larger than this either way is decoded: its header alone can ask for gigabytes.
inline constexpr uint32_t kMaxImagePixels = 4096;

// The size, when the bytes start a PNG or JPEG no larger than kMaxImagePixels either way;
// otherwise nullopt with `why` set ("is not a PNG or JPEG image", "is 16000 x 16000 pixels, more
// than 4096 x 4096").
std::optional<ImageSize> checked_image_size(std::span<const uint8_t> bytes, std::string& why);

}  // namespace lumisa::platform
