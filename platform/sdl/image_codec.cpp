#include "platform/sdl/image_codec.h"

#include <SDL_image.h>
#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/lazy_libraries.h"

namespace lumisa::platform::sdl {

namespace {

bool is_png(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return bytes.size() >= sizeof kSignature &&
         std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

SurfacePtr decode_png(std::span<const uint8_t> bytes, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    return nullptr;
  }
  // Bytes in the order B, G, R, A: what SDL calls ARGB8888 on this machine, the format every
  // renderer takes as it is.
  image.format = PNG_FORMAT_BGRA;
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                    static_cast<int>(image.height), 32,
                                                    SDL_PIXELFORMAT_BGRA32));
  if (!surface) {
    error = SDL_GetError();
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    error = image.message;  // libpng has freed what it held
    return nullptr;
  }
  return surface;
}

}  // namespace

bool other_images_available(std::string* error) {
  struct Opened {
    bool ok;
    std::string error;
  };
  // SDL_image's decoders are set up here, once, before any decoding runs on more than one thread.
  static const Opened opened = [] {
    Opened o{false, {}};
    o.ok = sdl_image_library_available(&o.error);
    if (o.ok) {
      IMG_Init(IMG_INIT_JPG);
    } else {
      std::fprintf(stderr, "lumisa: pictures other than PNG are not drawn: %s\n", o.error.c_str());
    }
    return o;
  }();
  if (!opened.ok && error) *error = opened.error;
  return opened.ok;
}

SurfacePtr decode_image(std::span<const uint8_t> bytes, std::string& error) {
  if (is_png(bytes)) return decode_png(bytes, error);
  if (!other_images_available(&error)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SurfacePtr surface(IMG_Load_RW(rw, 1));
  if (!surface) error = IMG_GetError();
  return surface;
}

bool save_png(SDL_Surface* surface, const std::string& file, std::string& error) {
  // Bytes in the order R, G, B, A, as libpng writes them.
  SurfacePtr converted;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    converted.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
      error = file + ": " + SDL_GetError();
      return false;
    }
    surface = converted.get();
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface->w);
  image.height = static_cast<png_uint_32>(surface->h);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, file.c_str(), 0, surface->pixels, surface->pitch, nullptr)) {
    error = file + ": " + image.message;
    return false;
  }
  return true;
}

}  // namespace lumisa::platform::sdl
