/*
 * Restamps an Ogg stream held in memory in two passes. The first walks the page headers and checks
 * that the pages fill the buffer exactly; the second patches each page's serial and recomputes its
 * checksum with a table built at compile time.
 */
#include "ogg_serial.h"

#include <array>
#include <cstddef>
#include <vector>

namespace lumisa::recitation_import {
namespace {

constexpr std::size_t kHeaderSize = 27;  // up to and including the segment count
constexpr std::size_t kSerialAt = 14;
constexpr std::size_t kChecksumAt = 22;

// Entry i is what eight shift steps make of byte i, so ogg_crc takes a whole byte per lookup.
// Entry 1 reaches the top bit after seven shifts and ends as 0x04c11db7.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
    table[i] = r;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

void put_le32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint32_t ogg_crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  for (const std::uint8_t b : bytes) crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ b) & 0xff];
  return crc;
}

bool set_ogg_serial(std::span<std::uint8_t> file, std::uint32_t serial) {
  // Find every page first, so that a file that turns out not to be Ogg is left untouched.
  std::vector<std::span<std::uint8_t>> pages;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::span<std::uint8_t> rest = file.subspan(at);
    if (rest.size() < kHeaderSize || rest[0] != 'O' || rest[1] != 'g' || rest[2] != 'g' ||
        rest[3] != 'S' || rest[4] != 0)
      return false;
    const std::size_t segments = rest[26];
    if (rest.size() < kHeaderSize + segments) return false;
    std::size_t size = kHeaderSize + segments;
    // The body's length is the sum of the segment table: three segments of 255, 255 and 10 bytes
    // make 520, after a header of 30.
    for (std::size_t i = 0; i < segments; ++i) size += rest[kHeaderSize + i];
    if (rest.size() < size) return false;
    pages.push_back(rest.first(size));
    at += size;
  }
  if (pages.empty()) return false;
  for (const std::span<std::uint8_t> page : pages) {
    put_le32(&page[kSerialAt], serial);
    // The checksum covers the page with its own field at zero and the new serial in place, so both
    // writes come first.
    put_le32(&page[kChecksumAt], 0);
    put_le32(&page[kChecksumAt], ogg_crc(page));
  }
  return true;
}

}  // namespace lumisa::recitation_import
