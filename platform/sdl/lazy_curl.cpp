// libcurl, opened when the first transfer starts (platform/base/lazy_library.h).

#include <curl/curl.h>

#include <cstdarg>

#include "platform/base/lazy_library.h"
#include "platform/sdl/lazy_libraries.h"

LUMISA_LAZY_LIBRARY(curl_library, LUMISA_SONAME_CURL)

LUMISA_LAZY_FUNCTION(curl_library, CURLcode, curl_global_init, (long flags), (flags))
LUMISA_LAZY_FUNCTION(curl_library, void, curl_global_cleanup, (void), ())
LUMISA_LAZY_FUNCTION(curl_library, CURL*, curl_easy_init, (void), ())
LUMISA_LAZY_FUNCTION(curl_library, void, curl_easy_cleanup, (CURL * easy), (easy))
LUMISA_LAZY_FUNCTION(curl_library, const char*, curl_easy_strerror, (CURLcode code), (code))
LUMISA_LAZY_FUNCTION(curl_library, CURLM*, curl_multi_init, (void), ())
LUMISA_LAZY_FUNCTION(curl_library, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
LUMISA_LAZY_FUNCTION(curl_library, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy),
                     (multi, easy))
LUMISA_LAZY_FUNCTION(curl_library, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy),
                     (multi, easy))
LUMISA_LAZY_FUNCTION(curl_library, CURLMcode, curl_multi_perform, (CURLM * multi, int* running),
                     (multi, running))
LUMISA_LAZY_FUNCTION(curl_library, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left),
                     (multi, left))
LUMISA_LAZY_FUNCTION(curl_library, const char*, curl_multi_strerror, (CURLMcode code), (code))

// The two functions that take one argument of a type that depends on the option. libcurl reads it
// by the option's number range (curl.h: CURLOPTTYPE_*), and so does this forwarder, so that it is
// passed on as the type it was given.
// (The names are in brackets: curl.h makes them macros.)
LUMISA_LAZY_EXPECT(curl_library, curl_easy_setopt)
extern "C" CURLcode(curl_easy_setopt)(CURL* easy, CURLoption option, ...) {
  using Function = CURLcode (*)(CURL*, CURLoption, ...);
  static const Function real =
      reinterpret_cast<Function>(curl_library().require("curl_easy_setopt"));
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = real(easy, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = real(easy, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using Callback = void (*)();
    result = real(easy, option, va_arg(args, Callback));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = real(easy, option, va_arg(args, curl_off_t));
  } else {
    result = real(easy, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

LUMISA_LAZY_EXPECT(curl_library, curl_easy_getinfo)
extern "C" CURLcode(curl_easy_getinfo)(CURL* easy, CURLINFO info, ...) {
  using Function = CURLcode (*)(CURL*, CURLINFO, ...);
  static const Function real =
      reinterpret_cast<Function>(curl_library().require("curl_easy_getinfo"));
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);  // always a pointer to where the answer goes
  va_end(args);
  return real(easy, info, out);
}

namespace lumisa::platform::sdl {
bool curl_library_available(std::string* error) {
  return curl_library().available(error);
}
}  // namespace lumisa::platform::sdl
