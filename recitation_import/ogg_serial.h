// Every Ogg page names its stream by a serial number, which libsndfile draws from a clock-seeded
// random number: two builds of the same sources gave sounds that differed in those four bytes
// (and in each page's checksum). The builder sets a serial of its own choosing instead, so that a
// pack is the same bytes whenever its sources are.
#pragma once

#include <cstdint>
#include <span>

namespace lumisa::recitation_import {

// Ogg's page checksum: CRC-32 with polynomial 0x04c11db7, no reflection, starting from 0.
std::uint32_t ogg_crc(std::span<const std::uint8_t> bytes);

// Rewrites the serial number of every page in `file` (a whole Ogg stream in memory) and the
// page's checksum with it. False, with `file` left as it was, when it is not a run of whole,
// well-formed Ogg pages.
bool set_ogg_serial(std::span<std::uint8_t> file, std::uint32_t serial);

// Moves the granule position of the last page of `file` back by `frames`, with the page's
// checksum: the frames an encoder was fed past the end of a sound, to push out the ones it still
// held, are then cut off again by every decoder (the stream's end trimming). False, with `file`
// left as it was, when it is not whole Ogg pages or its last page holds no more than `frames`.
bool trim_ogg_end(std::span<std::uint8_t> file, std::uint64_t frames);

// Adds `frames` to the pre-skip of an Ogg Opus stream's header (with its page's checksum): every
// decoder then drops that many more frames at the start. False, with `file` left as it was, when
// it is not whole Ogg pages starting with an Opus header, or the pre-skip would pass 65535.
bool skip_ogg_opus_start(std::span<std::uint8_t> file, std::uint32_t frames);

}  // namespace lumisa::recitation_import
