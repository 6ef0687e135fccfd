#pragma once

// HTTP GET with libcurl's multi interface, driven from the main loop: poll() lets libcurl move
// every transfer on without waiting, then hands out what happened as events. Progress, completion
// and failure are queued in the order they happened and delivered by poll(); a transfer whose
// handle was destroyed is taken out of libcurl and out of the queue at once, so nothing of it
// runs afterwards, even when its events were already queued.

#include <memory>

#include "platform/base/trace.h"
#include "platform/services/http.h"

namespace lumisa::platform::sdl {

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(Trace& trace, HttpLimits limits = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  TransferPtr get_text(std::string url, HttpCallbacks callbacks) override;
  TransferPtr get_image(std::string url, HttpCallbacks callbacks) override;
  void poll(const std::function<void(const std::function<void()>&)>& deliver) override;

  // Transfers whose handle is alive and whose end has not been delivered yet.
  size_t pending() const;
  bool busy() const override { return pending() > 0; }

  struct State;

 private:
  TransferPtr start(std::string url, HttpCallbacks callbacks, uint64_t max_bytes);
  std::shared_ptr<State> state_;
};

}  // namespace lumisa::platform::sdl
