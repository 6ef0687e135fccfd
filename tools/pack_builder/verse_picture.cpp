#include "verse_picture.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <strings.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "open_tanween.h"
#include "png_output.h"

namespace lumisa::pack {
namespace {

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDestroy {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

struct Fit {
  bool fits = false;
  int lines = 0;
  PangoRectangle ink{};  // Pango units
};

Fit measure(PangoLayout* layout, double max_w, double max_h) {
  Fit fit;
  PangoRectangle logical;
  pango_layout_get_extents(layout, &fit.ink, &logical);
  fit.lines = pango_layout_get_line_count(layout);
  fit.fits = fit.ink.width <= max_w * PANGO_SCALE && fit.ink.height <= max_h * PANGO_SCALE;
  return fit;
}

// Clear space kept between the ink of neighbouring lines, design units.
constexpr double kLineGap = 2.0;

void set_size(PangoLayout* layout, PangoFontDescription* font, double px) {
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
}

// Narrows the layout to the smallest width that keeps its number of lines,
// so that wrapping does not leave one word alone on the last line.
void balance_lines(PangoLayout* layout, double max_w) {
  pango_layout_set_width(layout, static_cast<int>(max_w * PANGO_SCALE));
  const int lines = pango_layout_get_line_count(layout);
  if (lines < 2) return;
  int lo = static_cast<int>(max_w * PANGO_SCALE / lines);
  int hi = static_cast<int>(max_w * PANGO_SCALE);
  while (hi - lo > PANGO_SCALE) {
    const int mid = lo + (hi - lo) / 2;
    pango_layout_set_width(layout, mid);
    if (pango_layout_get_line_count(layout) == lines) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  pango_layout_set_width(layout, hi);
}

// The largest font size (design units) at which the balanced layout's ink
// fits max_w x max_h pixels, leaving the layout at that size; nothing if none
// does. Wrapping makes the fit jump as words change lines, so this walks down
// in steps rather than bisecting. Balanced lines can stand taller than greedy
// ones (marks move between lines), which is why each step balances first.
std::optional<double> largest_fitting_size(PangoLayout* layout, PangoFontDescription* font,
                                           double max_w, double max_h,
                                           const VersePictureStyle& style) {
  const auto fits_at = [&](double size) {
    set_size(layout, font, size * style.px_per_unit);
    balance_lines(layout, max_w);
    return measure(layout, max_w, max_h).fits;
  };
  // Coarse steps first, then fine ones just above the first coarse fit:
  // each step costs a dozen layouts of the verse.
  const double coarse = 4 * style.font_step;
  double found = 0;
  for (double size = style.max_font; size >= style.min_font - 1e-9; size -= coarse) {
    if (fits_at(size)) {
      found = size;
      break;
    }
  }
  if (found == 0 && fits_at(style.min_font)) found = style.min_font;
  if (found == 0) return std::nullopt;
  for (double size = std::min(style.max_font, found + coarse - style.font_step);
       size > found + 1e-9; size -= style.font_step) {
    if (fits_at(size)) return size;
  }
  fits_at(found);  // leave the layout at the size returned
  return found;
}

// True when the ink of two neighbouring lines comes closer than gap_px
// anywhere. Checked on the drawn pixels, per column: line boxes overlap
// all the time in Arabic, only real ink matters.
bool lines_too_close(PangoLayout* layout, int gap_px) {
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const int pad = gap_px + 2;
  const int w = ink.width + 2 * pad;
  const int h = ink.height + 2 * pad;
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> mask(
      cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  const int stride = cairo_image_surface_get_stride(mask.get());
  constexpr int kNone = -1;
  std::vector<int> prev_bottom;  // lowest ink row of the previous line per column
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  bool too_close = false;
  do {
    {
      std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(mask.get()));
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr.get());
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
      PangoRectangle line_ink, line_logical;
      pango_layout_iter_get_line_extents(iter, &line_ink, &line_logical);
      const double x = (line_logical.x / static_cast<double>(PANGO_SCALE)) - ink.x + pad;
      const double y =
          pango_layout_iter_get_baseline(iter) / static_cast<double>(PANGO_SCALE) - ink.y + pad;
      cairo_move_to(cr.get(), x, y);
      pango_cairo_show_layout_line(cr.get(), pango_layout_iter_get_line_readonly(iter));
    }
    cairo_surface_flush(mask.get());
    const unsigned char* data = cairo_image_surface_get_data(mask.get());
    std::vector<int> top(static_cast<std::size_t>(w), kNone);
    std::vector<int> bottom(static_cast<std::size_t>(w), kNone);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (data[y * stride + x] < 32) continue;  // ignore the faintest antialiasing
        if (top[static_cast<std::size_t>(x)] == kNone) top[static_cast<std::size_t>(x)] = y;
        bottom[static_cast<std::size_t>(x)] = y;
      }
    }
    if (!prev_bottom.empty()) {
      for (int x = 0; x < w && !too_close; ++x) {
        const int b = prev_bottom[static_cast<std::size_t>(x)];
        if (b == kNone) continue;
        for (int dx = -gap_px; dx <= gap_px; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= w) continue;
          const int t = top[static_cast<std::size_t>(xx)];
          if (t != kNone && t - b < gap_px) {
            too_close = true;
            break;
          }
        }
      }
    }
    prev_bottom = std::move(bottom);
  } while (!too_close && pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return too_close;
}

// Pango quietly takes a character the font lacks from another font, which
// for a Quranic mark means a wrong-looking mark rather than a missing one.
// Returns a description of the first run not set in the verse font.
std::string fallback_font(PangoLayout* layout, const std::string& text) {
  std::string problem;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (run == nullptr) continue;  // end of a line
    PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
    const char* family = pango_font_description_get_family(used);
    if (family == nullptr || strcasecmp(family, kVerseFontFamily) != 0) {
      const std::string part = text.substr(static_cast<std::size_t>(run->item->offset),
                                           static_cast<std::size_t>(run->item->length));
      char code[16] = "";
      if (!part.empty()) {
        gunichar c = g_utf8_get_char(part.c_str());
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      }
      problem = std::string("the font ") + kVerseFontFamily + " has no glyph for \"" + part +
                "\" (" + code + "), which would be drawn in " + (family ? family : "another font");
    }
    pango_font_description_free(used);
  } while (problem.empty() && pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return problem;
}

}  // namespace

