#pragma once

// App-wide hardware keys. A handler may mark a key handled so that the platform does nothing with
// it; an unhandled back key ends the app, as a phone's system would.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::platform {

enum class Key { Back, Menu, Other };

struct KeyEvent {
  Key key = Key::Other;
  bool handled = false;
};

class KeyHandlers {
 public:
  // Registering the same key (handler name) again changes nothing; returns false then.
  bool add(std::string name, std::function<void(KeyEvent&)> handler);
  bool remove(std::string_view name);
  bool has(std::string_view name) const;
  // Runs every handler in registration order; returns whether any marked the key handled.
  bool dispatch(Key key);

 private:
  std::vector<std::pair<std::string, std::function<void(KeyEvent&)>>> handlers_;
};

}  // namespace lumisa::platform
