#include "platform/services/links.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/services/http.h"

namespace lumisa::platform {

namespace {

// A refused address may hold anything; in the trace and the log it must stay on one line.
std::string printable(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

bool LinkOpener::open(std::string_view url) {
  if (!is_web_address(url)) {
    const std::string shown = printable(url);
    trace_.line("url-refused " + shown);
    log_.write("refused to open " + shown + ": not an http or https address");
    return false;
  }
  const std::string address(url);
  trace_.line("url " + address);
  if (!launch(address)) {
    log_.write("could not start the browser for " + address);
    return false;
  }
  return true;
}

SystemLinkOpener::~SystemLinkOpener() {
  reap();
}

void SystemLinkOpener::reap() {
  // xdg-open hands the address to the browser and exits; its zombie is collected here, at the next
  // open or when the opener goes, without ever waiting for it.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

bool SystemLinkOpener::launch(const std::string& url) {
  reap();
#if defined(__EMSCRIPTEN__)
  // No programs to start from a page or from node: the web backend opens links its own way.
  (void)url;
  return false;
#else
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The browser gets no stdin of ours and none of our other descriptors (audio, sockets).
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  // The address is one argv entry, never seen by a shell.
  char program[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  children_.push_back(pid);
  return true;
#endif
}

}  // namespace lumisa::platform
