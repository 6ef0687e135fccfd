#include "platform/base/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace lumisa::platform {

namespace {
// One lock for every library: opening one is rare, and dlopen takes the loader's own lock anyway.
std::mutex& open_lock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

bool LazyLibrary::expect(const char* symbol) {
  std::lock_guard<std::mutex> hold(open_lock());
  expected_.push_back(symbol);
  return true;
}

bool LazyLibrary::available(std::string* error) {
  std::lock_guard<std::mutex> hold(open_lock());
  if (!tried_) {
    tried_ = true;
    // Local: the program's own forwarders keep their names; the library is reached through them.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      error_ = std::string("cannot load ") + soname_ + ": " + (why ? why : "unknown error");
    }
    for (const char* symbol : expected_) {
      // Searches the library and the libraries it depends on, never the program's own forwarders.
      if (handle_ && !dlsym(handle_, symbol)) {
        error_ = std::string(soname_) + " has no " + symbol;
        dlclose(handle_);
        handle_ = nullptr;
      }
    }
  }
  if (!handle_ && error) *error = error_;
  return handle_ != nullptr;
}

void* LazyLibrary::require(const char* symbol) {
  void* address = nullptr;
  if (available()) address = dlsym(handle_, symbol);
  if (!address) {
    std::fprintf(stderr, "lumisa: %s called without %s, which is not available (%s)\n", symbol,
                 soname_, error_.c_str());
    std::abort();
  }
  return address;
}

}  // namespace lumisa::platform
