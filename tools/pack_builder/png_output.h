#pragma once

#include <cairo.h>

#include <filesystem>

namespace lumisa::pack {

// Both writers go through a temporary file and a rename, so an interrupted
// build never leaves a half-written picture behind. Throw std::runtime_error.

// Any image surface, as RGBA.
void write_png(cairo_surface_t* surface, const std::filesystem::path& file);

// A surface drawn in one colour (red, green, blue in 0..1) on transparency,
// like a verse picture, stored as 256 alpha levels of that colour in a
// palette: lossless for such a picture and less than half the size of RGBA.
void write_single_colour_png(cairo_surface_t* surface, double red, double green, double blue,
                             const std::filesystem::path& file);

}  // namespace lumisa::pack
