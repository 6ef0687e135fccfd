#pragma once

// Text fields hold plain text or a small safe subset of HTML. Markup is parsed into styled runs
// here, once; renderers only ever see runs, so nothing of the markup can reach a renderer's own
// markup language. Unknown tags are dropped (their text is kept), scripts and styles are dropped
// with their content, entities &amp; &lt; &gt; &quot; &#39; &#NNN; &#xHH; are decoded.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"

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

// Parses the supported subset: b, strong, i, em, u, br, p, font (color="#rrggbb" and size="N"),
// with `base` as the style outside any tag.
std::vector<TextRun> parse_html_subset(std::string_view html, const TextStyle& base);
std::string plain_text_of(const std::vector<TextRun>& runs);

enum class TextAlign { Left, Center, Right };

class TextField : public Node {
 public:
  explicit TextField(std::string name = {}) : Node(NodeKind::Text, std::move(name)) {}

  void set_text(std::string_view plain);
  void set_html(std::string_view html);
  // What the field shows, without markup.
  std::string plain_text() const { return plain_text_of(runs_); }
  const std::vector<TextRun>& runs() const { return runs_; }

  const TextStyle& base_style() const { return base_; }
  void set_base_style(const TextStyle& s) { base_ = s; }
  TextAlign align() const { return align_; }
  void set_align(TextAlign a) { align_ = a; }
  // "sans" for Latin text, "arabic" for Arabic text.
  const std::string& font() const { return font_; }
  void set_font(std::string f) { font_ = std::move(f); }
  // The field's box: (0,0) is its top-left; set_box also sets own_bounds.
  void set_box(double w, double h);
  // Bumped on every change, so renderers can cache what they drew.
  uint64_t revision() const { return revision_; }

 private:
  TextStyle base_;
  TextAlign align_ = TextAlign::Left;
  std::string font_ = "sans";
  std::vector<TextRun> runs_;
  uint64_t revision_ = 0;
};

}  // namespace lumisa::platform
