#pragma once

// The exit panel ExitClipe of the index screen, made with each showing of the index. It asks
// before quitting, and shows three promotion slots whose texts and images its set-up downloads
// from the promotion server while the panel is still hidden. It is a part of the index's own clip,
// shown and hidden in place.
//
// Ordering rules: the set-up runs on the panel's second state and starts all six downloads at
// once; their events arrive one at a time in any order. The three image slots share infoBox, so
// it shows whatever was written last, until the first image placed hides it for good. Every
// transfer is owned here: destroying the panel (or its screen leaving) ends them all, so nothing of
// a download reaches a panel that is gone.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/layout.h"
#include "platform/scene/node.h"
#include "platform/scene/text_field.h"
#include "platform/services/http.h"
#include "state/app_context.h"
#include "state/panel.h"

namespace lumisa::index {

inline constexpr const char* kClickToLoadText = "Click the arrow button to load an image.";
inline constexpr const char* kLoadErrorText =
    "There has been an error loading the image. The server may be busy. Refresh the page and try "
    "again.";
inline constexpr const char* kLoadingStartsText = "Loading starts...";

// "Loading: N KB of M KB." with both numbers whole kilobytes rounded down.
std::string loading_text(uint64_t received, uint64_t total);

// The address of `path` under the promotion server; empty when no server is configured, so that
// the client refuses it and nothing leaves the machine.
std::string promo_address(const std::string& base, const std::string& path);

class ExitPanel : public state::Panel {
 public:
  ExitPanel(state::AppContext& context, platform::Clip& panel);

  // The index's exit button and the back key: stop all sounds, show the panel, play its two
  // animations on from where they stand, hide the advertising banner.
  void open();

 private:
  // One promotion slot, k = 1..3.
  struct Slot {
    int k = 0;
    std::string text_address;             // the text's address
    platform::TransferPtr text_download;  // the text downloader
    bool loader = false;                  // the image loader exists until its image is placed
    platform::TransferPtr loader_transfer;
    std::shared_ptr<platform::Picture> image;
  };

  void setup(platform::Clip& panel);
  void opened(platform::Clip& panel) override;
  // No: the two animations go back to their first state.
  void closed() override;
  // Ends every download of this panel.
  void left() override;
  void start_image(Slot& slot);

  void quit_app();
  void keep_playing();
  void open_developer_page();
  void on_slot_text(Slot& slot, const std::vector<uint8_t>& body);
  void open_slot_address(Slot& slot);
  void load_slot_image(Slot& slot);
  void on_image_progress(uint64_t received, uint64_t total);
  void on_image_failed();
  void on_image_loaded(Slot& slot, const std::vector<uint8_t>& body);

  platform::Node* control(std::string_view name) const;
  platform::TextField* text_control(std::string_view name) const;
  platform::Clip* clip_control(std::string_view name) const;
  void set_info(const std::string& text);

  state::AppContext& c_;
  std::array<Slot, 3> slots_;
};

// The two hint animations that work with the panel's hints, bound to their symbols wherever a
// layout places them: the lead one starts the follow-up, which shows the panel's hint again.
void bind_exit_hints(platform::LayoutLibrary& layouts, platform::Stage& stage);

}  // namespace lumisa::index
