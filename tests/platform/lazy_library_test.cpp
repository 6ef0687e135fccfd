#include "platform/base/lazy_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lumisa::platform {
namespace {

// What a library opened on use answers, with libc standing in for one that is there.
TEST(LazyLibrary, AvailableOnlyWithTheLibraryAndEveryFunctionExpectedOfIt) {
  const struct {
    const char* soname;
    const char* function;
    bool available;
    const char* error;  // the start of the message
  } cases[] = {
      {"libc.so.6", "strlen", true, ""},
      {"libc.so.6", "lumisa_no_such_function", false, "libc.so.6 has no lumisa_no_such_function"},
      {"liblumisa-not-there.so.9", "strlen", false, "cannot load liblumisa-not-there.so.9: "},
  };
  for (const auto& c : cases) {
    LazyLibrary library(c.soname);
    library.expect("strlen");
    library.expect(c.function);
    std::string error;
    EXPECT_EQ(library.available(&error), c.available) << c.soname << " " << c.function;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // Asked again, the same answer, without opening it again.
    std::string again;
    EXPECT_EQ(library.available(&again), c.available);
    EXPECT_EQ(again, error);
    if (c.available) {
      using Strlen = size_t (*)(const char*);
      EXPECT_EQ(reinterpret_cast<Strlen>(library.require("strlen"))("four"), 4u);
    }
  }
}

}  // namespace
}  // namespace lumisa::platform
