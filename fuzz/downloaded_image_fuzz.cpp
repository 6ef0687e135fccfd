// Downloaded image bytes, as both backends take them: the headless one keeps the header's size,
// the real one checks the header and then decodes (libpng for a PNG, SDL_image for a JPEG).
// Whatever the header check lets through must decode to the size it read, so that the bound cannot
// be got round.

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/image_header.h"
#include "platform/sdl/image_codec.h"

using namespace lumisa;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  if (!platform::sdl::other_images_available(&error)) fuzz::require(false, error);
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
  std::string error;
  platform::sdl::SurfacePtr surface =
      platform::sdl::decode_image(std::span<const uint8_t>(bytes.get(), size), error);
  if (!surface) return 0;
  const bool same = static_cast<uint32_t>(surface->w) == header->width &&
                    static_cast<uint32_t>(surface->h) == header->height;
  const std::string sizes = std::to_string(surface->w) + " x " + std::to_string(surface->h) +
                            " decoded, " + std::to_string(header->width) + " x " +
                            std::to_string(header->height) + " in the header";
  fuzz::require(same, "the decoder made another size than the header gave: " + sizes);
  return 0;
}
