/*
 * Checks layouts on their way from JSON text to running clips. The first tests give the parser
 * faulty and good input and compare its message or the parsed definition; keyframe_at() is tested
 * by itself. The LayoutLibraryTest fixture then writes layouts and a manifest into a temporary
 * pack, opens it and makes clips, whose children appear only once the clip is started. Some cases
 * start clips inside a Stage delivery, which also runs the queued set-ups; the language cases
 * start them directly and read the children at once. Layouts have to be added before library() is
 * called, since that call writes the manifest.
 */
#include "platform/scene/layout.h"
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/stage.h"

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

// A layout text around `children` (a JSON array) with `states` states.
std::string layout_json(const std::string& children, int states = 3,
                        const std::string& extra = "") {
  // The name is fixed as "L", which the file tests rely on. extra is pasted in right after the
  // number of states, so it has to bring its own leading comma.
  return R"({"format": "lumisa-layout/1", "name": "L", "states": )" + std::to_string(states) +
         extra + R"(, "children": )" + children + "}";
}

struct BadLayout {
  const char* what;
  // Owns its text, since many cases are put together at run time by layout_json().
  std::string text;
  const char* error;  // the whole message after "L.json: "
};

class LayoutChecks : public ::testing::TestWithParam<BadLayout> {};

TEST_P(LayoutChecks, RejectNamingTheFileThePlaceAndTheFault) {
  const BadLayout& c = GetParam();
  std::string error;
  EXPECT_EQ(parse_layout_text(c.text, "L.json", error), nullptr) << c.what;
  // With 0 as its last argument rfind() can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(error.rfind("L.json: ", 0), 0u) << error;
  // A match anywhere in the message will do, so a case may give just a telling piece, such as
  // "name: " or "malformed JSON: ".
  EXPECT_NE(error.find(c.error), std::string::npos) << c.what << "\n  got: " << error;
}

