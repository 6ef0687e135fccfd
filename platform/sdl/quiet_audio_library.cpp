#include "platform/sdl/quiet_audio_library.h"

#include <dlfcn.h>

namespace lumisa::platform::sdl {

namespace {

// The shape of libasound's error handler (snd_lib_error_handler_t in alsa/error.h). Its header is
// not needed for one function, nor is linking it: SDL already has the library loaded.
void ignore_message(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_audio_library() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return;  // an SDL without ALSA, or one that opens it later: nothing to quiet here
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&ignore_message);
  dlclose(alsa);  // only this reference: SDL's keeps the library, and the handler with it
}

}  // namespace lumisa::platform::sdl
