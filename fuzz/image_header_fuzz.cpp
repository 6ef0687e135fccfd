// Image headers from the network: any bytes give no size or a size, read without a step past the
// end of the buffer, and the bound check refuses exactly the sizes past 4096 pixels.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/image_header.h"

using namespace lumisa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that a read past the end is caught.
  auto bytes = std::make_unique<uint8_t[]>(size);
  if (size) std::memcpy(bytes.get(), data, size);
  const std::span<const uint8_t> span(bytes.get(), size);
  const auto read = platform::read_image_size(span);
  if (read) fuzz::require(read->width >= 1 && read->height >= 1, "an image with no size");
  std::string why;
  const auto checked = platform::checked_image_size(span, why);
  fuzz::require(checked.has_value() == (read && read->width <= platform::kMaxImagePixels &&
                                        read->height <= platform::kMaxImagePixels),
                "the check and the header disagree");
  if (!checked) fuzz::require(!why.empty(), "a refusal with no reason");
  return 0;
}
