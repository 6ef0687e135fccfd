/*
 * Paints verses to PNG files and reads the pixels back to check what was drawn. Each parameterised
 * case paints one verse to its own temporary file, reduces the picture to the box around its ink,
 * and compares that box with the margins and the centre. The line count and font size returned by
 * the painter are checked against whether the verse should wrap. A separate test feeds in text
 * that cannot fit and expects an exception and no file.
 */
#include "verse_picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace lumisa::pack {
namespace {

namespace fs = std::filesystem;

// Starts inside out, so the first inked pixel sets all four sides. A blank picture leaves right at
// -1, which the test checks before using the box.
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

// The box of every pixel that is not fully transparent.
InkBox ink_of(const fs::path& png, int* width, int* height) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  *width = cairo_image_surface_get_width(s);
  *height = cairo_image_surface_get_height(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  InkBox box;
  for (int y = 0; y < *height; ++y) {
    // Rows are found by the stride in bytes, which may be more than four times the width. Each
    // pixel is one native-endian 32-bit word with alpha in the top eight bits.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < *width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  cairo_surface_destroy(s);
  return box;
}

struct VerseCase {
  const char* name;
  const char* arabic;
  // Whether the painter is expected to break the verse into more than one line.
  bool wraps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of raw bytes.
void PrintTo(const VerseCase& c, std::ostream* os) {
  *os << c.name;
}

class VersePicture : public ::testing::TestWithParam<VerseCase> {
 protected:
  // GoogleTest builds a new fixture for every test, so each case gets a new file name.
  fs::path png_ =
      fs::path(::testing::TempDir()) / ("verse_" + std::to_string(std::random_device()()) + ".png");
  void TearDown() override { fs::remove(png_); }
};

// Short and long verses alike: the full 760 x 120 area at 2 px per unit, the
// ink centred on the registration point and clear of the margins. The open
// tanween of 98:2 has no glyph unless it is mapped, which paint() reports.
TEST_P(VersePicture, InkIsCentredInsideTheArea) {
  const VerseCase c = GetParam();
  const VersePictureStyle style;
  VersePainter painter(style);
  const VersePictureResult r = painter.paint(c.arabic, png_, c.name);

  int w = 0, h = 0;
  const InkBox ink = ink_of(png_, &w, &h);
  EXPECT_EQ(w, 1520);
  EXPECT_EQ(h, 240);
  ASSERT_GE(ink.right, 0) << "nothing drawn";
  // Design units turned into pixels, less two pixels of tolerance at each edge.
  const int margin = static_cast<int>(style.margin * style.px_per_unit) - 2;
  EXPECT_GE(ink.left, margin);
  EXPECT_GE(ink.top, margin);
  EXPECT_LE(ink.right, w - 1 - margin);
  EXPECT_LE(ink.bottom, h - 1 - margin);
  // The sides are pixel indices, so ink filling the whole width runs from 0 to 1519 and has its
  // middle at 759.5, not 760. The tolerance of 3 covers that half pixel.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, w / 2.0, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, h / 2.0, 3);
  EXPECT_EQ(r.lines > 1, c.wraps);
  if (c.wraps) {
    EXPECT_LT(r.font_size, style.max_font);
  }
}

// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Verses, VersePicture,
    ::testing::Values(VerseCase{"P112002", "ٱللَّهُ ٱلصَّمَدُ", false},
                      VerseCase{"P098002", "رَسُولٞ مِّنَ ٱللَّهِ يَتۡلُواْ صُحُفٗا مُّطَهَّرَةٗ", false},
                      VerseCase{"P098008",
                                "جَزَآؤُهُمۡ عِندَ رَبِّهِمۡ جَنَّـٰتُ عَدۡنٖ تَجۡرِي مِن تَحۡتِهَا "
                                "ٱلۡأَنۡهَٰرُ خَٰلِدِينَ فِيهَآ أَبَدٗاۖ رَّضِيَ ٱللَّهُ عَنۡهُمۡ "
                                "وَرَضُواْ عَنۡهُۚ ذَٰلِكَ لِمَنۡ خَشِيَ رَبَّهُۥ",
                                true}),
    [](const ::testing::TestParamInfo<VerseCase>& info) { return std::string(info.param.name); });

TEST(VersePictureLimits, FailsNamingThePictureWhenNoSizeFits) {
  std::string huge;
  for (int i = 0; i < 60; ++i) huge += "جَزَآؤُهُمۡ عِندَ رَبِّهِمۡ ";
  VersePainter painter{VersePictureStyle{}};
  const fs::path png = fs::path(::testing::TempDir()) /
                       ("P999999_" + std::to_string(std::random_device()()) + ".png");
  try {
    painter.paint(huge, png, "P999999");
    FAIL() << "a text far too long for the area was drawn";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("P999999"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(png));
  // The expectation above does not stop the test, so a file written by mistake is still removed.
  fs::remove(png);
}

}  // namespace
}  // namespace lumisa::pack
