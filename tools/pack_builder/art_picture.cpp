/*
 * Renders SVG artwork to PNG and finds the point by which a picture is placed. The SVG's own size
 * in design units, times the scale, gives the pixel size; drawing then happens in design units on
 * a scaled cairo context. The registration point uses the same units and falls back to the centre
 * of the width and height passed in. Failures to read or render a source are thrown as SourceError
 * with its path.
 */
#include "art_picture.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "png_output.h"
#include "source_error.h"

namespace lumisa::pack {
namespace {

// These deleters let unique_ptr release the C objects on every way out, including the throws.
struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDestroy {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes ownership of the error and frees it, so the caller must not use the pointer afterwards.
// Null is accepted.
std::string take_message(GError* error) {
  std::string message = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return message;
}

}  // namespace

ArtPictureResult render_svg(const std::filesystem::path& svg, const std::filesystem::path& png,
                            double px_per_unit) {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_file(svg.c_str(), &error));
  if (!handle) throw SourceError(svg, "cannot be read as SVG: " + take_message(error));

  ArtPictureResult result;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &result.width, &result.height) ||
      result.width <= 0 || result.height <= 0) {
    throw SourceError(svg, "needs an absolute width and height (its size in design units)");
  }
  // Rounds up so a partly covered last pixel is kept. The small subtraction absorbs floating-point
  // noise: 100 * 1.1 comes out just above 110 and would otherwise give 111.
  result.width_px = static_cast<int>(std::ceil(result.width * px_per_unit - 1e-6));
  result.height_px = static_cast<int>(std::ceil(result.height * px_per_unit - 1e-6));

  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, result.width_px, result.height_px));
  std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), px_per_unit, px_per_unit);
  const RsvgRectangle viewport{0, 0, result.width, result.height};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
    throw SourceError(svg, "cannot be rendered: " + take_message(error));
  }
  // Cairo needs pending drawing finished before the pixels are read directly.
  cairo_surface_flush(surface.get());
  write_png(surface.get(), png);
  return result;
}

Registration read_registration(const std::filesystem::path& sidecar, double width, double height) {
  Registration reg{width / 2, height / 2};
  std::error_code ec;
  if (!std::filesystem::exists(sidecar, ec)) return reg;
  std::ifstream in(sidecar, std::ios::binary);
  if (!in) throw SourceError(sidecar, "cannot be read");
  // With exceptions off, bad JSON comes back as a discarded value, which becomes an error naming
  // the sidecar.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw SourceError(sidecar, "is not a JSON object");
  for (const char* key : {"rx", "ry"}) {
    if (!doc.contains(key) || !doc.at(key).is_number()) {
      throw SourceError(sidecar, std::string("needs a number \"") + key + "\"");
    }
  }
  reg.rx = doc.at("rx").get<double>();
  reg.ry = doc.at("ry").get<double>();
  return reg;
}

}  // namespace lumisa::pack
