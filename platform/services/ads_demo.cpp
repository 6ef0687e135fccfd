/*
 * Plays an advertising service by queueing closures in one State, which the extension and
 * everything it hands out own jointly. An interstitial goes from load() to loaded at a poll, then
 * show() takes the single full-screen slot until dismiss_fullscreen() frees it. The app's handlers
 * run only through poll(), while the display callbacks run at once, inside the call that changes
 * what is seen.
 */
#include "platform/services/ads_demo.h"

#include <utility>
#include <vector>

namespace lumisa::platform {

// Shared with the views and adverts handed out, which may outlive the extension.
struct DemoAds::State {
  DemoAdsDisplay display;
  AdRequestConfiguration config;
  std::deque<std::function<void()>> events;  // delivered by the next poll
  // Set by show() and emptied by dismiss_fullscreen(); it refers weakly to its advert, so it does
  // not keep it alive.
  std::function<void()> on_dismiss;          // the shown advert's dismissed handler
  // One slot for all adverts: while it is true, show() on any of them ends in failed_to_show.
  bool fullscreen = false;
};

namespace {

class DemoBanner : public BannerView {
 public:
  explicit DemoBanner(std::shared_ptr<DemoAds::State> state) : state_(std::move(state)) {}
  void set_ad_unit_id(const std::string&) override {}
  void set_size(BannerSize) override {}
  void set_placement(BannerPlacement) override {}
  void load(const AdRequest&) override {}
  void show() override {
    if (state_->display.banner_visible) state_->display.banner_visible(true);
  }
  void hide() override {
    if (state_->display.banner_visible) state_->display.banner_visible(false);
  }

 private:
  std::shared_ptr<DemoAds::State> state_;
};

class DemoInterstitial : public Interstitial,
                         public std::enable_shared_from_this<DemoInterstitial> {
 public:
  explicit DemoInterstitial(std::shared_ptr<DemoAds::State> state) : state_(std::move(state)) {}
  void set_ad_unit_id(const std::string&) override {}
  void set_handlers(InterstitialHandlers handlers) override { handlers_ = std::move(handlers); }
  void load(const AdRequest&) override {
    // At most one load event per advert is in the queue, and an advert still waiting to be shown
    // is not loaded again.
    if (loaded_ || loading_) return;
    loading_ = true;
    // Weak, because the advert owns the State that holds this queue: a strong reference would make
    // a cycle until the next poll.
    std::weak_ptr<DemoInterstitial> self = weak_from_this();
    state_->events.push_back([self] {
      if (auto me = self.lock()) {
        me->loading_ = false;
        me->loaded_ = true;
      }
    });
  }
  bool is_loaded() override { return loaded_; }
  void show() override {
    std::weak_ptr<DemoInterstitial> self = weak_from_this();
    // A refused show leaves loaded_ as it was, so an advert turned away because another was up can
    // be shown later.
    if (!loaded_ || state_->fullscreen) {
      state_->events.push_back([self] {
        if (auto me = self.lock(); me && me->handlers_.failed_to_show)
          me->handlers_.failed_to_show();
      });
      return;
    }
    // Each load pays for one show. Clearing this here lets load() be accepted again even while the
    // advert is still up.
    loaded_ = false;
    state_->fullscreen = true;
    state_->on_dismiss = [self] {
      if (auto me = self.lock(); me && me->handlers_.dismissed) me->handlers_.dismissed();
    };
    if (state_->display.fullscreen_visible) state_->display.fullscreen_visible(true);
    state_->events.push_back([self] {
      if (auto me = self.lock(); me && me->handlers_.shown) me->handlers_.shown();
    });
  }

 private:
  std::shared_ptr<DemoAds::State> state_;
  InterstitialHandlers handlers_;
  bool loaded_ = false;
  bool loading_ = false;
};

}  // namespace

DemoAds::DemoAds(DemoAdsDisplay display) : state_(std::make_shared<State>()) {
  state_->display = std::move(display);
}

AdRequestConfiguration DemoAds::get_request_configuration() {
  return state_->config;
}

void DemoAds::set_request_configuration(const AdRequestConfiguration& config) {
  state_->config = config;
}

void DemoAds::create_banner_view(std::function<void(std::shared_ptr<BannerView>)> deliver) {
  auto view = std::make_shared<DemoBanner>(state_);
  // The event owns the view until delivery, as nothing else holds it yet.
  state_->events.push_back([deliver = std::move(deliver), view] {
    if (deliver) deliver(view);
  });
}

std::shared_ptr<Interstitial> DemoAds::create_interstitial() {
  return std::make_shared<DemoInterstitial>(state_);
}

void DemoAds::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  // Only what was queued before this poll: events queued by the handlers wait for the next one.
  std::deque<std::function<void()>> now;
  now.swap(state_->events);
  // The closures die with the local queue when poll() returns, so a deliver that runs one later
  // has to copy it.
  for (auto& event : now) deliver(event);
}

bool DemoAds::has_events() const {
  return !state_->events.empty();
}

void DemoAds::dismiss_fullscreen() {
  // A repeated dismissal stops here, so one show yields at most one dismissed event.
  if (!state_->fullscreen) return;
  state_->fullscreen = false;
  if (state_->display.fullscreen_visible) state_->display.fullscreen_visible(false);
  if (auto dismissed = std::exchange(state_->on_dismiss, nullptr))
    state_->events.push_back(std::move(dismissed));
}

bool DemoAds::fullscreen_showing() const {
  return state_->fullscreen;
}

}  // namespace lumisa::platform
