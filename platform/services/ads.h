#pragma once

// The advertising extension: the operations the app asks of an advertising service. Any operation
// may fail by throwing AdError; the app guards its calls. The desktop has no advertising network:
// UnsupportedAds answers "not supported"; DemoAds draws labelled placeholders so the flow can be
// seen; FakeAds is scripted by tests.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumisa::platform {

class AdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AdRequest {};  // a default request: no options of its own

struct AdRequestConfiguration {
  bool tag_under_age_of_consent = false;
  bool tag_child_directed = false;
};

enum class BannerSize { Standard };
enum class BannerPlacement { BottomCenter };

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void set_ad_unit_id(const std::string& id) = 0;
  virtual void set_size(BannerSize size) = 0;
  virtual void set_placement(BannerPlacement placement) = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

struct InterstitialHandlers {
  std::function<void()> dismissed, shown, failed_to_show;
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void set_ad_unit_id(const std::string& id) = 0;
  virtual void set_handlers(InterstitialHandlers handlers) = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() = 0;
  virtual void show() = 0;
};

enum class AdNetwork { AdMob };

class AdvertisingExtension {
 public:
  virtual ~AdvertisingExtension() = default;
  virtual bool is_supported() = 0;
  virtual bool is_network_supported(AdNetwork network) = 0;
  virtual void set_up(AdNetwork network) = 0;
  virtual AdRequestConfiguration get_request_configuration() = 0;
  virtual void set_request_configuration(const AdRequestConfiguration& config) = 0;
  virtual void initialise() = 0;
  // The view reaches `deliver` at once or later (from poll()).
  virtual void create_banner_view(std::function<void(std::shared_ptr<BannerView>)> deliver) = 0;
  virtual bool interstitials_supported() = 0;
  virtual std::shared_ptr<Interstitial> create_interstitial() = 0;
  virtual AdRequest build_default_request() { return AdRequest{}; }
  // Main thread, once a loop turn: delivers late views and advert events through `deliver`.
  virtual void poll(const std::function<void(const std::function<void()>&)>& deliver) {
    (void)deliver;
  }
  // Whether the next poll() has something to deliver, so that the loop must not sleep first.
  virtual bool has_events() const { return false; }
};

// The desktop default: no advertising here.
class UnsupportedAds : public AdvertisingExtension {
 public:
  bool is_supported() override { return false; }
  bool is_network_supported(AdNetwork) override { return false; }
  void set_up(AdNetwork) override { throw AdError("advertising is not supported"); }
  AdRequestConfiguration get_request_configuration() override {
    throw AdError("advertising is not supported");
  }
  void set_request_configuration(const AdRequestConfiguration&) override {
    throw AdError("advertising is not supported");
  }
  void initialise() override { throw AdError("advertising is not supported"); }
  void create_banner_view(std::function<void(std::shared_ptr<BannerView>)>) override {
    throw AdError("advertising is not supported");
  }
  bool interstitials_supported() override { return false; }
  std::shared_ptr<Interstitial> create_interstitial() override {
    throw AdError("advertising is not supported");
  }
};

}  // namespace lumisa::platform
