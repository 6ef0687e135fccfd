#include "app/app_factory.h"

#include "pack_linter.h"
#include "shell/root.h"

namespace lumisa::app {

platform::AppFactory make_app_factory() {
  return [](platform::Services& services) -> std::unique_ptr<platform::AppRoot> {
    return std::make_unique<shell::Root>(services);
  };
}

// The screens reach every asset and control by name, so a pack that lacks one is refused at start
// rather than failing half-way through a lesson.
bool check_pack(const platform::AssetPack& pack, std::string& error) {
  const std::vector<std::string> problems = lint::lint_pack(pack);
  error.clear();
  for (const std::string& problem : problems) {
    if (!error.empty()) error += "\n";
    error += problem;
  }
  return problems.empty();
}

}  // namespace lumisa::app
