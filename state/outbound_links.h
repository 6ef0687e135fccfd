#pragma once

// Links that leave the app (the developer page, the banners, the promotion slots), as the screens
// see them: where the build asks for it, an adult's small task comes before the browser opens.

#include <string>

namespace lumisa::state {

class OutboundLinks {
 public:
  virtual ~OutboundLinks() = default;
  virtual void open(const std::string& url) = 0;
};

}  // namespace lumisa::state
