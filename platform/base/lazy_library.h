#pragma once

// Libraries that the first screen does not need (libcurl, Pango and cairo, SDL_image) are not
// linked: each takes tens of other libraries with it, and loading them was most of the time to the
// first frame. The program instead defines the few functions it calls of each, as forwarders that
// call the real function in the library once it is open. The code that uses a library is written
// as usual, against its own header, which also checks every forwarder's signature.
//
//   LUMISA_LAZY_LIBRARY(curl_library, LUMISA_SONAME_CURL)
//   LUMISA_LAZY_FUNCTION(curl_library, void, curl_easy_cleanup, (CURL * easy), (easy))
//
// A missing library turns off the feature it serves, never the program: the code that uses one
// asks available() first and, when it says no, goes on without (the caller says so once).
// available() opens the library and finds every function the program forwards to it, so a library
// too old to have one of them counts as missing too. A forwarder called without available() having
// said yes is a fault of ours and ends the program with a message naming it. The loaded library is
// process state, as a linked one is, so each is one function-local object.

#include <string>
#include <vector>

namespace lumisa::platform {

class LazyLibrary {
 public:
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Notes a function that available() must find (each forwarder does, before main).
  bool expect(const char* symbol);
  // Opens the library if it is not open yet and finds every expected function (safe from any
  // thread); false with `error` ("cannot load libcurl.so.4: ...", "libcurl.so.4 has no
  // curl_easy_init") when it cannot.
  bool available(std::string* error = nullptr);
  // The address of `symbol`, which available() has found.
  void* require(const char* symbol);
  const char* soname() const { return soname_; }

 private:
  const char* soname_;
  void* handle_ = nullptr;
  std::vector<const char*> expected_;
  std::string error_;
  bool tried_ = false;
};

}  // namespace lumisa::platform

#define LUMISA_LAZY_LIBRARY(getter, soname)                 \
  static ::lumisa::platform::LazyLibrary& getter() {        \
    static ::lumisa::platform::LazyLibrary library(soname); \
    return library;                                         \
  }

// The name of a function the library must have, for a forwarder written out by hand.
#define LUMISA_LAZY_EXPECT(getter, name) \
  [[maybe_unused]] static const bool lumisa_expects_##name = getter().expect(#name);

#define LUMISA_LAZY_FUNCTION(getter, ret, name, params, args)                         \
  LUMISA_LAZY_EXPECT(getter, name)                                                    \
  extern "C" ret(name) params {                                                       \
    using Function = ret(*) params;                                                   \
    static const Function real = reinterpret_cast<Function>(getter().require(#name)); \
    return real args;                                                                 \
  }
