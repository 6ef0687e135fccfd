#pragma once

// The pixels of the pack's pictures, for the checks that look at what is drawn rather than at a
// picture's box: where its ink lies, and how a label stands out from the face it is printed on.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::lint {

struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // straight (not premultiplied) alpha, row by row

  const std::uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
  }
};

// Decodes a PNG file; nullopt when it cannot be read.
std::optional<Pixels> read_png(const std::string& file);

// Relative luminance of an sRGB colour, and the contrast ratio of two luminances (1 .. 21), as
// the rule for readable text defines them.
double relative_luminance(const std::uint8_t* rgb);
double contrast_ratio(double luminance_a, double luminance_b);

// Pictures of one pack, decoded once each.
class ImageCache {
 public:
  explicit ImageCache(const platform::AssetPack& pack) : pack_(pack) {}

  // nullptr when the pack has no such image or its file does not decode.
  const Pixels* pixels(const std::string& name);
  // The box of the picture's ink (pixels at least faintly opaque) in design units around its
  // registration point; none for a picture that draws nothing or does not decode.
  std::optional<platform::Rect> ink_box(const std::string& name);
  // Lets go of a picture's pixels: a pack's pictures decoded all at once take gigabytes.
  void forget(const std::string& name) { pixels_.erase(name); }

 private:
  const platform::AssetPack& pack_;
  std::map<std::string, std::optional<Pixels>, std::less<>> pixels_;
  std::map<std::string, std::optional<platform::Rect>, std::less<>> ink_;
};

}  // namespace lumisa::lint
