/*
 * Saves cairo image surfaces as PNG files, either in full colour through cairo's own writer or as
 * a palette image through libpng. Both routes write under a temporary name and rename it to the
 * final one only after the write has succeeded, while a failed write removes the temporary and
 * throws. The palette route first reduces the surface to one alpha byte per pixel, and those bytes
 * then serve directly as palette indices.
 */
#include "png_output.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumisa::pack {
namespace {

// The suffix goes on the end of the full path, so the temporary sits beside its target and the
// rename stays within one directory: a.png is written as a.png.tmp.
std::filesystem::path temporary_for(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

// libpng reports errors by longjmp, so this function keeps nothing with a
// destructor in its own frame.
bool write_palette_png(std::FILE* out, int width, int height, const png_color* palette,
                       const png_byte* alpha, const unsigned char* pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // An error in one of the libpng calls below jumps back here with a non-zero value. Neither
  // pointer changes between setjmp and such a jump, so both can still be used for the clean-up.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_set_tRNS(png, info, alpha, 256, nullptr);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void write_png(cairo_surface_t* surface, const std::filesystem::path& file) {
  const std::filesystem::path tmp = temporary_for(file);
  const cairo_status_t status = cairo_surface_write_to_png(surface, tmp.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::filesystem::remove(tmp);
    throw std::runtime_error(file.string() + ": cannot write: " + cairo_status_to_string(status));
  }
  std::filesystem::rename(tmp, file);
}

void write_single_colour_png(cairo_surface_t* surface, double red, double green, double blue,
                             const std::filesystem::path& file) {
  // Finishes drawing that cairo may still hold back; the pixels read below could otherwise be out
  // of date.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);

  // ARGB32 keeps alpha in the top byte; the colour channels only repeat the
  // one colour scaled by it.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The stride can be larger than four bytes times the width, so it has to give the row's start.
    // Reading whole 32-bit words puts alpha in the top bits on either byte order.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] = static_cast<unsigned char>(row[x] >> 24);
    }
  }
  const auto channel = [](double v) {
    return static_cast<png_byte>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255));
  };
  png_color palette[256];
  png_byte alpha[256];
  // Entry i is the full colour at alpha i, so a pixel with alpha 128 is stored as index 128 and
  // needs no look-up.
  for (int i = 0; i < 256; ++i) {
    palette[i] = png_color{channel(red), channel(green), channel(blue)};
    alpha[i] = static_cast<png_byte>(i);
  }

  const std::filesystem::path tmp = temporary_for(file);
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error(file.string() + ": cannot write");
  const bool written = write_palette_png(out, width, height, palette, alpha, pixels.data());
  // Closing flushes the last buffered bytes, so a full disk may only show up here. It runs even
  // after a failed write, so the handle is released.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::filesystem::remove(tmp);
    throw std::runtime_error(file.string() + ": cannot write the PNG");
  }
  std::filesystem::rename(tmp, file);
}

}  // namespace lumisa::pack
