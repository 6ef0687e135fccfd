#pragma once

// Build settings: compiled-in defaults from CMake cache variables (cmake/settings.cmake), some
// overridable by a command-line option. None of them is a secret.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumisa::platform {

struct Settings {
  std::string promo_base;         // promotion server base address, ends with '/'; empty for none
  std::string developer_page;     // the maker's page in the app store
  std::string store_page_prefix;  // app store listing address, the store id is appended
  std::string banner_unit_id;     // advert unit ids, "account/number"
  std::string interstitial_unit_id;
  // Store ids of each cross-promotion banner's entries, in the order of the entries, by the
  // banner's symbol.
  std::map<std::string, std::vector<std::string>, std::less<>> banner_store_ids;
  // Ask an adult a small task before any link leaves the app. Always on in a build: app stores
  // for children require it; scripted runs turn it off with --parental-gate off.
  bool parental_gate = true;
  // Each verse heard this many times, asked for on the command line; the app remembers it.
  std::optional<int> repeat;
  // The language asked for on the command line (remembered), and the one the system's locale
  // names (LC_ALL, LC_MESSAGES or LANG; left empty in scripted runs, which stay in English
  // unless told otherwise).
  std::optional<std::string> language;
  // --no-effects / --effects: interface sounds off or on (remembered).
  std::optional<bool> effects;
  // --echo / --no-echo: a silence after each hearing to say the verse back (remembered).
  std::optional<bool> echo;
  std::string system_locale;
  // The data folder of a run that keeps its store in files, where imported reciters live; none
  // for a run whose store is in memory.
  std::optional<std::filesystem::path> data_dir;
};

// The compiled-in defaults.
Settings default_settings();

}  // namespace lumisa::platform
