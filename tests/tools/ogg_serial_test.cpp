#include "recitation_import/ogg_serial.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "placeholder_tone.h"

namespace lumisa::pack {
using namespace recitation_import;
namespace {

namespace fs = std::filesystem;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// An Ogg Opus stream straight from libsndfile, serial and checksums as libogg made them.
std::vector<uint8_t> encoded_by_libsndfile() {
  std::random_device random;
  const fs::path file = fs::path(::testing::TempDir()) / ("ogg_" + std::to_string(getpid()) + "_" +
                                                          std::to_string(random()) + ".opus");
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return {};
  const std::vector<float> samples = recitation_placeholder(1500, 78001);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(file);
  return bytes;
}

// Offsets of the pages, read by hand from the headers.
std::vector<size_t> page_offsets(const std::vector<uint8_t>& b) {
  std::vector<size_t> pages;
  for (size_t at = 0; at + 27 <= b.size();) {
    pages.push_back(at);
    size_t size = 27 + b[at + 26];
    for (size_t i = 0; i < b[at + 26]; ++i) size += b[at + 27 + i];
    at += size;
  }
  return pages;
}

size_t page_size(const std::vector<uint8_t>& b, size_t at) {
  size_t size = 27 + b[at + 26];
  for (size_t i = 0; i < b[at + 26]; ++i) size += b[at + 27 + i];
  return size;
}

TEST(OggSerial, ChecksumsAgreeWithLiboggsAndTheNewSerialIsOnEveryPage) {
  std::vector<uint8_t> bytes = encoded_by_libsndfile();
  const std::vector<size_t> pages = page_offsets(bytes);
  ASSERT_GE(pages.size(), 3u) << "two header pages and audio";

  // libogg's own checksums, over each page with its checksum field zeroed.
  for (const size_t at : pages) {
    std::vector<uint8_t> page(bytes.begin() + at, bytes.begin() + at + page_size(bytes, at));
    const uint32_t stored = le32(page, 22);
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    EXPECT_EQ(ogg_crc(page), stored) << "page at " << at;
  }
  // The catalogued check value: CRC-32/CKSUM gives 0x765e7680 for "123456789"; without its
  // final inversion that is 0x89a1897f.
  const std::string check = "123456789";
  EXPECT_EQ(ogg_crc(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())),
            0x89a1897fu);

  ASSERT_TRUE(set_ogg_serial(bytes, 0x12345678));
  for (const size_t at : pages) EXPECT_EQ(le32(bytes, at + 14), 0x12345678u) << "page at " << at;

  // libogg drops a page whose checksum is wrong: the whole sound must still decode.
  const fs::path file =
      fs::path(::testing::TempDir()) / ("ogg_serial_" + std::to_string(getpid()) + ".opus");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> decoded(48000 * 3);
  const sf_count_t frames = sf_readf_float(f, decoded.data(), 48000 * 3);
  sf_close(f);
  fs::remove(file);
  EXPECT_EQ(frames, 72000);
}

TEST(OggSerial, WhatIsNotWholeOggPagesIsLeftAsItWas) {
  const std::vector<uint8_t> good = encoded_by_libsndfile();
  ASSERT_FALSE(good.empty());
  std::vector<std::vector<uint8_t>> bad = {
      {},                                                     // nothing
      std::vector<uint8_t>(good.begin(), good.end() - 1),     // the last page cut short
      std::vector<uint8_t>(good.begin(), good.begin() + 20),  // a header cut short
      [&] {
        auto b = good;
        b[0] = 'X';  // no capture pattern
        return b;
      }(),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    const std::vector<uint8_t> before = bad[i];
    EXPECT_FALSE(set_ogg_serial(bad[i], 7)) << "case " << i;
    EXPECT_EQ(bad[i], before) << "case " << i;
  }
}

}  // namespace
}  // namespace lumisa::pack
