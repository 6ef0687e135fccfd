#pragma once

// The pack linter: holds a built asset pack against the catalogue. It checks that every asset the
// catalogue names is in the pack, that every layout parses and names only assets and symbols the
// pack has, and that the screens carry what the code reaches by name: the surah layouts' markers
// and buttons, the 38 index clips with their sub-buttons and states, the exit panel, the wait
// clip, the hint animations, the banners and the help pages.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/asset_pack.h"

namespace lumisa::lint {

// One line per problem, each naming the asset, layout or control concerned; empty when the pack
// is good. Never throws for a broken pack: a pack that cannot be read at all is one problem.
std::vector<std::string> lint_pack(const std::filesystem::path& pack);
// The same over a pack already open (the app's, at start).
std::vector<std::string> lint_pack(const platform::AssetPack& pack);

}  // namespace lumisa::lint
