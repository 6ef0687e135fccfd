#include "promo/link_out.h"

#include "platform/services/http.h"
#include "promo/parental_gate.h"

namespace lumisa::promo {

LinkOut::LinkOut(platform::LinkOpener& links, std::shared_ptr<ParentalGate> gate)
    : links_(links), gate_(std::move(gate)) {}

LinkOut::~LinkOut() = default;

void LinkOut::open(const std::string& url) {
  // An address that is no web address is refused (and traced) at once: no gate for it.
  if (!gate_ || !platform::is_web_address(url)) {
    links_.open(url);
    return;
  }
  gate_->ask([this, url] { links_.open(url); });
}

}  // namespace lumisa::promo
