#pragma once

// The exit panel's six downloads (the promotion sample's texts and pictures) served from a
// loopback server in a process of its own, so that its threads and buffers are not counted with
// the app's. The server ends with the object.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/sdl/http_test_server.h"

namespace lumisa::bench {

class PromoServer {
 public:
  // `sample` is the promotion sample's folder; base() is empty when the server did not start.
  explicit PromoServer(const std::filesystem::path& sample) {
    int ports[2];
    if (pipe(ports) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ports[0]);
      platform::sdl::testing::TestHttpServer server;
      for (const char* file : {"1.txt", "2.txt", "3.txt", "1.jpg", "2.jpg", "3.jpg"}) {
        platform::sdl::testing::Response r;
        std::ifstream in(sample / "drive" / file, std::ios::binary);
        r.body.assign(std::istreambuf_iterator<char>(in), {});
        server.route(std::string("/promo/drive/") + file, r);
      }
      const std::string base = server.url("/promo/");
      if (write(ports[1], base.data(), base.size()) != static_cast<ssize_t>(base.size())) _exit(1);
      close(ports[1]);
      for (;;) pause();
    }
    close(ports[1]);
    char buf[256] = {};
    const ssize_t got = pid_ > 0 ? read(ports[0], buf, sizeof buf - 1) : -1;
    close(ports[0]);
    if (got > 0) base_.assign(buf, static_cast<size_t>(got));
  }
  ~PromoServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PromoServer(const PromoServer&) = delete;
  PromoServer& operator=(const PromoServer&) = delete;

  const std::string& base() const { return base_; }

 private:
  pid_t pid_ = -1;
  std::string base_;
};

}  // namespace lumisa::bench
