#pragma once

// Pictures in and out of SDL surfaces. PNG (every picture of the pack, the window icon and the
// screenshots) goes through libpng, which is linked: it is one small library. Any other format (a
// downloaded JPEG) goes through SDL_image, opened with the first such picture, since SDL_image
// brings the TIFF, WebP and JPEG libraries and theirs along. Without SDL_image those pictures are
// not drawn, with one message on stderr, and the rest of the app goes on.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/sdl/text_renderer.h"

namespace lumisa::platform::sdl {

// A PNG decodes to SDL_PIXELFORMAT_ARGB8888; a JPEG to what SDL_image gives. nullptr with `error`
// when the bytes do not decode.
SurfacePtr decode_image(std::span<const uint8_t> bytes, std::string& error);

// Writes the surface (any format SDL converts from) as an RGBA PNG.
bool save_png(SDL_Surface* surface, const std::string& file, std::string& error);

// Opens SDL_image once (safe from any thread), before a picture that needs it is decoded.
bool other_images_available(std::string* error);

}  // namespace lumisa::platform::sdl
