// A layout that the pack lists but that cannot be used ends the app when it is first needed,
// with the file and the reason, instead of a screen with nothing on it: each fault on a copy of
// the real pack, on the screen shown at start (the title) and on one shown later (the index).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/recitation/app_fixture.h"

namespace lumisa::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real pack's manifest and layouts copied, its pictures and sounds hard-linked.
class PackCopy {
 public:
  explicit PackCopy(const std::string& name)
      : dir_(fs::temp_directory_path() /
             ("lumisa_layout_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pack");
    const fs::path real = LUMISA_TEST_PACK;
    fs::copy_file(real / "manifest.json", pack() / "manifest.json");
    fs::copy(real / "layouts", pack() / "layouts");
    for (const char* sub : {"images", "sounds"}) {
      std::error_code ec;
      fs::copy(real / sub, pack() / sub,
               fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
      if (ec) fs::copy(real / sub, pack() / sub, fs::copy_options::recursive);
    }
  }
  ~PackCopy() { fs::remove_all(dir_); }
  fs::path pack() const { return dir_ / "pack"; }
  fs::path outside() const { return dir_; }

 private:
  fs::path dir_;
};

json read_json(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

struct Broken {
  const char* name;
  std::function<void(const fs::path& file, const PackCopy& copy)> spoil;
  const char* reason;  // what the message says beside the file's name
};

void rewrite(const fs::path& file, const std::function<void(json&)>& change) {
  json layout = read_json(file);
  change(layout);
  std::ofstream(file) << layout.dump(1);
}

const Broken kBroken[] = {
    {"not_json",
     [](const fs::path& f, const PackCopy&) { std::ofstream(f) << "{\"format\": \"lumisa-"; }, ""},
    {"x_past_any_stage",
     [](const fs::path& f, const PackCopy&) {
       rewrite(f, [](json& l) { l["children"][0]["x"] = 1e308; });
     },
     "x: must be"},
    {"nested_past_16",
     [](const fs::path& f, const PackCopy&) {
       rewrite(f, [](json& l) {
         json inner = l["children"];
         for (int depth = 0; depth < 17; ++depth)
           inner = json::array({{{"kind", "group"}, {"children", inner}}});
         l["children"] = inner;
       });
     },
     "nested deeper than 16"},
    {"named_otherwise",
     [](const fs::path& f, const PackCopy&) { rewrite(f, [](json& l) { l["name"] = "Other"; }); },
     "must equal the file's name"},
    {"linked_out_of_the_pack",
     [](const fs::path& f, const PackCopy& copy) {
       const fs::path away = copy.outside() / f.filename();
       fs::rename(f, away);
       fs::create_symlink(away, f);
     },
     "leads out of the pack's folder"},
};

void PrintTo(const Broken& c, std::ostream* os) {
  *os << c.name;
}

class UnusableLayout : public ::testing::TestWithParam<Broken> {};

TEST_P(UnusableLayout, EndsTheAppWhenFirstNeededNamingTheFileAndWhy) {
  const Broken& c = GetParam();
  for (const char* layout : {"IndexScreen", "TitleScreen"}) {
    SCOPED_TRACE(layout);
    PackCopy copy(std::string(c.name) + "_" + layout);
    const fs::path file = copy.pack() / "layouts" / (std::string(layout) + ".json");
    c.spoil(file, copy);
    AppFixture app(1, copy.pack());
    if (std::string_view(layout) == "IndexScreen") {
      // The title is fine, and the app with it, until the index is asked for.
      ASSERT_FALSE(app.runtime().failure());
      ASSERT_NE(app.control("button_Start"), nullptr);
      app.tap("button_Start");
      app.turns(3);
    }
    const auto failure = app.runtime().failure();
    ASSERT_TRUE(failure) << "the app went on with no " << layout;
    EXPECT_NE(failure->find(file.string()), std::string::npos) << *failure;
    EXPECT_NE(failure->find(c.reason), std::string::npos) << *failure;
    EXPECT_TRUE(app.quit_requested());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, UnusableLayout, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumisa::testing
