#pragma once

// Text fields hold plain text or a small safe subset of HTML. Markup is parsed into styled runs
// here, once; renderers only ever see runs, so nothing of the markup can reach a renderer's own
// markup language. Unknown tags are dropped (their text is kept), scripts and styles (and other
// elements whose content is code or a document: iframe, object, noscript, template, title) are
// dropped with their content, comments are dropped, entities &amp; &lt; &gt; &quot; &#39;
// &apos; &nbsp; &#NNN; &#xHH; are decoded (an unknown one stays as written). Text is always valid
// UTF-8 (bad bytes become U+FFFD), and control characters other than tab and newline are dropped.
// Font sizes are clamped to kMinTextSize..kMaxTextSize. So that no text can make drawing take
// minutes, a field keeps at most kMaxTextBytes of its source (cut at a character), and a parse
// gives at most kMaxTextRuns runs (text past the last one takes its style).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace lumisa::platform {

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t color = 0x000000;  // 0xRRGGBB
  double size = 20;           // design units
};

struct TextRun {
  std::string text;  // UTF-8; "\n" for line and paragraph breaks
  TextStyle style;
};

inline constexpr double kMinTextSize = 6;
inline constexpr double kMaxTextSize = 120;
inline constexpr size_t kMaxTextBytes = 16 * 1024;
inline constexpr size_t kMaxTextRuns = 256;

// Parses the supported subset: b, strong, i, em, u, br, p, font (color="#rrggbb" or "#rgb", and
// size="N" in design units, or "+N"/"-N" relative to the size around it), with `base` as the
// style outside any tag. A closing tag closes the latest open one of its name and everything
// opened inside it; unclosed tags end with the text. <p> starts a new line unless at the start,
// and text after </p> starts on a new line. Adjacent runs of one style are merged.
std::vector<TextRun> parse_html_subset(std::string_view html, const TextStyle& base);
std::string plain_text_of(const std::vector<TextRun>& runs);

enum class TextAlign { Left, Center, Right };

class TextField : public Node {
 public:
  explicit TextField(std::string name = {}) : Node(NodeKind::Text, std::move(name)) {}

  // Both keep the source: a later change of the base style restyles the text.
  void set_text(std::string_view plain);
  void set_html(std::string_view html);
  bool is_html() const { return html_; }
  // What the field shows, without markup.
  std::string plain_text() const { return plain_text_of(runs_); }
  const std::vector<TextRun>& runs() const { return runs_; }

  const TextStyle& base_style() const { return base_; }
  void set_base_style(const TextStyle& s);
  TextAlign align() const { return align_; }
  void set_align(TextAlign a);
  // A colour (0xRRGGBB) that fills the box behind the text, as a rounded card; none by default.
  std::optional<uint32_t> background() const { return background_; }
  void set_background(std::optional<uint32_t> colour);
  // "sans" for Latin text, "arabic" for Arabic text.
  const std::string& font() const { return font_; }
  void set_font(std::string f);
  // Its paragraphs read right to left (Arabic, Urdu); left to right otherwise.
  bool right_to_left() const { return right_to_left_; }
  void set_right_to_left(bool rtl);
  // The field's box: (0,0) is its top-left; set_box also sets own_bounds.
  void set_box(double w, double h);
  // Bumped on every change, so renderers can cache what they drew.
  uint64_t revision() const { return revision_; }

 private:
  TextStyle base_;
  TextAlign align_ = TextAlign::Left;
  std::string font_ = "sans";
  bool right_to_left_ = false;
  std::optional<uint32_t> background_;
  void rebuild();
  void revised();

  std::string source_;
  bool html_ = false;
  std::vector<TextRun> runs_;
  uint64_t revision_ = 0;
};

}  // namespace lumisa::platform
