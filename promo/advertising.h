#pragma once

// The app's side of the advertising extension: the set-up at each start-up of the title screen,
// the banner's visibility, the full-screen advert's requests and showing, and the wait clip that
// shows them. Every call into the extension is guarded: a failure writes its fixed text to the
// debug log where one is given, and the app always goes on.
//
// Every request is tagged child-directed and under the age of consent: the set-up puts both tags
// on the request configuration before the first request is made, and no full-screen advert is
// asked for while the extension has not taken them (a set-up that failed before that point).

#include <memory>

#include "platform/audio/audio.h"
#include "platform/base/debug_log.h"
#include "platform/base/settings.h"
#include "platform/services/ads.h"
#include "state/adverts.h"
#include "state/app_state.h"

namespace lumisa::promo {

inline constexpr const char* kNoAdPresent = " no ad present to change visibility of!";
inline constexpr const char* kLoadInterstitial = "loadInterstitial";
inline constexpr const char* kShowInterstitial = "showInterstitial";

class Advertising : public state::Adverts {
 public:
  Advertising(platform::AdvertisingExtension& ads, platform::DebugLog& log, platform::Audio& audio,
              const platform::Settings& settings, state::AppState& state);
  Advertising(const Advertising&) = delete;
  Advertising& operator=(const Advertising&) = delete;

  // The advertising set-up of the title's start-up state.
  void setup();

  // Show and hide the banner (`banner_view`); without one, only the debug line is written.
  void show_banner() override;
  void hide_banner() override;
  // Makes sure the full-screen advert exists, then asks it for an ad.
  void request_full_screen_advert();
  // Shows the full-screen advert when one is loaded (all sounds stopped first), else asks for one.
  void show_full_screen_advert();
  // When no full-screen ad is loaded: advert_wait_state := 0 and ask for one.
  void check_full_screen_advert();

  void on_advert_dismissed();
  void on_advert_shown() {}
  void on_advert_failed_to_show() {}

  void attach_wait_clip(platform::Clip& wait) override;

 private:
  void banner_delivered(const std::shared_ptr<platform::BannerView>& view);
  void set_visibility(bool visible);
  // The request configuration carries both tags: requests may be made.
  bool tagged() const;

  platform::AdvertisingExtension& ads_;
  platform::DebugLog& log_;
  platform::Audio& audio_;
  const platform::Settings& settings_;
  state::AppState& state_;
  // Deliveries and advert events hold this weakly: none reaches an Advertising that is gone.
  std::shared_ptr<Advertising*> alive_ = std::make_shared<Advertising*>(this);
};

}  // namespace lumisa::promo
