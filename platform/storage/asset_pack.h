#pragma once

// The asset pack: a folder with manifest.json naming every image, sound and layout.
// See docs/asset-pack.md for the folder and docs/layout-format.md for layouts.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/storage/pack_index.h"

namespace lumisa::platform {

struct ImageInfo {
  std::filesystem::path file;  // absolute, 2 px per design unit
  double w = 0, h = 0;         // design units
  double rx = 0, ry = 0;       // registration point from the top-left, design units
  Rect bounds() const { return Rect{-rx, -ry, w, h}; }
};

// Bounds on the manifest's numbers, checked where they are read.
inline constexpr double kMaxImageUnits = 4096;            // w and h, design units
inline constexpr double kMaxRegistration = 100000;        // rx and ry, either way
inline constexpr double kMaxSoundMs = 4.0 * 3600 * 1000;  // four hours
inline constexpr size_t kMaxManifestBytes = 16u * 1024 * 1024;

struct SoundInfo {
  std::filesystem::path file;  // absolute
  double ms = 0;               // exact decoded length
  bool placeholder = false;
};

class AssetPack {
 public:
  // Reads dir/manifest.json. On failure returns nullptr and sets `error` to a message naming the
  // file and what is wrong.
  static std::unique_ptr<AssetPack> open(const std::filesystem::path& dir, std::string& error);
  // open() for the app at start: the pack is checked against its index (PackIndex::check: no
  // file is read) and its entries are read from the index, not from the manifest. The pack keeps
  // the index, so that files read later are held against it (verify()).
  static std::unique_ptr<AssetPack> open_checked(const std::filesystem::path& dir,
                                                 std::string& error);
  // open_checked() in two steps, so that the stats can run while the first screen is made: the
  // index read and its entries taken (no file looked at), then check_files() (PackIndex::
  // check_files). Nothing may be shown to the user before check_files() has returned true.
  static std::unique_ptr<AssetPack> open_indexed(const std::filesystem::path& dir,
                                                 std::string& error);
  bool check_files(std::string& error) const;
  // Writes dir/index (PackIndex::write) with the entries of dir/manifest.json, for the builder.
  static bool write_index(const std::filesystem::path& dir, std::string& error);

  // Whether `bytes`, read from the pack's `file`, are what the builder wrote; false with `error`
  // naming the file. Always true for a pack opened without its index (tools, tests).
  bool verify(const std::filesystem::path& file, std::string_view bytes, std::string& error) const;

  const std::filesystem::path& dir() const { return dir_; }
  // True when `file` may be read: a regular file (not a FIFO, a device or a folder) that lies
  // inside the pack's folder once symbolic links are resolved. Checked where a file is opened,
  // not for every entry at start. Otherwise `why` says what is wrong.
  bool check_file(const std::filesystem::path& file, std::string& why) const;
  const ImageInfo* image(std::string_view name) const;
  // The image's picture at 1 px per design unit (manifest "file_1x"), for drawing at that size or
  // smaller (a window of the design's size): a quarter of the pixels to decode. nullptr where the
  // pack has none.
  const std::filesystem::path* image_1x(std::string_view name) const;
  const SoundInfo* sound(std::string_view name) const;
  // Path of the layout file, or nullopt.
  std::optional<std::filesystem::path> layout_file(std::string_view name) const;
  std::vector<std::string> image_names() const;
  std::vector<std::string> sound_names() const;
  std::vector<std::string> layout_names() const;

  // Images that do not come from the pack (downloaded ones) are added under a name of their own.
  void add_image(std::string name, ImageInfo info);
  // A reciter's recordings (platform/storage/reciters.h) play in place of the pack's sounds of the
  // same names; names the pack has no sound of are left out. Their files lie in `dir`, outside the
  // pack, which check_file() then accepts as well. Each call starts again from the pack's own
  // sounds, so a later choice (another reciter, or an empty `sounds` for the pack alone) replaces
  // an earlier one. Returns how many sounds were replaced.
  int use_sounds(const std::filesystem::path& dir,
                 const std::map<std::string, SoundInfo, std::less<>>& sounds);

 private:
  static std::unique_ptr<AssetPack> open_root(const std::filesystem::path& root,
                                              std::string& error);

  std::filesystem::path dir_;
  std::filesystem::path real_dir_;         // with every link resolved
  std::filesystem::path real_sounds_dir_;  // a reciter's folder (use_sounds), resolved
  std::optional<PackIndex> index_;
  std::map<std::string, ImageInfo, std::less<>> images_;
  std::map<std::string, std::filesystem::path, std::less<>> images_1x_;
  std::map<std::string, SoundInfo, std::less<>> sounds_;
  std::optional<std::map<std::string, SoundInfo, std::less<>>> pack_sounds_;  // before use_sounds
  std::map<std::string, std::filesystem::path, std::less<>> layouts_;
};

}  // namespace lumisa::platform
