/*
 * Checks which addresses count as web addresses, and what a link opener does with good and bad
 * ones. A table tests is_web_address alone; the fixtures then call open() and read the trace and
 * log text from a string stream they share. For the system opener, a fake xdg-open script placed
 * first in PATH writes its arguments to numbered files in a temporary directory, and the tests
 * wait for those files and compare them.
 */
#include "platform/services/links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/services/http.h"

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

// Several rows sit in pairs either side of a limit. Port 65535 passes while 65536 and 0 fail, yet
// 00080 passes, so leading zeros are allowed. A numeric last label must belong to a full IPv4
// address: 1.2.3 and example.123 fail, 123.example passes. An @ is refused in the host part but
// accepted once the path has begun.
TEST(IsWebAddress, OnlyAbsoluteHttpAndHttpsWithAHost) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://127.0.0.1/drive/1.txt", true},
      {"https://example.org", true},
      {"HTTPS://Example.ORG/Path?q=1#top", true},
      {"http://127.0.0.1:8080/a?x='1'\"&y=;|$(id)`z`", true},
      // A user part shows a trusted-looking name in front of the real host.
      {"http://user:pw@host.example/", false},
      {"http://www.trusted.example@127.0.0.1/", false},
      {"http://127.0.0.1/path@elsewhere", true},
      {"http://[::1]:8080/", true},
      {"javascript:alert(1)", false},
      {"JavaScript://example.org/%0Aalert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"ftp://example.org/", false},
      {"mailto:someone@example.org", false},
      {"/relative/path", false},
      {"relative.html", false},
      {"//example.org/no-scheme", false},
      {"", false},
      {"http://", false},
      {"http:///path", false},
      {"http:example.org", false},
      {"https://:443/", false},
      {"http://example.org:/", false},
      {"http://example.org:80a/", false},
      {"http://exa mple.org/", false},
      {"http://example.org/a b", false},
      {"http://example.org/\n--new-window", false},
      {"http://example.org/\x7f", false},
      {" http://example.org/", false},
      {"http://-bad.example/", false},
      {"http://[::1/", false},
      {"http://ex<ample>.org/", false},
      // Hosts and ports as libcurl has them: http://[:] and port 99999 used to pass.
      {"http://[:]/", false},
      {"http://[]/", false},
      {"http://[::1%25eth0]/", false},
      {"http://[1:2:3:4:5:6:7:8]:65535/", true},
      {"http://[::ffff:1.2.3.4]/", true},
      {"http://[12345::]/", false},
      {"http://example.org:99999/", false},
      {"http://example.org:65536/", false},
      {"http://example.org:0/", false},
      {"http://example.org:00080/", true},
      {"http://1.2.3.256/", false},
      {"http://1.2.3/", false},
      {"http://127.00.0x7f/", false},
      {"http://0x7f000001/", false},
      {"http://2130706433/", false},
      {"http://example.123/", false},
      {"http://123.example/", true},
      {"http://10.0.0.1:1/", true},
      {"http://a..b/", false},
      {"http://example.org./", true},
      {"http://a@b@c/", false},
      {"http://ex\\ample.org/", false},
      {"http://b\xC3\xA4r.example/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_web_address(c.url), c.ok) << c.url;
}

class LinkTest : public ::testing::Test {
 protected:
  // Declaration order matters: trace takes the address of out, and log is built from trace, so
  // each must exist before the next and outlive it.
  std::ostringstream out;
  Trace trace{&out};
  DebugLog log{trace};
};

TEST_F(LinkTest, WebAddressesAreOpenedAndTraced) {
  RecordingLinkOpener links(trace, log);
  EXPECT_TRUE(links.open("https://store.test/apps/details?id=x"));
  EXPECT_EQ(links.opened(), (std::vector<std::string>{"https://store.test/apps/details?id=x"}));
  // Compares the whole stream, so an extra line, such as a log entry, would fail the test too.
  EXPECT_EQ(out.str(), "0 url https://store.test/apps/details?id=x\n");
}

TEST_F(LinkTest, OtherAddressesAreRefusedTracedAndLogged) {
  RecordingLinkOpener links(trace, log);
  const char* refused[] = {"javascript:alert(1)", "file:///etc/passwd", "data:,x", "index.html",
                           "http://"};
  for (const char* url : refused) {
    // Emptied for each address, so that the check at position 0 sees only this one's output.
    out.str("");
    EXPECT_FALSE(links.open(url)) << url;
    const std::string text = out.str();
    // rfind with position 0 can match only at the very start, which makes this a prefix test; the
    // log text that follows is left open.
    EXPECT_EQ(text.rfind(std::string("0 url-refused ") + url + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n0 log "), std::string::npos) << text;
  }
  EXPECT_TRUE(links.opened().empty());

  // A refused address cannot break the trace into extra lines.
  out.str("");
  // The newline must come out as %0A and the blanks as %20. Written raw, the second half would
  // read as a trace line for an opened address.
  links.open("javascript:x\n0 url https://fake");
  EXPECT_EQ(out.str().rfind("0 url-refused javascript:x%0A0%20url%20https://fake\n", 0), 0u)
      << out.str();
}

// Exposes launch() so that an address the checks would refuse can still show how argv is built.
class ExposedSystemOpener : public SystemLinkOpener {
 public:
  using SystemLinkOpener::launch;
  using SystemLinkOpener::SystemLinkOpener;
};

class SystemLinkTest : public LinkTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string of our own.
    std::string tmpl = (fs::temp_directory_path() / "lumisa-links-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    // Writes its argument count, then each argument in brackets, then renames the file into place
    // so that the test never reads half of it.
    const fs::path script = dir_ / "xdg-open";
    // The script takes the first free number: the first run writes argv.0, the next argv.1. The
    // temporary stream closes the file at the end of this statement, before anything can run it.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "out='" << (dir_ / "argv").string() << "'\n"
                          << "n=0; while [ -e \"$out.$n\" ]; do n=$((n+1)); done\n"
                          << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' "
                             "\"$a\"; done; } > \"$out.part.$n\"\n"
                          << "mv \"$out.part.$n\" \"$out.$n\"\n";
    chmod(script.c_str(), 0755);
    // Copied into a string, because the setenv below may invalidate the pointer from getenv.
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    // Our directory comes first so the fake is found before a real xdg-open; the system
    // directories stay because the script needs mv.
    setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // What the fake browser received, waiting for it to run (no time is asserted).
  std::string argv_seen(int n) {
    const fs::path file = dir_ / ("argv." + std::to_string(n));
    // Gives up after 1000 waits of 10 ms, about ten seconds. A file that never came then reads as
    // an empty string, and the caller's comparison fails.
    for (int i = 0; i < 1000 && !fs::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(SystemLinkTest, AddressReachesXdgOpenAsOneArgument) {
  ExposedSystemOpener links(trace, log);
  const std::string nasty = "https://127.0.0.1/a?q='x'\"y\";rm&b=$(id)|z`w`";
  // ASSERT rather than EXPECT, since after a failed open argv_seen would wait its full time for
  // nothing.
  ASSERT_TRUE(links.open(nasty));
  EXPECT_EQ(argv_seen(0), "1\n[" + nasty + "]\n");
  EXPECT_EQ(out.str(), "0 url " + nasty + "\n");

  // No shell ever splits it, not even on blanks.
  ASSERT_TRUE(links.launch("http://127.0.0.1/a b; echo c"));
  EXPECT_EQ(argv_seen(1), "1\n[http://127.0.0.1/a b; echo c]\n");
}

TEST_F(SystemLinkTest, RefusedAddressStartsNothing) {
  SystemLinkOpener links(trace, log);
  EXPECT_FALSE(links.open("file:///etc/passwd"));
  // The file check below does not wait, so a child that had started but not yet written would show
  // only in this count.
  EXPECT_EQ(links.running(), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "argv.0"));
}

TEST_F(SystemLinkTest, MissingXdgOpenFailsAndIsLogged) {
  // This directory is never created, so the search finds no xdg-open, neither the fake nor a real
  // one. TearDown restores the PATH saved in SetUp.
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  SystemLinkOpener links(trace, log);
  EXPECT_FALSE(links.open("https://127.0.0.1/"));
  EXPECT_NE(out.str().find("0 log "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace lumisa::platform
