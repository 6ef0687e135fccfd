/*
 * Drives the client against a loopback server in the same process and checks what reaches its
 * callbacks. A test starts a transfer, keeps the returned handle, since dropping it ends the
 * transfer, and polls until an Outcome has a body or a failure. Callbacks arrive through polling,
 * so the tests alternate polls with short sleeps while the server answers on its own threads. The
 * trace stream shows which addresses were really fetched, and the server's record of request heads
 * shows what it was asked.
 */
#include "platform/sdl/curl_http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "http_test_server.h"

namespace lumisa::platform::sdl {
namespace {

using testing::Response;
using testing::TestHttpServer;

// The callbacks write here by reference, so an Outcome has to outlive the transfer's handle. Tests
// declare it before the handle, and destruction in reverse order then drops the handle first. Body
// and failure are separate optionals so that a test can see if both were set.
struct Outcome {
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  std::optional<std::vector<uint8_t>> body;
  std::optional<std::string> failure;
  int callbacks = 0;
  bool ended() const { return body || failure; }
  // Gives the same empty string for an empty body and for none, so it can prove only a non-empty
  // expected text.
  std::string text() const { return body ? std::string(body->begin(), body->end()) : ""; }
};

// All three callbacks raise the same counter, progress included, so an unchanged count means that
// nothing at all was reported.
HttpCallbacks record(Outcome& o) {
  return HttpCallbacks{[&o](uint64_t received, uint64_t total) {
                         ++o.callbacks;
                         o.progress.emplace_back(received, total);
                       },
                       [&o](std::vector<uint8_t> body) {
                         ++o.callbacks;
                         o.body = std::move(body);
                       },
                       [&o](std::string reason) {
                         ++o.callbacks;
                         o.failure = std::move(reason);
                       }};
}

// The letters repeat with a period of 26, because 7 and 26 share no factor: i = 0 to 4 gives a, h,
// o, v, c. A lost or swapped piece therefore shows up in a comparison, unless the shift is a
// multiple of 26.
std::string bytes_of(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i * 7 % 26);
  return s;
}

// A body of 70 KiB, 71680 bytes, breaks the text cap of 65536 but fits the image cap of 1048576.
// The two-second timeout lets a stalled transfer end well within the ten seconds pump_until waits.
HttpLimits test_limits() {
  HttpLimits limits;
  limits.max_text_bytes = 64 * 1024;
  limits.max_image_bytes = 1024 * 1024;
  limits.timeout_seconds = 2;
  return limits;
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  CurlHttpClientTest() {
    server.route("/text", Response{200, "hello from the server", {}});
    server.route("/hop", Response{302, "", {"Location: /text"}});
    server.route("/missing", Response{404, "not here", {}});
    server.route("/broken", Response{500, "oops", {}});
    server.route("/big", Response{200, bytes_of(70 * 1024), {}});
    // The same body without a Content-Length, so the excess shows only by counting what arrives:
    // eight pieces of 8 KiB make exactly 65536 bytes, and the ninth goes over.
    server.route("/big-chunked", Response{200, bytes_of(70 * 1024), {}, false, 8 * 1024});
    server.route("/to-file", Response{302, "", {"Location: file:///etc/passwd"}});
    server.route("/loop", Response{302, "", {"Location: /loop"}});
    // Announces 100000 bytes, sends one piece of 1000 and then holds the connection open, which
    // keeps a transfer in flight for as long as a test needs.
    server.route("/hang", Response{200, bytes_of(100000), {}, true, 1000, 0, 1000});
    server.route("/stall", Response{200, bytes_of(2000), {}, true, 100, 0, 100});
  }

  // Polls until `done` or a deadline; false on the deadline.
  bool pump_until(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock and before polling, so one that already holds
    // succeeds without delivering anything more.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Polls for the whole time whatever happens, to give an unwanted late callback the chance to
  // show itself.
  void pump_for(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void poll() {
    // The client hands each callback over as a function and leaves running it to the caller;
    // without the fn() call no Outcome would fill.
    http.poll([this](const std::function<void()>& fn) {
      ++delivered;
      fn();
    });
  }

  // Members are destroyed in reverse order, so the client goes before the trace it was given, the
  // trace before its stream, and the server last.
  TestHttpServer server;
  std::ostringstream trace_out;
  Trace trace{&trace_out};
  CurlHttpClient http{trace, test_limits()};
  int delivered = 0;
};

TEST_F(CurlHttpClientTest, TextArrivesDirectlyAndThroughARedirect) {
  for (const char* path : {"/text", "/hop"}) {
    SCOPED_TRACE(path);
    Outcome o;
    const std::string url = server.url(path);
    auto t = http.get_text(url, record(o));
    ASSERT_TRUE(pump_until([&] { return o.ended(); }));
    EXPECT_EQ(o.text(), "hello from the server");
    EXPECT_FALSE(o.failure);
    // For /hop this is the address asked for, not the redirect's target. The newline keeps a
    // longer address from matching.
    EXPECT_NE(trace_out.str().find("http-get " + url + "\n"), std::string::npos);
  }
  EXPECT_EQ(http.pending(), 0u);
  EXPECT_GT(delivered, 0);
}

// The app names itself with the version it was built as, the one `lumisa --version` prints.
TEST_F(CurlHttpClientTest, RequestsCarryTheAppsVersion) {
  Outcome o;
  auto t = http.get_text(server.url("/text"), record(o));
  ASSERT_TRUE(pump_until([&] { return o.ended(); }));
  const std::vector<std::string> heads = server.request_heads();
  ASSERT_EQ(heads.size(), 1u);
  // The recorded head stops before its closing blank line, so a line end is added in case this
  // header is the last one. The leading line end ties the match to the start of a header.
  EXPECT_NE((heads[0] + "\r\n").find("\r\nUser-Agent: Lumisa/" LUMISA_TEST_PROJECT_VERSION "\r\n"),
            std::string::npos)
      << heads[0];
}

TEST_F(CurlHttpClientTest, ImageReportsProgressUpToItsWholeSize) {
  const std::string image = bytes_of(300000);
  // At 16384 bytes a piece the body goes out in 19 pieces, 2 ms apart, which spreads it over
  // several polls.
  server.route("/image.png", Response{200, image, {"Content-Type: image/png"}, true, 16384, 2});
  Outcome o;
  auto t = http.get_image(server.url("/image.png"), record(o));
  ASSERT_TRUE(pump_until([&] { return o.ended(); }));
  ASSERT_TRUE(o.body);
  EXPECT_EQ(std::string(o.body->begin(), o.body->end()), image);
  // Arriving in pieces over several polls, it reports more than the start and the end.
  ASSERT_GE(o.progress.size(), 3u);
  for (size_t i = 1; i < o.progress.size(); ++i) {
    EXPECT_GE(o.progress[i].first, o.progress[i - 1].first);
    // A total of zero is accepted as a size not yet known; any other total has to be the full
    // size.
    if (o.progress[i].second != 0) {
      EXPECT_EQ(o.progress[i].second, image.size());
    }
  }
  const std::pair<uint64_t, uint64_t> whole{image.size(), image.size()};
  EXPECT_EQ(o.progress.back(), whole);
}

TEST_F(CurlHttpClientTest, FailuresEndInOnFailureOnly) {
  struct Case {
    const char* path;
    const char* reason_has;
  };
  const Case cases[] = {
      {"/missing", "404"},     {"/broken", "500"},
      {"/big", "larger than"}, {"/big-chunked", "larger than"},
      {"/to-file", ""},        {"/loop", ""},
      {"/stall", "Timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome o;
    auto t = http.get_text(server.url(c.path), record(o));
    ASSERT_TRUE(pump_until([&] { return o.ended(); }));
    EXPECT_FALSE(o.body);
    ASSERT_TRUE(o.failure);
    EXPECT_NE(o.failure->find(c.reason_has), std::string::npos) << *o.failure;
    // Nothing comes after the end.
    const int calls = o.callbacks;
    pump_for(20);
    EXPECT_EQ(o.callbacks, calls);
  }
}

// A redirect is followed only to the scheme, host and port that were asked for, and at most five
// times: the server that answers must not be able to send the app to another service on the
// child's network (here, another port of the same machine).
TEST_F(CurlHttpClientTest, RedirectsStayOnTheAddressAskedFor) {
  TestHttpServer other;
  other.route("/text", Response{200, "from the other port", {}});
  server.route("/to-other-port", Response{302, "", {"Location: " + other.url("/text")}});
  server.route("/to-https", Response{302, "", {"Location: https://127.0.0.1:1/text"}});
  // The same server under another of its names: the host is held to, not only the port.
  std::string other_name = server.url("/text");
  other_name.replace(other_name.find("127.0.0.1"), 9, "localhost");
  server.route("/to-other-host", Response{302, "", {"Location: " + other_name}});
  server.route("/to-user", Response{302, "", {"Location: " + server.url("/text").insert(7, "u@")}});
  for (int i = 1; i <= 6; ++i)
    server.route("/chain" + std::to_string(i),
                 Response{301, "", {"Location: /chain" + std::to_string(i + 1)}});
  server.route("/chain7", Response{200, "end of the chain", {}});
  // An absolute address on the same server is allowed. This hop and the four from /chain3 to
  // /chain7 make five, exactly the limit.
  server.route("/chain-abs", Response{307, "", {"Location: " + server.url("/chain3")}});
  const struct {
    const char* path;
    const char* text;  // nullptr: fails
  } cases[] = {
      {"/to-other-port", nullptr},
      {"/to-https", nullptr},
      {"/to-other-host", nullptr},
      {"/to-user", nullptr},
      {"/chain2", "end of the chain"},  // five hops
      {"/chain1", nullptr},             // six
      {"/chain-abs", "end of the chain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome o;
    auto t = http.get_text(server.url(c.path), record(o));
    ASSERT_TRUE(pump_until([&] { return o.ended(); }));
    if (c.text) {
      EXPECT_EQ(o.text(), c.text);
    } else {
      EXPECT_FALSE(o.body);
      EXPECT_TRUE(o.failure);
    }
  }
  EXPECT_TRUE(other.request_heads().empty());
  // localhost can lead back to this same server, so the Host header is what would give away a
  // followed redirect.
  for (const std::string& head : server.request_heads())
    EXPECT_EQ(head.find("Host: localhost"), std::string::npos) << head;
}

TEST_F(CurlHttpClientTest, ImageCapIsItsOwn) {
  // 70 KiB is over the text cap but well under the image cap.
  Outcome o;
  auto t = http.get_image(server.url("/big"), record(o));
  ASSERT_TRUE(pump_until([&] { return o.ended(); }));
  ASSERT_TRUE(o.body);
  EXPECT_EQ(o.body->size(), 70u * 1024);
}

TEST_F(CurlHttpClientTest, RefusedConnectionFails) {
  // A port that was just free: nothing listens there.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is zero here, so the system picks a free one and getsockname reads it back. The
  // socket is closed without ever listening.
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  close(s);

  Outcome o;
  auto t = http.get_text("http://127.0.0.1:" + std::to_string(port) + "/text", record(o));
  ASSERT_TRUE(pump_until([&] { return o.ended(); }));
  ASSERT_TRUE(o.failure);
  EXPECT_FALSE(o.body);
}

TEST_F(CurlHttpClientTest, OtherAddressesFailAtTheNextPollAndAreNeverFetched) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x",
                          "http://", "http://127.0.0.1/a b"}) {
    SCOPED_TRACE(url);
    Outcome o;
    auto t = http.get_text(url, record(o));
    // A failure raised inside get_text would run the handler before the caller holds the handle;
    // it waits for a poll instead, and a single one is enough.
    EXPECT_EQ(o.callbacks, 0);  // never at once
    poll();
    ASSERT_TRUE(o.failure);
    EXPECT_EQ(o.callbacks, 1);
  }
  EXPECT_EQ(trace_out.str().find("http-get"), std::string::npos);
}

TEST_F(CurlHttpClientTest, DestroyingATransferMidwayStopsItAtOnce) {
  Outcome o;
  auto t = http.get_image(server.url("/hang"), record(o));
  // Waits for real body bytes, so that the reset hits an open connection and not a request still
  // being set up.
  ASSERT_TRUE(pump_until([&] { return !o.progress.empty() && o.progress.back().first > 0; }));
  t.reset();
  EXPECT_EQ(http.pending(), 0u);
  const int calls = o.callbacks;
  // The connection is closed at once, not when the timeout would have ended it.
  ASSERT_TRUE(pump_until([&] { return server.client_hangups() == 1; }, 1.5));
  pump_for(100);
  EXPECT_EQ(o.callbacks, calls);
  EXPECT_FALSE(o.ended());
}

TEST_F(CurlHttpClientTest, DestroyingATransferDropsItsQueuedEvents) {
  // Both failures are queued for the same poll; the first one's handler lets go of the second.
  Outcome a, b;
  // Declared ahead of the handler that captures it by reference; it stays empty until the second
  // get_text fills it.
  TransferPtr tb;
  auto callbacks = record(a);
  callbacks.on_failure = [&](std::string reason) {
    a.failure = std::move(reason);
    tb.reset();
  };
  auto ta = http.get_text("file:///a", callbacks);
  tb = http.get_text("file:///b", record(b));
  poll();
  EXPECT_TRUE(a.failure);
  EXPECT_EQ(b.callbacks, 0);

  // And one destroyed before any poll never reports.
  Outcome c;
  http.get_text("file:///c", record(c)).reset();
  pump_for(10);
  EXPECT_EQ(c.callbacks, 0);
}

TEST_F(CurlHttpClientTest, HandlesMayOutliveTheirClient) {
  Outcome o;
  TransferPtr t;
  {
    Trace quiet;
    CurlHttpClient short_lived(quiet, test_limits());
    t = short_lived.get_text(server.url("/hang"), record(o));
    // One poll sets the transfer going; the client is then destroyed with it unfinished and must
    // not report that as a failure.
    short_lived.poll([](const std::function<void()>& fn) { fn(); });
  }
  t.reset();  // the client is gone: this must neither crash nor call anything
  EXPECT_EQ(o.callbacks, 0);
}

}  // namespace
}  // namespace lumisa::platform::sdl
