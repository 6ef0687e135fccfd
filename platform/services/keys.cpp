#include "platform/services/keys.h"

#include <algorithm>

namespace lumisa::platform {

bool KeyHandlers::add(std::string name, std::function<void(KeyEvent&)> handler) {
  if (has(name)) return false;
  handlers_.emplace_back(std::move(name), std::move(handler));
  return true;
}

bool KeyHandlers::remove(std::string_view name) {
  const auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [&](const auto& entry) { return entry.first == name; });
  if (it == handlers_.end()) return false;
  handlers_.erase(it);
  return true;
}

bool KeyHandlers::has(std::string_view name) const {
  return std::any_of(handlers_.begin(), handlers_.end(),
                     [&](const auto& entry) { return entry.first == name; });
}

bool KeyHandlers::dispatch(Key key) {
  // A handler may add or remove handlers; as with pointer events, that takes effect after this
  // dispatch, so run from a copy.
  const auto snapshot = handlers_;
  KeyEvent event{key, false};
  for (const auto& entry : snapshot) {
    if (event.stopped) break;
    if (entry.second) entry.second(event);
  }
  return event.handled;
}

}  // namespace lumisa::platform
