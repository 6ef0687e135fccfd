/*
 * Edits finished Ogg data in place, without decoding or re-encoding it: the stream serial, the end
 * position and the Opus pre-skip. Each edit first has pages_of split the buffer into spans that
 * alias it, makes its checks, and only then overwrites fixed header fields of the same width, so
 * no page changes size. A page's checksum covers its whole content, so it is computed again as the
 * last step on each page changed.
 */
#include "ogg_serial.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

namespace lumisa::recitation_import {
namespace {

constexpr std::size_t kHeaderSize = 27;  // up to and including the segment count
constexpr std::size_t kGranuleAt = 6;
constexpr std::size_t kSerialAt = 14;
constexpr std::size_t kChecksumAt = 22;

// Entry i is the remainder left by the byte i after eight shifts, worked out at compile time. For
// i = 1 the bit reaches the top after seven shifts, and the eighth replaces it with the
// polynomial, so table[1] is 0x04c11db7.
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

// Ogg stores its numbers low byte first; going byte by byte gives the same value on any host and
// needs no alignment.
std::uint64_t le64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

void put_le64(std::uint8_t* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The pages of `file`, in order; empty when it is not a run of whole, well-formed Ogg pages.
std::vector<std::span<std::uint8_t>> pages_of(std::span<std::uint8_t> file) {
  std::vector<std::span<std::uint8_t>> pages;
  std::size_t at = 0;
  // A page is at least kHeaderSize bytes long, so each round moves forward and the loop ends. One
  // bad page drops those already found, which lets callers treat an empty result as failure; an
  // empty file gives one too.
  while (at < file.size()) {
    const std::span<std::uint8_t> rest = file.subspan(at);
    if (rest.size() < kHeaderSize || rest[0] != 'O' || rest[1] != 'g' || rest[2] != 'g' ||
        rest[3] != 'S' || rest[4] != 0)
      return {};
    const std::size_t segments = rest[26];
    if (rest.size() < kHeaderSize + segments) return {};
    std::size_t size = kHeaderSize + segments;
    // The segment table holds one length byte per segment, and their sum is the body. Two segments
    // of 255 and 10 bytes make a page of 27 + 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i) size += rest[kHeaderSize + i];
    if (rest.size() < size) return {};
    pages.push_back(rest.first(size));
    at += size;
  }
  return pages;
}

}  // namespace

std::uint32_t ogg_crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  for (const std::uint8_t b : bytes) crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ b) & 0xff];
  return crc;
}

bool set_ogg_serial(std::span<std::uint8_t> file, std::uint32_t serial) {
  // Find every page first, so that a file that turns out not to be Ogg is left untouched.
  const std::vector<std::span<std::uint8_t>> pages = pages_of(file);
  if (pages.empty()) return false;
  for (const std::span<std::uint8_t> page : pages) {
    put_le32(&page[kSerialAt], serial);
    // The checksum is defined over the page with its own field zeroed; leaving the old value in
    // would give a sum that decoders reject.
    put_le32(&page[kChecksumAt], 0);
    put_le32(&page[kChecksumAt], ogg_crc(page));
  }
  return true;
}

bool trim_ogg_end(std::span<std::uint8_t> file, std::uint64_t frames) {
  const std::vector<std::span<std::uint8_t>> pages = pages_of(file);
  if (pages.size() < 2) return false;
  const std::span<std::uint8_t> last = pages.back();
  // The last page's granule position is where the stream ends. With an end of 48000, 480 frames to
  // trim and 47040 on the page before, the new end of 47520 is accepted; a result of 47040 or less
  // is not. Testing end < frames first keeps the unsigned subtraction from wrapping.
  const std::uint64_t end = le64(&last[kGranuleAt]);
  // Only the last page's own frames may be trimmed.
  if (end < frames || end - frames <= le64(&pages[pages.size() - 2][kGranuleAt])) return false;
  put_le64(&last[kGranuleAt], end - frames);
  put_le32(&last[kChecksumAt], 0);
  put_le32(&last[kChecksumAt], ogg_crc(last));
  return true;
}

bool skip_ogg_opus_start(std::span<std::uint8_t> file, std::uint32_t frames) {
  const std::vector<std::span<std::uint8_t>> pages = pages_of(file);
  if (pages.empty()) return false;
  const std::span<std::uint8_t> first = pages.front();
  // The header packet: "OpusHead", a version, the channel count, then the pre-skip (16 bits).
  const std::size_t packet = kHeaderSize + first[26];
  constexpr std::size_t kPreSkipAt = 10;
  // Room for both pre-skip bytes also means room for the eight magic bytes compared below.
  if (first.size() < packet + kPreSkipAt + 2) return false;
  const std::span<std::uint8_t> head = first.subspan(packet);
  static constexpr std::uint8_t kMagic[] = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
  if (!std::equal(std::begin(kMagic), std::end(kMagic), head.begin())) return false;
  const std::uint32_t skip = head[kPreSkipAt] | (std::uint32_t{head[kPreSkipAt + 1]} << 8);
  if (skip + frames > 0xffff) return false;
  // Low byte first: 312 held and 5 added make 317, stored as 0x3d, 0x01. The granule positions
  // stay as they are, because Opus counts skipped samples in them, so the sound loses frames at
  // its start and its end does not move.
  head[kPreSkipAt] = static_cast<std::uint8_t>(skip + frames);
  head[kPreSkipAt + 1] = static_cast<std::uint8_t>((skip + frames) >> 8);
  put_le32(&first[kChecksumAt], 0);
  put_le32(&first[kChecksumAt], ogg_crc(first));
  return true;
}

}  // namespace lumisa::recitation_import
