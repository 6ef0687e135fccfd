/*
 * Supplies shell::Root as the app's root, built when the factory receives its services.
 */
#include "app/app_factory.h"

#include "shell/root.h"

namespace lumisa::app {

platform::AppFactory make_app_factory() {
  return [](platform::Services& services) -> std::unique_ptr<platform::AppRoot> {
    return std::make_unique<shell::Root>(services);
  };
}

}  // namespace lumisa::app
