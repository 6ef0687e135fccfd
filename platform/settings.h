#pragma once

// Build settings: compiled-in defaults from CMake cache variables (cmake/settings.cmake), each
// overridable by a command-line option. None of them is a secret.

#include <string>

namespace lumisa::platform {

struct Settings {
  std::string promo_base;         // promotion server base address, ends with '/'
  std::string developer_page;     // the maker's page in the app store
  std::string store_page_prefix;  // app store listing address, the store id is appended
  std::string banner_unit_id;     // advert unit ids, "account/number"
  std::string interstitial_unit_id;
};

// The compiled-in defaults.
Settings default_settings();

}  // namespace lumisa::platform
