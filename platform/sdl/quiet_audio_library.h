#pragma once

namespace lumisa::platform::sdl {

// On a machine without a sound card SDL's ALSA driver fails, and libasound writes a screen of its
// own errors to stderr before it does; the app says it once, in its own words ("no sound: ...").
// This turns libasound's error output off, when SDL has it loaded (Debian's SDL links it). Call
// before SDL's audio starts.
void quiet_audio_library();

}  // namespace lumisa::platform::sdl
