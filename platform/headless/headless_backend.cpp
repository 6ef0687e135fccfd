/*
 * Keeps fake time, a queue of injected input handed out first in, first out, and the sizes of
 * registered images. wait_until moves the clock before it tells the audio device, which works out
 * from that clock which sounds have ended.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

#include "platform/base/image_header.h"

namespace lumisa::platform {

HeadlessBackend::HeadlessBackend(const AssetPack& pack, Trace& trace)
    : sounds_(pack), http_(trace) {}

bool HeadlessBackend::poll_input(InputEvent& event) {
  if (input_.empty()) return false;
  event = input_.front();
  input_.pop_front();
  return true;
}

void HeadlessBackend::wait_until(double ms) {
  clock_.now_ms = std::max(clock_.now_ms, ms);
  audio_.time_moved();
}

bool HeadlessBackend::screenshot(const Stage&, const std::filesystem::path&, std::string& error) {
  error = "screenshot needs the real backend";
  return false;
}

bool HeadlessBackend::register_image(const std::string& name, const std::vector<uint8_t>& bytes,
                                     double& w, double& h) {
  std::string why;
  const auto size = checked_image_size(bytes, why);
  // A refused image leaves `w`, `h` and images_ as they were; a repeated name replaces the earlier
  // size.
  if (!size) return false;
  w = size->width;
  h = size->height;
  images_[name] = {w, h};
  gate_.redraw();  // a picture already showing this name changes with it
  return true;
}

}  // namespace lumisa::platform
