#pragma once

// A root that shows an empty screen: what the app is until the screens are wired in through
// app_factory.cpp.

#include <memory>

#include "platform/services.h"

namespace lumisa::app {

class EmptyRoot : public platform::AppRoot {
 public:
  explicit EmptyRoot(platform::Services& services) : services_(services) {}
  void launch() override {
    services_.stage.show_screen(std::make_shared<platform::Node>(platform::NodeKind::Group));
  }

 private:
  platform::Services& services_;
};

}  // namespace lumisa::app
