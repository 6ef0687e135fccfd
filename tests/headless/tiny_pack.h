#pragma once

// A pack of a few bytes for tests of whole runs: one picture, one 100 ms sound, one screen layout
// with a picture, a button, a button on a group pushed off the stage, a hidden button and a
// marker. Nothing in it is decoded on the headless backend, so the files only need to exist.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/storage/asset_pack.h"

namespace lumisa::platform {

inline constexpr const char* kManifest = R"({"format": 1,
  "images": {"Dot": {"file": "images/Dot.png", "w": 40, "h": 20, "rx": 0, "ry": 0}},
  "sounds": {"_001001": {"file": "sounds/_001001.opus", "ms": 100, "placeholder": true}},
  "layouts": {"Screen": {"file": "layouts/Screen.json"}}})";

inline constexpr const char* kScreenLayout = R"({"format": "lumisa-layout/1", "name": "Screen",
  "states": 1, "children": [
    {"kind": "picture", "name": "bg", "asset": "Dot"},
    {"kind": "button", "name": "playBtn", "asset": "Dot", "x": 100, "y": 200},
    {"kind": "group", "name": "strip", "x": 300, "children": [
      {"kind": "button", "name": "far", "asset": "Dot", "x": 700, "y": 100}]},
    {"kind": "button", "name": "hiddenBtn", "asset": "Dot", "x": 10, "y": 10, "visible": false},
    {"kind": "marker", "name": "position0", "x": 5, "y": 5}]})";

// Writes the pack into `dir` (emptied first) and opens it.
inline std::unique_ptr<AssetPack> make_tiny_pack(const std::filesystem::path& dir,
                                                 std::string& error) {
  std::filesystem::remove_all(dir);
  for (const char* sub : {"images", "sounds", "layouts"})
    std::filesystem::create_directories(dir / sub);
  std::ofstream(dir / "manifest.json") << kManifest;
  std::ofstream(dir / "layouts" / "Screen.json") << kScreenLayout;
  std::ofstream(dir / "images" / "Dot.png") << "\x89PNG\r\n\x1a\n";
  std::ofstream(dir / "sounds" / "_001001.opus") << "OggS";
  return AssetPack::open(dir, error);
}

}  // namespace lumisa::platform
