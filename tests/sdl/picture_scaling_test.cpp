#include "platform/sdl/picture_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace lumisa::platform::sdl {
namespace {

SurfacePtr picture(int w, int h, std::initializer_list<uint32_t> argb) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  auto it = argb.begin();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = it == argb.end() ? 0xff00ff00 : *it++;
  }
  return s;
}

uint32_t pixel(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                           y * s->pitch)[x];
}

// Halved, each pixel the average of four, colours weighed by alpha: an opaque red pixel among
// three transparent black ones is red at a quarter of the alpha (255 / 4, rounded), not a dark red.
TEST(ScalePicture, HalvesByAveragingWeighedByAlpha) {
  const SurfacePtr src = picture(4, 2,
                                 {0xffff0000, 0x00000000, 0xff0000ff, 0xff0000ff,  //
                                  0x00000000, 0x00000000, 0xff0000ff, 0xff0000ff});
  const SurfacePtr out = scale_picture(src.get(), 2, 1);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->w, 2);
  ASSERT_EQ(out->h, 1);
  EXPECT_EQ(pixel(out.get(), 0, 0), 0x40ff0000u);
  EXPECT_EQ(pixel(out.get(), 1, 0), 0xff0000ffu);
  // Four transparent pixels stay transparent.
  const SurfacePtr clear = picture(2, 2, {0, 0, 0, 0});
  const SurfacePtr none = scale_picture(clear.get(), 1, 1);
  ASSERT_TRUE(none);
  EXPECT_EQ(pixel(none.get(), 0, 0), 0u);
}

TEST(ScalePicture, ComesOutAtTheSizeAskedOrNotAtAll) {
  const SurfacePtr green = picture(40, 20, {});  // opaque green all over
  const struct { int w, h; } sizes[] = {{45, 23}, {40, 20}, {20, 10}, {7, 3}, {1, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    const SurfacePtr out = scale_picture(green.get(), size.w, size.h);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->w, size.w);
    EXPECT_EQ(out->h, size.h);
    EXPECT_EQ(pixel(out.get(), 0, 0), 0xff00ff00u);
    EXPECT_EQ(pixel(out.get(), size.w - 1, size.h - 1), 0xff00ff00u);
  }
  EXPECT_FALSE(scale_picture(green.get(), 0, 10));
  EXPECT_FALSE(scale_picture(green.get(), 10, -1));
}

}  // namespace
}  // namespace lumisa::platform::sdl
