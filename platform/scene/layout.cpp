/*
 * Turns layout files in JSON into element definitions, and those into live clips whose objects
 * come and go with the clip's state. LayoutParser checks a whole document before anything is
 * built, and LayoutLibrary reads, checks and caches the layouts of a pack. A clip it makes carries
 * a LayoutContent, which on each state entry makes, updates or removes one object per element and
 * calls back into the library for new ones, nested clips included. The library's making_ stack is
 * shared by all the contents being built, and stops layouts that hold themselves or nest too deep.
 * Binders run on a clip before it is started, so that their set-ups are in place for its first
 * entry.
 */
#include "platform/scene/layout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/base/file_read.h"

namespace lumisa::platform {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Parsing. Every check names where in the file it failed, as a path of fields and element
// indexes with the element's name: `children[2] "strip".children[0] "far".keys[1]`.

namespace {

// Thrown by fail() from any depth of the parser and caught in parse_layout_text(). An empty
// `where` means the document as a whole.
struct ParseError {
  std::string where;
  std::string what;
};

// Good for one document: depth_ and elements_ run through the whole parse, and a thrown error
// leaves depth_ where it was.
class LayoutParser {
 public:
  std::shared_ptr<ClipDef> parse_root(const json& doc) {
    if (!doc.is_object()) fail("", "a layout is a JSON object");
    allow(doc, "",
          {"format", "name", "states", "labels", "autoplay", "children", "comment", "direction",
           "width"});
    const auto format = doc.find("format");
    if (format == doc.end())
      fail("", "\"format\" is missing (it is \"" + std::string(kLayoutFormat) + "\")");
    if (!format->is_string() || format->get<std::string>() != kLayoutFormat)
      fail("format", "must be \"" + std::string(kLayoutFormat) + "\"");
    const auto name = doc.find("name");
    if (name == doc.end() || !name->is_string() || name->get<std::string>().empty())
      fail("name", "the layout's name (a non-empty string) is missing");
    auto def = std::make_shared<ClipDef>();
    def->name = name->get<std::string>();
    if (const auto it = doc.find("direction"); it != doc.end()) {
      const std::string d = it->is_string() ? it->get<std::string>() : std::string();
      if (d == "mirrored")
        def->direction = LayoutDirection::Mirrored;
      else if (d == "free")
        def->direction = LayoutDirection::Free;
      else
        fail("direction", "must be \"mirrored\" or \"free\"");
    }
    // The mirrored form of the layout is reflected across this width, and a clip element naming
    // this layout uses it as its box. 0 when not given.
    def->width = number(doc, "", "width", 0, 0, kMaxCoordinate);
    clip_body(doc, "", *def);
    return def;
  }

 private:
  [[noreturn]] static void fail(std::string where, std::string what) {
    throw ParseError{std::move(where), std::move(what)};
  }

  static std::string join(const std::string& where, const std::string& field) {
    return where.empty() ? field : where + "." + field;
  }

  // A misspelt field is an error instead of being passed over, so a typo can't silently leave a
  // default in force.
  static void allow(const json& obj, const std::string& where,
                    std::initializer_list<std::string_view> fields, std::string_view as = {}) {
    for (const auto& [key, value] : obj.items()) {
      if (std::find(fields.begin(), fields.end(), key) == fields.end()) {
        std::string what = "unknown field \"" + key + "\"";
        if (!as.empty()) what += " for " + std::string(as);
        fail(where, what);
      }
    }
  }

  // The default is returned without the range test, so a caller may pass one that lies outside the
  // range or that it turns down itself.
  static double number(const json& obj, const std::string& where, const char* key, double dflt,
                       double lo, double hi) {
    const auto it = obj.find(key);
    if (it == obj.end()) return dflt;
    if (!it->is_number()) fail(join(where, key), "must be a number");
    const double v = it->get<double>();
    // Tested before the range, because both comparisons below are false for a NaN and would let it
    // through.
    if (!std::isfinite(v)) fail(join(where, key), "must be a finite number");
    if (v < lo || v > hi) fail(join(where, key), "must be " + range_text(lo, hi));
    return v;
  }

  // std::to_string writes six decimals, so trailing zeros go first and then a bare point: 0.5 is
  // "0.500000" and becomes "0.5"; 1 is "1.000000", then "1.", then "1".
  static std::string range_text(double lo, double hi) {
    auto text = [](double v) {
      std::string s = std::to_string(v);
      s.erase(s.find_last_not_of('0') + 1);
      if (s.back() == '.') s.pop_back();
      return s;
    };
    return text(lo) + ".." + text(hi);
  }

  // The range of each transform value, wherever it is given (an element or a keyframe).
  static double transform_value(const json& obj, const std::string& where, const char* key,
                                double dflt) {
    // As a string_view the key is compared by its characters; comparing the const char* itself
    // would compare addresses.
    const std::string_view k = key;
    if (k == "rotation") return number(obj, where, key, dflt, -kMaxRotation, kMaxRotation);
    if (k == "scale") return number(obj, where, key, dflt, -kMaxScale, kMaxScale);
    if (k == "alpha") return number(obj, where, key, dflt, 0, 1);
    // What is left is x and y.
    return number(obj, where, key, dflt, -kMaxCoordinate, kMaxCoordinate);
  }

  // A number written as 1.0 is a floating-point value to the JSON library and is refused. Within a
  // million either way the cast to int loses nothing.
  static int integer(const json& v, const std::string& where) {
    if (!v.is_number_integer()) fail(where, "must be a whole number");
    const int64_t n = v.get<int64_t>();
    if (n < -1000000 || n > 1000000) fail(where, "is out of range");
    return static_cast<int>(n);
  }

