/*
 * Turns image bytes into a scene picture in three steps: a size check on the header, decoding
 * under the asset name, then a node that draws that asset.
 */
#include "platform/services/downloaded_images.h"

#include "platform/base/image_header.h"

namespace lumisa::platform {

std::shared_ptr<Picture> DownloadedImages::make_picture(const std::string& asset,
                                                        const std::vector<uint8_t>& bytes,
                                                        std::string name) {
  const auto size = read_image_size(bytes);
  // A side of 2048 passes and 2049 is refused.
  if (!size || size->width > kMaxDownloadedImageSide || size->height > kMaxDownloadedImageSide)
    return nullptr;
  double w = 0, h = 0;
  if (!decode_ || !decode_(asset, bytes, w, h)) return nullptr;
  auto picture = std::make_shared<Picture>(std::move(name));
  picture->set_asset(asset);
  picture->set_own_bounds(Rect{0, 0, w, h});
  return picture;
}

}  // namespace lumisa::platform
