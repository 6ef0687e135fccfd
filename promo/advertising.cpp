#include "promo/advertising.h"

#include "catalogue/screen_controls.h"

namespace lumisa::promo {

using platform::AdError;

Advertising::Advertising(platform::AdvertisingExtension& ads, platform::DebugLog& log,
                         platform::Audio& audio, const platform::Settings& settings,
                         state::AppState& state)
    : ads_(ads), log_(log), audio_(audio), settings_(settings), state_(state) {}

void Advertising::setup() {
  try {
    if (ads_.is_supported() && ads_.is_network_supported(platform::AdNetwork::AdMob)) {
      ads_.set_up(platform::AdNetwork::AdMob);
      platform::AdRequestConfiguration config = ads_.get_request_configuration();
      config.tag_under_age_of_consent = true;
      config.tag_child_directed = true;
      ads_.set_request_configuration(config);
      state_.requestConfiguration = config;
      ads_.initialise();
      std::weak_ptr<Advertising*> alive = alive_;
      ads_.create_banner_view([alive](std::shared_ptr<platform::BannerView> view) {
        if (auto self = alive.lock()) (*self)->banner_delivered(view);
      });
    }
  } catch (const AdError& e) {
    log_.write(e.what());
  }
  AdMob_setVisibility_F();
  AdMob__BanerBaene_installx();
}

// A later view replaces the kept one; the earlier view is not touched again.
void Advertising::banner_delivered(const std::shared_ptr<platform::BannerView>& view) {
  if (!view) return;
  state_._adView = view;
  try {
    view->set_ad_unit_id(settings_.banner_unit_id);
    view->set_size(platform::BannerSize::Standard);
    view->set_placement(platform::BannerPlacement::BottomCenter);
    view->load(ads_.build_default_request());
    view->show();
  } catch (const AdError& e) {
    log_.write(e.what());
  }
}

void Advertising::AdMob_setVisibility_T() {
  set_visibility(true);
}

void Advertising::AdMob_setVisibility_F() {
  set_visibility(false);
}

void Advertising::set_visibility(bool visible) {
  if (!state_._adView) {
    log_.write(kNoAdPresent);
    return;
  }
  try {
    if (visible)
      state_._adView->show();
    else
      state_._adView->hide();
  } catch (const AdError&) {
    log_.write(kNoAdPresent);
  }
}

void Advertising::AdMob__BanerBaene_installx() {
  log_.write(kLoadInterstitial);
  try {
    if (!ads_.is_supported() || !ads_.interstitials_supported()) return;
    // A child's app never asks for an advert that is not tagged for a child: until the tags have
    // reached the extension, nothing is requested.
    if (!tagged()) return;
    if (!state_._interstitial) {
      state_._interstitial = ads_.create_interstitial();
      if (!state_._interstitial) return;
      state_._interstitial->set_ad_unit_id(settings_.interstitial_unit_id);
      std::weak_ptr<Advertising*> alive = alive_;
      auto with = [alive](void (Advertising::*handler)()) {
        return [alive, handler] {
          if (auto self = alive.lock()) ((*self)->*handler)();
        };
      };
      state_._interstitial->set_handlers({with(&Advertising::dismissedHandler),
                                          with(&Advertising::showHandler),
                                          with(&Advertising::failedToShowHandler)});
    }
    state_._interstitial->load(ads_.build_default_request());
  } catch (const AdError&) {
    // Nothing is reported here: the next readiness check asks again.
  }
}

bool Advertising::tagged() const {
  const auto& config = state_.requestConfiguration;
  return config && config->tag_child_directed && config->tag_under_age_of_consent;
}

void Advertising::dismissedHandler() {
  try {
    if (state_._interstitial && tagged()) state_._interstitial->load(ads_.build_default_request());
  } catch (const AdError&) {
  }
}

void Advertising::AdMob_showPending() {
  log_.write(kShowInterstitial);
  try {
    if (!state_._interstitial) return;
    if (state_._interstitial->is_loaded()) {
      audio_.stop_all();
      state_._interstitial->show();
    } else if (tagged()) {
      state_._interstitial->load(ads_.build_default_request());
    }
  } catch (const AdError&) {
    log_.write(kNoAdPresent);
  }
}

void Advertising::AdMob_isReady1() {
  try {
    if (!state_._interstitial) return;  // as the extension's error would: silently
    if (!state_._interstitial->is_loaded()) {
      state_.waitPanelSi = 0;
      AdMob__BanerBaene_installx();
    }
  } catch (const AdError&) {
  }
}

// Each appearance starts on the first state: the first appearance of a run only sets the flag and
// rests; a later one plays on and shows the full-screen advert when one is ready. The 27th state
// shows the banner again.
void Advertising::attach_wait_clip(platform::Clip& wait) {
  wait.set_setup(1, [this](platform::Clip& clip) {
    AdMob_isReady1();
    if (state_.waitPanelSi == 0) {
      state_.waitPanelSi = 1;
      clip.goto_and_stop(catalogue::kWaitRestLabel);
      return;
    }
    clip.goto_and_play(catalogue::kWaitPlayLabel);
    AdMob_showPending();
  });
  if (wait.state_count() >= catalogue::kWaitBannerState) {
    wait.set_setup(catalogue::kWaitBannerState, [this](platform::Clip& clip) {
      AdMob_setVisibility_T();
      clip.stop();
    });
  }
}

}  // namespace lumisa::promo
