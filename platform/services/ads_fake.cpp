/*
 * Logs the app's calls and gives scripted answers, with a queue in place of a network's delays.
 * The operations that can be made to fail go through call() before touching any state, so a
 * scripted failure is logged but changes nothing else. A test moves an interstitial along: load()
 * parks it, finish_loads() marks it loaded, show() and dismiss_interstitial() queue its handlers,
 * and poll() runs them. Views and adverts keep a plain reference to their FakeAds, which must
 * outlive any call on them.
 */
#include "platform/services/ads_fake.h"

namespace lumisa::platform {

void FakeAds::call(const std::string& name) {
  calls_.push_back(name);
  // With "banner.load" in the set, a first load() logs that name, throws "banner.load failed" and
  // leaves the view's loads at 0.
  if (failing.count(name)) throw AdError(name + " failed");
}

bool FakeAds::is_supported() {
  call("is_supported");
  return supported;
}

bool FakeAds::is_network_supported(AdNetwork) {
  call("is_network_supported");
  return network_supported;
}

void FakeAds::set_up(AdNetwork) {
  call("set_up");
}

AdRequestConfiguration FakeAds::get_request_configuration() {
  call("get_request_configuration");
  return configuration;
}

void FakeAds::set_request_configuration(const AdRequestConfiguration& config) {
  call("set_request_configuration");
  configuration = config;
}

void FakeAds::initialise() {
  call("initialise");
}

void FakeAds::create_banner_view(std::function<void(std::shared_ptr<BannerView>)> deliver) {
  call("create_banner_view");
  // Plain new, since the constructor is private and open to this class only as a friend;
  // make_shared could not reach it.
  auto view = std::shared_ptr<FakeBannerView>(new FakeBannerView(*this));
  view->number = static_cast<int>(banners_.size()) + 1;
  banners_.push_back(view);
  if (banner_at_once) {
    if (deliver) deliver(view);
  } else {
    queue([deliver = std::move(deliver), view] {
      if (deliver) deliver(view);
    });
  }
}

bool FakeAds::interstitials_supported() {
  call("interstitials_supported");
  return interstitials;
}

std::shared_ptr<Interstitial> FakeAds::create_interstitial() {
  call("create_interstitial");
  auto ad = std::shared_ptr<FakeInterstitial>(new FakeInterstitial(*this));
  // Nothing is ever removed from this list, so the raw pointers in loading_ stay valid after the
  // app lets go of its advert.
  interstitials_.push_back(ad);
  return ad;
}

AdRequest FakeAds::build_default_request() {
  call("build_default_request");
  return AdRequest{};
}

void FakeAds::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  // Held events stay queued in order and go out at the first poll after the flag is cleared.
  if (hold_events) return;
  std::deque<std::function<void()>> now;
  // Handlers may queue more while the loop runs; that goes to the emptied member and waits for the
  // next poll.
  now.swap(events_);
  for (auto& event : now) deliver(event);
}

void FakeAds::finish_loads() {
  // Takes effect at once, without a poll: is_loaded() answers true straight after.
  for (auto* ad : loading_) ad->loaded = true;
  loading_.clear();
}

void FakeAds::dismiss_interstitial() {
  for (auto& ad : interstitials_) {
    // show() does not check for another advert on display, so several may be showing; each gets
    // its own dismissed event.
    if (!ad->showing) continue;
    ad->showing = false;
    std::weak_ptr<FakeInterstitial> weak = ad;
    queue([weak] {
      if (auto a = weak.lock(); a && a->handlers.dismissed) a->handlers.dismissed();
    });
  }
}

void FakeBannerView::set_ad_unit_id(const std::string& id) {
  ads_.call("banner.set_ad_unit_id");
  unit_id = id;
}

void FakeBannerView::set_size(BannerSize s) {
  ads_.call("banner.set_size");
  size = s;
}

void FakeBannerView::set_placement(BannerPlacement p) {
  ads_.call("banner.set_placement");
  placement = p;
}

void FakeBannerView::load(const AdRequest&) {
  ads_.call("banner.load");
  ++loads;
}

void FakeBannerView::show() {
  ads_.call("banner.show");
  visible = true;
}

void FakeBannerView::hide() {
  ads_.call("banner.hide");
  visible = false;
}

void FakeInterstitial::set_ad_unit_id(const std::string& id) {
  ads_.call("interstitial.set_ad_unit_id");
  unit_id = id;
}

void FakeInterstitial::set_handlers(InterstitialHandlers h) {
  ads_.call("interstitial.set_handlers");
  handlers = std::move(h);
}

void FakeInterstitial::load(const AdRequest&) {
  ads_.call("interstitial.load");
  ++loads;
  // The set holds an advert once however often it is loaded, while loads counts every call that
  // did not throw.
  if (ads_.loads_at_once)
    loaded = true;
  else if (!loaded)
    ads_.loading_.insert(this);
}

bool FakeInterstitial::is_loaded() {
  ads_.call("interstitial.is_loaded");
  return loaded;
}

void FakeInterstitial::show() {
  ads_.call("interstitial.show");
  // Events go through the app's handlers at the next poll; the advert may be gone by then.
  std::weak_ptr<FakeInterstitial> weak = weak_from_this();
  // An advert with nothing loaded fails through its handler, not by AdError, and shows stays
  // unchanged.
  if (!loaded) {
    ads_.queue([weak] {
      if (auto a = weak.lock(); a && a->handlers.failed_to_show) a->handlers.failed_to_show();
    });
    return;
  }
  loaded = false;
  showing = true;
  ++shows;
  ads_.queue([weak] {
    if (auto a = weak.lock(); a && a->handlers.shown) a->handlers.shown();
  });
}

}  // namespace lumisa::platform