  static bool boolean(const json& obj, const std::string& where, const char* key, bool dflt) {
    const auto it = obj.find(key);
    if (it == obj.end()) return dflt;
    if (!it->is_boolean()) fail(join(where, key), "must be true or false");
    return it->get<bool>();
  }

  // A missing field and an empty string both come back empty; callers that must tell them apart
  // ask contains() first.
  static std::string string(const json& obj, const std::string& where, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (!it->is_string()) fail(join(where, key), "must be a string");
    return it->get<std::string>();
  }

  // states, labels, autoplay, children of a layout or of an inline clip.
  void clip_body(const json& obj, const std::string& where, ClipDef& def) {
    // The state count is settled before the labels and children, which are both checked against
    // it.
    def.states = 1;
    if (const auto it = obj.find("states"); it != obj.end()) {
      def.states = integer(*it, join(where, "states"));
      if (def.states < 1 || def.states > kMaxLayoutStates)
        fail(join(where, "states"), "must be 1.." + std::to_string(kMaxLayoutStates));
    }
    if (const auto it = obj.find("labels"); it != obj.end()) {
      if (!it->is_object()) fail(join(where, "labels"), "must be an object of label -> state");
      for (const auto& [label, state] : it->items()) {
        const std::string at = join(where, "labels." + label);
        if (label.empty()) fail(join(where, "labels"), "a label may not be empty");
        const int s = integer(state, at);
        if (s < 1 || s > def.states)
          fail(at, "points to state " + std::to_string(s) + ", outside 1.." +
                       std::to_string(def.states));
        def.labels[label] = s;
      }
    }
    def.autoplay = boolean(obj, where, "autoplay", false);
    def.children = children(obj, where, def.states, 1, def.states);
  }

  // Used for a layout, an inline clip and a group alike, so the depth and the element total count
  // across all of them within one file. A missing list is an empty one.
  std::vector<ElementDef> children(const json& obj, const std::string& where, int clip_states,
                                   int from, int to) {
    std::vector<ElementDef> out;
    const auto it = obj.find("children");
    if (it == obj.end()) return out;
    if (!it->is_array()) fail(join(where, "children"), "must be an array of elements");
    // Parsing, building and drawing all walk the nesting by recursion.
    if (depth_ > kMaxLayoutDepth)
      fail(join(where, "children"),
           "groups and clips are nested deeper than " + std::to_string(kMaxLayoutDepth));
    // Counted and tested before the reserve and the loop, so an oversized list is refused before
    // any of its elements are parsed.
    elements_ += it->size();
    if (elements_ > kMaxLayoutElements)
      fail(join(where, "children"),
           "the layout has more than " + std::to_string(kMaxLayoutElements) + " elements");
    ++depth_;
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      const json& e = (*it)[i];
      // The name is added to the path as soon as it can be read, so that errors inside the element
      // show it beside the index.
      std::string at = join(where, "children[" + std::to_string(i) + "]");
      if (e.is_object())
        if (const auto n = e.find("name"); n != e.end() && n->is_string())
          at += " \"" + n->get<std::string>() + "\"";
      out.push_back(element(e, at, clip_states, from, to));
    }
    --depth_;
    return out;
  }

