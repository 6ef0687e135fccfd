#pragma once

// Every link that leaves the app goes through here: the developer page, the banners and the
// promotion slots. With the parental gate built in, a small task for an adult comes first and the
// browser opens only once it is done; without it the link opens at once.

#include <memory>
#include <string>

#include "platform/services/links.h"
#include "state/outbound_links.h"

namespace lumisa::promo {

class ParentalGate;

class LinkOut : public state::OutboundLinks {
 public:
  // `gate` null: links open at once.
  LinkOut(platform::LinkOpener& links, std::shared_ptr<ParentalGate> gate = nullptr);
  ~LinkOut() override;
  LinkOut(const LinkOut&) = delete;
  LinkOut& operator=(const LinkOut&) = delete;

  // Opens `url` in the system browser (only http and https; anything else is refused there),
  // after the gate where there is one.
  void open(const std::string& url) override;

  ParentalGate* gate() const { return gate_.get(); }

 private:
  platform::LinkOpener& links_;
  std::shared_ptr<ParentalGate> gate_;
};

}  // namespace lumisa::promo