// Messages give the path to the fault: children[0] "m".keys[1].state is the second keyframe of the
// first child, named m, while an element without a name is given by its index alone. Spans are
// checked against the direct parent, so a group on states [1, 2] turns down a child on [3, 3] even
// though the layout has 3 states. The overlong text is one byte past kMaxTextBytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutChecks,
    ::testing::Values(
        BadLayout{"malformed JSON", R"({"format": "lumisa-layout/1", "name": )", "malformed JSON"},
        BadLayout{"not an object", "[1, 2]", "a layout is a JSON object"},
        BadLayout{"no format", R"({"name": "L"})", "\"format\" is missing"},
        BadLayout{"wrong format", R"({"format": "lumisa-layout/2", "name": "L"})",
                  "format: must be \"lumisa-layout/1\""},
        BadLayout{"no name", R"({"format": "lumisa-layout/1"})", "name: "},
        BadLayout{"unknown top-level field", layout_json("[]", 1, R"(, "colour": 1)"),
                  "unknown field \"colour\""},
        BadLayout{"states 0", layout_json("[]", 0), "states: must be 1..10000"},
        BadLayout{"a direction of its own", layout_json("[]", 1, R"(, "direction": "upward")"),
                  "direction: must be \"mirrored\" or \"free\""},
        BadLayout{"a mirror rule of its own",
                  layout_json(R"([{"kind": "marker", "name": "m", "mirror": "flip"}])"),
                  "children[0] \"m\".mirror: must be \"box\", \"point\" or \"keep\""},
        BadLayout{"a mirrored face on a marker",
                  layout_json(R"([{"kind": "marker", "name": "m", "mirror_asset": "Dot"}])"),
                  "unknown field \"mirror_asset\" for a marker"},
        BadLayout{"label outside the states", layout_json("[]", 3, R"(, "labels": {"end": 4})"),
                  "labels.end: points to state 4, outside 1..3"},
        BadLayout{"unknown kind", layout_json(R"([{"kind": "sprite", "name": "s"}])"),
                  "children[0] \"s\".kind: unknown kind \"sprite\""},
        BadLayout{"missing kind", layout_json(R"([{"name": "s"}])"),
                  "children[0] \"s\": \"kind\" is missing"},
        BadLayout{"a field of another kind",
                  layout_json(R"([{"kind": "marker", "name": "m", "asset": "Dot"}])"),
                  "children[0] \"m\": unknown field \"asset\" for a marker"},
        BadLayout{"picture without asset", layout_json(R"([{"kind": "picture", "name": "p"}])"),
                  "children[0] \"p\": a picture needs an \"asset\""},
        BadLayout{"button without asset",
                  layout_json(R"([{"kind": "picture", "asset": "Dot"}, {"kind": "button"}])"),
                  "children[1]: a button needs an \"asset\""},
        BadLayout{"a number that is a string",
                  layout_json(R"([{"kind": "marker", "name": "m", "x": "10"}])"),
                  "children[0] \"m\".x: must be a number"},
        BadLayout{"span outside the parent's states",
                  layout_json(R"([{"kind": "marker", "name": "m", "states": [2, 4]}])"),
                  "children[0] \"m\".states: [2, 4] lies outside the parent's states 1..3"},
        BadLayout{"span backwards",
                  layout_json(R"([{"kind": "marker", "name": "m", "states": [3, 2]}])"),
                  "states: from is after to"},
        BadLayout{"group child outside the group's span",
                  layout_json(R"([{"kind": "group", "name": "g", "states": [1, 2], "children": [
                      {"kind": "marker", "name": "m", "states": [3, 3]}]}])"),
                  "children[0] \"g\".children[0] \"m\".states: [3, 3] lies outside the parent's "
                  "states 1..2"},
        BadLayout{"key outside the span",
                  layout_json(R"([{"kind": "marker", "name": "m", "states": [1, 2],
                      "keys": [{"state": 1, "x": 0}, {"state": 3, "x": 5}]}])"),
                  "children[0] \"m\".keys[1].state: 3 lies outside the element's states 1..2"},
        BadLayout{"keys out of order", layout_json(R"([{"kind": "marker", "name": "m",
                      "keys": [{"state": 2, "x": 0}, {"state": 2, "x": 5}]}])"),
                  "keys[1].state: keyframes must be in ascending order of state"},
        BadLayout{
            "unknown key field",
            layout_json(R"([{"kind": "marker", "name": "m", "keys": [{"state": 1, "z": 0}]}])"),
            "keys[0]: unknown field \"z\" for a keyframe"},
        BadLayout{"clip with both symbol and inline clip",
                  layout_json(R"([{"kind": "clip", "name": "c", "symbol": "X", "clip": {}}])"),
                  "children[0] \"c\": a clip needs either \"symbol\" or \"clip\", not both"},
        BadLayout{
            "inline clip start outside its states",
            layout_json(R"([{"kind": "clip", "name": "c", "start": 3, "clip": {"states": 2}}])"),
            "children[0] \"c\".start: is outside the clip's states 1..2"},
        BadLayout{"an error deep in an inline clip",
                  layout_json(R"([{"kind": "clip", "name": "c", "clip": {"states": 2, "children": [
                      {"kind": "picture", "name": "p", "asset": "Dot", "states": [1, 3]}]}}])"),
                  "children[0] \"c\".clip.children[0] \"p\".states: [1, 3] lies outside the "
                  "parent's states 1..2"},
        BadLayout{"text without its box", layout_json(R"([{"kind": "text", "name": "t"}])"),
                  "children[0] \"t\": a text needs a positive \"width\" and \"height\""},
        BadLayout{"text colour",
                  layout_json(R"([{"kind": "text", "name": "t", "width": 9, "height": 9,
                      "color": "red"}])"),
                  "children[0] \"t\".color: must be \"#rrggbb\""},
        BadLayout{"text size",
                  layout_json(R"([{"kind": "text", "name": "t", "width": 9, "height": 9,
                      "size": 5000}])"),
                  "children[0] \"t\".size: must be 6..120"},
        BadLayout{
            "button hit area",
            layout_json(R"([{"kind": "button", "name": "b", "asset": "Dot", "hit": [0, 0, 10]}])"),
            "children[0] \"b\".hit: must be [x, y, w, h]"},
        // Every number is bounded where it is read, so that none overflows a cast or asks for a
        // surface without end.
        BadLayout{"a number past a double's range",
                  layout_json(R"([{"kind": "marker", "name": "m", "x": 1e400}])"),
                  "malformed JSON: "},
        BadLayout{"far away", layout_json(R"([{"kind": "marker", "name": "m", "y": -3e9}])"),
                  "children[0] \"m\".y: must be -100000..100000"},
        BadLayout{
            "scaled by 300",
            layout_json(R"([{"kind": "picture", "name": "p", "asset": "Dot", "scale": 300}])"),
            "children[0] \"p\".scale: must be -100..100"},
        BadLayout{"turned without end",
                  layout_json(R"([{"kind": "marker", "name": "m", "rotation": 1e12}])"),
                  "children[0] \"m\".rotation: must be -36000..36000"},
        BadLayout{"alpha past one", layout_json(R"([{"kind": "marker", "name": "m", "alpha": 2}])"),
                  "children[0] \"m\".alpha: must be 0..1"},
        BadLayout{"a keyframe scaled by 500",
                  layout_json(
                      R"([{"kind": "marker", "name": "m", "keys": [{"state": 1, "scale": 500}]}])"),
                  "children[0] \"m\".keys[0].scale: must be -100..100"},
        BadLayout{
            "a hit area past the bound",
            layout_json(
                R"([{"kind": "button", "name": "b", "asset": "Dot", "hit": [0, 0, 1e7, 10]}])"),
            "children[0] \"b\".hit: must be numbers in -100000..100000"},
        BadLayout{"a text box past the bound",
                  layout_json(R"([{"kind": "text", "name": "t", "width": 100000, "height": 10}])"),
                  "children[0] \"t\".width: must be -4096..4096"},
        BadLayout{
            "a text too long to draw",
            layout_json(R"([{"kind": "text", "name": "t", "width": 10, "height": 10, "text": ")" +
                        std::string(kMaxTextBytes + 1, 'a') + R"("}])"),
            "children[0] \"t\": a text may hold at most 16384 bytes"},
        BadLayout{"translations not an object",
                  layout_json(R"([{"kind": "text", "name": "t", "width": 10, "height": 10,
                                   "translations": ["ar"]}])"),
                  "children[0] \"t\".translations: must be an object"},
        BadLayout{"a language code that is none",
                  layout_json(R"([{"kind": "text", "name": "t", "width": 10, "height": 10,
                                   "translations": {"Arabic": "x"}}])"),
                  "\"Arabic\" is not a language code"},
        BadLayout{"a translation that is no text",
                  layout_json(R"([{"kind": "text", "name": "t", "width": 10, "height": 10,
                                   "translations": {"fr": 3}}])"),
                  "translations.fr: must be a string"}));

// Nesting beyond a fixed depth is refused: parsing, building and drawing all recurse, and a
// layout ten thousand groups deep used to overflow the stack.
TEST(LayoutLimits, DeepNestingAndTooManyElementsAreRefusedNamingTheFile) {
  // Works from the inside out: each pass wraps the list so far in one more element. close has to
  // shut just what open leaves open, which is why inline clips need "}}]" where groups need "}]".
  const auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string children = "[]";
    for (int i = 0; i < depth; ++i) children = open + children + close;
    return layout_json(children, 1);
  };
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // The clips go one level past the limit of 16, which pins the bound itself; the 10000 groups
  // show that the parser gives up during its descent and not after it.
  const Case cases[] = {
      {"groups 10000 deep", nested(10000, R"([{"kind": "group", "children": )", "}]"),
       "groups and clips are nested deeper than 16"},
      {"inline clips 17 deep", nested(17, R"([{"kind": "clip", "clip": {"children": )", "}}]"),
       "groups and clips are nested deeper than 16"},
      {"10001 elements",
       layout_json(
           "[" +
               [] {
                 std::string list;
                 // One element more than the 10000 allowed, all side by side so that the depth
                 // limit plays no part. The comma goes before each element but the first, because
                 // JSON takes no trailing comma.
                 for (int i = 0; i < 10001; ++i)
                   list += std::string(i ? "," : "") + R"({"kind": "marker"})";
                 return list;
               }() +
               "]",
           1),
       "children: the layout has more than 10000 elements"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(parse_layout_text(c.text, "L.json", error), nullptr) << c.what;
    // Only the first 200 characters are printed, so a failure stays readable however long the
    // message is.
    EXPECT_EQ(error.rfind("L.json: ", 0), 0u) << error.substr(0, 200);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error.substr(0, 200);
  }
  // Sixteen levels are fine.
  std::string error;
  // Pins the bound from the other side: a limit set one too low would fail here.
  EXPECT_NE(
      parse_layout_text(nested(16, R"([{"kind": "group", "children": )", "}]"), "L.json", error),
      nullptr)
      << error;
}

