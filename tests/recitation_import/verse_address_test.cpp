// Verses fetched from an address a family gives: which addresses are taken (a table), and a whole
// fetch from a server on this machine's loopback, broken off and run again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/reciters.h"
#include "recitation_import/verse_address.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
namespace ri = lumisa::recitation_import;

namespace {

struct AddressCase {
  const char* url;
  const char* pattern;  // nullptr: refused
  const char* why;      // the start of the reason when refused
};

TEST(VerseAddress, OnlyAFolderOrATemplateOverHttpsWithNoUserPart) {
  const AddressCase cases[] = {
      {"https://example.org/r/", "https://example.org/r/{surah}{verse}.mp3", nullptr},
      {"https://example.org/q/{surah}/{verse}.mp3", "https://example.org/q/{surah}/{verse}.mp3",
       nullptr},
      {"http://127.0.0.1:8080/r/", "http://127.0.0.1:8080/r/{surah}{verse}.mp3", nullptr},
      {"http://localhost/x/", "http://localhost/x/{surah}{verse}.mp3", nullptr},
      {"http://example.org/r/", nullptr, "https:// is needed"},
      {"ftp://example.org/r/", nullptr, "not an http"},
      {"https://user:secret@example.org/r/", nullptr, "an address with a user part"},
      {"https://user@127.0.0.1/r/", nullptr, "an address with a user part"},
      {"https://example.org/r", nullptr, "end a folder's address with /"},
      {"https://example.org", nullptr, "no folder or template"},
      {"https://example.org/r/{surah}.mp3", nullptr, "a template needs both"},
      {"https://{surah}.example.org/{verse}.mp3", nullptr,
       "{surah} and {verse} belong in the path"},
  };
  for (const AddressCase& c : cases) {
    std::string why;
    const auto address = ri::parse_verse_address(c.url, why);
    if (c.pattern) {
      ASSERT_TRUE(address) << c.url << ": " << why;
      EXPECT_EQ(address->pattern, c.pattern) << c.url;
    } else {
      EXPECT_FALSE(address) << c.url;
      EXPECT_TRUE(why.starts_with(c.why)) << c.url << ": " << why;
    }
  }
  std::string why;
  const auto folder = ri::parse_verse_address("https://example.org/husary/", why);
  ASSERT_TRUE(folder);
  EXPECT_EQ(ri::verse_url(*folder, 78, 1), "https://example.org/husary/078001.mp3");
  EXPECT_EQ(ri::verse_url(*folder, 1, 7), "https://example.org/husary/001007.mp3");
  EXPECT_EQ(ri::name_from_address(*folder), "husary");
  EXPECT_EQ(
      ri::name_from_address(*ri::parse_verse_address("https://a.org/r/{surah}{verse}.mp3", why)),
      "r");
  EXPECT_EQ(
      ri::name_from_address(*ri::parse_verse_address("https://a.org/{surah}{verse}.mp3", why)),
      "a.org");
}

// A server on the loopback: the files of a folder, 404 for the rest; it counts what is asked.
class FolderServer {
 public:
  explicit FolderServer(fs::path dir) : dir_(std::move(dir)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    socklen_t size = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FolderServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    asked_.clear();
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string request;
      char buffer[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(c, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      std::istringstream line(request);
      std::string method, path;
      line >> method >> path;
      {
        std::lock_guard lock(mutex_);
        asked_.push_back(path);
      }
      std::ifstream file(dir_ / fs::path(path).filename(), std::ios::binary);
      std::string body, head;
      if (file && path.starts_with("/r/")) {
        body.assign(std::istreambuf_iterator<char>(file), {});
        head = "HTTP/1.1 200 OK\r\n";
      } else {
        head = "HTTP/1.1 404 Not Found\r\n";
      }
      head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
      const std::string all = head + body;
      for (size_t sent = 0; sent < all.size();) {
        const ssize_t n = ::write(c, all.data() + sent, all.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c);
    }
  }

  fs::path dir_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> asked_;
  std::thread thread_;
};

void write_tone(const fs::path& file) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> samples(4800);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

std::string run_import(const std::string& url, const fs::path& data, const fs::path& out) {
  const std::string command = std::string(LUMISA_EXE) + " --import-recitations '" + url +
                              "' --reciter Net --data-dir '" + data.string() + "' >'" +
                              out.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Served as .mp3 by name, the recordings are WAV inside: the import reads what a file is.
TEST(VerseAddress, AFetchBrokenOffAndRunAgainFetchesOnlyWhatItLacks) {
  lumisa::testing::TempDir dir;
  for (const char* verse : {"078001", "078002"})
    write_tone(dir.path() / "site" / (std::string(verse) + ".mp3"));
  FolderServer server(dir.path() / "site");
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/r/";
  const fs::path data = dir.path() / "data";

  const std::string first = run_import(url, data, dir.path() / "out1");
  EXPECT_EQ(server.asked().size(), 571u) << "every verse asked once";
  EXPECT_NE(first.find("001001-001007, 078003-114006"), std::string::npos)
      << "the 404s are missing verses, in runs: " << first;
  // The server gets a third verse; the next run asks only for what it still lacks.
  write_tone(dir.path() / "site" / "078003.mp3");
  server.forget();
  const std::string second = run_import(url, data, dir.path() / "out2");
  const std::vector<std::string> asked = server.asked();
  EXPECT_EQ(asked.size(), 569u) << second;
  EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).count("/r/078001.mp3"), 0u);
  std::string error;
  const auto reciter = lumisa::platform::ReciterLibrary(data).open("Net", error);
  ASSERT_TRUE(reciter) << error;
  EXPECT_EQ(reciter->sounds.size(), 3u);
  EXPECT_NE(second.find("001001-001007, 078004-114006"), std::string::npos) << second;

  // Refused before anything is fetched.
  server.forget();
  const std::string command =
      std::string(LUMISA_EXE) +
      " --import-recitations 'http://user@127.0.0.1:" + std::to_string(server.port()) +
      "/r/' --data-dir '" + data.string() + "' >/dev/null 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_TRUE(server.asked().empty());
}

}  // namespace