  // `from`..`to`: the span the element must lie in (its clip's states, or its group's span).
  ElementDef element(const json& e, const std::string& at, int clip_states, int from, int to) {
    if (!e.is_object()) fail(at, "an element is a JSON object");
    ElementDef def;
    const auto kind = e.find("kind");
    if (kind == e.end()) fail(at, "\"kind\" is missing");
    if (!kind->is_string()) fail(join(at, "kind"), "must be a string");
    const std::string k = kind->get<std::string>();
    static const std::initializer_list<std::string_view> common = {
        "kind",    "name",      "x",      "y",    "rotation", "scale", "alpha",
        "visible", "touchable", "states", "keys", "comment",  "mirror"};
    // The fields every kind takes; the chosen kind adds its own below, and anything else is
    // refused. A new field must be entered here as well as read further down.
    std::vector<std::string_view> fields(common);
    auto with = [&](std::initializer_list<std::string_view> more) {
      fields.insert(fields.end(), more.begin(), more.end());
    };
    if (k == "picture") {
      def.kind = NodeKind::Picture;
      with({"asset", "mirror_asset"});
    } else if (k == "button") {
      def.kind = NodeKind::Button;
      with({"asset", "down", "hit", "mirror_asset", "mirror_down"});
    } else if (k == "clip") {
      def.kind = NodeKind::Clip;
      with({"symbol", "clip", "start", "autoplay"});
    } else if (k == "text") {
      def.kind = NodeKind::Text;
      with({"text", "html", "width", "height", "size", "color", "bold", "align", "font",
            "translations"});
    } else if (k == "marker") {
      def.kind = NodeKind::Marker;
    } else if (k == "group") {
      def.kind = NodeKind::Group;
      with({"children"});
    } else {
      fail(join(at, "kind"),
           "unknown kind \"" + k + "\" (picture, button, clip, text, marker or group)");
    }
    for (const auto& [key, value] : e.items())
      if (std::find(fields.begin(), fields.end(), key) == fields.end())
        fail(at, "unknown field \"" + key + "\" for a " + k);

    def.name = string(e, at, "name");
    def.x = transform_value(e, at, "x", 0);
    def.y = transform_value(e, at, "y", 0);
    def.rotation = transform_value(e, at, "rotation", 0);
    def.scale = transform_value(e, at, "scale", 1);
    def.alpha = transform_value(e, at, "alpha", 1);
    def.visible = boolean(e, at, "visible", true);
    def.touchable = boolean(e, at, "touchable", def.kind != NodeKind::Marker);
    // Set after the field was read, so "touchable": true on a marker parses but has no effect.
    if (def.kind == NodeKind::Marker) def.touchable = false;  // never touched
    if (e.contains("mirror")) {
      const std::string m = string(e, at, "mirror");
      if (m == "box")
        def.mirror = MirrorRule::Box;
      else if (m == "point")
        def.mirror = MirrorRule::Point;
      else if (m == "keep")
        def.mirror = MirrorRule::Keep;
      else
        fail(join(at, "mirror"), "must be \"box\", \"point\" or \"keep\"");
    }

    // Without "states" the element lives through the whole span it was given, which for a child of
    // a group is the group's span and not the clip's.
    def.from = from;
    def.to = to;
    if (const auto it = e.find("states"); it != e.end()) {
      const std::string sat = join(at, "states");
      if (!it->is_array() || it->size() != 2) fail(sat, "must be [from, to]");
      def.from = integer((*it)[0], sat);
      def.to = integer((*it)[1], sat);
      if (def.from > def.to) fail(sat, "from is after to");
      // In a group that lives in 3..6, a child with [2, 4] is refused because 2 comes before the
      // group exists, while [4, 6] passes.
      if (def.from < from || def.to > to)
        fail(sat, "[" + std::to_string(def.from) + ", " + std::to_string(def.to) +
                      "] lies outside the parent's states " + std::to_string(from) + ".." +
                      std::to_string(to));
    }
    // Read after the span is known, as each keyframe must lie inside it.
    def.keys = keys(e, at, def.from, def.to);

    if (def.kind == NodeKind::Picture || def.kind == NodeKind::Button) {
      def.asset = string(e, at, "asset");
      if (def.asset.empty()) fail(at, "a " + k + " needs an \"asset\"");
      def.mirror_asset = string(e, at, "mirror_asset");
    }
    if (def.kind == NodeKind::Button) {
      def.down_asset = string(e, at, "down");
      def.mirror_down = string(e, at, "mirror_down");
      if (const auto it = e.find("hit"); it != e.end()) {
        const std::string hat = join(at, "hit");
        if (!it->is_array() || it->size() != 4) fail(hat, "must be [x, y, w, h]");
        double v[4];
        for (size_t i = 0; i < 4; ++i) {
          if (!(*it)[i].is_number()) fail(hat, "must be [x, y, w, h] of numbers");
          v[i] = (*it)[i].get<double>();
          if (!std::isfinite(v[i])) fail(hat, "must be finite numbers");
          // Tested on the size without its sign, so the position may be negative; the width and
          // height are held above 0 just below.
          if (std::abs(v[i]) > kMaxCoordinate)
            fail(hat, "must be numbers in " + range_text(-kMaxCoordinate, kMaxCoordinate));
        }
        if (v[2] <= 0 || v[3] <= 0) fail(hat, "needs a positive width and height");
        def.hit = Rect{v[0], v[1], v[2], v[3]};
      }
    }
    if (def.kind == NodeKind::Clip) {
      const bool has_symbol = e.contains("symbol");
      const bool has_clip = e.contains("clip");
      // Equal flags mean both or neither, so this one test covers both mistakes.
      if (has_symbol == has_clip) fail(at, "a clip needs either \"symbol\" or \"clip\", not both");
      if (has_symbol) {
        def.symbol = string(e, at, "symbol");
        if (def.symbol.empty()) fail(join(at, "symbol"), "may not be empty");
      } else {
        const json& inline_clip = e.at("clip");
        const std::string cat = join(at, "clip");
        if (!inline_clip.is_object()) fail(cat, "must be an object");
        allow(inline_clip, cat, {"states", "labels", "autoplay", "children", "comment"},
              "an inline clip");
        auto clip = std::make_shared<ClipDef>();
        clip_body(inline_clip, cat, *clip);
        def.clip = std::move(clip);
      }
      if (const auto it = e.find("start"); it != e.end()) {
        def.start_state = integer(*it, join(at, "start"));
        if (def.start_state < 1) fail(join(at, "start"), "must be 1 or more");
        // Only an inline clip's states are known here. A symbol's file is not read while parsing;
        // if "start" lies beyond its states, Clip::start() falls back to state 1.
        if (def.clip && def.start_state > def.clip->states)
          fail(join(at, "start"),
               "is outside the clip's states 1.." + std::to_string(def.clip->states));
      }
      // Left unset when the field is absent, so that make_clip_from() can tell "not given" from
      // false and use the layout's own setting.
      if (e.contains("autoplay")) def.autoplay = boolean(e, at, "autoplay", false);
    }
    if (def.kind == NodeKind::Text) {
      if (e.contains("text") && e.contains("html"))
        fail(at, "a text takes \"text\" or \"html\", not both");
      def.text = string(e, at, "text");
      def.html = string(e, at, "html");
      if (def.text.size() > kMaxTextBytes || def.html.size() > kMaxTextBytes)
        fail(at, "a text may hold at most " + std::to_string(kMaxTextBytes) + " bytes");
      // The range reaches below zero and the default is 0, so a missing, zero or negative size
      // gets the clearer message below about needing a box.
      def.width = number(e, at, "width", 0, -kMaxTextBox, kMaxTextBox);
      def.height = number(e, at, "height", 0, -kMaxTextBox, kMaxTextBox);
      if (def.width <= 0 || def.height <= 0)
        fail(at, "a text needs a positive \"width\" and \"height\" (its box)");
      def.style.size = number(e, at, "size", 20, kMinTextSize, kMaxTextSize);
      if (e.contains("color")) def.style.color = color(e.at("color"), join(at, "color"));
      def.style.bold = boolean(e, at, "bold", false);
      if (e.contains("align")) {
        const std::string a = string(e, at, "align");
        if (a == "left")
          def.align = TextAlign::Left;
        else if (a == "center")
          def.align = TextAlign::Center;
        else if (a == "right")
          def.align = TextAlign::Right;
        else
          fail(join(at, "align"), "must be \"left\", \"center\" or \"right\"");
      }
      if (e.contains("font")) {
        def.font = string(e, at, "font");
        if (def.font != "sans" && def.font != "arabic")
          fail(join(at, "font"), "must be \"sans\" or \"arabic\"");
      }
      if (e.contains("translations")) {
        const std::string where = join(at, "translations");
        const json& t = e.at("translations");
        if (!t.is_object()) fail(where, "must be an object of language codes and texts");
        for (const auto& [code, words] : t.items()) {
          // Two or three lowercase letters: "ar" passes, "AR" and "pt-br" do not. make_element()
          // looks the words up by the library's language code, letter for letter.
          const bool code_ok =
              code.size() >= 2 && code.size() <= 3 &&
              std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
          if (!code_ok) fail(where, "\"" + code + "\" is not a language code");
          if (!words.is_string()) fail(join(where, code), "must be a string");
          std::string text = words.get<std::string>();
          if (text.size() > kMaxTextBytes)
            fail(join(where, code),
                 "a text may hold at most " + std::to_string(kMaxTextBytes) + " bytes");
          def.translations.emplace(code, std::move(text));
        }
      }
    }
    // Children get the group's own span, not the clip's, because their objects live inside the
    // group's object and go when it goes.
    if (def.kind == NodeKind::Group) def.children = children(e, at, clip_states, def.from, def.to);
    return def;
  }

