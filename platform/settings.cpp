/*
 * Fills a fresh Settings value from the LUMISA_ macros of the defaults header, one macro to a
 * field, so a caller can override fields of its own copy without changing the defaults.
 */
#include "platform/settings.h"

#include "lumisa_settings_defaults.h"

namespace lumisa::platform {

Settings default_settings() {
  Settings s;
  s.promo_base = LUMISA_PROMO_BASE;
  s.developer_page = LUMISA_DEVELOPER_PAGE;
  s.store_page_prefix = LUMISA_STORE_PAGE_PREFIX;
  s.banner_unit_id = LUMISA_BANNER_UNIT_ID;
  s.interstitial_unit_id = LUMISA_INTERSTITIAL_UNIT_ID;
  s.store_ids_ADRandom1_145 = LUMISA_STORE_IDS_ADRandom1_145;
  s.store_ids_ADRandom2_143 = LUMISA_STORE_IDS_ADRandom2_143;
  s.store_ids_ADRandom4_147 = LUMISA_STORE_IDS_ADRandom4_147;
  s.store_ids_ADRandom5_149 = LUMISA_STORE_IDS_ADRandom5_149;
  return s;
}

}  // namespace lumisa::platform
