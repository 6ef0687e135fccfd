#pragma once

// Layouts: parsed layout files (docs/layout-format.md) and the factory that turns a layout into
// display objects. Layouts are parsed once, when first used, and kept.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_pack.h"
#include "platform/clip.h"
#include "platform/node.h"
#include "platform/text_field.h"

namespace lumisa::platform {

struct Keyframe {
  int state = 1;
  std::optional<double> x, y, rotation, scale, alpha;
  std::optional<bool> visible;
};

struct ElementDef;

struct ClipDef {
  std::string name;  // the symbol name ("" for an inline clip)
  int states = 1;
  std::map<std::string, int, std::less<>> labels;
  bool autoplay = false;
  std::vector<ElementDef> children;  // back to front
};

struct ElementDef {
  NodeKind kind = NodeKind::Picture;
  std::string name;
  std::string asset;       // picture or button face
  std::string down_asset;  // button
  std::optional<Rect> hit;  // button hit area override, in its own coordinates
  double x = 0, y = 0, rotation = 0, scale = 1, alpha = 1;
  bool visible = true;
  bool touchable = true;
  int from = 1, to = 0;  // span in the parent clip's states; to = 0 means to the last
  std::vector<Keyframe> keys;
  // Clips: another layout by name, or an inline definition.
  std::string symbol;
  std::shared_ptr<ClipDef> clip;
  int start_state = 1;
  std::optional<bool> autoplay;  // overrides the clip's own
  // Text fields.
  std::string text, html;
  double width = 0, height = 0;
  TextStyle style;
  TextAlign align = TextAlign::Left;
  std::string font = "sans";
  // Groups.
  std::vector<ElementDef> children;
};

// Parses one layout file. On failure returns nullptr and sets `error` ("FILE: what is wrong").
std::shared_ptr<ClipDef> parse_layout_file(const std::filesystem::path& file, std::string& error);
std::shared_ptr<ClipDef> parse_layout_text(std::string_view json, std::string_view source_name,
                                           std::string& error);

class LayoutLibrary {
 public:
  LayoutLibrary(const AssetPack& pack, SetupQueue& queue);

  // The parsed layout, or nullptr (with `error` set) where it is missing or malformed.
  std::shared_ptr<const ClipDef> layout(std::string_view name, std::string* error = nullptr);

  // Makes a new clip of a layout, not yet started; binders of its symbol run on it (and on every
  // clip made inside it) before it is started. Returns nullptr when the layout is missing.
  ClipPtr make_clip(std::string_view symbol, std::string name = {});
  // A picture of a pack image, with its bounds; nullptr when the image is missing.
  std::shared_ptr<Picture> make_picture(std::string_view asset, std::string name = {});

  // Behaviour bound to a symbol: runs on every new clip of that symbol, wherever it is made
  // (in code or inside another layout), before its first state's set-up is queued.
  void bind_symbol(std::string symbol, std::function<void(Clip&)> binder);

 private:
  friend class LayoutContent;
  std::shared_ptr<Node> make_element(const ElementDef& def, int parent_state);
  ClipPtr make_clip_from(std::shared_ptr<const ClipDef> def, std::string name);

  const AssetPack& pack_;
  SetupQueue& queue_;
  std::map<std::string, std::shared_ptr<const ClipDef>, std::less<>> cache_;
  std::map<std::string, std::vector<std::function<void(Clip&)>>, std::less<>> binders_;
};

}  // namespace lumisa::platform
