#pragma once

// Draws the display tree with WebGL into the page's canvas, by the SDL renderer's rules: each
// node's world transform (rotation, uniform scale, translation), alpha multiplied down the tree,
// the 850 x 480 design letterboxed into the canvas's pixels (its CSS size times the device pixel
// ratio), black bars, nothing drawn outside the design area. Pictures come from the pack's PNG
// files (or their 1 px per unit copies where drawn that small), decoded in wasm when first drawn
// and checked against the pack's index first; text fields are laid out by the page's Canvas 2D
// with the fonts shipped beside it, made again only when the field or its drawn scale changes.

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/letterbox.h"
#include "platform/scene/node.h"
#include "platform/scene/text_field.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform::web {

// A text field's runs and style as the page's text function reads them (JSON).
std::string text_layout_request(const TextField& field, double scale);

class GlStageRenderer {
 public:
  // Textures kept beyond what the frame draws: a few screens' worth at 2 px a unit.
  static constexpr size_t kCacheBytes = 96u * 1024 * 1024;

  explicit GlStageRenderer(const AssetPack& pack);
  ~GlStageRenderer();
  GlStageRenderer(const GlStageRenderer&) = delete;
  GlStageRenderer& operator=(const GlStageRenderer&) = delete;

  // Clears the drawing buffer of `width` x `height` pixels black and draws `root` into it.
  void draw(const Node& root, int width, int height);

  // Decodes `bytes` as an image drawable under `name`; false (with `error`) when they are none.
  bool register_image(const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                      double& h, std::string& error);

  uint64_t textures_made() const { return textures_made_; }

 private:
  struct Texture {
    GLuint id = 0;
    size_t bytes = 0;
    uint64_t used = 0;  // frame last drawn in
  };
  struct TextEntry {
    std::weak_ptr<const Node> owner;
    uint64_t revision = 0;
    double scale = 0;
    Rect box;
    std::string key;
  };
  struct Downloaded {
    double w = 0, h = 0;
  };

  void draw_image(const std::string& asset, const Node& node, const Transform& world, double alpha);
  void draw_text(const TextField& field, const Transform& world, double alpha);
  void quad(GLuint texture, Rect bounds, const Transform& world, double alpha);
  std::string texture_key(const std::string& asset, double pixels_per_unit) const;
  const Texture* image_texture(const std::string& key);
  const Texture* upload(const std::string& key, const uint8_t* rgba, int w, int h);
  void evict();
  void warn_once(const std::string& key, const std::string& why);

  const AssetPack& pack_;
  Letterbox box_;
  int width_ = 0, height_ = 0;
  GLuint program_ = 0, buffer_ = 0;
  GLint a_pos_ = -1, a_uv_ = -1, u_viewport_ = -1, u_alpha_ = -1;
  std::map<std::string, Texture, std::less<>> textures_;
  size_t texture_bytes_ = 0;
  std::map<std::string, Downloaded, std::less<>> downloaded_;
  std::map<const TextField*, TextEntry> text_entries_;
  std::set<std::string, std::less<>> failed_;
  uint64_t frame_ = 0;
  uint64_t textures_made_ = 0;
  uint64_t next_text_key_ = 1;
};

}  // namespace lumisa::platform::web
