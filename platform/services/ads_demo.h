#pragma once

// The demo advertising extension (--ads demo): no network, placeholders only, so that the advert
// flow (banner shown and hidden, full-screen advert shown, dismissed, reloaded) can be seen on the
// desktop. Banner views and loaded adverts arrive at the next poll, as a network's would, never
// inside the call that asked for them. What the placeholders look like is up to whoever wires the
// extension to the stage: it passes the two functions below.

#include <deque>
#include <functional>
#include <memory>

#include "platform/services/ads.h"

namespace lumisa::platform {

struct DemoAdsDisplay {
  // Shows or hides the placeholder banner (a labelled "Advert (demo)" strip, bottom centre).
  std::function<void(bool visible)> banner_visible;
  // Shows or hides the full-screen placeholder; a tap on it calls DemoAds::dismiss_fullscreen().
  std::function<void(bool visible)> fullscreen_visible;
};

class DemoAds : public AdvertisingExtension {
 public:
  explicit DemoAds(DemoAdsDisplay display);

  bool is_supported() override { return true; }
  bool is_network_supported(AdNetwork) override { return true; }
  void set_up(AdNetwork) override {}
  AdRequestConfiguration get_request_configuration() override;
  void set_request_configuration(const AdRequestConfiguration& config) override;
  void initialise() override {}
  void create_banner_view(std::function<void(std::shared_ptr<BannerView>)> deliver) override;
  bool interstitials_supported() override { return true; }
  std::shared_ptr<Interstitial> create_interstitial() override;
  void poll(const std::function<void(const std::function<void()>&)>& deliver) override;
  bool has_events() const override;

  // The user closed the full-screen placeholder: it goes away and its advert reports dismissed
  // at the next poll.
  void dismiss_fullscreen();
  bool fullscreen_showing() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lumisa::platform
