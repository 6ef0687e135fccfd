// The layout parser, and building and walking what it parsed: a pack of two layouts, the fuzzed
// one (L) and a fixed one it may nest (M). Whatever parses is made into a clip, shown, moved
// through its states, ticked, touched and walked; nothing may crash, overflow or run away.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/scene/layout.h"
#include "platform/scene/stage.h"
#include "platform/storage/asset_pack.h"

using namespace lumisa;
namespace fs = std::filesystem;

namespace {

const fs::path& pack_dir() {
  static const fs::path dir = [] {
    const fs::path d = fuzz::scratch_dir() / "pack";
    fs::create_directories(d / "layouts");
    fuzz::write_file(d / "manifest.json", R"({"format": 1,
      "images": {"Dot": {"file": "images/Dot.png", "w": 40, "h": 20, "rx": 20, "ry": 10}},
      "sounds": {},
      "layouts": {"L": {"file": "layouts/L.json"}, "M": {"file": "layouts/M.json"}}})");
    // M nests L again on states 2 and 3, so an input L that nests M makes a cycle. Making the clip
    // must still come to an end, and walk checks the depth that results.
    fuzz::write_file(d / "layouts" / "M.json", R"({"format": "lumisa-layout/1", "name": "M",
      "states": 3, "autoplay": true, "children": [
        {"kind": "picture", "name": "p", "asset": "Dot", "keys": [{"state": 1, "x": 0},
                                                                 {"state": 3, "x": 30}]},
        {"kind": "clip", "name": "again", "symbol": "L", "states": [2, 3]}]})");
    return d;
  }();
  return dir;
}

// Visits the whole tree and returns its node count, which the callers here do not use. The depth
// is checked before going down, so a runaway tree ends as a finding with a message and not as an
// exhausted stack.
size_t walk(const platform::Node& node, int depth) {
  fuzz::require(depth <= 1000, "a tree deeper than any bound allows");
  fuzz::require(std::isfinite(node.x()) && std::isfinite(node.y()) &&
                    std::isfinite(node.rotation()) && std::isfinite(node.scale()),
                "a value that is not finite");
  size_t n = 1;
  for (const auto& child : node.children()) n += walk(*child, depth + 1);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto parsed = platform::parse_layout_text(text, "L.json", error);
  if (!parsed) {
    fuzz::require(error.rfind("L.json: ", 0) == 0, "an error that does not name the file");
    return 0;
  }
  if (parsed->name != "L") return 0;  // the library would refuse the file by its name
  fuzz::write_file(pack_dir() / "layouts" / "L.json", text);
  auto pack = platform::AssetPack::open(pack_dir(), error);
  fuzz::require(pack != nullptr, "the fixed pack does not open: " + error);
  platform::Stage stage;
  platform::LayoutLibrary library(*pack, stage.setups());
  auto clip = library.make_clip("L");
  fuzz::require(clip != nullptr, "a layout that parsed was not made: " + library.last_error());
  stage.show_screen(clip);
  stage.deliver([&] { clip->start(); });
  // States count from 1 and at most the first 40 are visited, so an input that declares 1000
  // states still finishes quickly.
  const int states = std::min(clip->state_count(), 40);
  for (int s = 1; s <= states; ++s) {
    stage.deliver([&] { clip->goto_and_stop(s); });
    stage.tick();
    walk(stage.root(), 0);
  }
  stage.deliver([&] { clip->play(); });
  for (int i = 0; i < 5; ++i) stage.tick();
  // The stage is 850 x 480 units, so these are its first corner, its centre, its last whole unit
  // and a point outside it. Each touch is a small drag: from (425, 240) it moves to (432, 243) and
  // is released back at the start.
  for (const platform::Point p : {platform::Point{0, 0}, platform::Point{425, 240},
                                  platform::Point{849, 479}, platform::Point{-50, 600}}) {
    stage.pointer_press(p);
    stage.pointer_move({p.x + 7, p.y + 3});
    stage.pointer_release(p);
    stage.hit_test(p);
  }
  walk(stage.root(), 0);
  return 0;
}
