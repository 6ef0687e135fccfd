#pragma once

// The pixel size of a PNG or JPEG from its header alone, without decoding it. The bytes come from
// the network, so every read is bounds-checked and a truncated or malformed header is no image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lumisa::platform {

struct ImageSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// nullopt unless the bytes start a PNG (signature and IHDR) or a JPEG (SOI and a frame header
// before the scan) of a non-zero size.
std::optional<ImageSize> read_image_size(std::span<const uint8_t> bytes);

}  // namespace lumisa::platform
