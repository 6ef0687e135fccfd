// Artwork: SVG sources drawn by our designers, rendered with librsvg. The
// SVG's width and height in px are its size in design units.
#pragma once

#include <filesystem>

namespace lumisa::pack {

struct ArtPictureResult {
  int width_px = 0;
  int height_px = 0;
  double width = 0;  // design units, as the SVG states them
  double height = 0;
};

// Renders `svg` into `png` at px_per_unit pixels per design unit. Throws
// SourceError naming the SVG when it cannot be read, has no absolute size or
// fails to render.
ArtPictureResult render_svg(const std::filesystem::path& svg, const std::filesystem::path& png,
                            double px_per_unit);

struct Registration {
  double rx = 0;
  double ry = 0;
};

// The registration point from an optional sidecar {"rx":..,"ry":..}, in
// design units from the top-left; the centre when the sidecar does not exist.
// Throws SourceError naming the sidecar when it is malformed.
Registration read_registration(const std::filesystem::path& sidecar, double width, double height);

}  // namespace lumisa::pack
