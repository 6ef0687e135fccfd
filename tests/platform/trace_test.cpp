/*
 * Checks how trace numbers and trace lines are written. Format_real is compared with exact
 * strings, from small fractions to very wide doubles. Trace is run against a string stream, with
 * no stream, and with a stream that refuses writes, to separate a trace that is off from one that
 * has failed.
 */
#include "platform/base/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace lumisa::platform {
namespace {

TEST(FormatReal, FollowsTheTraceNumberRules) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {0, "0"},
      {-90, "-90"},
      {12.5, "12.5"},
      {425, "425"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333"},
      {2.0 / 3, "0.667"},
      {-2.0 / 3, "-0.667"},
      {1.2345, "1.234"},  // 1.2345 is 1.23449999... in binary
      {1.2346, "1.235"},
      {0.0004, "0"},
      {-0.0004, "0"},  // no negative zero
      {-0.0, "0"},
      {99.9996, "100"},
      {1e15, "1000000000000000"},
      {-0x1p100, "-1267650600228229401496703205376"},
      {std::nan(""), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real(c.value), c.text) << c.value;
  // The widest doubles are still written whole (2^1000 has 302 digits).
  const std::string wide = format_real(-0x1p1000);
  // 302 digits and the minus sign make 303 characters.
  EXPECT_EQ(wide.size(), 303u);
  EXPECT_EQ(wide.substr(0, 11), "-1071508607");
}

TEST(Trace, WritesTickThenEventOnePerLine) {
  std::ostringstream out;
  Trace trace(&out);
  uint64_t tick = 0;
  // Written before a tick source is set, so the line carries tick 0.
  trace.line("quit");
  // The lambda reads tick by reference when a line is written: it is 0 here, yet the next line
  // carries 42.
  trace.set_tick_source([&] { return tick; });
  tick = 42;
  trace.line("sound-play _078006 0");
  EXPECT_EQ(out.str(), "0 quit\n42 sound-play _078006 0\n");

  Trace off;
  EXPECT_FALSE(off.enabled());
  off.line("nothing");  // no output stream: must not crash
  EXPECT_FALSE(off.failed());
  EXPECT_FALSE(trace.failed());
}

TEST(Trace, ALineThatCannotBeWrittenMarksTheTraceFailed) {
  std::ostream nowhere(nullptr);  // every write fails, as on a full disk
  Trace trace(&nowhere);
  trace.line("quit");
  EXPECT_TRUE(trace.failed());
}

}  // namespace
}  // namespace lumisa::platform
