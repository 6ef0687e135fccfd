#include "app/app_factory.h"

#include "app/empty_root.h"

namespace lumisa::app {

platform::AppFactory make_app_factory() {
  return [](platform::Services& services) -> std::unique_ptr<platform::AppRoot> {
    return std::make_unique<EmptyRoot>(services);
  };
}

bool check_pack(const platform::AssetPack& pack, std::string& error) {
  // The empty root needs nothing of the pack.
  (void)pack;
  error.clear();
  return true;
}

}  // namespace lumisa::app
