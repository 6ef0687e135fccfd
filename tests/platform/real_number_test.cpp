/*
 * Runs the two readings of a real number, parse_real and parse_real_with_strtod, through the same
 * checks. A table of texts fixes what is accepted and with which value. Two smaller tests cover
 * infinity and NaN, and a view that ends inside a longer string.
 */
#include "platform/base/real_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lumisa::platform {
namespace {

struct RealCase {
  const char* text;
  bool ok;
  double value;  // when ok
};

// What std::from_chars makes of each text; the strtod reading of the web build must agree.
constexpr RealCase kCases[] = {
    {"12.5", true, 12.5},   {"-90", true, -90},
    {"0", true, 0},         {".5", true, 0.5},
    {"3.", true, 3},        {"1e3", true, 1000},
    {"2.5E-1", true, 0.25}, {"425.33333333333331", true, 425.33333333333331},
    {"", false, 0},         {"-", false, 0},
    {"+1", false, 0},       {" 1", false, 0},
    {"1 ", false, 0},       {"1.5x", false, 0},
    {"0x10", false, 0},     {"-0x1p3", false, 0},
    {"--1", false, 0},      {"1e", false, 0},
    {"1e999", false, 0},    {"abc", false, 0},
};

TEST(RealNumber, BothReadingsAgreeWithFromChars) {
  for (const RealCase& c : kCases) {
    for (auto parse : {&parse_real, &parse_real_with_strtod}) {
      // No accepted text in the table has the value -7, so it shows whether a refusing call wrote
      // to its output.
      double v = -7;
      const bool ok = parse(c.text, v);
      EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
      if (ok && c.ok) {
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
      } else if (!ok) {
        EXPECT_EQ(v, -7) << "a refused text leaves the output alone: \"" << c.text << '"';
      }
    }
  }
}

TEST(RealNumber, InfinityAndNanAreReadForTheCallerToRefuse) {
  for (auto parse : {&parse_real, &parse_real_with_strtod}) {
    double v = 0;
    ASSERT_TRUE(parse("inf", v));
    EXPECT_TRUE(std::isinf(v));
    ASSERT_TRUE(parse("nan", v));
    EXPECT_TRUE(std::isnan(v));
  }
}

TEST(RealNumber, ReadsOnlyItsViewNotTheTextAfterIt) {
  // A view carries no terminator: after "12" come a space and "345", which a reading must not take
  // for trailing text, as it does the space in "1 ".
  const std::string line = "12 345";
  for (auto parse : {&parse_real, &parse_real_with_strtod}) {
    double v = 0;
    ASSERT_TRUE(parse(std::string_view(line).substr(0, 2), v));
    EXPECT_EQ(v, 12);
  }
}

}  // namespace
}  // namespace lumisa::platform
