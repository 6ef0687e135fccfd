// A layout that the pack lists but that cannot be used ends the app when it is first needed,
// with the file and the reason, instead of a screen with nothing on it: each fault on a copy of
// the real pack, on the screen shown at start (the title) and on one shown later (the index).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/app_fixture.h"
#include "tests/support/pack_copy.h"

namespace lumisa::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json read_json(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

struct Broken {
  const char* name;
  // Spoils the layout `file`; `away` is a folder outside the pack.
  std::function<void(const fs::path& file, const fs::path& away)> spoil;
  const char* reason;  // what the message says beside the file's name
};

// The copy's layouts are hard links to the real pack's: a spoilt one is written as a new file.
void write_new(const fs::path& file, const std::string& text) {
  fs::remove(file);
  std::ofstream(file) << text;
}

void rewrite(const fs::path& file, const std::function<void(json&)>& change) {
  json layout = read_json(file);
  change(layout);
  write_new(file, layout.dump(1));
}

const Broken kBroken[] = {
    {"not_json", [](const fs::path& f, const fs::path&) { write_new(f, "{\"format\": \"lumisa-"); },
     ""},
    {"x_past_any_stage",
     [](const fs::path& f, const fs::path&) {
       rewrite(f, [](json& l) { l["children"][0]["x"] = 1e308; });
     },
     "x: must be"},
    {"nested_past_16",
     [](const fs::path& f, const fs::path&) {
       rewrite(f, [](json& l) {
         json inner = l["children"];
         for (int depth = 0; depth < 17; ++depth)
           inner = json::array({{{"kind", "group"}, {"children", inner}}});
         l["children"] = inner;
       });
     },
     "nested deeper than 16"},
    {"named_otherwise",
     [](const fs::path& f, const fs::path&) { rewrite(f, [](json& l) { l["name"] = "Other"; }); },
     "must equal the file's name"},
    {"linked_out_of_the_pack",
     [](const fs::path& f, const fs::path& away) {
       fs::rename(f, away / f.filename());
       fs::create_symlink(away / f.filename(), f);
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
    PackCopy copy([](json&) {});
    const fs::path away = copy.dir().string() + "-away";
    fs::create_directories(away);
    const fs::path file = copy.dir() / "layouts" / (std::string(layout) + ".json");
    c.spoil(file, away);
    AppFixture app(1, copy.dir());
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
    fs::remove_all(away);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, UnusableLayout, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumisa::testing
