#pragma once

// The pack linter: holds a built asset pack against the catalogue. It checks that every asset the
// catalogue names is in the pack, that every layout parses and names only assets and symbols the
// pack has, and that the screens carry what the code reaches by name: the surah layouts' markers
// and buttons, the 38 index clips with their sub-buttons and states, the exit panel, the wait
// clip, the hint animations, the banners and the help pages.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/asset_pack.h"

namespace lumisa::lint {

// One line per problem, each naming the asset, layout or control concerned; empty when the pack
// is good. Never throws for a broken pack: a pack that cannot be read at all is one problem.
std::vector<std::string> lint_pack(const std::filesystem::path& pack);
// The same over a pack already open (the app's, at start).
std::vector<std::string> lint_pack(const platform::AssetPack& pack);

// What the child sees, from the pictures' pixels: every drawn object of a screen on the stage;
// each gift slot's gifts (at the table's scale and turns) off the buttons, the verse pictures
// and the other slots, and the opening verse's gift off the verse's words; the verse pictures
// and the stars on the stage at their anchors, the stars off the buttons; labels that stand out
// from their buttons at 4.5 : 1; touch targets of 64 design units. Run by the command line and
// the build, not at the app's start: it decodes pictures. One line per problem, naming the
// layout, the object and the figure.
std::vector<std::string> lint_artwork(const std::filesystem::path& pack);
std::vector<std::string> lint_artwork(const platform::AssetPack& pack);
// The same, learning from the pictures into `memo` and from what it holds already: lints of
// copies of one pack (a test's broken copies) decode each shared picture once.
class PictureMemo;
std::vector<std::string> lint_artwork(const std::filesystem::path& pack, PictureMemo& memo);
std::vector<std::string> lint_artwork(const platform::AssetPack& pack, PictureMemo& memo);

}  // namespace lumisa::lint
