#pragma once

// Draws the display tree with an SDL_Renderer into whatever target is current, through a
// letterbox. Pictures and button faces come from the pack's PNG files (2 px per design unit, or
// the 1 px per unit copy where the pack has one and it is drawn that small), loaded when first
// drawn and made on decoding the size they are drawn at in this window, so that each is kept
// once, at that size; downloaded images from the bytes they were registered with; text
// fields from Pango, made again only when the field's revision or its drawn scale changes.
//
// On a software renderer, scaling and rotating while blitting are what a frame costs, so a picture
// that was drawn the same way in the frame before is drawn from a copy already scaled and turned
// for the screen (kept in the same cache), blitted pixel for pixel. Things that animate their size
// or angle change their key every frame, so they are drawn directly and leave no copies behind.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/text_field.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/texture_cache.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform::sdl {

class StageRenderer {
 public:
  // The texture cache holds what a few screens show at the size the stage is drawn now: ten
  // layers the size of the stage (the index, the largest screen, is about four: its strip,
  // background and buttons), at least kMinCacheBytes, at most what the renderer was given. At
  // most: room for the largest screen at 2 px a unit (its strip and background alone are 14 MB)
  // and some of what the screen before it left behind, within what a full-screen window's process
  // may hold. A screen that shows more (the index at 1920 x 1080, 27 MB) keeps what it shows over
  // the budget while it shows it.
  static constexpr size_t kDefaultCacheBytes = 24u * 1024 * 1024;
  static constexpr size_t kMinCacheBytes = 8u * 1024 * 1024;
  static constexpr double kStageLayersInCache = 10;

  StageRenderer(SDL_Renderer* renderer, const AssetPack& pack,
                size_t cache_bytes = kDefaultCacheBytes);

  // Clears the target black and draws `root` and everything visible under it, clipped to the
  // design area.
  void draw(const Node& root, const Letterbox& box);
  // Decodes and uploads the pictures that draw() would need for `root` now, drawing nothing.
  void prefetch(const Node& root, const Letterbox& box);

  // Decodes `bytes` as an image drawable under `name`; false (with `error`) when they are none.
  // `w`, `h` get its design size (2 px per design unit).
  bool register_image(const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                      double& h, std::string& error);

  const TextureCache& cache() const { return cache_; }
  // Textures made from sources so far (pack files, downloads, text fields): a measure of reloads.
  uint64_t textures_made() const { return textures_made_; }

 private:
  struct Downloaded {
    std::vector<uint8_t> bytes;
    double w = 0, h = 0;
  };
  // An artwork name resolved once: what the pack says of it and its two texture keys. A node
  // keeps the handle of its own (Node::render_handle), so a frame looks nothing up by name.
  struct ImageRef {
    std::string asset;
    std::string small_key;  // asset + kSmallSuffix: at 1 px per unit
    std::string exact_key;  // at the window's scale, for exact_hundredths
    long exact_hundredths = 0;
    const ImageInfo* info = nullptr;
    const Downloaded* download = nullptr;
  };
  struct TextEntry {
    std::weak_ptr<const Node> owner;
    uint64_t revision = 0;
    double scale = 0;
    Rect box;
    std::string key;
  };

  void draw_image(const std::string& asset, const Node& node, const Transform& world, double alpha);
  void draw_text(const TextField& field, const Transform& world, double alpha);
  void copy(SDL_Texture* texture, const std::string& key, Rect bounds, const Transform& world,
            double alpha);
  bool copy_prepared(SDL_Texture* texture, const std::string& key, Rect bounds, double k,
                     double angle, Point origin, double alpha);
  ImageRef& resolve(const Node& node, const std::string& asset);
  // The texture key of `ref` drawn at `node_scale` (its scale on the stage) in the window now.
  // At scale 1, as nearly everything is drawn, the picture at the window's scale: it is kept at
  // the size it is drawn at, and blitted pixel for pixel. Drawn at another scale, the picture at
  // the window's scale where that is held and sharp enough, else the pack's picture (2 px per
  // unit), or 1 px per unit where that is enough.
  const std::string& texture_key(ImageRef& ref, double node_scale);
  static constexpr std::string_view kSmallSuffix = "@1x";
  // A key's asset and pixels per design unit: "name" (the pack's file as it is, 2 px per unit),
  // "name@1x" (1 px per unit), "name@N" (N / 100 px per unit).
  struct KeyParts {
    std::string_view asset;
    double pixels_per_unit = 2;
  };
  static KeyParts split_key(std::string_view key);
  SDL_Texture* image_texture(const std::string& key);
  // Safe to call from several threads at once while nothing else changes the renderer's state.
  SurfacePtr decode(const std::string& key, std::string& error) const;
  void collect_missing(const Node& node, double parent_scale, std::vector<std::string>& out);
  void load_missing(const Node& root);
  void decode_together(std::span<const std::string> keys);
  SDL_Texture* make_texture(SDL_Surface* surface, const std::string& key);
  static bool is_opaque(SDL_Surface* surface);
  std::unordered_set<std::string> opaque_;  // images with no transparent pixel
  void warn_once(const std::string& asset, const std::string& why);
  void forget_dead_text();

  SDL_Renderer* renderer_;
  const AssetPack& pack_;
  TextureCache cache_;
  size_t max_cache_bytes_;
  TextRenderer text_;
  Letterbox box_;
  SDL_Rect clip_{};
  bool prepare_ = false;        // software renderer: draw from scaled and turned copies
  bool clear_pending_ = false;  // the frame drawn now has not been cleared yet
  // Clears the target black, all of it, or all but `covered` (about to be drawn opaque).
  void clear_around(const SDL_Rect* covered);
  std::set<std::string, std::less<>> wanted_now_, wanted_before_;
  std::map<std::string, Downloaded, std::less<>> downloaded_;
  std::deque<ImageRef> refs_;  // handle h is refs_[h - 1]; kept in place as more are added
  std::map<std::string, uint32_t, std::less<>> ref_of_;
  // The tree drawn now: the first texture that is missing has every missing one loaded at once.
  const Node* drawing_ = nullptr;
  bool missing_loaded_ = false;
  std::map<const TextField*, TextEntry> text_entries_;
  std::set<std::string, std::less<>> failed_;  // keys
  std::set<std::string, std::less<>> warned_;  // assets
  uint64_t textures_made_ = 0;
  uint64_t next_text_key_ = 1;
};

}  // namespace lumisa::platform::sdl
