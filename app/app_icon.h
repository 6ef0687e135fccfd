#pragma once

// The app's icon as a PNG, built into the program from packaging/lumisa.svg
// (packaging/CMakeLists.txt), for the window: no file to look for at start.

#include <cstddef>
#include <span>

namespace lumisa::app {

extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPng_size;

inline std::span<const unsigned char> app_icon_png() {
  return {kAppIconPng, kAppIconPng_size};
}

}  // namespace lumisa::app
