// Verse pictures: the Arabic text of one verse, shaped by Pango with the
// Amiri Quran font, centred in a fixed area on a transparent background.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace lumisa::pack {

// All lengths in design units; the pack stores pictures at px_per_unit.
struct VersePictureStyle {
  double width = 760;
  double height = 120;
  double margin = 4;       // kept clear of ink on every side
  double max_font = 46;    // short verses are drawn this big
  double min_font = 16;    // below this a verse is unreadable for a child: fail instead
  double font_step = 0.5;  // how finely the size shrinks while looking for a fit
  double px_per_unit = 2;
  // Dark indigo: softer than black on the bright backgrounds, still high contrast.
  double red = 0x26 / 255.0, green = 0x2E / 255.0, blue = 0x5E / 255.0;
};

inline constexpr const char* kVerseFontFamily = "Amiri Quran";

struct VersePictureResult {
  int width_px = 0;
  int height_px = 0;
  double font_size = 0;  // design units
  int lines = 0;
};

// Fontconfig's answer for the verse font: its file, so a font update
// rebuilds the pictures. Throws std::runtime_error when the family that
// would be used is not Amiri Quran (fontconfig falls back silently).
std::filesystem::path find_verse_font_file();

// One painter per thread: Pango font maps must not be shared across threads.
class VersePainter {
 public:
  explicit VersePainter(const VersePictureStyle& style);
  ~VersePainter();
  VersePainter(const VersePainter&) = delete;
  VersePainter& operator=(const VersePainter&) = delete;

  // Maps the open tanween, lays the text out right to left, shrinks it until
  // its ink fits inside the margins (wrapping long verses onto balanced lines)
  // and writes the PNG. Throws std::runtime_error naming `name` if no size
  // fits or the font lacks a glyph.
  VersePictureResult paint(std::string_view arabic, const std::filesystem::path& png,
                           const std::string& name);

 private:
  VersePictureStyle style_;
  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
};

}  // namespace lumisa::pack