TEST(LayoutFile, NameMustMatchTheFileAndUnreadableFilesAreNamed) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("layout_file_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // layout_json() names the layout "L", so under this file name it breaks the rule, while L.json
  // below meets it. The stream is a temporary that closes at the end of the statement, so the file
  // is complete before it is parsed.
  std::ofstream(dir / "Other.json") << layout_json("[]");
  std::string error;
  EXPECT_EQ(parse_layout_file(dir / "Other.json", error), nullptr);
  EXPECT_EQ(error,
            (dir / "Other.json").string() + ": name: \"L\" must equal the file's name, \"Other\"");
  EXPECT_EQ(parse_layout_file(dir / "Missing.json", error), nullptr);
  // The tail is the system's own text for a file that does not exist.
  EXPECT_EQ(error, (dir / "Missing.json").string() + ": cannot be read: No such file or directory");
  std::ofstream(dir / "L.json") << layout_json("[]");
  EXPECT_NE(parse_layout_file(dir / "L.json", error), nullptr) << error;
  fs::remove_all(dir);
}

TEST(LayoutParse, ReadsEveryKindWithItsDefaults) {
  std::string error;
  auto def =
      parse_layout_text(layout_json(R"([
        {"kind": "picture", "name": "bg", "asset": "Dot"},
        {"kind": "button", "name": "b", "asset": "Dot", "down": "Face", "hit": [1, 2, 3, 4],
         "x": 5, "y": 6, "rotation": 90, "scale": 2, "alpha": 0.5, "visible": false,
         "states": [2, 3]},
        {"kind": "marker", "name": "position0", "x": 7},
        {"kind": "text", "name": "t", "html": "<b>x</b>", "width": 100, "height": 20,
         "size": 30, "color": "#FF8000", "bold": true, "align": "center", "font": "arabic"},
        {"kind": "clip", "name": "c", "symbol": "Other", "start": 2, "autoplay": true},
        {"kind": "group", "name": "g", "comment": "holds things", "children": [
          {"kind": "picture", "asset": "Dot", "states": [3, 3]}]}])",
                                    3, R"(, "labels": {"go": 2, "again": 2}, "autoplay": true)"),
                        "L.json", error);
  ASSERT_NE(def, nullptr) << error;
  EXPECT_EQ(def->name, "L");
  EXPECT_EQ(def->states, 3);
  EXPECT_TRUE(def->autoplay);
  // go and again both stand for state 2; labels on the same state are kept apart by name.
  EXPECT_EQ(def->labels.at("again"), 2);
  ASSERT_EQ(def->children.size(), 6u);
  const ElementDef& bg = def->children[0];
  EXPECT_EQ(bg.kind, NodeKind::Picture);
  EXPECT_EQ(bg.from, 1);
  EXPECT_EQ(bg.to, 3);  // all states
  const ElementDef& b = def->children[1];
  EXPECT_EQ(b.down_asset, "Face");
  ASSERT_TRUE(b.hit);
  // The JSON order is x, y, w, h, so h is the fourth number of "hit".
  EXPECT_EQ(b.hit->h, 4);
  EXPECT_EQ(b.rotation, 90);
  EXPECT_FALSE(b.visible);
  EXPECT_EQ(b.from, 2);
  // The JSON says nothing about touch, so the default depends on the kind: off for a marker, on
  // for a picture.
  EXPECT_FALSE(def->children[2].touchable);  // markers
  EXPECT_TRUE(bg.touchable);
  const ElementDef& t = def->children[3];
  // The colour is one number with red in the high byte: "#FF8000" is ff red, 80 green and 00 blue.
  EXPECT_EQ(t.style.color, 0xFF8000u);
  EXPECT_EQ(t.style.size, 30);
  EXPECT_TRUE(t.style.bold);
  EXPECT_EQ(t.align, TextAlign::Center);
  EXPECT_EQ(t.font, "arabic");
  const ElementDef& c = def->children[4];
  EXPECT_EQ(c.symbol, "Other");
  EXPECT_EQ(c.start_state, 2);
  EXPECT_EQ(c.autoplay, true);
  // The picture inside the group keeps its own [3, 3]; it is not widened to the group's span of
  // 1..3.
  EXPECT_EQ(def->children[5].children.at(0).from, 3);
}

struct KeyCase {
  int state;
  std::optional<double> x;
  std::optional<bool> visible;
};

TEST(Keyframes, InterpolateLinearlyAndHoldOutsideTheKeys) {
  // x: 10 at 2, 40 at 5, 0 at 7; visible: false at 3, true at 6. alpha only at 4.
  std::vector<Keyframe> keys(5);
  // Each property follows only the keys that set it. x goes from 10 at state 2 to 40 at state 5,
  // so state 3 gives 10 + 30 * 1/3 = 20, although the key at 3 sets only visible.
  keys[0].state = 2, keys[0].x = 10;
  keys[1].state = 3, keys[1].visible = false;
  keys[2].state = 4, keys[2].alpha = 0.5;
  keys[3].state = 5, keys[3].x = 40;
  keys[4].state = 7, keys[4].x = 0, keys[4].visible = true;
  // From 5 to 7 x falls from 40 to 0, which makes 20 at state 6. visible cannot be blended: it
  // holds the value of the last key reached, so it is still false at 6 and turns true at 7. Before
  // its first key, at 3, it already has that key's false.
  const KeyCase cases[] = {
      {1, 10, false},  // before the first key the first applies
      {2, 10, false}, {3, 20, false}, {4, 30, false}, {5, 40, false},
      {6, 20, false}, {7, 0, true},   {9, 0, true},  // after the last the last
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.state);
    const Keyframe k = keyframe_at(keys, c.state);
    // Asserted, because the next line reads through the optional.
    ASSERT_TRUE(k.x);
    EXPECT_DOUBLE_EQ(*k.x, *c.x);
    EXPECT_EQ(k.visible, c.visible);
    // alpha has a single key, at state 4, and so has that key's value in every state tested,
    // before it and after it.
    EXPECT_EQ(k.alpha, 0.5);
    // A property without a key comes back empty and not as 0, so that a caller can tell it from
    // one keyed to 0.
    EXPECT_FALSE(k.y);
    EXPECT_FALSE(k.rotation);
  }
}

