// The pack this build made: the builder wrote its index once the linter passed, and the entries
// the app reads from it at start are the manifest's, every one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/storage/asset_pack.h"

namespace lumisa::platform {
namespace {

TEST(BuiltPackIndex, HoldsTheManifestsEntriesAndMatchesThePack) {
  std::string error;
  auto manifest = AssetPack::open(LUMISA_TEST_PACK_DIR, error);
  ASSERT_TRUE(manifest) << error;
  auto indexed = AssetPack::open_checked(LUMISA_TEST_PACK_DIR, error);
  ASSERT_TRUE(indexed) << error;

  ASSERT_EQ(indexed->image_names(), manifest->image_names());
  for (const std::string& name : manifest->image_names()) {
    SCOPED_TRACE(name);
    const ImageInfo& a = *manifest->image(name);
    const ImageInfo& b = *indexed->image(name);
    EXPECT_EQ(a.file, b.file);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    EXPECT_EQ(a.rx, b.rx);
    EXPECT_EQ(a.ry, b.ry);
    ASSERT_EQ(manifest->image_1x(name) != nullptr, indexed->image_1x(name) != nullptr);
    if (manifest->image_1x(name)) {
      EXPECT_EQ(*manifest->image_1x(name), *indexed->image_1x(name));
    }
  }
  ASSERT_EQ(indexed->sound_names(), manifest->sound_names());
  for (const std::string& name : manifest->sound_names()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(manifest->sound(name)->file, indexed->sound(name)->file);
    EXPECT_EQ(manifest->sound(name)->ms, indexed->sound(name)->ms);
    EXPECT_EQ(manifest->sound(name)->placeholder, indexed->sound(name)->placeholder);
  }
  ASSERT_EQ(indexed->layout_names(), manifest->layout_names());
  for (const std::string& name : manifest->layout_names())
    EXPECT_EQ(*manifest->layout_file(name), *indexed->layout_file(name)) << name;
}

}  // namespace
}  // namespace lumisa::platform
