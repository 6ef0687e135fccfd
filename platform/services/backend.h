#pragma once

// What a backend (SDL or headless) gives the main loop.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/geometry.h"
#include "platform/services/http.h"
#include "platform/services/keys.h"
#include "platform/services/links.h"

namespace lumisa::platform {

class Stage;
class AssetPack;

enum class InputKind { Press, Move, Release, Key, Quit, Drop };

struct InputEvent {
  InputKind kind = InputKind::Move;
  Point point;  // design units
  Key key = Key::Other;
  std::vector<std::filesystem::path> dropped = {};  // Drop: the files and folders, in one drop
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Next pending input, false when none is left for this loop turn.
  virtual bool poll_input(InputEvent& event) = 0;
  // Input made by a script, passed through the same path as a person's (the real backend posts it
  // as platform events, so it goes through the same mapping).
  virtual void inject(const InputEvent& event) = 0;
  // Milliseconds since the backend started: real time, or fake time in headless runs.
  virtual double now_ms() const = 0;
  // Real backend: sleeps until `ms` (or until a sound ends, which the loop hands on at once);
  // headless: moves fake time there.
  virtual void wait_until(double ms) = 0;
  // The main loop's sleep between turns: until `ms` (infinity for no limit), or until input, a
  // sound's end or anything else that the next turn must see arrives, whichever comes first.
  virtual void wait_for_input_until(double ms) {
    if (std::isfinite(ms)) wait_until(ms);
  }
  virtual void present(const Stage& stage) = 0;
  // False with `error` set where the backend cannot draw.
  virtual bool screenshot(const Stage& stage, const std::filesystem::path& file,
                          std::string& error) = 0;
  virtual AudioDevice& audio_device() = 0;
  virtual SoundLoader& sound_loader() = 0;
  virtual HttpClient& http() = 0;
  // Makes a downloaded image drawable under `name`; false where the bytes are no image. `w`, `h`
  // get its size in design units.
  virtual bool register_image(const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                              double& h) = 0;
  // How this backend opens a web address for a person's run; nullptr for the system's browser
  // (SystemLinkOpener). The browser backend opens it in the page's own browser.
  virtual std::unique_ptr<LinkOpener> make_link_opener(Trace& trace, DebugLog& log) {
    (void)trace;
    (void)log;
    return nullptr;
  }
};

}  // namespace lumisa::platform