// A pack in a temporary folder with two images and the layouts a test writes.
class LayoutLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id too: another build's run of the same test may share the folder for temporary
    // files.
    dir_ = fs::path(::testing::TempDir()) /
           ("layout_test_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that ended before TearDown() may have left a folder of the same name, and its files
    // must not leak into this case.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "layouts");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file and notes it in layouts_, from which library() makes the manifest. name goes
  // into both the file's name and its "name" field, because the two have to agree, and extra has
  // to start with a comma.
  void add_layout(const std::string& name, int states, const std::string& children,
                  const std::string& extra = "") {
    std::ofstream(dir_ / "layouts" / (name + ".json"))
        << R"({"format": "lumisa-layout/1", "name": ")" << name << R"(", "states": )" << states
        << extra << R"(, "children": )" << children << "}";
    layouts_[name] = {{"file", "layouts/" + name + ".json"}};
  }

  // Writes the manifest, opens the pack and builds the library on it. Call it once in a test,
  // after the last add_layout(); the reference stays valid as long as the fixture keeps library_.
  LayoutLibrary& library() {
    // The images are only named here and no picture files are written: the tests need just their
    // sizes and registration points. rx and ry give the origin within the image, so Face, 100 wide
    // with rx 50, spans -50..50, while Dot, 40 wide with rx 0, spans 0..40.
    nlohmann::json manifest = {
        {"format", 1},
        {"images",
         {{"Dot", {{"file", "images/Dot.png"}, {"w", 40}, {"h", 20}, {"rx", 0}, {"ry", 0}}},
          {"Face", {{"file", "images/Face.png"}, {"w", 100}, {"h", 50}, {"rx", 50}, {"ry", 25}}},
          {"Face_ar",
           {{"file", "images/Face_ar.png"}, {"w", 120}, {"h", 50}, {"rx", 60}, {"ry", 25}}}}},
        {"sounds", nlohmann::json::object()},
        {"layouts", layouts_}};
    // The temporary stream closes here, so the whole manifest is on disk before open() reads it.
    std::ofstream(dir_ / "manifest.json") << manifest.dump();
    std::string error;
    pack_ = AssetPack::open(dir_, error);
    EXPECT_NE(pack_, nullptr) << error;
    library_ = std::make_unique<LayoutLibrary>(*pack_, stage_.setups());
    return *library_;
  }

  // Lists the direct children from back to front; what lies inside a group or a nested clip does
  // not appear.
  std::vector<std::string> names(const Node& n) {
    std::vector<std::string> out;
    for (const auto& c : n.children()) out.push_back(c->name());
    return out;
  }

  fs::path dir_;
  nlohmann::json layouts_ = nlohmann::json::object();
  // Members are destroyed in reverse order, so library_ goes first, then the pack and last the
  // stage whose queue the library was given. Keep this order of declaration.
  Stage stage_;
  std::unique_ptr<AssetPack> pack_;
  std::unique_ptr<LayoutLibrary> library_;
};

TEST_F(LayoutLibraryTest, ElementsLiveByStateSpanAndFollowTheirKeys) {
  add_layout("Anim", 4, R"([
      {"kind": "picture", "name": "always", "asset": "Face"},
      {"kind": "button", "name": "early", "asset": "Dot", "states": [1, 2], "hit": [0, 0, 5, 5]},
      {"kind": "picture", "name": "late", "asset": "Dot", "states": [3, 4], "y": 7,
       "keys": [{"state": 3, "x": 0, "visible": true}, {"state": 4, "x": 100, "visible": false}]},
      {"kind": "marker", "name": "position0", "x": 12, "y": 34}])",
             R"(, "labels": {"end": 4})");
  auto clip = library().make_clip("Anim");
  ASSERT_NE(clip, nullptr) << library_->last_error();
  EXPECT_EQ(clip->name(), "Anim");
  EXPECT_EQ(clip->symbol(), "Anim");
  EXPECT_EQ(clip->state_of("end"), 4);
  EXPECT_TRUE(clip->children().empty());  // nothing before the start
  stage_.show_screen(clip);
  stage_.deliver([&] { clip->start(); });
  // late is missing because state 1 lies outside its span of 3..4; the others stand in the order
  // of the file.
  EXPECT_EQ(names(*clip), (std::vector<std::string>{"always", "early", "position0"}));
  const Node* always = clip->find("always");
  EXPECT_DOUBLE_EQ(always->own_bounds().x, -50);  // the pack's registration point
  EXPECT_DOUBLE_EQ(always->own_bounds().w, 100);
  // The "hit" box takes the place of the Dot's 40 by 20 as the button's bounds.
  EXPECT_DOUBLE_EQ(clip->find("early")->own_bounds().w, 5);  // the hit area
  EXPECT_FALSE(clip->find("position0")->touchable());
  EXPECT_EQ(clip->find("late"), nullptr);

  // Code adds an object; it stays across states, in front of the layout's objects.
  auto mine = std::make_shared<Node>(NodeKind::Group, "mine");
  clip->add_child(mine);
  Node* early = clip->find("early");
  clip->goto_and_stop(2);
  EXPECT_EQ(clip->find("early"), early);  // one object across its span
  clip->goto_and_stop(3);
  // late is put where the layout has it, between always and position0, and not at the end where an
  // ordinary add would leave it. mine therefore stays in front.
  EXPECT_EQ(names(*clip), (std::vector<std::string>{"always", "late", "position0", "mine"}));
  Node* late = clip->find("late");
  EXPECT_DOUBLE_EQ(late->x(), 0);
  // No key sets y, so it comes from the element itself, while x comes from the key at state 3.
  EXPECT_DOUBLE_EQ(late->y(), 7);
  EXPECT_TRUE(late->visible());
  late->set_y(99);  // not keyed: code's value stays
  // Entering state 4 writes only what the keys carry: x becomes 100 and visible false, and the 99
  // set by code is left alone.
  clip->goto_and_stop("end");
  EXPECT_EQ(clip->find("late"), late);
  EXPECT_DOUBLE_EQ(late->x(), 100);
  EXPECT_DOUBLE_EQ(late->y(), 99);
  EXPECT_FALSE(late->visible());
  clip->goto_and_stop(1);
  EXPECT_EQ(names(*clip), (std::vector<std::string>{"always", "early", "position0", "mine"}));
  // Only its presence is checked. The object that early pointed to left the clip at state 3, so
  // the old pointer tells nothing about this one.
  EXPECT_NE(clip->find("early"), nullptr);
}

