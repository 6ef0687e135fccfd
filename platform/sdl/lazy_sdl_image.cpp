// SDL_image, opened when the first picture other than a PNG is decoded
// (platform/base/lazy_library.h, image_codec.h). SDL itself is linked; SDL_image's own copy of it
// is the same library.

#include <SDL_image.h>

#include "platform/base/lazy_library.h"
#include "platform/sdl/lazy_libraries.h"

LUMISA_LAZY_LIBRARY(sdl_image_library, LUMISA_SONAME_SDL_IMAGE)

LUMISA_LAZY_FUNCTION(sdl_image_library, int, IMG_Init, (int flags), (flags))
LUMISA_LAZY_FUNCTION(sdl_image_library, void, IMG_Quit, (void), ())
LUMISA_LAZY_FUNCTION(sdl_image_library, SDL_Surface*, IMG_Load, (const char* file), (file))
LUMISA_LAZY_FUNCTION(sdl_image_library, SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int free_src),
                     (src, free_src))
LUMISA_LAZY_FUNCTION(sdl_image_library, int, IMG_SavePNG, (SDL_Surface * surface, const char* file),
                     (surface, file))

namespace lumisa::platform::sdl {
bool sdl_image_library_available(std::string* error) {
  return sdl_image_library().available(error);
}
}  // namespace lumisa::platform::sdl
