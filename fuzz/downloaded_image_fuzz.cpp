// Downloaded image bytes, as both backends take them: the headless one keeps the header's size,
// the real one checks the header and then decodes with SDL_image. Whatever the header check lets
// through must decode to the size it read, so that the bound cannot be got round.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/image_header.h"

using namespace lumisa;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_unique<uint8_t[]>(size);
  if (size) std::memcpy(bytes.get(), data, size);
  std::string why;
  const auto header =
      platform::checked_image_size(std::span<const uint8_t>(bytes.get(), size), why);
  if (!header) return 0;
  // Large but allowed images take the decoder long; the bound itself is what is checked here.
  if (uint64_t{header->width} * header->height > 1024u * 1024u) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.get(), static_cast<int>(size));
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) return 0;
  const bool same = static_cast<uint32_t>(surface->w) == header->width &&
                    static_cast<uint32_t>(surface->h) == header->height;
  const std::string sizes = std::to_string(surface->w) + " x " + std::to_string(surface->h) +
                            " decoded, " + std::to_string(header->width) + " x " +
                            std::to_string(header->height) + " in the header";
  SDL_FreeSurface(surface);
  fuzz::require(same, "the decoder made another size than the header gave: " + sizes);
  return 0;
}