// A language other than the layouts' own shows each text's translation (right to left, its left and
// right swapped, in Arabic and Urdu; in Urdu's own face) and a face's drawing for that language
// where the pack has one; a text or face with nothing for the language stays as it is.
TEST_F(LayoutLibraryTest, ALanguageShowsItsTranslationsAndItsOwnDrawings) {
  // The three texts cover three paths: hello has real translations, number has none, and own_name
  // has translations equal to its text, which count as nothing to translate.
  add_layout("Words", 1, R"([
    {"kind": "text", "name": "hello", "width": 100, "height": 20, "align": "left",
     "text": "Hello", "translations": {"ar": "مرحبا", "fr": "Bonjour", "ur": "ہیلو"}},
    {"kind": "text", "name": "number", "width": 100, "height": 20, "align": "left", "text": "3"},
    {"kind": "text", "name": "own_name", "width": 100, "height": 20, "text": "English",
     "translations": {"ar": "English", "fr": "English", "ur": "English"}},
    {"kind": "button", "name": "ok", "asset": "Face", "down": "Face"},
    {"kind": "picture", "name": "dot", "asset": "Dot"}])");
  LayoutLibrary& lib = library();
  struct Case {
    const char* language;
    bool rtl;
    const char* hello;
    TextAlign align;
    const char* face;
    const char* font;  // the language's own, and the translated text's
  } cases[] = {{"en", false, "Hello", TextAlign::Left, "Face", "sans"},
               {"fr", false, "Bonjour", TextAlign::Left, "Face", "sans"},
               {"ar", true, "مرحبا", TextAlign::Right, "Face_ar", "sans"},
               {"ur", true, "ہیلو", TextAlign::Right, "Face", "arabic"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // One library serves all four passes, so a setting left over from the language before would
    // show in the next.
    lib.set_language(c.language, c.rtl, c.font);
    ClipPtr clip = lib.make_clip("Words");
    ASSERT_NE(clip, nullptr);
    // start() builds the children before it returns, so they can be read without a delivery; only
    // set-ups wait in the stage's queue.
    clip->start(1, false);
    // The cast gives null for a name that is not found as well as for a node of another kind, so
    // the assertion below covers both.
    auto* hello = dynamic_cast<TextField*>(clip->find("hello"));
    auto* number = dynamic_cast<TextField*>(clip->find("number"));
    ASSERT_TRUE(hello && number);
    EXPECT_EQ(hello->plain_text(), c.hello);
    EXPECT_EQ(hello->align(), c.align);
    EXPECT_EQ(hello->right_to_left(), c.rtl);
    EXPECT_EQ(hello->font(), c.font);
    EXPECT_EQ(number->font(), "sans") << "digits stay in the layout's face";
    auto* own_name = dynamic_cast<TextField*>(clip->find("own_name"));
    ASSERT_NE(own_name, nullptr);
    EXPECT_EQ(own_name->font(), "sans") << "a name the same in every language keeps its face";
    EXPECT_EQ(number->plain_text(), "3");
    EXPECT_EQ(number->align(), TextAlign::Left) << "untranslated words keep their place";
    EXPECT_FALSE(number->right_to_left());
    Node* ok = clip->find("ok");
    // Arabic alone has a drawing of its own in the manifest, Face_ar. French and Urdu fall back to
    // the plain Face.
    EXPECT_EQ(ok->asset(), c.face);
    // The cast is unchecked and relies on ok being a button in the layout above. The pressed face
    // is swapped by the same rule as the normal one.
    EXPECT_EQ(static_cast<Button*>(ok)->down_asset(), c.face);
    // The bounds follow the drawing in use and not the one the layout names: Face_ar is 120 wide,
    // Face 100.
    EXPECT_EQ(ok->own_bounds().w, std::string(c.face) == "Face_ar" ? 120 : 100);
    EXPECT_EQ(clip->find("dot")->asset(), "Dot") << "no Dot_ar in the pack";
  }
}