  static uint32_t color(const json& v, const std::string& at) {
    if (!v.is_string()) fail(at, "must be a string \"#rrggbb\"");
    const std::string s = v.get<std::string>();
    if (s.size() != 7 || s[0] != '#') fail(at, "must be \"#rrggbb\"");
    uint32_t out = 0;
    for (size_t i = 1; i < 7; ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        fail(at, "must be \"#rrggbb\"");
      // Each digit shifts the earlier ones up by four bits, so red ends in bits 16 to 23, green in
      // 8 to 15 and blue in 0 to 7: "#ff8000" gives 0xff8000.
      out = out * 16 + static_cast<uint32_t>(d);
    }
    return out;
  }

  // The list comes out in strictly ascending order of state. keyframe_at() depends on it: it stops
  // at the first later key and divides by the distance between two keys.
  static std::vector<Keyframe> keys(const json& e, const std::string& at, int from, int to) {
    std::vector<Keyframe> out;
    const auto it = e.find("keys");
    if (it == e.end()) return out;
    if (!it->is_array()) fail(join(at, "keys"), "must be an array of keyframes");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& k = (*it)[i];
      const std::string kat = join(at, "keys[" + std::to_string(i) + "]");
      if (!k.is_object()) fail(kat, "a keyframe is a JSON object");
      allow(k, kat, {"state", "x", "y", "rotation", "scale", "alpha", "visible"}, "a keyframe");
      Keyframe key;
      const auto state = k.find("state");
      if (state == k.end()) fail(kat, "\"state\" is missing");
      key.state = integer(*state, join(kat, "state"));
      if (key.state < from || key.state > to)
        fail(join(kat, "state"), std::to_string(key.state) + " lies outside the element's states " +
                                     std::to_string(from) + ".." + std::to_string(to));
      if (!out.empty() && key.state <= out.back().state)
        fail(join(kat, "state"), "keyframes must be in ascending order of state");
      auto opt = [&](const char* name, std::optional<double>& field) {
        // The 0 is not used as a value, as the key is known to be present. A field left out stays
        // unset, which means the keyframe says nothing about it.
        if (k.contains(name)) field = transform_value(k, kat, name, 0);
      };
      opt("x", key.x);
      opt("y", key.y);
      opt("rotation", key.rotation);
      opt("scale", key.scale);
      opt("alpha", key.alpha);
      if (k.contains("visible")) key.visible = boolean(k, kat, "visible", true);
      out.push_back(key);
    }
    return out;
  }

  // Levels of "children" open around the one being read; back to 0 when a parse succeeds.
  int depth_ = 0;
  size_t elements_ = 0;
};

}  // namespace

// Returns null with `error` set on failure. `source_name` only labels the message and is not
// opened.
std::shared_ptr<ClipDef> parse_layout_text(std::string_view text, std::string_view source_name,
                                           std::string& error) {
  const std::string source(source_name);
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    // Parse errors and numbers past a double's range (1e400) alike.
    error = source + ": malformed JSON: " + e.what();
    return nullptr;
  }
  // Apart from the parse above, so that text which isn't JSON and JSON which isn't a layout are
  // reported differently; the second names the place inside the document.
  try {
    return LayoutParser().parse_root(doc);
  } catch (const ParseError& e) {
    error = source + ": " + (e.where.empty() ? "" : e.where + ": ") + e.what;
    return nullptr;
  }
}

