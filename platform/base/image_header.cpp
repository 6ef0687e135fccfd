#include "platform/base/image_header.h"

#include <array>
#include <cstring>

namespace lumisa::platform {

namespace {

uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         uint32_t{b[at + 3]};
}

uint32_t be16(std::span<const uint8_t> b, size_t at) {
  return (uint32_t{b[at]} << 8) | uint32_t{b[at + 1]};
}

std::optional<ImageSize> png_size(std::span<const uint8_t> b) {
  static constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length, type, width, height.
  if (b.size() < 24 || std::memcmp(b.data(), kSignature.data(), kSignature.size()) != 0)
    return std::nullopt;
  if (be32(b, 8) < 8 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  ImageSize size{be32(b, 16), be32(b, 20)};
  // PNG caps dimensions at 2^31 - 1.
  if (size.width == 0 || size.height == 0 || size.width > 0x7fffffffu || size.height > 0x7fffffffu)
    return std::nullopt;
  return size;
}

bool is_frame_marker(uint8_t m) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

std::optional<ImageSize> jpeg_size(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
  size_t at = 2;
  while (at < b.size()) {
    if (b[at] != 0xff) return std::nullopt;
    // Any number of fill bytes may precede a marker.
    while (at < b.size() && b[at] == 0xff) ++at;
    if (at >= b.size()) return std::nullopt;
    const uint8_t marker = b[at++];
    // Markers that stand alone, without a length.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
    // End of image or start of scan before any frame header: no size to be had.
    if (marker == 0xd8 || marker == 0xd9 || marker == 0xda) return std::nullopt;
    if (at + 2 > b.size()) return std::nullopt;
    const size_t length = be16(b, at);
    if (length < 2 || at + length > b.size()) return std::nullopt;
    if (is_frame_marker(marker)) {
      // Length, precision, height, width.
      if (length < 7) return std::nullopt;
      ImageSize size{be16(b, at + 5), be16(b, at + 3)};
      if (size.width == 0 || size.height == 0) return std::nullopt;
      return size;
    }
    at += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageSize> read_image_size(std::span<const uint8_t> bytes) {
  if (auto size = png_size(bytes)) return size;
  return jpeg_size(bytes);
}

std::optional<ImageSize> checked_image_size(std::span<const uint8_t> bytes, std::string& why) {
  const auto size = read_image_size(bytes);
  if (!size) {
    why = "is not a PNG or JPEG image";
    return std::nullopt;
  }
  if (size->width > kMaxImagePixels || size->height > kMaxImagePixels) {
    why = "is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
          " pixels, more than " + std::to_string(kMaxImagePixels) + " x " +
          std::to_string(kMaxImagePixels);
    return std::nullopt;
  }
  return size;
}

}  // namespace lumisa::platform