// A mirrored layout, in a language read from the right, reflects its elements across its box;
// the figures are worked out by hand from the layout (850 wide) and the pictures' bounds (Dot:
// 40 wide from its left edge; Face: 100 wide about its middle). Left to right, and a free
// layout in any language, keep every place.
TEST_F(LayoutLibraryTest, AMirroredLayoutIsReflectedInALanguageReadFromTheRight) {
  // An element is reflected by its box: the new x is 850 less the old x, less its left and right
  // edges as measured from its own origin. dot spans 0..40, so it lands at 850 - 100 - 0 - 40 =
  // 710. face spans -50..50, so its edges cancel out and it lands at 850 - 200 = 650. words, 300
  // wide, lands at 850 - 50 - 300 = 500.
  const std::string children = R"([
    {"kind": "picture", "name": "dot", "asset": "Dot", "x": 100},
    {"kind": "picture", "name": "face", "asset": "Face", "x": 200},
    {"kind": "button", "name": "next", "asset": "Face", "down": "Face", "x": 800,
     "mirror_asset": "Dot", "mirror_down": "Dot"},
    {"kind": "text", "name": "words", "x": 50, "width": 300, "height": 20, "align": "left",
     "text": "Hello", "translations": {"ar": "مرحبا"}},
    {"kind": "marker", "name": "kept", "x": 30, "mirror": "keep"},
    {"kind": "marker", "name": "tip", "x": 30, "mirror": "point"},
    {"kind": "group", "name": "row", "x": 300, "children": [
      {"kind": "picture", "name": "rowFace", "asset": "Face", "x": -60},
      {"kind": "picture", "name": "rowDot", "asset": "Dot", "x": 10}]},
    {"kind": "picture", "name": "slide", "asset": "Face",
     "keys": [{"state": 1, "x": 100}, {"state": 3, "x": 300}]},
    {"kind": "clip", "name": "sub", "symbol": "Sub", "x": 100},
    {"kind": "clip", "name": "inner", "x": 400, "clip": {"children": [
      {"kind": "picture", "name": "innerFace", "asset": "Face", "x": 30}]}}])";
  add_layout("Mirror", 3, children, R"(, "direction": "mirrored", "width": 850)");
  // The same children with another direction, so a difference between the two Arabic cases can
  // come only from mirroring.
  add_layout("Kept", 3, children, R"(, "direction": "free", "width": 850)");
  // Being free, Sub keeps its own content in place inside a mirrored parent. Its width is the box
  // by which the parent reflects the whole clip: 850 - 100 - 200 = 550.
  add_layout("Sub", 1, R"([{"kind": "picture", "name": "subFace", "asset": "Face", "x": 20}])",
             R"(, "direction": "free", "width": 200)");
  LayoutLibrary& lib = library();
  struct Place {
    const char* name;
    double x;
  };
  struct Case {
    const char* language;
    bool rtl;
    const char* layout;
    // Each x is relative to the node's own parent, so rowFace counts from row and innerFace from
    // inner.
    std::vector<Place> at_state_2;
    double slide_at_3;
    const char* next_face;
    TextAlign words_align;
  };
  // slide has no key at state 2: it stands halfway between 100 at state 1 and 300 at state 3.
  const std::vector<Place> as_given = {
      {"dot", 100}, {"face", 200},   {"next", 800},    {"words", 50},    {"kept", 30},
      {"tip", 30},  {"row", 300},    {"rowFace", -60}, {"rowDot", 10},   {"slide", 200},
      {"sub", 100}, {"subFace", 20}, {"inner", 400},   {"innerFace", 30}};
  // next is reflected with the bounds of the Dot that replaces its Face: 850 - 800 - 40 = 10. tip
  // is a bare point, 850 - 30 = 820. row and inner state no width, so their children are reflected
  // about the parent's origin: rowFace goes from -60 to 60, and rowDot from 10 to -10 - 40 = -50.
  const std::vector<Place> mirrored = {
      {"dot", 710}, {"face", 650},   {"next", 10},    {"words", 500},    {"kept", 30},
      {"tip", 820}, {"row", 550},    {"rowFace", 60}, {"rowDot", -50},   {"slide", 650},
      {"sub", 550}, {"subFace", 20}, {"inner", 450},  {"innerFace", -30}};
  // In the mirrored Arabic case next shows the Dot from its "mirror_asset", although the pack has
  // an Arabic Face; the layout's own choice goes first.
  const Case cases[] = {
      {"en", false, "Mirror", as_given, 300, "Face", TextAlign::Left},
      {"ar", true, "Mirror", mirrored, 550, "Dot", TextAlign::Right},
      // Face_ar: the pack's Arabic drawing of Face.
      {"ar", true, "Kept", as_given, 300, "Face_ar", TextAlign::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.layout);
    lib.set_language(c.language, c.rtl);
    ClipPtr clip = lib.make_clip(c.layout);
    ASSERT_NE(clip, nullptr) << lib.last_error();
    // Starts between the keys of slide, so that an interpolated x is tested under reflection and
    // not only a keyed one.
    clip->start(2, false);
    for (const Place& p : c.at_state_2) {
      // Nodes inside groups and nested clips are looked up by bare name too, so each name may be
      // used only once across the layout and Sub.
      const Node* node = clip->find(p.name);
      ASSERT_NE(node, nullptr) << p.name;
      EXPECT_DOUBLE_EQ(node->x(), p.x) << p.name;
    }
    auto* next = static_cast<Button*>(clip->find("next"));
    EXPECT_EQ(next->asset(), c.next_face);
    EXPECT_EQ(next->down_asset(), c.next_face);
    // Right in both Arabic cases, the free layout included: the alignment follows the translated
    // text and not the layout's direction.
    EXPECT_EQ(dynamic_cast<TextField*>(clip->find("words"))->align(), c.words_align);
    clip->goto_and_stop(3);
    // The keys are reflected as well, so the slide runs the other way: from 850 - 100 = 750 at
    // state 1 to 850 - 300 = 550 at state 3.
    EXPECT_DOUBLE_EQ(clip->find("slide")->x(), c.slide_at_3);
  }
}