namespace {

bool read_layout_bytes(const fs::path& file, std::string& text, std::string& error) {
  std::string why;
  if (read_regular_file(file, kMaxLayoutFileBytes, text, why) != FileRead::Ok) {
    error = file.string() + ": " + why;
    return false;
  }
  return true;
}

// The name must match the file because later steps treat the two as one: binders are found by the
// definition's name, and the test for a layout holding itself compares the name a clip element
// asks for with the names being built.
std::shared_ptr<ClipDef> parse_layout_of(const fs::path& file, const std::string& text,
                                         std::string& error) {
  auto def = parse_layout_text(text, file.string(), error);
  if (def && def->name != file.stem().string()) {
    error = file.string() + ": name: \"" + def->name + "\" must equal the file's name, \"" +
            file.stem().string() + "\"";
    return nullptr;
  }
  return def;
}

}  // namespace

// Reads a file on its own, with no pack and so no check against an index; LayoutLibrary::layout()
// does that for packed files.
std::shared_ptr<ClipDef> parse_layout_file(const fs::path& file, std::string& error) {
  std::string text;
  if (!read_layout_bytes(file, text, error)) return nullptr;
  return parse_layout_of(file, text, error);
}

// Each value is worked out on its own from the keys that give it. With x 10 at state 1 and x 30 at
// state 5, state 2 is a quarter of the way and gives 15. Before the first key its value holds,
// after the last key that one does. A value no key gives stays unset, and apply_keys() leaves the
// object's own alone.
Keyframe keyframe_at(const std::vector<Keyframe>& keys, int state) {
  Keyframe out;
  out.state = state;
  auto numeric = [&](std::optional<double> Keyframe::*field) {
    const Keyframe* before = nullptr;  // the latest key at or before `state` giving the value
    const Keyframe* after = nullptr;   // the first key after `state` giving it
    for (const Keyframe& k : keys) {
      // A key without this value is skipped and doesn't break the line: a key at state 3 giving
      // just alpha leaves x running straight from state 1 to state 5.
      if (!(k.*field)) continue;
      if (k.state <= state) {
        before = &k;
      } else {
        after = &k;
        break;
      }
    }
    if (before && after) {
      // `before` is at or before `state` and `after` is past it, so the divisor is at least 1 and
      // t stays from 0 up to, but not reaching, 1.
      const double t = double(state - before->state) / double(after->state - before->state);
      out.*field = *(before->*field) + (*(after->*field) - *(before->*field)) * t;
    } else if (before) {
      out.*field = before->*field;
    } else if (after) {
      out.*field = after->*field;
    }
  };
  numeric(&Keyframe::x);
  numeric(&Keyframe::y);
  numeric(&Keyframe::rotation);
  numeric(&Keyframe::scale);
  numeric(&Keyframe::alpha);
  // Visibility can't be blended: the latest key at or before the state decides, and ahead of the
  // first such key its value holds, as with the numbers.
  const Keyframe* first = nullptr;
  for (const Keyframe& k : keys) {
    if (!k.visible) continue;
    if (!first) first = &k;
    if (k.state <= state) out.visible = k.visible;
  }
  if (!out.visible && first) out.visible = first->visible;
  return out;
}

// ---------------------------------------------------------------------------------------------
// The content of a clip made from a layout: which elements exist in which state.

class LayoutContent : public ClipContent {
 public:
  // `top_` reads the width through def_, not through the moved-from argument; this works because
  // def_ is declared before it and so is set first.
  LayoutContent(LayoutLibrary& library, std::shared_ptr<const ClipDef> def, bool mirrored)
      : library_(library), def_(std::move(def)), top_{mirrored, def_->width} {}

  void enter_state(Clip& clip, int /*from*/, int to) override {
    // Done once, at the first entry. The slots then last as long as the clip's content and
    // remember which objects exist between one state and the next.
    if (!built_) {
      slots_ = slots_of(def_->children);
      built_ = true;
    }
    // Code run while we build (a nested clip's binder) may move this clip again: finish this
    // pass, then build the state it moved to.
    if (updating_) {
      // Only the latest move is kept. Clip hands over states from 1 up, so 0 is free to mean that
      // no move is waiting.
      again_ = to;
      return;
    }
    updating_ = true;
    // While this name is on the stack, make_element() refuses a clip of the same layout. An inline
    // clip pushes an empty name, which no symbol equals but which still counts towards the depth.
    library_.making_.push_back(def_->name);
    int state = to;
    while (true) {
      update(slots_, clip, state, top_);
      if (again_ == 0) break;
      // Cleared before the next pass, so that a further move made during that pass is noticed in
      // its turn.
      state = std::exchange(again_, 0);
    }
    library_.making_.pop_back();
    updating_ = false;
  }

 private:
  // One element of the layout and the object it made, while its span holds.
  struct Slot {
    // Points into the tree that def_ keeps alive, so the definition must not change or go while
    // slots exist.
    const ElementDef* def;
    std::shared_ptr<Node> node;
    std::vector<Slot> children;  // groups
    double span = 0;             // the sum of its box's left and right edges (mirrored only)
  };

  // The reflection the elements of one list take: across `axis` when on (a layout's top level
  // across its width, a group's or an inline clip's children about their registration point).
  struct Mirror {
    bool on = false;
    double axis = 0;
  };

