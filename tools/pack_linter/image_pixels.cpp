#include "image_pixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumisa::lint {

namespace {

// A pixel this opaque or more counts as drawn: it leaves out the faintest edge of a soft shadow.
constexpr std::uint8_t kInkAlpha = 16;

double linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::optional<Pixels> read_png(const std::string& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  // No picture of ours comes near this; a file that claims more is not read at all.
  constexpr png_uint_32 kMaxSide = 8192;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Pixels out;
  out.w = static_cast<int>(image.width);
  out.h = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

double relative_luminance(const std::uint8_t* rgb) {
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double contrast_ratio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

const Pixels* ImageCache::pixels(const std::string& name) {
  auto it = pixels_.find(name);
  if (it == pixels_.end()) {
    const platform::ImageInfo* info = pack_.image(name);
    std::optional<Pixels> decoded = info ? read_png(info->file.string()) : std::nullopt;
    it = pixels_.emplace(name, std::move(decoded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::optional<platform::Rect> ImageCache::ink_box(const std::string& name) {
  if (const auto it = ink_.find(name); it != ink_.end()) return it->second;
  std::optional<platform::Rect> box;
  const platform::ImageInfo* info = pack_.image(name);
  // Its box is all that is kept of a picture decoded only for it.
  const bool decoded_before = pixels_.count(name) != 0;
  const Pixels* p = pixels(name);
  if (info && p && p->w > 0 && p->h > 0 && info->w > 0 && info->h > 0) {
    int x0 = p->w, y0 = p->h, x1 = -1, y1 = -1;
    for (int y = 0; y < p->h; ++y)
      for (int x = 0; x < p->w; ++x)
        if (p->at(x, y)[3] >= kInkAlpha)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 >= 0) {
      const double sx = info->w / p->w, sy = info->h / p->h;
      box = platform::Rect{x0 * sx - info->rx, y0 * sy - info->ry, (x1 + 1 - x0) * sx,
                           (y1 + 1 - y0) * sy};
    }
  }
  if (!decoded_before) forget(name);
  ink_.emplace(name, box);
  return box;
}

}  // namespace lumisa::lint
