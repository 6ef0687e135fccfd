#pragma once

// Downloaded images made drawable. The bytes come from the network, so the picture's size is read
// from its header before anything is decoded: a small file that would decode into a huge picture
// is refused without ever being decoded. Only PNG and JPEG are taken.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform {

inline constexpr uint32_t kMaxDownloadedImageSide = 2048;

class DownloadedImages {
 public:
  // `decode` is the backend's registration: makes the bytes drawable under a name, giving the
  // size in design units; false where they are no image.
  using Decode = std::function<bool(const std::string& name, const std::vector<uint8_t>& bytes,
                                    double& w, double& h)>;
  explicit DownloadedImages(Decode decode) : decode_(std::move(decode)) {}

  // A picture of `bytes` drawn under `asset`, with its natural bounds from its top-left corner;
  // nullptr where the bytes are no PNG or JPEG, or either side is over 2048 pixels, or the
  // backend cannot decode them. Registering under the same asset again replaces the image.
  std::shared_ptr<Picture> make_picture(const std::string& asset, const std::vector<uint8_t>& bytes,
                                        std::string name = {});

 private:
  Decode decode_;
};

}  // namespace lumisa::platform
