#pragma once

// The headless network: nothing leaves the machine. Answers come from rules a script sets
// (`net PATH FILE`, `net PATH fail`): a GET whose address ends with PATH gets that answer. The
// rule is looked up at every poll until one matches, so a GET with no rule stays pending and a
// rule given later still reaches it. A matched body arrives in four chunks, one progress event
// per poll (one a loop turn), the completion with the last, starting at the first poll after the
// GET.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/trace.h"
#include "platform/services/http.h"

namespace lumisa::platform {

class ScriptedHttp : public HttpClient {
 public:
  static constexpr int kChunks = 4;

  explicit ScriptedHttp(Trace& trace, HttpLimits limits = {}) : trace_(trace), limits_(limits) {}

  // From now on a GET whose address ends with `path` answers `body` (status 200). A later rule
  // for an address wins over an earlier one.
  void answer(std::string path, std::vector<uint8_t> body);
  // From now on such a GET fails.
  void fail(std::string path);

  TransferPtr get_text(std::string url, HttpCallbacks callbacks) override;
  TransferPtr get_image(std::string url, HttpCallbacks callbacks) override;
  void poll(const std::function<void(const std::function<void()>&)>& deliver) override;

  // Transfers neither finished nor cancelled.
  size_t active() const;

  struct Job;

 private:
  struct Rule {
    std::string suffix;
    bool fails = false;
    std::shared_ptr<const std::vector<uint8_t>> body;
  };
  TransferPtr start(std::string url, HttpCallbacks callbacks, uint64_t cap);
  const Rule* rule_for(const std::string& url) const;
  void step(const std::shared_ptr<Job>& job,
            const std::function<void(const std::function<void()>&)>& deliver);

  Trace& trace_;
  HttpLimits limits_;
  std::vector<Rule> rules_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace lumisa::platform