// A language whose letters are small for their size draws its translations no smaller than its
// least size; larger ones, and words the same in every language, keep the layout's.
TEST_F(LayoutLibraryTest, TranslationsAreDrawnNoSmallerThanTheLanguagesLeastSize) {
  // With a least size of 16, small is raised from 14 to 16 and large stays at 20. same stays at
  // 14, because its translation equals its text.
  add_layout("Sizes", 1, R"([
    {"kind": "text", "name": "small", "width": 100, "height": 40, "size": 14,
     "text": "Help", "translations": {"ar": "مساعدة"}},
    {"kind": "text", "name": "large", "width": 100, "height": 40, "size": 20,
     "text": "Start", "translations": {"ar": "ابدأ"}},
    {"kind": "text", "name": "same", "width": 100, "height": 40, "size": 14,
     "text": "English", "translations": {"ar": "English"}}])");
  LayoutLibrary& lib = library();
  struct Case {
    const char* language;
    double least;
    double small, large, same;
  } cases[] = {{"en", 0, 14, 20, 14}, {"ar", 16, 16, 20, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // c.least > 0 doubles as the right-to-left flag, since Arabic is the only case here with a
    // least size.
    lib.set_language(c.language, c.least > 0, "sans", c.least);
    ClipPtr clip = lib.make_clip("Sizes");
    ASSERT_NE(clip, nullptr);
    clip->start(1, false);
    // Reads the text's size through an unchecked cast, so name has to be one of the three texts in
    // the layout.
    auto size_of = [&](const char* name) {
      return dynamic_cast<TextField*>(clip->find(name))->base_style().size;
    };
    EXPECT_DOUBLE_EQ(size_of("small"), c.small);
    EXPECT_DOUBLE_EQ(size_of("large"), c.large);
    EXPECT_DOUBLE_EQ(size_of("same"), c.same);
  }
}

TEST_F(LayoutLibraryTest, KeysInterpolateByStateOnAPlayingClip) {
  add_layout("Slide", 5, R"([{"kind": "picture", "name": "p", "asset": "Dot",
      "keys": [{"state": 1, "x": 0, "alpha": 0}, {"state": 5, "x": 400, "alpha": 1}]}])",
             R"(, "autoplay": true)");
  auto clip = library().make_clip("Slide");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->playing());  // autoplay: made playing, start() keeps it
  stage_.show_screen(clip);
  stage_.deliver([&] { clip->start(); });
  Node* p = clip->find("p");
  std::vector<double> xs;
  for (int i = 0; i < 5; ++i) {
    // Read before the tick, so the first value belongs to state 1. Four steps share the way from 0
    // to 400, which makes 100 for each state.
    xs.push_back(p->x());
    stage_.tick();
  }
  EXPECT_EQ(xs, (std::vector<double>{0, 100, 200, 300, 400}));
  EXPECT_DOUBLE_EQ(p->x(), 0);  // wrapped to state 1
  // The wrap from 5 to 1 never leaves the picture's span, so the same object is moved back and no
  // new one is made.
  EXPECT_EQ(clip->find("p"), p);
}

TEST_F(LayoutLibraryTest, NestedClipsAreBoundThenStartedAfterTheParentsEntry) {
  add_layout("Inner", 3,
             R"([{"kind": "button", "name": "sub", "asset": "Dot", "states": [2, 3]}])");
  // first stands in state 1 and starts on 2, second comes only with state 2 and plays, and inline
  // has no symbol. Together they cover a given start, a late arrival inside a group and a clip
  // that no binder sees.
  add_layout("Outer", 2, R"([
      {"kind": "clip", "name": "first", "symbol": "Inner", "start": 2},
      {"kind": "group", "name": "g", "children": [
        {"kind": "clip", "name": "second", "symbol": "Inner", "autoplay": true,
         "states": [2, 2]}]},
      {"kind": "clip", "name": "inline", "clip": {"states": 2, "children": [
        {"kind": "marker", "name": "m", "states": [2, 2]}]}, "start": 2}])");
  LayoutLibrary& lib = library();
  std::vector<std::string> log;
  // The binder runs for each clip made from the symbol, not once for the symbol: it logs for first
  // at the start, and again for second when state 2 brings that one in.
  lib.bind_symbol("Inner", [&](Clip& c) {
    // Binders run before the start: no state, no controls, not yet in its parent.
    log.push_back("bind " + c.name() + (c.started() ? " started" : "") +
                  (c.parent() ? " placed" : "") + (c.children().empty() ? "" : " built"));
    // Attached to state 2 alone, so a clip of this symbol that stands on state 1 logs nothing
    // after its "bind" line.
    c.set_setup(2, [&log](Clip& self) {
      log.push_back("setup " + self.name() + " " + std::to_string(self.current_state()) +
                    (self.find("sub") ? " has sub" : ""));
    });
  });
  auto outer = lib.make_clip("Outer", "screen");
  ASSERT_NE(outer, nullptr) << lib.last_error();
  EXPECT_EQ(outer->name(), "screen");
  // Runs when first already exists but its own set-up is still queued, which leaves time to swap
  // that set-up.
  outer->set_setup(1, [&](Clip& self) {
    log.push_back("setup outer 1");
    // The parent's set-up runs first and can still attach to its children's first entry.
    static_cast<Clip*>(self.find("first"))->set_setup(2, [&](Clip&) { log.push_back("replaced"); });
  });
  outer->set_setup(2, [&](Clip&) { log.push_back("setup outer 2"); });
  stage_.show_screen(outer);
  stage_.deliver([&] { outer->start(); });
  // There is no "setup first 2", as the outer set-up replaced the binder's function before it ran.
  // second is missing too, because its span has not begun.
  EXPECT_EQ(log, (std::vector<std::string>{"bind first", "setup outer 1", "replaced"}));
  auto* inline_clip = static_cast<Clip*>(outer->find("inline"));
  ASSERT_NE(inline_clip, nullptr);
  EXPECT_EQ(inline_clip->current_state(), 2);
  EXPECT_NE(inline_clip->find("m"), nullptr);
  EXPECT_EQ(inline_clip->symbol(), "");

  log.clear();
  stage_.deliver([&] { outer->goto_and_stop(2); });
  // second is bound but logs no set-up: it starts on state 1, for which nothing was attached.
  EXPECT_EQ(log, (std::vector<std::string>{"bind second", "setup outer 2"}));
  // A path with slashes names each step on the way down, here the group and then the clip in it.
  auto* second = static_cast<Clip*>(outer->find("g/second"));
  ASSERT_NE(second, nullptr);
  // Its playing comes from "autoplay" on the element; the layout Inner itself does not ask for it.
  EXPECT_TRUE(second->playing());
  EXPECT_EQ(second->current_state(), 1);
  log.clear();
  stage_.tick();
  // Stopping the outer clip does not stop the one inside. The tick takes second to state 2, where
  // the span of sub begins, and its controls are there before the set-up looks for them.
  EXPECT_EQ(log, (std::vector<std::string>{"setup second 2 has sub"}));
  EXPECT_EQ(outer->find("g/second/sub"), second->find("sub"));
  // Leaving the span drops the nested clip, which then no longer advances.
  std::weak_ptr<Node> gone = second->weak_from_this();
  stage_.deliver([&] { outer->goto_and_stop(1); });
  EXPECT_EQ(outer->find("second"), nullptr);
  EXPECT_TRUE(gone.expired());
}

