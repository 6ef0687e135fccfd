/*
 * Shrinks a picture in halves, then stretches what is left to the exact size. For 1000 x 800 drawn
 * at 200 x 150, scale_picture calls halve() twice, to 500 x 400 and 250 x 200, and the linear
 * filter does the last step.
 */
#include "platform/sdl/picture_scaling.h"

#include <cstdint>

namespace lumisa::platform::sdl {

namespace {

// Half the width and height (an odd last row or column is left out), each pixel the average of
// the four under it.
SurfacePtr halve(SDL_Surface* src) {
  const int w = src->w / 2, h = src->h / 2;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  for (int y = 0; y < h; ++y) {
    const auto* r0 = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                       static_cast<size_t>(2 * y) * src->pitch);
    const auto* r1 =
        reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(r0) + src->pitch);
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                            static_cast<size_t>(y) * out->pitch);
    for (int x = 0; x < w; ++x) {
      const uint32_t px[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
      uint32_t a = 0, r = 0, g = 0, b = 0;
      for (const uint32_t p : px) {
        const uint32_t pa = p >> 24;
        a += pa;
        r += ((p >> 16) & 0xff) * pa;
        g += ((p >> 8) & 0xff) * pa;
        b += (p & 0xff) * pa;
      }
      // Four clear pixels have no colour to average, and the division below would be by zero.
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      // Alpha is averaged over four pixels, colour over the summed alpha. One opaque red pixel
      // among three clear ones gives alpha (255 + 2) / 4 = 64 and red still 255.
      row[x] = (((a + 2) / 4) << 24) | (((r + a / 2) / a) << 16) | (((g + a / 2) / a) << 8) |
               ((b + a / 2) / a);
    }
  }
  return out;
}

}  // namespace

SurfacePtr scale_picture(SDL_Surface* picture, int w, int h) {
  if (w <= 0 || h <= 0 || !picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888)
    return nullptr;
  SurfacePtr halved;
  SDL_Surface* src = picture;
  // Both sides must be at least double, so that no halving goes below the size asked for.
  while (src->w >= 2 * w && src->h >= 2 * h) {
    halved = halve(src);
    if (!halved) return nullptr;
    src = halved.get();
  }
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  // Copied row by row, since the two surfaces may differ in pitch; the caller's picture is never
  // handed back itself.
  if (src->w == w && src->h == h) {
    for (int y = 0; y < h; ++y)
      SDL_memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch,
                 static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch,
                 static_cast<size_t>(w) * 4);
    return out;
  }
  if (SDL_SoftStretchLinear(src, nullptr, out.get(), nullptr) != 0) return nullptr;
  return out;
}

}  // namespace lumisa::platform::sdl
