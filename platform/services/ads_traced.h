#pragma once

// Writes an `ad CALL` trace line for every call the app makes into the advertising extension, a
// banner view or a full-screen advert it handed out, then passes the call on. A load also shows
// the tags its request carries: those of the request configuration the app last gave the
// extension, which apply to every request made after it.

#include <memory>

#include "platform/base/trace.h"
#include "platform/services/ads.h"

namespace lumisa::platform {

class TracedAds : public AdvertisingExtension {
 public:
  TracedAds(std::unique_ptr<AdvertisingExtension> inner, Trace& trace);

  AdvertisingExtension& inner() { return *inner_; }

  bool is_supported() override;
  bool is_network_supported(AdNetwork network) override;
  void set_up(AdNetwork network) override;
  AdRequestConfiguration get_request_configuration() override;
  void set_request_configuration(const AdRequestConfiguration& config) override;
  void initialise() override;
  void create_banner_view(std::function<void(std::shared_ptr<BannerView>)> deliver) override;
  bool interstitials_supported() override;
  std::shared_ptr<Interstitial> create_interstitial() override;
  AdRequest build_default_request() override;
  void poll(const std::function<void(const std::function<void()>&)>& deliver) override;
  bool has_events() const override { return inner_->has_events(); }

  struct Shared;

 private:
  std::unique_ptr<AdvertisingExtension> inner_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace lumisa::platform
