#include "app/pack_location.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace lumisa::app {

fs::path build_pack_beside(const fs::path& executable) {
  if (executable.empty()) return {};
  std::ifstream in(executable.parent_path() / kBuildPackMarker);
  std::string line;
  if (!std::getline(in, line)) return {};
  const fs::path pack(line);
  return pack.is_absolute() ? pack : fs::path();
}

std::vector<fs::path> pack_candidates(const PackSearch& search) {
  std::vector<fs::path> dirs;
  if (!search.build_pack.empty()) {
    dirs.push_back(search.build_pack);
    return dirs;
  }
  const fs::path bin = search.executable.parent_path();
  // Not knowing where this program is, the pack beside it cannot be found either.
  if (bin.is_absolute() && !search.installed_pack.empty())
    dirs.push_back((bin / search.installed_pack).lexically_normal());
  const std::string list =
      search.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share" : search.xdg_data_dirs;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t colon = std::min(list.find(':', start), list.size());
    // Only absolute folders: a relative entry would depend on where the app was started from.
    if (const fs::path dir = list.substr(start, colon - start); dir.is_absolute()) {
      const fs::path pack = (dir / "lumisa" / "pack").lexically_normal();
      if (std::find(dirs.begin(), dirs.end(), pack) == dirs.end()) dirs.push_back(pack);
    }
    start = colon + 1;
  }
  return dirs;
}

}  // namespace lumisa::app
