#include "app/pack_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace lumisa::app {
namespace {

struct PackLocationCase {
  const char* what;
  const char* executable;
  const char* build_pack;  // as the marker beside the executable names it
  const char* xdg_data_dirs;
  std::vector<std::string> expected;
};

void PrintTo(const PackLocationCase& c, std::ostream* os) {
  *os << c.what;
}

class PackLocation : public ::testing::TestWithParam<PackLocationCase> {};

// The build put its binary in /work/build/app, with a marker naming its pack /work/build/pack; the
// install puts the pack at ../share/lumisa/pack from the bin folder.
TEST_P(PackLocation, BuildPackOnlyForTheBinaryWhereTheBuildPutIt) {
  const PackLocationCase& c = GetParam();
  PackSearch search;
  search.executable = c.executable;
  search.build_pack = c.build_pack;
  search.installed_pack = "../share/lumisa/pack";
  search.xdg_data_dirs = c.xdg_data_dirs;
  std::vector<std::string> got;
  for (const auto& dir : pack_candidates(search)) got.push_back(dir.string());
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackLocation,
    ::testing::Values(
        PackLocationCase{
            "in_the_build", "/work/build/app/lumisa", "/work/build/pack", "", {"/work/build/pack"}},
        PackLocationCase{"installed_in_usr",
                         "/usr/bin/lumisa",
                         "",
                         "",
                         {"/usr/share/lumisa/pack", "/usr/local/share/lumisa/pack"}},
        PackLocationCase{"installed_under_a_destdir",
                         "/tmp/stage/usr/local/bin/lumisa",
                         "",
                         "",
                         {"/tmp/stage/usr/local/share/lumisa/pack", "/usr/local/share/lumisa/pack",
                          "/usr/share/lumisa/pack"}},
        PackLocationCase{
            "copied_beside_the_build",
            "/work/build/lumisa",
            "",
            "/opt/a/share::relative/share:/opt/b/share/",
            {"/work/share/lumisa/pack", "/opt/a/share/lumisa/pack", "/opt/b/share/lumisa/pack"}},
        PackLocationCase{"unknown_location", "", "", "/opt/a/share", {"/opt/a/share/lumisa/pack"}}),
    [](const auto& info) { return std::string(info.param.what); });

// The marker as the build writes it: one line, the pack's absolute folder. Anything else beside a
// program names no pack.
TEST(BuildPackMarker, NamesThePackOnlyWhenItHoldsAnAbsoluteFolder) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "lumisa-marker-test";
  std::filesystem::create_directories(dir);
  const auto beside = [&](const char* content) {
    std::filesystem::remove(dir / kBuildPackMarker);
    if (content) std::ofstream(dir / kBuildPackMarker) << content;
    return build_pack_beside(dir / "lumisa").string();
  };
  EXPECT_EQ(beside("/work/build/pack\n"), "/work/build/pack");
  EXPECT_EQ(beside("/work/with space/pack\n"), "/work/with space/pack");
  EXPECT_EQ(beside(nullptr), "");
  EXPECT_EQ(beside("relative/pack\n"), "");
  EXPECT_EQ(beside(""), "");
  EXPECT_EQ(build_pack_beside("").string(), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumisa::app
