#include "platform/settings.h"

#include "lumisa_settings_defaults.h"

namespace lumisa::platform {

Settings default_settings() {
  return Settings{LUMISA_PROMO_BASE, LUMISA_DEVELOPER_PAGE, LUMISA_STORE_PAGE_PREFIX,
                  LUMISA_BANNER_UNIT_ID, LUMISA_INTERSTITIAL_UNIT_ID};
}

}  // namespace lumisa::platform
