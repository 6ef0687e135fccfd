#pragma once

// Downloads in the browser through emscripten_fetch, under the desktop client's rules: only http
// and https addresses, statuses other than 2xx fail, a body over its cap fails (checked as the
// bytes come, so an endless body is cut off), a transfer whose handle goes is cancelled and none
// of its callbacks runs afterwards. The browser keeps certificate checks on itself. Events are
// queued as they come and handed to the app from poll(), on the loop's turn.

#include <memory>

#include "platform/base/trace.h"
#include "platform/services/http.h"

namespace lumisa::platform::web {

class WebHttpClient : public HttpClient {
 public:
  explicit WebHttpClient(Trace& trace, HttpLimits limits = {});
  ~WebHttpClient() override;
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  TransferPtr get_text(std::string url, HttpCallbacks callbacks) override;
  TransferPtr get_image(std::string url, HttpCallbacks callbacks) override;
  void poll(const std::function<void(const std::function<void()>&)>& deliver) override;

  struct State;

 private:
  TransferPtr start(std::string url, HttpCallbacks callbacks, uint64_t max_bytes);
  std::shared_ptr<State> state_;
};

}  // namespace lumisa::platform::web
