#pragma once

// App-wide hardware keys. A handler may mark a key handled so that the platform does nothing with
// it (an unhandled back key ends the app, as a phone's system would), and may stop it from
// reaching the handlers registered after it.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::platform {

// Mute is the desktop's `m`, which turns all sound off and on again.
enum class Key { Back, Menu, Mute, Other };

struct KeyEvent {
  Key key = Key::Other;
  bool handled = false;
  // Set by a handler: no later handler sees this key.
  bool stopped = false;
  void stop_propagation() { stopped = true; }
};

class KeyHandlers {
 public:
  // Registering the same key (handler name) again changes nothing; returns false then.
  bool add(std::string name, std::function<void(KeyEvent&)> handler);
  bool remove(std::string_view name);
  bool has(std::string_view name) const;
  // Runs the handlers in registration order until one stops the key; returns whether any marked
  // it handled.
  bool dispatch(Key key);

 private:
  std::vector<std::pair<std::string, std::function<void(KeyEvent&)>>> handlers_;
};

}  // namespace lumisa::platform