TEST_F(LayoutLibraryTest, MissingLayoutsImagesAndCyclesAreReported) {
  // Three faults that leave the layout itself well formed: it places itself, it names a symbol the
  // pack lacks and it names an unknown image. They matter only when the children are built, so
  // make_clip("Loop") still succeeds.
  add_layout("Loop", 1, R"([{"kind": "clip", "name": "self", "symbol": "Loop"},
                            {"kind": "clip", "name": "nothing", "symbol": "Nowhere"},
                            {"kind": "picture", "name": "unknown", "asset": "NoSuchImage"}])");
  add_layout("Broken", 1, R"([{"kind": "picture"}])");
  LayoutLibrary& lib = library();
  EXPECT_EQ(lib.make_clip("Nowhere"), nullptr);
  EXPECT_EQ(lib.last_error(), "the pack has no layout \"Nowhere\"");
  std::string error;
  // Opening the pack did not fail over this layout; its fault comes out only when the layout is
  // asked for.
  EXPECT_EQ(lib.layout("Broken", &error), nullptr);
  EXPECT_NE(error.find("Broken.json: children[0]: a picture needs an \"asset\""), std::string::npos)
      << error;
  EXPECT_EQ(lib.make_picture("NoSuchImage"), nullptr);
  auto pic = lib.make_picture("Face", "face");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->name(), "face");
  // Face is 50 high with ry 25, so its top edge lies 25 above the origin.
  EXPECT_DOUBLE_EQ(pic->own_bounds().y, -25);

  auto loop = lib.make_clip("Loop");
  ASSERT_NE(loop, nullptr);
  stage_.show_screen(loop);
  stage_.deliver([&] { loop->start(); });
  // A clip holding itself would never be finished, so the inner one is left out and the rest of
  // the layout is still built.
  EXPECT_EQ(loop->find("self"), nullptr);
  EXPECT_EQ(loop->find("nothing"), nullptr);
  // An unknown image still makes its object (the pack linter reports it), with no artwork.
  ASSERT_NE(loop->find("unknown"), nullptr);
  EXPECT_TRUE(loop->find("unknown")->own_bounds().empty());
  // Compares the pointers: both calls have to hand out the same parsed definition.
  EXPECT_EQ(lib.layout("Loop"), lib.layout("Loop"));  // parsed once
}

// Symbols that hold symbols, twenty deep: the one past the bound is left out, and the message
// names the file that holds it.
TEST_F(LayoutLibraryTest, SymbolsNestedPastTheBoundAreLeftOutNamingTheFile) {
  // S0 holds S1, S1 holds S2 and so on down to S19, which is empty. No file is at fault by itself;
  // only the chain gets too deep.
  for (int i = 0; i < 20; ++i)
    add_layout("S" + std::to_string(i), 1,
               i == 19 ? "[]"
                       : R"([{"kind": "clip", "name": "in", "symbol": "S)" + std::to_string(i + 1) +
                             R"("}])");
  LayoutLibrary& lib = library();
  auto top = lib.make_clip("S0");
  ASSERT_NE(top, nullptr);
  stage_.show_screen(top);
  stage_.deliver([&] { top->start(); });
  // Each "in" goes one symbol down from S0. S0 counts as the first of the 16 allowed, so the path
  // gets 15 steps and ends at S15.
  std::string path = "in";
  for (size_t i = 2; i < kMaxSymbolDepth; ++i) path += "/in";  // S1 .. S15
  EXPECT_NE(top->find(path), nullptr) << path;
  EXPECT_EQ(top->find(path + "/in"), nullptr);
  // The clip left out is S16, but the message names S15.json, the file in which it is placed.
  EXPECT_EQ(lib.last_error(), (dir_ / "layouts" / "S15.json").string() +
                                  ": clips nested deeper than 16; the inner one is left out");
}

// A layout that is not a regular file, or leads out of the pack, is not read.
TEST_F(LayoutLibraryTest, OnlyRegularFilesInsideThePackAreRead) {
  add_layout("Fifo", 1, "[]");
  add_layout("Away", 1, "[]");
  // Both layouts were first written as ordinary files, so the manifest lists them like any other.
  // They are swapped before library() opens the pack.
  fs::remove(dir_ / "layouts" / "Fifo.json");
  // Asserted, because without the FIFO the checks below would meet only a missing file.
  ASSERT_EQ(::mkfifo((dir_ / "layouts" / "Fifo.json").c_str(), 0600), 0);
  // The suffix is joined to the folder's name, so this file lies beside the pack and not in it.
  // TearDown() does not reach it, which is why the test removes it at its end.
  const fs::path outside = dir_.string() + "-outside.json";
  fs::rename(dir_ / "layouts" / "Away.json", outside);
  // The link lies inside the pack under the expected name and its target is a good layout; only
  // the place it leads to is a reason to refuse it.
  fs::create_symlink(outside, dir_ / "layouts" / "Away.json");
  LayoutLibrary& lib = library();
  std::string error;
  EXPECT_EQ(lib.layout("Fifo", &error), nullptr);
  EXPECT_EQ(error, (dir_ / "layouts" / "Fifo.json").string() + ": is not a regular file (a FIFO)");
  EXPECT_EQ(lib.layout("Away", &error), nullptr);
  EXPECT_NE(error.find("Away.json: leads out of the pack's folder"), std::string::npos) << error;
  // Parsing the file directly refuses the FIFO as well, rather than waiting for a writer.
  EXPECT_EQ(parse_layout_file(dir_ / "layouts" / "Fifo.json", error), nullptr);
  fs::remove(outside);
}

}  // namespace
}  // namespace lumisa::platform
