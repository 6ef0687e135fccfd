#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for the client's tests: one thread accepts, one thread per
// connection answers from a table of routes, and closes the connection after the answer.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumisa::platform::sdl::testing {

struct Response {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;       // extra "Name: value" lines
  bool send_length = true;                // false: chunked, no Content-Length
  size_t piece = 0;                       // send the body in pieces of this size (0: at once)
  int pause_ms = 0;                       // between pieces
  size_t hang_after = std::string::npos;  // stop sending after this many body bytes and wait
};

class TestHttpServer {
 public:
  TestHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~TestHttpServer() {
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
    close(listener_);
  }

  void route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Connections whose client went away while the server was still sending or waiting.
  int client_hangups() const { return hangups_; }

  // The head (request line and headers) of every request so far, in the order they came.
  std::vector<std::string> request_heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void accept_loop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] { answer(fd); });
    }
  }

  bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Waits until the server stops, or the client closes its end.
  void hang(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char c;
        if (recv(fd, &c, 1, 0) <= 0) {
          ++hangups_;
          return;
        }
      }
    }
  }

  void answer(int fd) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    const size_t sp1 = request.find(' ');
    const size_t sp2 = request.find(' ', sp1 + 1);
    const std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                                 ? std::string()
                                 : request.substr(sp1 + 1, sp2 - sp1 - 1);
    Response r;
    {
      std::lock_guard lock(mutex_);
      heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
      const auto it = routes_.find(path);
      if (it == routes_.end()) {
        r.status = 404;
        r.body = "no such route";
      } else {
        r = it->second;
      }
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " Status\r\nConnection: close\r\n";
    head += r.send_length ? "Content-Length: " + std::to_string(r.body.size()) + "\r\n"
                          : "Transfer-Encoding: chunked\r\n";
    for (const auto& h : r.headers) head += h + "\r\n";
    head += "\r\n";
    bool ok = send_all(fd, head);
    const size_t piece = r.piece ? r.piece : std::max<size_t>(r.body.size(), 1);
    for (size_t at = 0; ok && at < r.body.size(); at += piece) {
      if (at >= r.hang_after) break;
      std::string part = r.body.substr(at, std::min(piece, r.hang_after - at));
      if (!r.send_length) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        part = size + part + "\r\n";
      }
      ok = send_all(fd, part);
      if (r.pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(r.pause_ms));
    }
    if (ok && r.hang_after != std::string::npos) {
      hang(fd);
    } else if (ok && !r.send_length) {
      send_all(fd, "0\r\n\r\n");
    }
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> hangups_{0};
  mutable std::mutex mutex_;
  std::map<std::string, Response> routes_;
  std::vector<std::string> heads_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace lumisa::platform::sdl::testing
