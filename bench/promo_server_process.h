#pragma once

// The promotion server of the sample folder (the exit panel's six files) on loopback, in a
// process of its own, so that its threads and buffers are not counted with the app's memory.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/sdl/http_test_server.h"

namespace lumisa::bench {

class PromoServerProcess {
 public:
  // `sample` is the folder of the promotion sample (its drive/ files are served under /promo/).
  explicit PromoServerProcess(const std::filesystem::path& sample) {
    int ports[2];
    if (pipe(ports) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ports[0]);
      platform::sdl::testing::TestHttpServer server;
      for (const char* file : {"1.txt", "2.txt", "3.txt", "1.jpg", "2.jpg", "3.jpg"}) {
        std::ifstream in(sample / "drive" / file, std::ios::binary);
        platform::sdl::testing::Response r;
        r.body.assign(std::istreambuf_iterator<char>(in), {});
        server.route(std::string("/promo/drive/") + file, std::move(r));
      }
      const std::string url = server.url("/promo/");
      if (write(ports[1], url.data(), url.size()) != static_cast<ssize_t>(url.size())) _exit(1);
      close(ports[1]);
      for (;;) pause();
    }
    close(ports[1]);
    char buf[256] = {};
    const ssize_t got = pid_ > 0 ? read(ports[0], buf, sizeof buf - 1) : 0;
    close(ports[0]);
    if (got > 0) base_.assign(buf, static_cast<size_t>(got));
  }
  ~PromoServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PromoServerProcess(const PromoServerProcess&) = delete;
  PromoServerProcess& operator=(const PromoServerProcess&) = delete;

  // The promotion base address ("http://127.0.0.1:PORT/promo/"); empty when it did not start.
  const std::string& base() const { return base_; }

 private:
  pid_t pid_ = -1;
  std::string base_;
};

}  // namespace lumisa::bench
