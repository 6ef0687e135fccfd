#pragma once

// Where the app looks for its asset pack when --assets is not given.
//
// A binary that still sits where its build put it runs on that build's pack, so that a fresh
// build runs as it is: the build writes the pack's folder into a file beside it
// (kBuildPackMarker), which is never installed. Any other binary counts as installed: it looks for
// the pack installed beside it (the same path from its bin folder to the data folder as at install
// time, so that a DESTDIR or a moved prefix still works), then in the system's data folders. It
// never falls back on a build folder's pack, which may be of another version, or gone.

#include <filesystem>
#include <string>
#include <vector>

namespace lumisa::app {

inline constexpr const char* kBuildPackMarker = "lumisa-build-pack";

struct PackSearch {
  std::filesystem::path executable;      // this program, symlinks resolved
  std::filesystem::path build_pack;      // from the marker beside it; empty when there is none
  std::filesystem::path installed_pack;  // relative to the installed program's folder
  std::string xdg_data_dirs;             // $XDG_DATA_DIRS; empty for the default
};

// The pack named by the marker beside `executable`; empty when there is none (an installed
// program) or it names no absolute folder.
std::filesystem::path build_pack_beside(const std::filesystem::path& executable);

// The folders to try, in order.
std::vector<std::filesystem::path> pack_candidates(const PackSearch& search);

}  // namespace lumisa::app
