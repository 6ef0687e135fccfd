#pragma once

// HTTP GET of a text or an image. A Transfer handle owns the download: destroying it cancels the
// transfer and guarantees that none of its callbacks runs afterwards, so a panel that goes away
// takes its downloads with it. Only http and https addresses are fetched; statuses other than 2xx
// fail; bodies over the cap fail; certificate checks stay on.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumisa::platform {

struct HttpCallbacks {
  std::function<void(uint64_t received, uint64_t total)> on_progress;  // total 0 when unknown
  std::function<void(std::vector<uint8_t> body)> on_complete;
  std::function<void(std::string reason)> on_failure;
};

struct HttpLimits {
  uint64_t max_text_bytes = 64 * 1024;
  uint64_t max_image_bytes = 2 * 1024 * 1024;
  long timeout_seconds = 30;
};

class Transfer {
 public:
  virtual ~Transfer() = default;
};
using TransferPtr = std::unique_ptr<Transfer>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts a GET; callbacks run on the main thread from poll(). A refused address fails through
  // on_failure at the next poll, never at once.
  virtual TransferPtr get_text(std::string url, HttpCallbacks callbacks) = 0;
  virtual TransferPtr get_image(std::string url, HttpCallbacks callbacks) = 0;
  // Main thread, once a loop turn: delivers progress, completion and failure events. `deliver`
  // wraps each callback (the stage's event delivery).
  virtual void poll(const std::function<void(const std::function<void()>&)>& deliver) = 0;
  // Whether transfers are under way, so that the loop must keep polling (it may sleep otherwise).
  virtual bool busy() const { return false; }
};

// An absolute http:// or https:// address, as far as the host and port: the host as written
// (a name, a dotted IPv4 address, or an IPv6 address in brackets), the port given or the
// scheme's own.
struct WebAddress {
  std::string scheme;  // "http" or "https"
  std::string host;
  int port = 0;
};

// nullopt unless `url` is an absolute http:// or https:// address with a valid host and port
// (1..65535), no user part, and no spaces, control bytes or bytes past ASCII (a real address has
// them escaped).
std::optional<WebAddress> parse_web_address(std::string_view url);
bool is_web_address(std::string_view url);

}  // namespace lumisa::platform