std::filesystem::path find_verse_font_file() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kVerseFontFamily));
  if (pattern == nullptr) throw std::runtime_error("fontconfig cannot parse the font name");
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::filesystem::path file;
  bool right_family = false;
  if (match != nullptr) {
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
      right_family = strcasecmp(reinterpret_cast<const char*>(family), kVerseFontFamily) == 0;
    }
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  if (!right_family || file.empty()) {
    throw std::runtime_error(std::string("the font \"") + kVerseFontFamily +
                             "\" is not installed (Debian package fonts-hosny-amiri)");
  }
  return file;
}

VersePainter::VersePainter(const VersePictureStyle& style) : style_(style) {
  font_map_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(font_map_);
  // Unhinted outlines and metrics: the same text measures the same at any
  // size, which the shrink-to-fit search depends on.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_base_dir(context_, PANGO_DIRECTION_RTL);
}

VersePainter::~VersePainter() {
  g_object_unref(context_);
  g_object_unref(font_map_);
}

VersePictureResult VersePainter::paint(std::string_view arabic, const std::filesystem::path& png,
                                       const std::string& name) {
  const double scale = style_.px_per_unit;
  const int width_px = static_cast<int>(std::lround(style_.width * scale));
  const int height_px = static_cast<int>(std::lround(style_.height * scale));
  const double max_w = (style_.width - 2 * style_.margin) * scale;
  const double max_h = (style_.height - 2 * style_.margin) * scale;

  const std::string text = map_open_tanween(arabic);
  LayoutPtr layout(pango_layout_new(context_));
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  pango_layout_set_width(layout.get(), static_cast<int>(max_w * PANGO_SCALE));
  std::unique_ptr<PangoFontDescription, FontDescriptionFree> font(
      pango_font_description_from_string(kVerseFontFamily));

  // Mushaf typesetting sets lines much closer than the font's own line
  // height, which leaves room for a bigger font; try close spacing first and
  // open it up only where marks of neighbouring lines would touch.
  constexpr double kLineSpacings[] = {0.72, 0.85, 0.0};  // 0: the font's own
  std::optional<double> size;
  Fit fit;
  for (const double spacing : kLineSpacings) {
    pango_layout_set_line_spacing(layout.get(), static_cast<float>(spacing));
    size = largest_fitting_size(layout.get(), font.get(), max_w, max_h, style_);
    if (!size) break;  // spacing does not matter if nothing fits
    fit = measure(layout.get(), max_w, max_h);
    if (fit.lines == 1 || spacing == 0.0 ||
        !lines_too_close(layout.get(), static_cast<int>(std::lround(kLineGap * scale)))) {
      break;
    }
  }
  if (!size) {
    throw std::runtime_error(name + ": the verse does not fit " + std::to_string(style_.width) +
                             " x " + std::to_string(style_.height) +
                             " design units even at font size " + std::to_string(style_.min_font));
  }
  if (pango_layout_get_unknown_glyphs_count(layout.get()) > 0) {
    throw std::runtime_error(name + ": the font " + kVerseFontFamily +
                             " has no glyph for part of the verse");
  }
  if (const std::string other = fallback_font(layout.get(), text); !other.empty()) {
    throw std::runtime_error(name + ": " + other);
  }

  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_px, height_px));
  std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
  // Centre the ink, not the logical box: marks above and below differ from
  // verse to verse, and the picture's registration point is its centre.
  const double ink_cx = (fit.ink.x + fit.ink.width / 2.0) / PANGO_SCALE;
  const double ink_cy = (fit.ink.y + fit.ink.height / 2.0) / PANGO_SCALE;
  const double origin_x = width_px / 2.0 - ink_cx;
  const double origin_y = height_px / 2.0 - ink_cy;

  // The ink must land inside the margins; anything else is a layout bug that
  // would clip letters in the app.
  const double left = origin_x + fit.ink.x / static_cast<double>(PANGO_SCALE);
  const double top = origin_y + fit.ink.y / static_cast<double>(PANGO_SCALE);
  const double right = left + fit.ink.width / static_cast<double>(PANGO_SCALE);
  const double bottom = top + fit.ink.height / static_cast<double>(PANGO_SCALE);
  const double m = style_.margin * scale - 0.5;
  if (left < m || top < m || right > width_px - m || bottom > height_px - m) {
    throw std::runtime_error(name + ": the verse's ink does not fit inside the picture");
  }

  cairo_set_source_rgb(cr.get(), style_.red, style_.green, style_.blue);
  cairo_move_to(cr.get(), origin_x, origin_y);
  pango_cairo_show_layout(cr.get(), layout.get());
  cairo_surface_flush(surface.get());

  // Pango's ink box is computed from glyph outlines; check what was really
  // drawn as well, so a mark the box misses cannot end up clipped.
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  bool touches_edge = false;
  bool any_ink = false;
  for (int y = 0; y < height_px && !touches_edge; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width_px; ++x) {
      if ((row[x] >> 24) == 0) continue;
      any_ink = true;
      if (x == 0 || y == 0 || x == width_px - 1 || y == height_px - 1) touches_edge = true;
    }
  }
  if (!any_ink || touches_edge) {
    throw std::runtime_error(
        name + (any_ink ? ": the verse's ink reaches the picture's edge" : ": nothing was drawn"));
  }
  write_single_colour_png(surface.get(), style_.red, style_.green, style_.blue, png);

  VersePictureResult result;
  result.width_px = width_px;
  result.height_px = height_px;
  result.font_size = *size;
  result.lines = fit.lines;
  return result;
}

}  // namespace lumisa::pack
