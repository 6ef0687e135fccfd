/*
 * Decodes PNG pictures and works out where they draw and how clearly a label stands out from its
 * face. Each named file is read once per ImageCache, and its bytes give a key of hash and length.
 * Results are looked up in the PictureMemo by that key, and a picture is decoded only when no
 * answer is there. Failed reads and decodes are remembered too. Pixels decoded just for a mask or
 * a label are dropped after use; those asked for whole stay in the memo.
 */
#include "image_pixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace lumisa::lint {

namespace {

// A pixel this opaque or more counts as drawn: it leaves out the faintest edge of a soft shadow.
constexpr std::uint8_t kInkAlpha = 16;

// Undoes the sRGB curve for one channel, giving 0 to 1. Near black the curve is a straight line:
// 10 is 0.0392 and takes the division, 11 is 0.0431 and takes the power.
double linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The rest of a read begun on `image`.
std::optional<Pixels> finish_read(png_image& image) {
  // No picture of ours comes near this; a file that claims more is not read at all.
  constexpr png_uint_32 kMaxSide = 8192;
  // Tested on the header's figures before the buffer is sized, so one read never asks for more
  // than 8192 x 8192 x 4 bytes, 256 MiB. Giving up here means freeing what libpng began.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Must be set before PNG_IMAGE_SIZE, which works from the format: four bytes a pixel here.
  image.format = PNG_FORMAT_RGBA;
  Pixels out;
  out.w = static_cast<int>(image.width);
  out.h = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which is the layout Pixels::at counts on.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<Pixels> read_png(const std::string& file) {
  png_image image;
  // libpng wants the struct zeroed and its version set before a read begins, and refuses it
  // otherwise.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  return finish_read(image);
}

std::optional<Pixels> read_png(std::string_view bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  return finish_read(image);
}

// The weights add up to 1, so white gives 1 and black 0.
double relative_luminance(const std::uint8_t* rgb) {
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

// The order of the arguments does not matter. The 0.05 keeps the division defined for black: white
// on black is 1.05 / 0.05 = 21.
double contrast_ratio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Every pixel the twin covers fully is label; the face's own pixels just around it (where the
// twin draws nothing) are what the label is read against. Where the twin draws and the face does
// not, the words have run off their picture.
LabelFigures measure_label(const Pixels& f, const Pixels& twin) {
  LabelFigures out{f.w, f.h, twin.w, twin.h, 0, std::nullopt};
  // The comparison goes pixel by pixel on one grid, so for unequal sizes only the sizes are
  // reported.
  if (f.w != twin.w || f.h != twin.h) return out;
  constexpr int kRing = 3;  // px
  std::vector<double> ratios;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      // Half opacity is the limit on both sides, so the soft edge of a letter or a face is not
      // counted as run off.
      if (twin.at(x, y)[3] >= 128 && f.at(x, y)[3] < 128) ++out.off;
      // Only nearly opaque pixels are used, because a blended edge has neither the label's colour
      // nor the face's. The label's colour is read from the face, not the twin.
      if (twin.at(x, y)[3] < 250 || f.at(x, y)[3] < 250) continue;
      const double label = relative_luminance(f.at(x, y));
      for (int dy = -kRing; dy <= kRing; ++dy)
        for (int dx = -kRing; dx <= kRing; ++dx) {
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= f.w || qy >= f.h) continue;
          // The twin must be wholly clear here, or the soft edge of a letter would pass for
          // background. The square is 7 x 7, so a label pixel adds up to 48 ratios.
          if (twin.at(qx, qy)[3] != 0 || f.at(qx, qy)[3] < 250) continue;
          ratios.push_back(contrast_ratio(label, relative_luminance(f.at(qx, qy))));
        }
    }
  if (ratios.empty()) return out;
  // The worst few pixels around the letters decide; a stray one does not.
  const std::size_t k = ratios.size() / 50;
  // Puts the k-th smallest in place without a full sort. Of 2000 ratios k is 40, so the 40 lowest
  // are passed over; with fewer than 50 the very lowest decides.
  std::nth_element(ratios.begin(), ratios.begin() + k, ratios.end());
  out.ratio = ratios[k];
  return out;
}

const std::pair<PictureMemo::Key, std::string>* ImageCache::file(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    std::optional<std::pair<PictureMemo::Key, std::string>> read;
    if (const platform::ImageInfo* info = pack_.image(name)) {
      std::ifstream in(info->file, std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // A stream that did not open is neither good nor at its end, so an empty entry is stored for
      // it.
      if (in.good() || in.eof()) {
        const PictureMemo::Key key{std::hash<std::string_view>{}(bytes), bytes.size()};
        read.emplace(key, std::move(bytes));
      }
    }
    it = files_.emplace(name, std::move(read)).first;
  }
  // The pointer stays good while other names are added, since map entries do not move and none is
  // erased; first_ink and label rely on this.
  return it->second ? &*it->second : nullptr;
}

const Pixels* ImageCache::pixels(const std::string& name) {
  const auto* f = file(name);
  if (!f) return nullptr;
  auto it = memo_.pixels.find(f->first);
  if (it == memo_.pixels.end()) {
    std::optional<Pixels> decoded = read_png(std::string_view(f->second));
    it = memo_.pixels
             .emplace(f->first,
                      decoded ? std::make_shared<const Pixels>(std::move(*decoded)) : nullptr)
             .first;
  }
  return it->second.get();
}

const InkMask* ImageCache::ink(const std::string& name) {
  const auto* f = file(name);
  if (!f) return nullptr;
  auto it = memo_.masks.find(f->first);
  if (it == memo_.masks.end()) {
    std::shared_ptr<InkMask> mask;
    // Its ink is all that is kept of a picture decoded only for it: a pack's pictures decoded all
    // at once take gigabytes.
    const auto whole = memo_.pixels.find(f->first);
    std::optional<Pixels> decoded;
    const Pixels* p = nullptr;
    if (whole != memo_.pixels.end()) {
      // Null when pixels() has already failed on these bytes; the mask is then stored as null
      // without another try.
      p = whole->second.get();
    } else if ((decoded = read_png(std::string_view(f->second)))) {
      p = &*decoded;
    }
    if (p) {
      mask = std::make_shared<InkMask>();
      mask->w = p->w, mask->h = p->h;
      mask->inked.assign(static_cast<std::size_t>(p->w) * p->h, false);
      // The box starts inside out, so the first inked pixel sets all four sides. If x1 is still -1
      // at the end, nothing was inked and the box stays empty.
      int x0 = p->w, y0 = p->h, x1 = -1, y1 = -1;
      for (int y = 0; y < p->h; ++y)
        for (int x = 0; x < p->w; ++x)
          if (p->at(x, y)[3] >= kInkAlpha) {
            mask->inked[static_cast<std::size_t>(y) * p->w + x] = true;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
          }
      if (x1 >= 0) mask->box = std::array<int, 4>{x0, y0, x1, y1};
    }
    it = memo_.masks.emplace(f->first, std::move(mask)).first;
  }
  return it->second.get();
}

std::optional<platform::Rect> ImageCache::ink_box(const std::string& name) {
  const platform::ImageInfo* info = pack_.image(name);
  const InkMask* m = ink(name);
  if (!info || !m || !m->box || m->w <= 0 || m->h <= 0 || info->w <= 0 || info->h <= 0)
    return std::nullopt;
  const auto [x0, y0, x1, y1] = *m->box;
  // Design units per pixel. The box includes its last pixel, hence the + 1: columns 20 to 59 are
  // 40 pixels wide.
  const double sx = info->w / m->w, sy = info->h / m->h;
  return platform::Rect{x0 * sx - info->rx, y0 * sy - info->ry, (x1 + 1 - x0) * sx,
                        (y1 + 1 - y0) * sy};
}

std::optional<LabelFigures> ImageCache::label(const std::string& face, const std::string& twin) {
  const auto* f = file(face);
  const auto* t = file(twin);
  if (!f || !t) return std::nullopt;
  const std::pair<PictureMemo::Key, PictureMemo::Key> key{f->first, t->first};
  auto it = memo_.labels.find(key);
  if (it == memo_.labels.end()) {
    std::optional<LabelFigures> figures;
    // Decoded here and not through pixels(), which would keep both pictures whole in the memo. The
    // twin is decoded only if the face was.
    const std::optional<Pixels> face_px = read_png(std::string_view(f->second));
    const std::optional<Pixels> twin_px =
        face_px ? read_png(std::string_view(t->second)) : std::nullopt;
    if (face_px && twin_px) figures = measure_label(*face_px, *twin_px);
    it = memo_.labels.emplace(key, figures).first;
  }
  return it->second;
}

// The key lists the pictures in the order given, because the answer holds indexes into that order.
// An empty list gives an empty result, not nullptr.
std::shared_ptr<const std::vector<int>> ImageCache::first_ink(
    const std::vector<std::string>& names) {
  std::vector<PictureMemo::Key> key;
  std::vector<const InkMask*> masks;
  for (const std::string& name : names) {
    const auto* f = file(name);
    const InkMask* m = ink(name);
    if (!f || !m) return nullptr;
    key.push_back(f->first);
    masks.push_back(m);
  }
  auto it = memo_.first_inks.find(key);
  if (it == memo_.first_inks.end()) {
    auto owners = std::make_shared<std::vector<int>>();
    if (!masks.empty()) {
      const int w = masks[0]->w, h = masks[0]->h;
      owners->assign(static_cast<std::size_t>(w) * h, -1);
      for (std::size_t i = 0; i < masks.size(); ++i) {
        const InkMask& m = *masks[i];
        // The first picture sets the size. One of another size, or without ink, is passed over and
        // its index never appears in the result.
        if (m.w != w || m.h != h || !m.box) continue;
        const auto [x0, y0, x1, y1] = *m.box;
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            int& v = (*owners)[static_cast<std::size_t>(y) * w + x];
            // Only a pixel still at -1 is taken, so where pictures 0 and 2 both have ink the
            // answer stays 0.
            if (v < 0 && m.at(x, y)) v = static_cast<int>(i);
          }
      }
    }
    it = memo_.first_inks.emplace(std::move(key), std::move(owners)).first;
  }
  return it->second;
}

}  // namespace lumisa::lint
