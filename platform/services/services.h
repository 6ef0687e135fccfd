#pragma once

// Everything the app above the platform may use, handed to the root object. No globals: the
// runtime builds one of these per run (a scripted restart builds a new one).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/debug_log.h"
#include "platform/base/random.h"
#include "platform/base/settings.h"
#include "platform/base/trace.h"
#include "platform/scene/layout.h"
#include "platform/scene/stage.h"
#include "platform/services/ads.h"
#include "platform/services/downloaded_images.h"
#include "platform/services/http.h"
#include "platform/services/keys.h"
#include "platform/services/links.h"
#include "platform/services/recording_imports.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"

namespace lumisa::platform {

class Application {
 public:
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  // Ends the app because it cannot go on (a layout it needs cannot be used): the program says
  // why and exits with the status of an app that could not start. The first reason is kept.
  void fail(std::string reason) {
    if (!failure_) failure_ = std::move(reason);
    quit_requested_ = true;
  }
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  bool quit_requested_ = false;
  std::optional<std::string> failure_;
};

struct Services {
  Stage& stage;
  LayoutLibrary& layouts;
  AssetPack& pack;
  Audio& audio;
  StoreProvider& stores;
  HttpClient& http;
  DownloadedImages& images;
  LinkOpener& links;
  KeyHandlers& keys;
  RandomSource& random;
  DebugLog& log;
  Trace& trace;
  AdvertisingExtension& ads;
  const Settings& settings;
  Application& application;
  RecordingImports& imports;
};

// The app's root object, as the runtime sees it.
class AppRoot {
 public:
  virtual ~AppRoot() = default;
  // Called once, inside an event delivery, right after the root is made.
  virtual void launch() = 0;

  // Hooks of the automation driver; the defaults answer "nothing here".
  // The value of an AppState field as the trace writes it; nullopt when there is no such field.
  virtual std::optional<std::string> field_value(std::string_view name) {
    (void)name;
    return std::nullopt;
  }
  // Stage point of entry `index` of gift_list (the centre of its artwork); nullopt when none.
  virtual std::optional<Point> gift_point(int index) {
    (void)index;
    return std::nullopt;
  }
  // The channel of the recitation or tafsir track; the idle channel when nothing plays.
  virtual Channel recitation_channel() { return Channel{}; }
  // Files or folders dropped onto the window (or a script's `drop`), in one delivery.
  virtual void dropped(const std::vector<std::filesystem::path>& paths) { (void)paths; }
};

}  // namespace lumisa::platform
