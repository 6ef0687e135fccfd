#pragma once

// A scriptable advertising extension for tests. Every call made to it, or to a view or advert it
// handed out, is logged by name in order ("set_up", "banner.load", "interstitial.show", ...); an
// operation named in `failing` logs and then throws AdError. Late banner views and the adverts'
// events reach the app at the next poll(), as a real network's would.

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/ads.h"

namespace lumisa::platform {

class FakeAds;

class FakeBannerView : public BannerView {
 public:
  void set_ad_unit_id(const std::string& id) override;
  void set_size(BannerSize size) override;
  void set_placement(BannerPlacement placement) override;
  void load(const AdRequest& request) override;
  void show() override;
  void hide() override;

  int number = 0;  // 1 for the first view created, 2 for the next...
  std::string unit_id;
  BannerSize size = BannerSize::Standard;
  BannerPlacement placement = BannerPlacement::BottomCenter;
  int loads = 0;
  bool visible = false;

 private:
  friend class FakeAds;
  explicit FakeBannerView(FakeAds& ads) : ads_(ads) {}
  FakeAds& ads_;
};

class FakeInterstitial : public Interstitial,
                         public std::enable_shared_from_this<FakeInterstitial> {
 public:
  void set_ad_unit_id(const std::string& id) override;
  void set_handlers(InterstitialHandlers handlers) override;
  void load(const AdRequest& request) override;
  bool is_loaded() override;
  void show() override;

  std::string unit_id;
  InterstitialHandlers handlers;
  bool loaded = false;   // an ad has arrived and not yet been shown
  bool showing = false;  // shown and not yet dismissed
  int loads = 0;
  int shows = 0;

 private:
  friend class FakeAds;
  explicit FakeInterstitial(FakeAds& ads) : ads_(ads) {}
  FakeAds& ads_;
};

class FakeAds : public AdvertisingExtension {
 public:
  FakeAds() = default;
  FakeAds(const FakeAds&) = delete;
  FakeAds& operator=(const FakeAds&) = delete;

  // The script.
  bool supported = true;
  bool network_supported = true;
  bool interstitials = true;                   // answer of interstitials_supported()
  bool banner_at_once = true;                  // false: a banner view arrives at the next poll
  bool loads_at_once = false;                  // true: interstitial.load has an ad loaded at once
  bool hold_events = false;                    // true: poll() delivers nothing until released
  std::set<std::string, std::less<>> failing;  // names of the operations that throw

  // What the app did.
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  AdRequestConfiguration configuration;  // as last set by the app
  const std::vector<std::shared_ptr<FakeBannerView>>& banners() const { return banners_; }
  const std::vector<std::shared_ptr<FakeInterstitial>>& interstitials_made() const {
    return interstitials_;
  }

  // The network's side, for tests to drive.
  // An ad arrives for every interstitial with a load outstanding.
  void finish_loads();
  // The user closes the shown advert: its dismissed handler runs at the next poll.
  void dismiss_interstitial();
  size_t pending_events() const { return events_.size(); }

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
  bool has_events() const override { return !hold_events && !events_.empty(); }

 private:
  friend class FakeBannerView;
  friend class FakeInterstitial;
  // Logs the call, then throws where the script says it fails.
  void call(const std::string& name);
  void queue(std::function<void()> event) { events_.push_back(std::move(event)); }

  std::vector<std::string> calls_;
  std::vector<std::shared_ptr<FakeBannerView>> banners_;
  std::vector<std::shared_ptr<FakeInterstitial>> interstitials_;
  std::deque<std::function<void()>> events_;
  std::set<FakeInterstitial*> loading_;
};

}  // namespace lumisa::platform
