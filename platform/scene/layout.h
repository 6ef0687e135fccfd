#pragma once

// Layouts: parsed layout files (docs/layout-format.md) and the factory that turns a layout into
// display objects. Layouts are parsed once, when first used, and kept.
//
// Ordering rules of a clip made from a layout: its elements are made when the clip enters a
// state of their span (the first time when it is started), so a clip that is not yet started has
// no controls. A nested clip is made, its symbol's binders run on it, it is put in its place, and
// only then is it started (which queues its first set-up, after the parent's own).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/clip.h"
#include "platform/scene/node.h"
#include "platform/scene/text_field.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform {

struct Keyframe {
  int state = 1;
  std::optional<double> x, y, rotation, scale, alpha;
  std::optional<bool> visible;
};

struct ElementDef;

// How a layout answers a language written right to left: `Mirrored` reflects its elements across
// its box, `Free` keeps them where they are; `Unstated` is a layout that does not say (kept, and
// reported by the pack linter).
enum class LayoutDirection { Unstated, Mirrored, Free };

// How one element of a mirrored layout is reflected: its box (the artwork's bounds, a text's
// box), its registration point alone (a hand placed by its fingertip), or not at all.
enum class MirrorRule { Box, Point, Keep };

struct ClipDef {
  std::string name;  // the symbol name ("" for an inline clip)
  int states = 1;
  LayoutDirection direction = LayoutDirection::Unstated;
  // The layout's box spans x 0..width from its registration point (0: a point, for a layout
  // drawn around its registration point); a mirrored layout reflects across its middle.
  double width = 0;
  std::map<std::string, int, std::less<>> labels;
  bool autoplay = false;
  std::vector<ElementDef> children;  // back to front
};

struct ElementDef {
  NodeKind kind = NodeKind::Picture;
  std::string name;
  std::string asset;        // picture or button face
  std::string down_asset;   // button
  std::optional<Rect> hit;  // button hit area override, in its own coordinates
  // In the mirrored form: the faces to show instead (an arrow that must point the other way),
  // and how the element is reflected.
  std::string mirror_asset, mirror_down;
  MirrorRule mirror = MirrorRule::Box;
  double x = 0, y = 0, rotation = 0, scale = 1, alpha = 1;
  bool visible = true;
  bool touchable = true;
  // Span in the enclosing clip's states (a group's children share the group's clip); the parser
  // fills in `to` (the last state when not given).
  int from = 1, to = 0;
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
  // The text (or html) in other languages, by language code.
  std::map<std::string, std::string, std::less<>> translations;
  // Groups.
  std::vector<ElementDef> children;
};

inline constexpr std::string_view kLayoutFormat = "lumisa-layout/1";
inline constexpr int kMaxLayoutStates = 10000;
// Bounds on what a layout may ask for, so that no value from the pack can overflow a cast or make
// a drawing surface without end: groups and inline clips nested deeper than kMaxLayoutDepth in one
// file, symbols nested deeper than kMaxSymbolDepth, more than kMaxLayoutElements elements in one
// file, and numbers outside these ranges are refused.
inline constexpr int kMaxLayoutDepth = 16;
inline constexpr size_t kMaxSymbolDepth = 16;
inline constexpr size_t kMaxLayoutElements = 10000;
inline constexpr size_t kMaxLayoutFileBytes = 4u * 1024 * 1024;
inline constexpr double kMaxCoordinate = 100000;  // design units, either way
inline constexpr double kMaxRotation = 36000;     // degrees, either way
inline constexpr double kMaxScale = 100;          // either way
inline constexpr double kMaxTextBox = 4096;       // design units

// The interpolated values of `keys` at `state` (docs/layout-format.md): numbers linearly between
// the two keys around it, `visible` from the latest key at or before it; before the first key the
// first applies, after the last the last. A value no key gives stays empty.
Keyframe keyframe_at(const std::vector<Keyframe>& keys, int state);

// Parses one layout file. On failure returns nullptr and sets `error` ("FILE: where: what is
// wrong"). The file's "name" must be its file name without ".json".
std::shared_ptr<ClipDef> parse_layout_file(const std::filesystem::path& file, std::string& error);
std::shared_ptr<ClipDef> parse_layout_text(std::string_view json, std::string_view source_name,
                                           std::string& error);

// The library must outlive the clips it makes (their content builds states through it); the
// runtime keeps it for the whole run.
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

  // The language of the objects made from now on: a text field shows its translation into it
  // where its layout has one (right to left, its left and right alignments swapped, where the
  // language is written so), and a picture or button face NAME shows NAME_CODE where the pack has
  // that image. "en", the layouts' own language, changes nothing. A translated text is set in
  // `text_font` where its layout names the plain "sans" face (a script that face lacks), and
  // at `least_text_size` at least (a script whose letters are small for their size).
  void set_language(std::string code, bool right_to_left, std::string text_font = "sans",
                    double least_text_size = 0);
  const std::string& language() const { return language_; }
  bool right_to_left() const { return right_to_left_; }
  // The face of the texts the code writes in the current language.
  const std::string& text_font() const { return text_font_; }

  // Behaviour bound to a symbol: runs on every new clip of that symbol, wherever it is made
  // (in code or inside another layout), before its first state's set-up is queued. Binders of one
  // symbol run in the order they were bound.
  void bind_symbol(std::string symbol, std::function<void(Clip&)> binder);

  // Told (once a layout) when a layout that the pack lists cannot be used: its file does not
  // parse, holds a value out of range or nests too deep, or is not a regular file inside the
  // pack. `why` names the file and the reason. A name the pack does not list is not reported.
  void on_unusable(std::function<void(const std::string& why)> report) {
    on_unusable_ = std::move(report);
  }

  // What went wrong last (a missing or malformed layout, a symbol nested in itself), for the
  // debug log; the object concerned is left out rather than made half.
  const std::string& last_error() const { return last_error_; }

 private:
  friend class LayoutContent;
  // A new object of `def` with its base values (keys not yet applied); nullptr when it cannot be
  // made. Nested clips come back made and bound, not started.
  std::shared_ptr<Node> make_element(const ElementDef& def, bool mirrored);
  // `mirrored_inside`: the clip is an inline clip of a layout shown mirrored (its contents are
  // reflected about its registration point).
  ClipPtr make_clip_from(std::shared_ptr<const ClipDef> def, std::string name,
                         std::optional<bool> autoplay, bool mirrored_inside = false);
  // Whether a layout is shown mirrored in the current language.
  bool mirrors(const ClipDef& def) const;
  // The sum of the left and right edges of the box an element of a mirrored layout reflects:
  // its face's bounds, a text's box, a symbol's declared width.
  double mirror_span(const ElementDef& def, const Node& node);

  // The pack image that shows `asset` in the current language.
  std::string localised(const std::string& asset) const;

  const AssetPack& pack_;
  SetupQueue& queue_;
  std::string language_ = "en";
  bool right_to_left_ = false;
  std::string text_font_ = "sans";
  double least_text_size_ = 0;
  std::map<std::string, std::shared_ptr<const ClipDef>, std::less<>> cache_;
  std::map<std::string, std::vector<std::function<void(Clip&)>>, std::less<>> binders_;
  std::vector<std::string> making_;  // symbols being made, outermost first (cycle guard)
  std::string last_error_;
  std::function<void(const std::string&)> on_unusable_;
};

}  // namespace lumisa::platform
