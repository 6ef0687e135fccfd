#pragma once

// Opening a web address in the system browser: only http and https, never through a shell.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/debug_log.h"
#include "platform/base/trace.h"

namespace lumisa::platform {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // True when the address was handed to the browser. Anything but http/https is refused, traced
  // as url-refused and written to the debug log.
  bool open(std::string_view url);

 protected:
  LinkOpener(Trace& trace, DebugLog& log) : trace_(trace), log_(log) {}
  virtual bool launch(const std::string& url) = 0;

 private:
  Trace& trace_;
  DebugLog& log_;
};

// posix_spawnp("xdg-open", url) with the address as its one argument. Finished children are
// reaped without blocking at the next open and when the opener goes.
class SystemLinkOpener : public LinkOpener {
 public:
  SystemLinkOpener(Trace& trace, DebugLog& log) : LinkOpener(trace, log) {}
  ~SystemLinkOpener() override;
  // Children started and not yet reaped.
  size_t running() const { return children_.size(); }

 protected:
  bool launch(const std::string& url) override;

 private:
  void reap();
  std::vector<pid_t> children_;
};

// Records instead of launching (scripted runs and tests).
class RecordingLinkOpener : public LinkOpener {
 public:
  RecordingLinkOpener(Trace& trace, DebugLog& log) : LinkOpener(trace, log) {}
  const std::vector<std::string>& opened() const { return opened_; }

 protected:
  bool launch(const std::string& url) override {
    opened_.push_back(url);
    return true;
  }

 private:
  std::vector<std::string> opened_;
};

}  // namespace lumisa::platform
