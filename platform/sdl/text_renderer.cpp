#include "platform/sdl/text_renderer.h"

// Pango, cairo and GLib are opened with the first text drawn: every function of theirs called here
// has its forwarder in lazy_pango.cpp (a new one fails to link until it has).

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace lumisa::platform::sdl {

const char* font_family_for(const std::string& font) {
  return font == "arabic" ? "Amiri" : "DejaVu Sans,Sans";
}

namespace {

struct AttrListDeleter {
  void operator()(PangoAttrList* l) const { pango_attr_list_unref(l); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

void add_attr(PangoAttrList* list, PangoAttribute* attr, size_t start, size_t end) {
  attr->start_index = static_cast<guint>(start);
  attr->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attr);
}

guint16 channel16(uint32_t rgb, int shift) {
  return static_cast<guint16>(((rgb >> shift) & 0xff) * 257);
}

// cairo writes premultiplied alpha; SDL's blending wants it straight.
void unpremultiply(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 0 || a == 255) continue;
      const uint32_t r = std::min<uint32_t>(255, (((p >> 16) & 0xff) * 255 + a / 2) / a);
      const uint32_t g = std::min<uint32_t>(255, (((p >> 8) & 0xff) * 255 + a / 2) / a);
      const uint32_t b = std::min<uint32_t>(255, ((p & 0xff) * 255 + a / 2) / a);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

}  // namespace

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() {
  if (context_) g_object_unref(context_);
  if (font_map_) g_object_unref(font_map_);
}

SurfacePtr TextRenderer::render(const TextField& field, double scale) {
  const Rect box = field.own_bounds();
  // Bounded before the casts: a box or a scale from anywhere never asks for a surface past
  // 4096 pixels either way (nor overflows an int).
  constexpr double kMaxPixels = 4096;
  const double wd = std::ceil(box.w * scale), hd = std::ceil(box.h * scale);
  if (!(wd > 0 && hd > 0 && wd <= kMaxPixels && hd <= kMaxPixels)) return nullptr;
  const int w = static_cast<int>(wd);
  const int h = static_cast<int>(hd);
  // Pango (and fontconfig reading its configuration) comes with the first text drawn, not with
  // the first frame: the title screen has none.
  if (!context_) {
    font_map_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(font_map_);
  }

  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  SDL_memset(surface->pixels, 0, static_cast<size_t>(surface->pitch) * h);

  std::string text;
  std::unique_ptr<PangoAttrList, AttrListDeleter> attrs(pango_attr_list_new());
  for (const TextRun& run : field.runs()) {
    const size_t start = text.size();
    text += run.text;
    const size_t end = text.size();
    if (start == end) continue;
    const TextStyle& s = run.style;
    add_attr(
        attrs.get(),
        pango_attr_size_new_absolute(static_cast<int>(std::lround(s.size * scale * PANGO_SCALE))),
        start, end);
    add_attr(attrs.get(), pango_attr_weight_new(s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL),
             start, end);
    add_attr(attrs.get(), pango_attr_style_new(s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL),
             start, end);
    if (s.underline)
      add_attr(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
    add_attr(attrs.get(),
             pango_attr_foreground_new(channel16(s.color, 16), channel16(s.color, 8),
                                       channel16(s.color, 0)),
             start, end);
  }
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // Byte offsets of the attributes no longer hold once invalid bytes are replaced, so such
    // a text is drawn in the base style only.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    text = valid;
    g_free(valid);
    attrs.reset(pango_attr_list_new());
    const TextStyle& s = field.base_style();
    add_attr(
        attrs.get(),
        pango_attr_size_new_absolute(static_cast<int>(std::lround(s.size * scale * PANGO_SCALE))),
        0, text.size());
    add_attr(attrs.get(),
             pango_attr_foreground_new(channel16(s.color, 16), channel16(s.color, 8),
                                       channel16(s.color, 0)),
             0, text.size());
  }

  std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> target(cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_ARGB32, w, h, surface->pitch));
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(target.get()));

  if (const auto bg = field.background()) {
    const double r = std::min({12.0 * scale, w / 2.0, h / 2.0});
    cairo_new_sub_path(cr.get());
    cairo_arc(cr.get(), w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr.get(), w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr.get(), r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr.get(), r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr.get());
    cairo_set_source_rgb(cr.get(), ((*bg >> 16) & 0xff) / 255.0, ((*bg >> 8) & 0xff) / 255.0,
                         (*bg & 0xff) / 255.0);
    cairo_fill(cr.get());
  }

  const bool arabic = field.font() == "arabic";
  // Alignment stays physical (left means left) in both directions: with auto-direction Pango
  // would swap left and right in right-to-left paragraphs.
  pango_context_set_base_dir(
      context_, arabic || field.right_to_left() ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  pango_cairo_update_context(cr.get(), context_);
  std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_layout_new(context_));
  pango_layout_set_auto_dir(layout.get(), FALSE);

  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font_family_for(field.font()));
  pango_font_description_set_absolute_size(desc, field.base_style().size * scale * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);

  pango_layout_set_width(layout.get(), w * PANGO_SCALE);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  switch (field.align()) {
    case TextAlign::Left:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
      break;
    case TextAlign::Center:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
      break;
    case TextAlign::Right:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
      break;
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  pango_layout_set_attributes(layout.get(), attrs.get());

  pango_cairo_show_layout(cr.get(), layout.get());
  cairo_surface_flush(target.get());
  cr.reset();
  target.reset();
  unpremultiply(surface.get());
  return surface;
}

}  // namespace lumisa::platform::sdl
