#include "pack_linter.h"

#include <memory>

#include "checks.h"
#include "platform/asset_pack.h"

namespace lumisa::lint {

std::vector<std::string> lint_pack(const std::filesystem::path& pack_dir) {
  std::string error;
  const std::unique_ptr<platform::AssetPack> pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) return {error};
  return lint_pack(*pack);
}

std::vector<std::string> lint_pack(const platform::AssetPack& pack) {
  Lint lint(pack);
  check_pack_files(lint);
  check_catalogue_assets(lint);
  load_layouts(lint);
  check_layout_references(lint);
  check_animations(lint);
  check_seek_bar(lint);
  check_title_screen(lint);
  check_index_screen(lint);
  check_surah_screen(lint);
  check_help_screen(lint);
  check_banners(lint);
  return std::move(lint.problems);
}

}  // namespace lumisa::lint