  static bool reflected(const ElementDef& def, Mirror m) {
    return m.on && def.mirror != MirrorRule::Keep;
  }

  // Where an element given at `x` stands in the mirrored form: its box reflected (so it covers
  // the mirror image of what it covered), or its registration point alone.
  static double mirrored_x(const Slot& slot, double x, Mirror m) {
    // `span` is the box's left edge plus its right edge, seen from the registration point. With an
    // axis of 800, a box 0..50 at x 100 covers 100..150; it moves to 800 - 100 - 50 = 650 and
    // covers 650..700, the mirror image. By the point rule it would stand at 700.
    if (!reflected(*slot.def, m)) return x;
    if (slot.def->mirror == MirrorRule::Point) return m.axis - x;
    return m.axis - x - slot.span;
  }

  static std::vector<Slot> slots_of(const std::vector<ElementDef>& defs) {
    std::vector<Slot> out;
    out.reserve(defs.size());
    for (const ElementDef& d : defs) out.push_back(Slot{&d, nullptr, {}});
    return out;
  }

  // Runs at every entry into a state of the element's span, so a keyed value that code has changed
  // is overwritten at the next move, while values without a key keep what code gave them.
  static void apply_keys(const Slot& slot, Node& node, int state, Mirror m) {
    const ElementDef& def = *slot.def;
    if (def.keys.empty()) return;
    const Keyframe k = keyframe_at(def.keys, state);
    // Keyframes give x as the layout was drawn, so it goes through the same reflection as the
    // element's own x.
    if (k.x) node.set_x(mirrored_x(slot, *k.x, m));
    if (k.y) node.set_y(*k.y);
    if (k.rotation) node.set_rotation(*k.rotation);
    if (k.scale) node.set_scale(*k.scale);
    if (k.alpha) node.set_alpha(*k.alpha);
    if (k.visible) node.set_visible(*k.visible);
  }

  // Where a new object of slot `i` goes: just in front of the layout object before it, else just
  // behind the one after it, else at the very back (objects that code added stay in front).
  static size_t place_of(const std::vector<Slot>& slots, size_t i, const Node& container) {
    // Counts from i - 1 down to 0; testing before the decrement avoids an unsigned wrap when i is
    // 0. Objects that code has moved to another parent are passed over, since their index says
    // nothing about this container.
    for (size_t k = i; k-- > 0;) {
      const auto& n = slots[k].node;
      if (n && n->parent() == &container)
        return static_cast<size_t>(container.index_of(n.get())) + 1;
    }
    for (size_t k = i + 1; k < slots.size(); ++k) {
      const auto& n = slots[k].node;
      if (n && n->parent() == &container) return static_cast<size_t>(container.index_of(n.get()));
    }
    return 0;
  }

  // Brings one list of slots to `state`. An object is made when its span is entered, kept while
  // the span holds and dropped when it ends, so a later return gives a fresh one without the
  // changes code made to the old. Moves made meanwhile wait in again_, so the references into
  // `slots` stay good.
  void update(std::vector<Slot>& slots, Node& container, int state, Mirror m) {
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot& slot = slots[i];
      const ElementDef& def = *slot.def;
      const bool in_span = state >= def.from && state <= def.to;
      if (!in_span) {
        if (slot.node) {
          // Code may have taken the object elsewhere; then it stays there, and the layout just
          // lets go of it.
          if (slot.node->parent() == &container) slot.node->remove_from_parent();
          slot.node.reset();
          // A group's children go with it, and are made anew with the next object of the group.
          slot.children.clear();
        }
        continue;
      }
      const bool mirrored = reflected(def, m);
      if (!slot.node) {
        std::shared_ptr<Node> node = library_.make_element(def, mirrored);
        // The element could not be made (a missing layout, or one holding itself). The slot stays
        // empty, the others carry on, and the next state entry within the span tries again.
        if (!node) continue;
        if (mirrored) {
          // Stored before apply_keys(), which needs it to reflect the keyframes' x. It is measured
          // on the object made, whose picture may be a language's or a mirrored one.
          slot.span = library_.mirror_span(def, *node);
          node->set_x(mirrored_x(slot, def.x, m));
        }
        apply_keys(slot, *node, state, m);
        container.add_child_at(node, place_of(slots, i, container));
        slot.node = node;
        if (def.kind == NodeKind::Group) slot.children = slots_of(def.children);
        // Started last, when the clip already hangs in its container with its place and keys set,
        // as starting builds its first state and queues that state's set-up.
        if (def.kind == NodeKind::Clip) static_cast<Clip&>(*node).start(def.start_state);
      } else {
        // An object that exists is not put back if code removed it from the container; only its
        // keyed values are renewed.
        apply_keys(slot, *slot.node, state, m);
      }
      // Reflected about the group's own registration point, hence the axis 0. A group marked to
      // keep its side passes false on, so nothing inside it is reflected either.
      if (def.kind == NodeKind::Group)
        update(slot.children, *slot.node, state, Mirror{mirrored, 0});
    }
  }

  // Used at every state entry, not just at creation, so the library must outlive the clips it
  // makes.
  LayoutLibrary& library_;
  std::shared_ptr<const ClipDef> def_;
  Mirror top_;
  std::vector<Slot> slots_;
  bool built_ = false;
  bool updating_ = false;
  int again_ = 0;
};

// ---------------------------------------------------------------------------------------------

LayoutLibrary::LayoutLibrary(const AssetPack& pack, SetupQueue& queue)
    : pack_(pack), queue_(queue) {}

