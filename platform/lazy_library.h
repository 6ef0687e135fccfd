#pragma once

// Libraries that the first screen does not need (libcurl, Pango and cairo, SDL_image, libsndfile)
// are not linked: each takes tens of other libraries with it, and loading them was most of the
// time to the first frame. The program instead defines the few functions it calls of each, as
// forwarders that open the library the first time one of them is called and then call the real
// function. The code that uses a library is written as usual, against its own header, which also
// checks every forwarder's signature.
//
//   LUMISA_LAZY_LIBRARY(sndfile_library, LUMISA_SONAME_SNDFILE)
//   LUMISA_LAZY_FUNCTION(sndfile_library, int, sf_close, (SNDFILE * f), (f))
//
// A library that cannot be opened, or lacks a function, ends the program with a message naming
// both: the same as a missing library did when it was linked, only later. Code that can carry on
// without the library asks available() first. The loaded library is process state, as a linked
// one is, so each is one function-local object.

#include <string>

namespace lumisa::platform {

class LazyLibrary {
 public:
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the library if it is not open yet (safe from any thread); false with `error` when it
  // cannot be.
  bool available(std::string* error = nullptr);
  // The address of `symbol` in the library (or a library it depends on); ends the program when
  // there is none.
  void* require(const char* symbol);
  const char* soname() const { return soname_; }

 private:
  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
  bool tried_ = false;
};

}  // namespace lumisa::platform

#define LUMISA_LAZY_LIBRARY(getter, soname)                 \
  static ::lumisa::platform::LazyLibrary& getter() {        \
    static ::lumisa::platform::LazyLibrary library(soname); \
    return library;                                         \
  }

#define LUMISA_LAZY_FUNCTION(getter, ret, name, params, args)                         \
  extern "C" ret(name) params {                                                       \
    using Function = ret(*) params;                                                   \
    static const Function real = reinterpret_cast<Function>(getter().require(#name)); \
    return real args;                                                                 \
  }
