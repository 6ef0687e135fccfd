// Pango, cairo and the GLib functions text drawing uses, opened when the first text field is drawn
// (platform/base/lazy_library.h). The rest are found through pangocairo, which depends on them all.

#include <pango/pangocairo.h>

#include "platform/base/lazy_library.h"
#include "platform/sdl/lazy_libraries.h"

// Ties each C function listed below to pango_library, so that text drawing calls it by its usual
// name. A line gives the return type, the name, the parameters with their types and then the bare
// arguments to pass on, so the last two lists must agree in names and order. The types have to
// match the declarations in pangocairo.h. None of these functions takes a variable argument list,
// so one macro serves them all, with no forwarder written by hand as curl_easy_setopt needs. The
// lines stand at global scope, where the C headers declare the same names.
LUMISA_LAZY_LIBRARY(pango_library, LUMISA_SONAME_PANGOCAIRO)

#define LUMISA_PANGO(ret, name, params, args) \
  LUMISA_LAZY_FUNCTION(pango_library, ret, name, params, args)

LUMISA_PANGO(PangoFontMap*, pango_cairo_font_map_new, (void), ())
LUMISA_PANGO(PangoContext*, pango_font_map_create_context, (PangoFontMap * map), (map))
LUMISA_PANGO(void, pango_cairo_update_context, (cairo_t * cr, PangoContext* context), (cr, context))
LUMISA_PANGO(void, pango_cairo_show_layout, (cairo_t * cr, PangoLayout* layout), (cr, layout))
LUMISA_PANGO(void, pango_context_set_base_dir, (PangoContext * context, PangoDirection direction),
             (context, direction))
LUMISA_PANGO(PangoAttrList*, pango_attr_list_new, (void), ())
LUMISA_PANGO(void, pango_attr_list_unref, (PangoAttrList * list), (list))
LUMISA_PANGO(void, pango_attr_list_insert, (PangoAttrList * list, PangoAttribute* attr),
             (list, attr))
LUMISA_PANGO(PangoAttribute*, pango_attr_foreground_new, (guint16 r, guint16 g, guint16 b),
             (r, g, b))
LUMISA_PANGO(PangoAttribute*, pango_attr_size_new_absolute, (int size), (size))
LUMISA_PANGO(PangoAttribute*, pango_attr_style_new, (PangoStyle style), (style))
LUMISA_PANGO(PangoAttribute*, pango_attr_underline_new, (PangoUnderline underline), (underline))
LUMISA_PANGO(PangoAttribute*, pango_attr_weight_new, (PangoWeight weight), (weight))
LUMISA_PANGO(PangoFontDescription*, pango_font_description_new, (void), ())
LUMISA_PANGO(void, pango_font_description_free, (PangoFontDescription * desc), (desc))
LUMISA_PANGO(void, pango_font_description_set_absolute_size,
             (PangoFontDescription * desc, double size), (desc, size))
LUMISA_PANGO(void, pango_font_description_set_family,
             (PangoFontDescription * desc, const char* family), (desc, family))
LUMISA_PANGO(PangoLayout*, pango_layout_new, (PangoContext * context), (context))
LUMISA_PANGO(void, pango_layout_set_alignment, (PangoLayout * layout, PangoAlignment alignment),
             (layout, alignment))
LUMISA_PANGO(void, pango_layout_set_attributes, (PangoLayout * layout, PangoAttrList* attrs),
             (layout, attrs))
LUMISA_PANGO(void, pango_layout_set_auto_dir, (PangoLayout * layout, gboolean auto_dir),
             (layout, auto_dir))
LUMISA_PANGO(void, pango_layout_set_font_description,
             (PangoLayout * layout, const PangoFontDescription* desc), (layout, desc))
LUMISA_PANGO(void, pango_layout_set_text, (PangoLayout * layout, const char* text, int length),
             (layout, text, length))
LUMISA_PANGO(void, pango_layout_set_width, (PangoLayout * layout, int width), (layout, width))
LUMISA_PANGO(void, pango_layout_set_wrap, (PangoLayout * layout, PangoWrapMode wrap),
             (layout, wrap))
LUMISA_PANGO(cairo_t*, cairo_create, (cairo_surface_t * target), (target))
LUMISA_PANGO(void, cairo_destroy, (cairo_t * cr), (cr))
LUMISA_PANGO(cairo_surface_t*, cairo_image_surface_create_for_data,
             (unsigned char* data, cairo_format_t format, int width, int height, int stride),
             (data, format, width, height, stride))
LUMISA_PANGO(void, cairo_surface_destroy, (cairo_surface_t * surface), (surface))
LUMISA_PANGO(void, cairo_surface_flush, (cairo_surface_t * surface), (surface))
LUMISA_PANGO(void, g_free, (gpointer memory), (memory))
LUMISA_PANGO(void, g_object_unref, (gpointer object), (object))
LUMISA_PANGO(gchar*, g_utf8_make_valid, (const gchar* text, gssize length), (text, length))
LUMISA_PANGO(gboolean, g_utf8_validate, (const gchar* text, gssize length, const gchar** end),
             (text, length, end))
LUMISA_PANGO(void, cairo_new_sub_path, (cairo_t * cr), (cr))
LUMISA_PANGO(void, cairo_arc,
             (cairo_t * cr, double xc, double yc, double radius, double angle1, double angle2),
             (cr, xc, yc, radius, angle1, angle2))
LUMISA_PANGO(void, cairo_close_path, (cairo_t * cr), (cr))
LUMISA_PANGO(void, cairo_rectangle, (cairo_t * cr, double x, double y, double w, double h),
             (cr, x, y, w, h))
LUMISA_PANGO(void, cairo_set_source_rgb, (cairo_t * cr, double r, double g, double b),
             (cr, r, g, b))
LUMISA_PANGO(void, cairo_set_source_rgba, (cairo_t * cr, double r, double g, double b, double a),
             (cr, r, g, b, a))
LUMISA_PANGO(void, cairo_fill, (cairo_t * cr), (cr))
LUMISA_PANGO(void, cairo_paint, (cairo_t * cr), (cr))
LUMISA_PANGO(void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y))
LUMISA_PANGO(void, cairo_save, (cairo_t * cr), (cr))
LUMISA_PANGO(void, cairo_restore, (cairo_t * cr), (cr))

namespace lumisa::platform::sdl {
// Lets a caller learn that text cannot be drawn before it calls any of the functions above. Many
// of those return void, cairo_fill and pango_layout_set_text among them, and so have no way to
// report that the library could not be opened. Ask here first and leave the drawing out on false,
// rather than start a drawing and look for a failure in its results.
bool pango_library_available(std::string* error) {
  // The accessor is the one named in the LUMISA_LAZY_LIBRARY line and in the LUMISA_PANGO macro,
  // so the answer is about the same library that the functions use. It lives at global scope and
  // is found from inside this namespace by ordinary lookup. The caller's error pointer is handed
  // on as it came.
  return pango_library().available(error);
}
}  // namespace lumisa::platform::sdl
