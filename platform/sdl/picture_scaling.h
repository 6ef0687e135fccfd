#pragma once

// A picture made the size it is drawn at once, when it is decoded, so that it is kept at that
// size and drawn pixel for pixel rather than scaled again at every frame.

#include <SDL.h>

#include "platform/sdl/text_renderer.h"

namespace lumisa::platform::sdl {

// `picture` (SDL_PIXELFORMAT_ARGB8888, straight alpha) at `w` x `h` pixels: halved by averaging
// while it is at least twice as large, then filtered to the exact size. Colours are weighed by
// their alpha, so that the transparent pixels around a shape do not darken its edge. nullptr when
// the size is not positive or memory runs out; safe from any thread.
SurfacePtr scale_picture(SDL_Surface* picture, int w, int h);

}  // namespace lumisa::platform::sdl
