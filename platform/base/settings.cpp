/*
 * Fills the address, advert unit and banner fields from LUMISA_ macros; the other fields keep the
 * initial values from their declarations.
 */
#include "platform/base/settings.h"

#include "lumisa_settings_defaults.h"

namespace lumisa::platform {

Settings default_settings() {
  Settings s;
  s.promo_base = LUMISA_PROMO_BASE;
  s.developer_page = LUMISA_DEVELOPER_PAGE;
  s.store_page_prefix = LUMISA_STORE_PAGE_PREFIX;
  s.banner_unit_id = LUMISA_BANNER_UNIT_ID;
  s.interstitial_unit_id = LUMISA_INTERSTITIAL_UNIT_ID;
  s.banner_store_ids = LUMISA_BANNER_STORE_IDS;
  return s;
}

}  // namespace lumisa::platform
