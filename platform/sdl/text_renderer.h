#pragma once

// Text fields drawn with Pango and cairo. The field's runs become Pango attributes on plain text;
// no markup is ever built, so nothing in a text can reach Pango's markup parser.

#include <SDL.h>

#include <memory>

#include "platform/scene/text_field.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace lumisa::platform::sdl {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Font families: "arabic" fields are set in Amiri, right to left; everything else in DejaVu Sans.
const char* font_family_for(const std::string& font);

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Whether text can be drawn at all (Pango can be opened): the app asks once at start, on a
  // thread of its own, since there is no other way to draw text.
  static bool available(std::string& error);

  // The field's box at `scale` pixels per design unit, ARGB8888 with straight alpha, text in the
  // runs' colours on transparent pixels. nullptr for an empty box.
  SurfacePtr render(const TextField& field, double scale);

 private:
  PangoFontMap* font_map_ = nullptr;  // made with the first text drawn
  PangoContext* context_ = nullptr;
};

}  // namespace lumisa::platform::sdl
