/*
 * Writes single-colour PNG files into a temporary folder and reads pixels back as 0xRRGGBB, so a
 * test can compare what was drawn with the colour it put in the file.
 */
#pragma once

// Solid-colour PNG files and pixel reading for the drawing tests.

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumisa::platform::sdl::testing {

// A folder of its own for one test, removed with it.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    // The process id keeps test processes running side by side apart, and the object's address
    // does the same for two folders alive in one process.
    path_ = std::filesystem::temp_directory_path() /
            ("lumisa-" + tag + "-" + std::to_string(::getpid()) + "-" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path solid_png(const std::filesystem::path& dir, const std::string& name,
                                       int w, int h, uint32_t rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // Sets the alpha byte to opaque: 0xff0000 becomes 0xffff0000, already in the surface's ARGB
  // order.
  SDL_FillRect(s, nullptr, 0xff000000u | rgb);
  const auto file = dir / (name + ".png");
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  return file;
}

// 0xRRGGBB of one pixel of a surface of any format.
inline uint32_t rgb_at(SDL_Surface* s, int x, int y) {
  // Outside the surface the result has a non-zero top byte, so it equals no 24-bit colour and a
  // comparison with one fails.
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xdeadbeef;
  SDL_LockSurface(s);
  const uint8_t* p =
      static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  // Starts at 0 because the copy fills only as many bytes as the pixel has.
  uint32_t value = 0;
  SDL_memcpy(&value, p, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  uint8_t r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

inline int red_of(uint32_t rgb) {
  return static_cast<int>(rgb >> 16 & 0xff);
}
inline int green_of(uint32_t rgb) {
  return static_cast<int>(rgb >> 8 & 0xff);
}
inline int blue_of(uint32_t rgb) {
  return static_cast<int>(rgb & 0xff);
}

}  // namespace lumisa::platform::sdl::testing
