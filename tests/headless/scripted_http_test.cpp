#include "platform/headless/scripted_http.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumisa::platform {
namespace {

std::vector<uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

class ScriptedHttpTest : public ::testing::Test {
 protected:
  // Runs each callback at once, as the stage's delivery does.
  void poll() {
    http.poll([](const std::function<void()>& fn) { fn(); });
  }
  // Records callbacks under a tag, so the order between two transfers shows in one list.
  HttpCallbacks logging(std::string tag) {
    HttpCallbacks cb;
    cb.on_progress = [this, tag](uint64_t r, uint64_t t) {
      events.push_back(tag + " progress " + std::to_string(r) + "/" + std::to_string(t));
    };
    cb.on_complete = [this, tag](std::vector<uint8_t> body) {
      events.push_back(tag + " complete " + std::string(body.begin(), body.end()));
    };
    cb.on_failure = [this, tag](std::string reason) {
      events.push_back(tag + " failure " + reason);
    };
    return cb;
  }

  std::ostringstream out;
  Trace trace{&out};
  // Built after the trace it writes to, which in turn needs out, so the order of these members
  // matters. The body cap of 16 is what the 17-byte answer exceeds.
  ScriptedHttp http{trace, HttpLimits{16, 16, 30}};
  std::vector<std::string> events;
};

TEST_F(ScriptedHttpTest, ABodyArrivesInFourPollsAndOnlyFromTheNextPoll) {
  http.answer("drive/1.txt", bytes("0123456789"));
  auto t = http.get_text("http://127.0.0.1/promo/drive/1.txt", logging("t"));
  EXPECT_TRUE(events.empty()) << "nothing is delivered inside get_text";
  EXPECT_EQ(out.str(), "0 http-get http://127.0.0.1/promo/drive/1.txt\n");
  // Four polls bring 10 bytes as 2, 5, 7 and 10, quarters rounded down, and the last also
  // completes. The two extra polls show that nothing follows.
  for (int i = 0; i < 6; ++i) poll();
  EXPECT_EQ(events,
            (std::vector<std::string>{"t progress 2/10", "t progress 5/10", "t progress 7/10",
                                      "t progress 10/10", "t complete 0123456789"}));
  EXPECT_EQ(http.active(), 0u);
}

TEST_F(ScriptedHttpTest, RulesDecideAtEachPollAndTheLatestMatchingRuleWins) {
  auto t = http.get_text("http://127.0.0.1/drive/2.txt", logging("t"));
  poll();
  poll();
  EXPECT_TRUE(events.empty()) << "no rule: the GET stays pending";
  http.answer("2.txt", bytes("old"));
  // Both rules match the address; this one was added later, so the GET fails instead of receiving
  // "old".
  http.fail("drive/2.txt");
  poll();
  EXPECT_EQ(events, (std::vector<std::string>{"t failure scripted failure"}));
}

TEST_F(ScriptedHttpTest, RefusedAddressesAndOversizeBodiesFailAtThePoll) {
  http.answer("big.jpg", bytes("seventeen bytes!!"));
  auto refused = http.get_image("file:///etc/passwd", logging("r"));
  auto big = http.get_image("http://127.0.0.1/big.jpg", logging("b"));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(out.str(), "0 http-get http://127.0.0.1/big.jpg\n") << "a refused GET never starts";
  poll();
  EXPECT_EQ(events,
            (std::vector<std::string>{"r failure not an http or https address: file:///etc/passwd",
                                      "b failure body over the size cap"}));
}

TEST_F(ScriptedHttpTest, DestroyingTheTransferStopsItsCallbacksEvenFromInsideOne) {
  http.answer("a.jpg", bytes("abcdefgh"));
  http.answer("b.jpg", bytes("abcdefgh"));
  TransferPtr a = http.get_image("http://127.0.0.1/a.jpg", logging("a"));
  TransferPtr b;
  HttpCallbacks cb = logging("b");
  // A panel that goes away on its first progress event takes the download with it.
  cb.on_progress = [&](uint64_t, uint64_t) {
    events.push_back("b progress, going away");
    b.reset();
  };
  // The callback resets b, which is assigned only when this call returns. That works because
  // nothing is delivered inside get_image.
  b = http.get_image("http://127.0.0.1/b.jpg", cb);
  poll();
  a.reset();
  // Neither transfer may add an event in these polls, though both bodies still had three quarters
  // to come.
  for (int i = 0; i < 5; ++i) poll();
  EXPECT_EQ(events, (std::vector<std::string>{"a progress 2/8", "b progress, going away"}));
  EXPECT_EQ(http.active(), 0u);
}

}  // namespace
}  // namespace lumisa::platform
