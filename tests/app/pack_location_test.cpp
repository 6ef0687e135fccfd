/*
 * Checks which folders pack_candidates offers for the asset pack, and in what order, given where
 * the running binary lies. Each case supplies an executable path and an XDG data list, while the
 * test body fixes the build and install locations, so the results depend on the strings alone.
 */
#include "app/pack_location.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumisa::app {
namespace {

// `what` also becomes the test's name, so it may hold only letters, digits and underscores.
// `expected` lists the folders in search order.
struct PackLocationCase {
  const char* what;
  const char* executable;
  const char* xdg_data_dirs;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const PackLocationCase& c, std::ostream* os) {
  *os << c.what;
}

class PackLocation : public ::testing::TestWithParam<PackLocationCase> {};

// The build put its binary in /work/build/app and its pack in /work/build/pack; the install puts
// the pack at ../share/lumisa/pack from the bin folder.
TEST_P(PackLocation, BuildPackOnlyForTheBinaryWhereTheBuildPutIt) {
  const PackLocationCase& c = GetParam();
  PackSearch search;
  search.executable = c.executable;
  // Ends in '/' although a folder taken from the executable's path would not, so the match must
  // not hang on that spelling.
  search.build_binary_dir = "/work/build/app/";
  search.build_pack = "/work/build/pack";
  search.installed_pack = "../share/lumisa/pack";
  search.xdg_data_dirs = c.xdg_data_dirs;
  std::vector<std::string> got;
  for (const auto& dir : pack_candidates(search)) got.push_back(dir.string());
  // Comparing vectors checks the order and the absence of repeats as well as the folders
  // themselves.
  EXPECT_EQ(got, c.expected);
}

// In "copied_beside_the_build" the binary's folder is /work/build, so ../share/lumisa/pack leads
// to /work/share/lumisa/pack; the empty and the relative XDG entries are dropped. With an empty
// list the two usual system folders follow, and /usr/share is not repeated for a binary in
// /usr/bin.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackLocation,
    ::testing::Values(
        PackLocationCase{"in_the_build", "/work/build/app/lumisa", "", {"/work/build/pack"}},
        PackLocationCase{"in_the_build_by_another_spelling",
                         "/work/build/tests/../app/lumisa",
                         "",
                         {"/work/build/pack"}},
        PackLocationCase{"installed_in_usr",
                         "/usr/bin/lumisa",
                         "",
                         {"/usr/share/lumisa/pack", "/usr/local/share/lumisa/pack"}},
        PackLocationCase{"installed_under_a_destdir",
                         "/tmp/stage/usr/local/bin/lumisa",
                         "",
                         {"/tmp/stage/usr/local/share/lumisa/pack", "/usr/local/share/lumisa/pack",
                          "/usr/share/lumisa/pack"}},
        PackLocationCase{
            "copied_beside_the_build",
            "/work/build/lumisa",
            "/opt/a/share::relative/share:/opt/b/share/",
            {"/work/share/lumisa/pack", "/opt/a/share/lumisa/pack", "/opt/b/share/lumisa/pack"}},
        PackLocationCase{"unknown_location", "", "/opt/a/share", {"/opt/a/share/lumisa/pack"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lumisa::app