// A cached layout is returned as it is, without looking at the file again. A failure is not
// cached: the next request tries once more and reports again.
std::shared_ptr<const ClipDef> LayoutLibrary::layout(std::string_view name, std::string* error) {
  if (const auto it = cache_.find(name); it != cache_.end()) return it->second;
  std::string why;
  std::shared_ptr<const ClipDef> def;
  // Parsed when first asked for (a screen being shown), and held against the pack's index then.
  if (const auto file = pack_.layout_file(name)) {
    std::string text;
    if (!pack_.check_file(*file, why))
      why = file->string() + ": " + why;
    else if (read_layout_bytes(*file, text, why) && pack_.verify(*file, text, why))
      def = parse_layout_of(*file, text, why);
    // Called for a layout the pack has but that can't be used; a name the pack doesn't know only
    // sets the error.
    if (!def && on_unusable_) on_unusable_(why);
  } else {
    why = "the pack has no layout \"" + std::string(name) + "\"";
  }
  if (!def) {
    last_error_ = why;
    if (error) *error = why;
    return nullptr;
  }
  cache_.emplace(std::string(name), def);
  return def;
}

// Null when the layout can't be had, with the reason in last_error_. The clip comes back bound but
// not started, so the caller can attach more before calling start().
ClipPtr LayoutLibrary::make_clip(std::string_view symbol, std::string name) {
  auto def = layout(symbol);
  if (!def) return nullptr;
  return make_clip_from(std::move(def), name.empty() ? std::string(symbol) : std::move(name),
                        std::nullopt);
}

bool LayoutLibrary::mirrors(const ClipDef& def) const {
  return right_to_left_ && def.direction == LayoutDirection::Mirrored;
}

// The sum of the box's left and right edges, which mirrored_x() takes away. With 0 the object is
// reflected as a bare point.
double LayoutLibrary::mirror_span(const ElementDef& def, const Node& node) {
  switch (def.kind) {
    case NodeKind::Picture:
    case NodeKind::Button: {
      // The face as drawn, whatever a button's hit area.
      const ImageInfo* info = pack_.image(node.asset());
      if (!info) return 0;
      const Rect r = info->bounds();
      // Left edge r.x plus right edge r.x + r.w: a picture from -20 to 30 gives 10, and one
      // centred on its registration point gives 0.
      return 2 * r.x + r.w;
    }
    case NodeKind::Text:
      // The text's box starts at its registration point, so the edges are 0 and the width.
      return def.width;
    case NodeKind::Clip:
      // A symbol's box spans its declared width from its registration point.
      if (!def.clip)
        if (const auto symbol = layout(def.symbol)) return symbol->width;
      return 0;
    case NodeKind::Marker:
    case NodeKind::Group:
      return 0;
  }
  return 0;
}

ClipPtr LayoutLibrary::make_clip_from(std::shared_ptr<const ClipDef> def, std::string name,
                                      std::optional<bool> autoplay, bool mirrored_inside) {
  const ClipDef& d = *def;
  // parse_root() insists on a name, so an empty one marks an inline clip, which follows the
  // element holding it. A named layout goes by its own direction, whatever holds it.
  const bool mirrored = d.name.empty() ? mirrored_inside : mirrors(d);
  auto clip = std::make_shared<Clip>(queue_, std::move(name), d.states,
                                     std::make_shared<LayoutContent>(*this, def, mirrored));
  clip->set_symbol(d.name);
  for (const auto& [label, state] : d.labels) clip->add_label(label, state);
  // The element's own setting wins when it was given; otherwise the layout's counts. Set before
  // the start, as start() without a flag keeps it.
  if (autoplay.value_or(d.autoplay)) clip->play();
  if (!d.name.empty()) {
    if (const auto it = binders_.find(d.name); it != binders_.end()) {
      // A copy: a binder may bind more behaviour.
      const auto binders = it->second;
      // The clip has no state yet and its content has built nothing, so a binder can attach
      // set-ups for the first state but won't find children to work on.
      for (const auto& bind : binders) bind(*clip);
    }
  }
  return clip;
}

// Takes effect on what is made from now on. Whether a clip is mirrored is fixed when it is made,
// while its texts and pictures are chosen as each state builds them, so set the language before
// making clips.
void LayoutLibrary::set_language(std::string code, bool right_to_left, std::string text_font,
                                 double least_text_size) {
  language_ = std::move(code);
  least_text_size_ = least_text_size;
  right_to_left_ = right_to_left;
  text_font_ = std::move(text_font);
}

// With "ar" set, "door" becomes "door_ar" if the pack has that image, and stays "door" if not.
// English is the language of the plain names and has no variants looked up.
std::string LayoutLibrary::localised(const std::string& asset) const {
  if (language_ == "en" || asset.empty()) return asset;
  std::string variant = asset + "_" + language_;
  return pack_.image(variant) ? variant : asset;
}

// Returns null for an image the pack lacks, whereas a layout's picture element is still made, with
// empty bounds.
std::shared_ptr<Picture> LayoutLibrary::make_picture(std::string_view asset, std::string name) {
  const ImageInfo* info = pack_.image(asset);
  if (!info) {
    last_error_ = "the pack has no image \"" + std::string(asset) + "\"";
    return nullptr;
  }
  auto pic = std::make_shared<Picture>(name.empty() ? std::string(asset) : std::move(name));
  pic->set_asset(std::string(asset));
  pic->set_own_bounds(info->bounds());
  return pic;
}

