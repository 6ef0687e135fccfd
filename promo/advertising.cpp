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
      state_.ad_request_settings = config;
      ads_.initialise();
      std::weak_ptr<Advertising*> alive = alive_;
      ads_.create_banner_view([alive](std::shared_ptr<platform::BannerView> view) {
        if (auto self = alive.lock()) (*self)->banner_delivered(view);
      });
    }
  } catch (const AdError& e) {
    log_.write(e.what());
  }
  hide_banner();
  request_full_screen_advert();
}

// A later view replaces the kept one; the earlier view is not touched again.
void Advertising::banner_delivered(const std::shared_ptr<platform::BannerView>& view) {
  if (!view) return;
  state_.banner_view = view;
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

void Advertising::show_banner() {
  set_visibility(true);
}

void Advertising::hide_banner() {
  set_visibility(false);
}

void Advertising::set_visibility(bool visible) {
  if (!state_.banner_view) {
    log_.write(kNoAdPresent);
    return;
  }
  try {
    if (visible)
      state_.banner_view->show();
    else
      state_.banner_view->hide();
  } catch (const AdError&) {
    log_.write(kNoAdPresent);
  }
}

void Advertising::request_full_screen_advert() {
  log_.write(kLoadInterstitial);
  try {
    if (!ads_.is_supported() || !ads_.interstitials_supported()) return;
    // A child's app never asks for an advert that is not tagged for a child: until the tags have
    // reached the extension, nothing is requested.
    if (!tagged()) return;
    if (!state_.interstitial) {
      state_.interstitial = ads_.create_interstitial();
      if (!state_.interstitial) return;
      state_.interstitial->set_ad_unit_id(settings_.interstitial_unit_id);
      std::weak_ptr<Advertising*> alive = alive_;
      auto with = [alive](void (Advertising::*handler)()) {
        return [alive, handler] {
          if (auto self = alive.lock()) ((*self)->*handler)();
        };
      };
      state_.interstitial->set_handlers({with(&Advertising::on_advert_dismissed),
                                         with(&Advertising::on_advert_shown),
                                         with(&Advertising::on_advert_failed_to_show)});
    }
    state_.interstitial->load(ads_.build_default_request());
  } catch (const AdError&) {
    // Nothing is reported here: the next readiness check asks again.
  }
}

bool Advertising::tagged() const {
  const auto& config = state_.ad_request_settings;
  return config && config->tag_child_directed && config->tag_under_age_of_consent;
}

void Advertising::on_advert_dismissed() {
  try {
    if (state_.interstitial && tagged()) state_.interstitial->load(ads_.build_default_request());
  } catch (const AdError&) {
  }
}

void Advertising::show_full_screen_advert() {
  log_.write(kShowInterstitial);
  try {
    if (!state_.interstitial) return;
    if (state_.interstitial->is_loaded()) {
      audio_.stop_all();
      state_.interstitial->show();
    } else if (tagged()) {
      state_.interstitial->load(ads_.build_default_request());
    }
  } catch (const AdError&) {
    log_.write(kNoAdPresent);
  }
}

void Advertising::check_full_screen_advert() {
  try {
    if (!state_.interstitial) return;  // as the extension's error would: silently
    if (!state_.interstitial->is_loaded()) {
      state_.advert_wait_state = 0;
      request_full_screen_advert();
    }
  } catch (const AdError&) {
  }
}

// Each appearance starts on the first state: the first appearance of a run only sets the flag and
// rests; a later one plays on and shows the full-screen advert when one is ready. The 27th state
// shows the banner again.
void Advertising::attach_wait_clip(platform::Clip& wait) {
  wait.set_setup(1, [this](platform::Clip& clip) {
    check_full_screen_advert();
    if (state_.advert_wait_state == 0) {
      state_.advert_wait_state = 1;
      clip.goto_and_stop(catalogue::kWaitRestLabel);
      return;
    }
    clip.goto_and_play(catalogue::kWaitPlayLabel);
    show_full_screen_advert();
  });
  if (wait.state_count() >= catalogue::kWaitBannerState) {
    wait.set_setup(catalogue::kWaitBannerState, [this](platform::Clip& clip) {
      show_banner();
      clip.stop();
    });
  }
}

}  // namespace lumisa::promo
