/*
 * Puts a tracing layer around an advertising extension: a traced call writes its line first and
 * then goes to the wrapped object, which does the work and gives the result. Banner views and
 * interstitials are wrapped in turn as they are created. The wrappers hold one shared state: the
 * trace and a copy of the last request configuration, from which load lines take their tags. A
 * configuration change therefore shows in the next load of adverts handed out earlier.
 */
#include "platform/services/ads_traced.h"

#include <string>
#include <utility>

namespace lumisa::platform {

// What the views and adverts handed out share with the extension; they may outlive it.
struct TracedAds::Shared {
  explicit Shared(Trace& t) : trace(t) {}
  // Not owned: the trace must outlive every view and advert still in use, not just the extension.
  Trace& trace;
  AdRequestConfiguration config;  // as last given by the app

  void call(std::string_view name) { trace.line("ad " + std::string(name)); }
  // The tags come from the stored configuration, not from the request given to load: with only the
  // first one set, a banner gives "ad banner.load child-directed=true under-age=false".
  void load(std::string_view name) {
    trace.line("ad " + std::string(name) +
               " child-directed=" + (config.tag_child_directed ? "true" : "false") +
               " under-age=" + (config.tag_under_age_of_consent ? "true" : "false"));
  }
};

namespace {

class TracedBannerView : public BannerView {
 public:
  TracedBannerView(std::shared_ptr<BannerView> inner, std::shared_ptr<TracedAds::Shared> shared)
      : inner_(std::move(inner)), shared_(std::move(shared)) {}
  void set_ad_unit_id(const std::string& id) override {
    shared_->call("banner.set_ad_unit_id");
    inner_->set_ad_unit_id(id);
  }
  void set_size(BannerSize size) override {
    shared_->call("banner.set_size");
    inner_->set_size(size);
  }
  void set_placement(BannerPlacement placement) override {
    shared_->call("banner.set_placement");
    inner_->set_placement(placement);
  }
  void load(const AdRequest& request) override {
    shared_->load("banner.load");
    inner_->load(request);
  }
  void show() override {
    shared_->call("banner.show");
    inner_->show();
  }
  void hide() override {
    shared_->call("banner.hide");
    inner_->hide();
  }

 private:
  std::shared_ptr<BannerView> inner_;
  std::shared_ptr<TracedAds::Shared> shared_;
};

class TracedInterstitial : public Interstitial {
 public:
  TracedInterstitial(std::shared_ptr<Interstitial> inner, std::shared_ptr<TracedAds::Shared> shared)
      : inner_(std::move(inner)), shared_(std::move(shared)) {}
  void set_ad_unit_id(const std::string& id) override {
    shared_->call("interstitial.set_ad_unit_id");
    inner_->set_ad_unit_id(id);
  }
  void set_handlers(InterstitialHandlers handlers) override {
    shared_->call("interstitial.set_handlers");
    // The handlers go on unwrapped, so their later calls write no line here.
    inner_->set_handlers(std::move(handlers));
  }
  void load(const AdRequest& request) override {
    shared_->load("interstitial.load");
    inner_->load(request);
  }
  bool is_loaded() override {
    shared_->call("interstitial.is_loaded");
    return inner_->is_loaded();
  }
  void show() override {
    shared_->call("interstitial.show");
    inner_->show();
  }

 private:
  std::shared_ptr<Interstitial> inner_;
  std::shared_ptr<TracedAds::Shared> shared_;
};

}  // namespace

TracedAds::TracedAds(std::unique_ptr<AdvertisingExtension> inner, Trace& trace)
    : inner_(std::move(inner)), shared_(std::make_shared<Shared>(trace)) {}

bool TracedAds::is_supported() {
  shared_->call("is_supported");
  return inner_->is_supported();
}

bool TracedAds::is_network_supported(AdNetwork network) {
  shared_->call("is_network_supported");
  return inner_->is_network_supported(network);
}

void TracedAds::set_up(AdNetwork network) {
  shared_->call("set_up");
  inner_->set_up(network);
}

AdRequestConfiguration TracedAds::get_request_configuration() {
  shared_->call("get_request_configuration");
  // Answers from the wrapped extension, not from the copy kept for load lines.
  return inner_->get_request_configuration();
}

void TracedAds::set_request_configuration(const AdRequestConfiguration& config) {
  shared_->call("set_request_configuration");
  inner_->set_request_configuration(config);
  // Copied only after the wrapped extension has taken it, so an exception there leaves the load
  // lines with the earlier tags.
  shared_->config = config;
}

void TracedAds::initialise() {
  shared_->call("initialise");
  inner_->initialise();
}

void TracedAds::create_banner_view(std::function<void(std::shared_ptr<BannerView>)> deliver) {
  shared_->call("create_banner_view");
  // The callback captures the shared state rather than this object, so it does not depend on this
  // wrapper still existing when it runs.
  inner_->create_banner_view(
      [shared = shared_, deliver = std::move(deliver)](std::shared_ptr<BannerView> view) {
        if (!deliver) return;
        // A null view is passed on as null, not wrapped, so the receiver can still test for it.
        deliver(view ? std::make_shared<TracedBannerView>(std::move(view), shared) : nullptr);
      });
}

bool TracedAds::interstitials_supported() {
  shared_->call("interstitials_supported");
  return inner_->interstitials_supported();
}

std::shared_ptr<Interstitial> TracedAds::create_interstitial() {
  shared_->call("create_interstitial");
  std::shared_ptr<Interstitial> ad = inner_->create_interstitial();
  return ad ? std::make_shared<TracedInterstitial>(std::move(ad), shared_) : nullptr;
}

AdRequest TracedAds::build_default_request() {
  shared_->call("build_default_request");
  return inner_->build_default_request();
}

// Writes no trace line: the main loop calls this every turn, not the app.
void TracedAds::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  inner_->poll(deliver);
}

}  // namespace lumisa::platform
