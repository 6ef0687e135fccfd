#pragma once

// The pixels of the pack's pictures, for the checks that look at what is drawn rather than at a
// picture's box: where its ink lies, and how a label stands out from the face it is printed on.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Decodes a PNG file, or PNG bytes; nullopt when they cannot be read.
std::optional<Pixels> read_png(const std::string& file);
std::optional<Pixels> read_png(std::string_view bytes);

// Relative luminance of an sRGB colour, and the contrast ratio of two luminances (1 .. 21), as
// the rule for readable text defines them.
double relative_luminance(const std::uint8_t* rgb);
double contrast_ratio(double luminance_a, double luminance_b);

// Where a picture draws: its pixels at least faintly opaque (the edge of a soft shadow is not).
struct InkMask {
  int w = 0, h = 0;
  std::vector<bool> inked;  // row by row
  // The box of the inked pixels (x0, y0, x1, y1, inclusive); none for a picture that draws
  // nothing.
  std::optional<std::array<int, 4>> box;

  bool at(int x, int y) const { return inked[static_cast<std::size_t>(y) * w + x]; }
};

// How a face's words, drawn alone in its twin FACE-label, read against the face: the twin's
// pixels that lie where the face draws nothing, and the contrast of the words with the face just
// around them (the worst few pixels decide; none when the words lie on nothing of the face's).
struct LabelFigures {
  int face_w = 0, face_h = 0, twin_w = 0, twin_h = 0;  // px; the figures below need them equal
  int off = 0;
  std::optional<double> ratio;
};
LabelFigures measure_label(const Pixels& face, const Pixels& twin);

// What the checks learn from pictures, kept by each file's bytes: a copy of a pack that holds the
// same files (or the pack linted again in the same process) is not decoded again, and a file that
// is written anew is looked at afresh. Holds the ink of every picture asked for (a bit a pixel)
// and the whole pixels only of those asked for whole.
class PictureMemo {
 public:
  using Key = std::pair<std::size_t, std::size_t>;  // the bytes' hash and length

  std::map<Key, std::shared_ptr<const InkMask>> masks;  // nullptr: does not decode
  std::map<Key, std::shared_ptr<const Pixels>> pixels;
  std::map<std::pair<Key, Key>, std::optional<LabelFigures>> labels;
  std::map<std::vector<Key>, std::shared_ptr<const std::vector<int>>> first_inks;
};

// Pictures of one pack by name, through a memo (its own unless one is given).
class ImageCache {
 public:
  explicit ImageCache(const platform::AssetPack& pack)
      : pack_(pack), own_(std::make_unique<PictureMemo>()), memo_(*own_) {}
  ImageCache(const platform::AssetPack& pack, PictureMemo& memo) : pack_(pack), memo_(memo) {}

  // nullptr when the pack has no such image or its file does not decode.
  const Pixels* pixels(const std::string& name);
  const InkMask* ink(const std::string& name);
  // The box of the picture's ink in design units around its registration point; none for a
  // picture that draws nothing or does not decode.
  std::optional<platform::Rect> ink_box(const std::string& name);
  // The figures of FACE's words in TWIN; none when either does not decode.
  std::optional<LabelFigures> label(const std::string& face, const std::string& twin);
  // Pictures of one size laid on each other: at each pixel, row by row, the index in `names` of
  // the first that inks it, -1 where none does; nullptr when one of them does not decode.
  std::shared_ptr<const std::vector<int>> first_ink(const std::vector<std::string>& names);

 private:
  // The file's bytes (read once a run) and their key; none when the pack has no such image or
  // its file cannot be read.
  const std::pair<PictureMemo::Key, std::string>* file(const std::string& name);

  const platform::AssetPack& pack_;
  std::unique_ptr<PictureMemo> own_;
  PictureMemo& memo_;
  std::map<std::string, std::optional<std::pair<PictureMemo::Key, std::string>>, std::less<>>
      files_;
};

}  // namespace lumisa::lint
