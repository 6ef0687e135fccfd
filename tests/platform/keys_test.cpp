/*
 * Checks a registry of named key handlers. dispatch() runs them in the order they were added and
 * returns whether one of them marked the key handled. A name that is taken is refused, and changes
 * made by a running handler wait for the next dispatch.
 */
#include "platform/services/keys.h"

#include <gtest/gtest.h>

namespace lumisa::platform {
namespace {

TEST(KeyHandlers, RegistrationByNameIsIdempotent) {
  KeyHandlers keys;
  int calls = 0;
  EXPECT_TRUE(keys.add("onKeyDown1", [&](KeyEvent&) { ++calls; }));
  // Had this one replaced or joined the first, calls would be 100 or 101 below.
  EXPECT_FALSE(keys.add("onKeyDown1", [&](KeyEvent&) { calls += 100; }));
  EXPECT_FALSE(keys.dispatch(Key::Back));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(keys.remove("onKeyDown1"));
  EXPECT_FALSE(keys.remove("onKeyDown1"));
  EXPECT_FALSE(keys.has("onKeyDown1"));
  keys.dispatch(Key::Back);
  EXPECT_EQ(calls, 1);
}

TEST(KeyHandlers, AnyHandlerCanMarkTheKeyHandled) {
  KeyHandlers keys;
  std::vector<Key> seen;
  keys.add("first", [&](KeyEvent& e) {
    seen.push_back(e.key);
    if (e.key == Key::Back) e.handled = true;
  });
  keys.add("second", [&](KeyEvent& e) { seen.push_back(e.key); });
  EXPECT_TRUE(keys.dispatch(Key::Back));
  EXPECT_FALSE(keys.dispatch(Key::Menu));
  // A handled key still reaches every handler, in registration order.
  EXPECT_EQ(seen, (std::vector<Key>{Key::Back, Key::Back, Key::Menu, Key::Menu}));
}

TEST(KeyHandlers, ChangesMadeDuringADispatchApplyAfterIt) {
  KeyHandlers keys;
  std::vector<std::string> ran;
  keys.add("a", [&](KeyEvent&) {
    ran.push_back("a");
    // On the second dispatch this removal finds no b, and the add of c is refused as taken.
    keys.remove("b");
    keys.add("c", [&](KeyEvent&) { ran.push_back("c"); });
  });
  keys.add("b", [&](KeyEvent&) { ran.push_back("b"); });
  keys.dispatch(Key::Back);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  ran.clear();
  keys.dispatch(Key::Back);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace lumisa::platform
