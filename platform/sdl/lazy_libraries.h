#pragma once

// Whether each library opened on first use (platform/base/lazy_library.h) can be had: opens it the
// first time, then answers at once. False with `error` naming the library and what is wrong.

#include <string>

namespace lumisa::platform::sdl {

bool curl_library_available(std::string* error);       // lazy_curl.cpp
bool pango_library_available(std::string* error);      // lazy_pango.cpp
bool sdl_image_library_available(std::string* error);  // lazy_sdl_image.cpp

}  // namespace lumisa::platform::sdl