// Binders add up and run in the order they were bound, on clips made afterwards; clips that exist
// already are not touched.
void LayoutLibrary::bind_symbol(std::string symbol, std::function<void(Clip&)> binder) {
  binders_[std::move(symbol)].push_back(std::move(binder));
}

// Makes the object with the definition's plain values. Reflection, keyframes, the place in the
// container and a clip's start are left to LayoutContent::update(). Null comes back just for a
// clip that can't be made.
std::shared_ptr<Node> LayoutLibrary::make_element(const ElementDef& def, bool mirrored) {
  std::shared_ptr<Node> node;
  auto bounds_of = [&](const std::string& asset) {
    const ImageInfo* info = pack_.image(asset);
    return info ? info->bounds() : Rect{};
  };
  switch (def.kind) {
    case NodeKind::Picture: {
      node = std::make_shared<Picture>(def.name);
      const std::string asset =
          localised(mirrored && !def.mirror_asset.empty() ? def.mirror_asset : def.asset);
      node->set_asset(asset);
      node->set_own_bounds(bounds_of(asset));
      break;
    }
    case NodeKind::Button: {
      auto button = std::make_shared<Button>(def.name);
      // Both faces change together. If a mirrored face is given without a mirrored held one, the
      // held face is empty and the drawing rules use the normal face, so the unmirrored one
      // doesn't flash up when pressed.
      const bool swap = mirrored && !def.mirror_asset.empty();
      const std::string asset = localised(swap ? def.mirror_asset : def.asset);
      button->set_asset(asset);
      button->set_down_asset(localised(swap ? def.mirror_down : def.down_asset));
      // A hit rectangle takes the place of the picture's bounds for the button, while
      // mirror_span() still measures the picture.
      button->set_own_bounds(def.hit ? *def.hit : bounds_of(asset));
      node = button;
      break;
    }
    case NodeKind::Marker:
      node = std::make_shared<Marker>(def.name);
      break;
    case NodeKind::Group:
      node = std::make_shared<Node>(NodeKind::Group, def.name);
      break;
    case NodeKind::Text: {
      auto text = std::make_shared<TextField>(def.name);
      const auto translated =
          language_ == "en" ? def.translations.end() : def.translations.find(language_);
      const bool own_words = translated == def.translations.end();

      TextAlign align = def.align;
      // Only translated words are turned round: a text without a translation keeps its own
      // alignment even in a right-to-left language. Centred text stays centred.
      if (!own_words && right_to_left_) {
        if (align == TextAlign::Left)
          align = TextAlign::Right;
        else if (align == TextAlign::Right)
          align = TextAlign::Left;
        text->set_right_to_left(true);
      }
      text->set_align(align);
      text->set_box(def.width, def.height);
      const std::string& own = def.html.empty() ? def.text : def.html;
      const std::string& words = own_words ? own : translated->second;
      // Words in the language's own script are drawn no smaller than its least size; the same
      // words in every language (a language's own name) keep the layout's.
      TextStyle style = def.style;
      // With a least size of 16, a translated text of 12 is raised to 16 and one of 30 stays as it
      // is.
      if (!own_words && words != own) style.size = std::max(style.size, least_text_size_);
      text->set_base_style(style);
      // Words the same in every language (a language's own name) keep the layout's face.
      text->set_font(own_words || words == own || def.font != "sans" ? def.font : text_font_);
      // The layout's own field decides how a translation is read too: if it gave "html", the
      // translated words are taken as markup.
      if (!def.html.empty())
        text->set_html(words);
      else
        text->set_text(words);
      node = text;
      break;
    }
    case NodeKind::Clip: {
      std::shared_ptr<const ClipDef> clip_def = def.clip;
      if (!clip_def) {
        // making_ lists the layouts being built, outermost first. Finding the symbol there means
        // building it would come back to itself without end. Tested before layout(), so nothing is
        // loaded for it.
        if (std::find(making_.begin(), making_.end(), def.symbol) != making_.end()) {
          last_error_ = "layout \"" + def.symbol + "\" holds itself (through \"" + making_.front() +
                        "\"); the inner one is left out";
          return nullptr;
        }
        clip_def = layout(def.symbol);
        if (!clip_def) return nullptr;
      }
      // Guards against long chains of different layouts, and counts inline clips as levels too.
      // The per-file depth limit in the parser can't see across symbols.
      if (making_.size() >= kMaxSymbolDepth) {
        // Named by the file that holds the clip one level too deep.
        std::string file = "a layout";
        // From the innermost outwards, skipping inline clips, which have no file of their own.
        for (auto it = making_.rbegin(); it != making_.rend(); ++it) {
          if (it->empty()) continue;
          if (const auto path = pack_.layout_file(*it)) file = path->string();
          break;
        }
        last_error_ = file + ": clips nested deeper than " + std::to_string(kMaxSymbolDepth) +
                      "; the inner one is left out";
        return nullptr;
      }
      // `mirrored` matters only to an inline clip; a symbol decides by its own direction.
      auto clip = make_clip_from(clip_def, def.name, def.autoplay, mirrored);
      node = clip;
      break;
    }
  }
  // x is the unmirrored value here; update() replaces it for a reflected element, then applies the
  // keyframes on top.
  node->set_position(def.x, def.y);
  node->set_rotation(def.rotation);
  node->set_scale(def.scale);
  node->set_alpha(def.alpha);
  node->set_visible(def.visible);
  node->set_touchable(def.touchable);
  return node;
}

}  // namespace lumisa::platform
