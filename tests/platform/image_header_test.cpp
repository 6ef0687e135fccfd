#include "platform/base/image_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumisa::platform {
namespace {

std::vector<uint8_t> png(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                         0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  for (uint8_t x : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(x);  // depth, colour, ..., CRC
  return b;
}

// SOI, an APP0 segment, fill bytes, a DQT-like segment, then SOF2 (progressive) of w x h.
std::vector<uint8_t> jpeg(uint16_t w, uint16_t h) {
  std::vector<uint8_t> b{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x06, 'J',  'F', 'I',
                         'F',  0xff, 0xff, 0xff, 0xdb, 0x00, 0x03, 0x00};
  const std::vector<uint8_t> sof{0xff,
                                 0xc2,
                                 0x00,
                                 0x0b,
                                 0x08,
                                 static_cast<uint8_t>(h >> 8),
                                 static_cast<uint8_t>(h),
                                 static_cast<uint8_t>(w >> 8),
                                 static_cast<uint8_t>(w),
                                 0x01,
                                 0x01,
                                 0x11,
                                 0x00};
  b.insert(b.end(), sof.begin(), sof.end());
  for (uint8_t x : {0xff, 0xda, 0x00, 0x02}) b.push_back(x);
  return b;
}

TEST(ImageHeaderTest, ReadsPngAndJpegSizes) {
  const auto p = read_image_size(png(300, 120));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 300u);
  EXPECT_EQ(p->height, 120u);
  const auto j = read_image_size(jpeg(640, 427));
  ASSERT_TRUE(j);
  EXPECT_EQ(j->width, 640u);
  EXPECT_EQ(j->height, 427u);
}

TEST(ImageHeaderTest, EveryTruncationOfAGoodHeaderIsNoImage) {
  // Bytes from the network may stop anywhere; no prefix short of the size fields may read past
  // its end (the sanitizer build checks) or yield a size.
  for (const auto& full : {png(300, 120), jpeg(640, 427)}) {
    const size_t needed = full[0] == 0x89 ? 24 : full.size() - 4;
    for (size_t n = 0; n < needed; ++n) {
      const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
      EXPECT_FALSE(read_image_size(cut)) << "prefix of " << n << " bytes";
    }
  }
}

TEST(ImageHeaderTest, RejectsMalformedHeaders) {
  auto zero = png(0, 10);
  auto bad_chunk = png(5, 5);
  bad_chunk[12] = 'X';  // first chunk is not IHDR
  auto scan_first = std::vector<uint8_t>{0xff, 0xd8, 0xff, 0xda, 0x00, 0x02, 0xff, 0xc0};
  auto long_segment = jpeg(10, 10);
  long_segment[4] = 0xff;  // the APP0 length runs past the end
  auto short_length = jpeg(10, 10);
  short_length[5] = 0x01;  // a length below 2 cannot hold itself
  auto text = std::vector<uint8_t>{'<', 'h', 't', 'm', 'l', '>'};
  for (const auto& bytes : {zero, bad_chunk, scan_first, long_segment, short_length, text})
    EXPECT_FALSE(read_image_size(bytes));
}

// A header alone can ask for gigabytes: past 4096 pixels either way the image is refused, and
// only PNG and JPEG are taken.
TEST(ImageHeaderTest, ImagesPastTheBoundAreRefused) {
  const struct {
    std::vector<uint8_t> bytes;
    const char* why;  // nullptr: taken
  } cases[] = {
      {png(4096, 4096), nullptr},
      {jpeg(4096, 1), nullptr},
      {png(16000, 16000), "is 16000 x 16000 pixels, more than 4096 x 4096"},
      {png(4097, 1), "is 4097 x 1 pixels, more than 4096 x 4096"},
      {jpeg(100, 4097), "is 100 x 4097 pixels, more than 4096 x 4096"},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "is not a PNG or JPEG image"},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto size = checked_image_size(c.bytes, why);
    EXPECT_EQ(size.has_value(), c.why == nullptr) << why;
    if (c.why) {
      EXPECT_EQ(why, c.why);
    }
  }
}

}  // namespace
}  // namespace lumisa::platform
