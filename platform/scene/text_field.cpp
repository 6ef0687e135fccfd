/*
 * Turns field text into styled runs and raises a revision whenever a field changes. HtmlParser
 * scans the markup once: text goes through emit() and push() into runs_, while tags change the
 * stack of open styles that new text takes its look from. A paragraph end only sets a flag, which
 * the next text or tag settles. TextField keeps the capped source rather than just the runs, so
 * rebuild() can parse it again under a new base style. Setters end in revised(), except set_box(),
 * which raises the revision itself.
 */
#include "platform/scene/text_field.h"

#include "platform/base/text_clean.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

// The parser is a single forward scan with no backtracking, so its time is linear in the input
// however the markup is broken; the open-tag stack is capped so that closing tags stay cheap.

namespace lumisa::platform {

namespace {

// Bounds the search that close() makes through the stack. A tag opened when 64 are already open is
// ignored, and its text keeps the style on top of the stack.
constexpr size_t kMaxOpenTags = 64;

// ASCII only and free of the locale: bytes of 0x80 and above come back unchanged, so UTF-8
// sequences survive it.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':';
}

// Position of `needle` (lower case) in `hay` from `from`, ignoring case; npos when absent.
size_t ifind(std::string_view hay, std::string_view needle, size_t from) {
  // The size test comes first for a short `hay`; a `from` past the end simply never enters the
  // loop and gives npos.
  if (needle.empty() || hay.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && lower(hay[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Decodes the entity at `s[i] == '&'`; on success appends it and moves `i` past it.
bool decode_entity(std::string_view s, size_t& i, std::string& out) {
  // Only as far as the longest entity: looking to the end for a ';' that never comes would make
  // a text of many '&' quadratic.
  constexpr size_t kLongest = 32;
  // The cut lets a ';' be found at i + 32 at the latest. When there is none, `i` and `out` are
  // untouched and the caller keeps the '&' as text.
  const size_t semi = s.substr(0, std::min(s.size(), i + kLongest + 1)).find(';', i + 1);
  if (semi == std::string_view::npos) return false;
  const std::string_view body = s.substr(i + 1, semi - i - 1);
  uint32_t cp = 0;
  if (body == "amp") {
    cp = '&';
  } else if (body == "lt") {
    cp = '<';
  } else if (body == "gt") {
    cp = '>';
  } else if (body == "quot") {
    cp = '"';
  } else if (body == "apos") {
    cp = '\'';
  } else if (body == "nbsp") {
    cp = 0xA0;
  } else if (body.size() >= 2 && body[0] == '#') {
    // For "&#x41;" the body is "#x41" and the digits are "41", so v is 4 * 16 + 1 = 65, which is
    // 'A'. "&#65;" gives the same in base 10.
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    uint64_t v = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
      if (v > 0x10FFFF) v = 0x110000;  // keep it from overflowing; out of range below
    }
    cp = static_cast<uint32_t>(v);
    // Zero, surrogates and values past the Unicode range can't be written as text, so they become
    // the replacement character, and the entity still counts as decoded.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  } else {
    return false;
  }
  // A character that text may not hold adds nothing, yet `i` still moves past the entity, so its
  // source doesn't show up as text.
  if (allowed_in_text(cp)) append_utf8(out, cp);
  i = semi + 1;
  return true;
}

std::optional<uint32_t> parse_color(std::string_view v) {
  while (!v.empty() && is_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_space(v.back())) v.remove_suffix(1);
  // The '#' is required, so colour names and bare digits give nullopt and the surrounding colour
  // stays.
  if (v.empty() || v[0] != '#') return std::nullopt;
  v.remove_prefix(1);
  if (v.size() != 6 && v.size() != 3) return std::nullopt;
  uint32_t out = 0;
  for (char c : v) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (lower(c) >= 'a' && lower(c) <= 'f')
      d = lower(c) - 'a' + 10;
    else
      return std::nullopt;
    out = out * 16 + static_cast<uint32_t>(d);
    // Each digit is entered twice: "#1af" grows from 0x11 to 0x11aa to 0x11aaff.
    if (v.size() == 3) out = out * 16 + static_cast<uint32_t>(d);  // #abc is #aabbcc
  }
  return out;
}

std::optional<double> parse_size(std::string_view v, double around) {
  while (!v.empty() && is_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_space(v.back())) v.remove_suffix(1);
  if (v.empty() || v.size() > 16) return std::nullopt;
  // A sign makes the number an offset: "+4" inside text of size 20 gives 24, while "4" alone is
  // absolute and is clamped up to 6.
  const bool relative = v[0] == '+' || v[0] == '-';
  // strtod needs a terminated string, which a view into the markup is not.
  const std::string text(v);
  char* end = nullptr;
  const double n = std::strtod(text.c_str(), &end);
  // The whole value must be a number, so "20px" is refused. strtod also reads "inf" and "nan",
  // which the finite test turns away before the clamp.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(n)) return std::nullopt;
  return std::clamp(relative ? around + n : n, kMinTextSize, kMaxTextSize);
}

bool same_style(const TextStyle& a, const TextStyle& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.color == b.color && a.size == b.size;
}

// Elements whose content is not text to show.
bool drops_content(std::string_view tag) {
  for (std::string_view t :
       {"script", "style", "iframe", "object", "noscript", "template", "title", "textarea", "xmp"})
    if (tag == t) return true;
  return false;
}

// Serves one parse: run() moves the runs out. It keeps a view of the markup, which must outlive
// it, but its own copy of the base style.
class HtmlParser {
 public:
  HtmlParser(std::string_view html, const TextStyle& base) : in_(html), base_(base) {}

  std::vector<TextRun> run() {
    size_t i = 0;
    while (i < in_.size()) {
      const char c = in_[i];
      if (c == '<') {
        i = tag(i);
      } else if (c == '&') {
        // Decoded characters go straight to emit() and are not scanned again, so "&lt;b&gt;" shows
        // as "<b>" and opens nothing.
        std::string decoded;
        if (decode_entity(in_, i, decoded)) {
          emit(decoded);
        } else {
          emit("&");
          ++i;
        }
      } else if (c == '\r') {
        emit("\n");
        // "\r\n" counts as one line break, and a lone '\r' as one too.
        i += (i + 1 < in_.size() && in_[i + 1] == '\n') ? 2 : 1;
      } else {
        // This call has to move `i` forward, as nothing else in this branch does.
        const uint32_t cp = next_code_point(in_, i);
        if (allowed_in_text(cp)) {
          std::string s;
          append_utf8(s, cp);
          emit(s);
        }
      }
    }
    return std::move(runs_);
  }

 private:
  struct Open {
    std::string tag;
    TextStyle style;
  };

  // The reference points into open_ or at base_, so it must be copied before open_ grows; open()
  // does so.
  const TextStyle& style() const { return open_.empty() ? base_ : open_.back().style; }

  void emit(std::string_view text) {
    if (text.empty()) return;
    // The break owed by an earlier </p> is paid only when text follows, so markup that ends in
    // </p> leaves no empty line behind. "<p>a</p>b" gives "a\nb".
    if (pending_break_) {
      pending_break_ = false;
      if (!ends_with_newline()) push("\n");
    }
    push(text);
  }

  void push(std::string_view text) {
    // Callers pass no empty text, so each run holds at least one character; ends_with_newline()
    // relies on that when it calls back(). At the cap, text joins the last run whatever its style.
    if (!runs_.empty() && (same_style(runs_.back().style, style()) || runs_.size() >= kMaxTextRuns))
      runs_.back().text += text;
    else
      runs_.push_back(TextRun{std::string(text), style()});
  }

  bool any_text() const { return !runs_.empty(); }
  bool ends_with_newline() const { return !runs_.empty() && runs_.back().text.back() == '\n'; }

  // Handles the markup starting at `i` ('<'); returns where the text goes on.
  size_t tag(size_t i) {
    const size_t n = in_.size();
    if (i + 1 >= n) return n;  // a lone '<' at the end
    const char next = in_[i + 1];
    if (in_.compare(i, 4, "<!--") == 0) {
      // The search starts after the four opening characters, so the dashes of "<!-->" can't end
      // the comment they open.
      const size_t end = in_.find("-->", i + 4);
      return end == std::string_view::npos ? n : end + 3;
    }
    if (next == '!' || next == '?') {
      const size_t end = in_.find('>', i + 2);
      return end == std::string_view::npos ? n : end + 1;
    }
    const bool closing = next == '/';
    size_t p = i + (closing ? 2 : 1);
    if (p >= n || !((in_[p] >= 'a' && in_[p] <= 'z') || (in_[p] >= 'A' && in_[p] <= 'Z'))) {
      // Not markup ("a < b", "<3"): the '<' is text.
      emit("<");
      return i + 1;
    }
    std::string name;
    while (p < n && is_name_char(in_[p])) name += lower(in_[p++]);

    // Attributes, to the closing '>' (which may not be inside a quoted value).
    std::string color, size;
    bool has_color = false, has_size = false;
    // Each pass moves `p` on or leaves the loop. Slashes are skipped like spaces, so "<br/>" reads
    // as "<br>".
    while (true) {
      while (p < n && (is_space(in_[p]) || in_[p] == '/')) ++p;
      if (p >= n) return n;  // unclosed tag at the end: dropped with what follows
      if (in_[p] == '>') {
        ++p;
        break;
      }
      std::string attr;
      while (p < n && !is_space(in_[p]) && in_[p] != '>' && in_[p] != '=' && in_[p] != '/')
        attr += lower(in_[p++]);
      if (attr.empty()) {  // a stray character such as a quote: skip it
        // Without this step an '=' with no name before it would hold `p` in place and the loop
        // would not end.
        ++p;
        continue;
      }
      while (p < n && is_space(in_[p])) ++p;
      std::string value;
      if (p < n && in_[p] == '=') {
        ++p;
        while (p < n && is_space(in_[p])) ++p;
        if (p < n && (in_[p] == '"' || in_[p] == '\'')) {
          const char quote = in_[p++];
          const size_t end = in_.find(quote, p);
          if (end == std::string_view::npos) return n;  // unclosed quote: the rest is the tag
          value = std::string(in_.substr(p, end - p));
          p = end + 1;
        } else {
          while (p < n && !is_space(in_[p]) && in_[p] != '>') value += in_[p++];
        }
      }
      // A repeated attribute overwrites the earlier one, so the last value counts. Values are
      // decoded here, after the quotes are found, so an "&quot;" inside can't end the value.
      if (attr == "color") color = decode_value(value), has_color = true;
      if (attr == "size") size = decode_value(value), has_size = true;
    }

    // Only the opening tag skips ahead. A stray "</script>" goes to close(), finds nothing open
    // and has no effect.
    if (!closing && drops_content(name)) return skip_content(name, p);
    if (closing)
      close(name);
    else
      open(name, has_color ? &color : nullptr, has_size ? &size : nullptr);
    return p;
  }

  static std::string decode_value(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size();) {
      if (raw[i] == '&' && decode_entity(raw, i, out)) continue;
      out += raw[i++];
    }
    return out;
  }

  // Returns the position after the matching end tag, or the end of the input when it is missing,
  // which drops all the rest. `name` must be lower case, as ifind() lowers just the text it
  // searches.
  size_t skip_content(const std::string& name, size_t from) {
    const std::string end_tag = "</" + name;
    size_t at = from;
    while (true) {
      at = ifind(in_, end_tag, at);
      if (at == std::string_view::npos) return in_.size();
      const size_t after = at + end_tag.size();
      if (after >= in_.size() || !is_name_char(in_[after])) {
        const size_t gt = in_.find('>', after);
        return gt == std::string_view::npos ? in_.size() : gt + 1;
      }
      at = after;  // "</scriptx": not the end
    }
  }

  void open(const std::string& name, const std::string* color, const std::string* size) {
    if (name == "br") {
      emit_break();
      return;
    }
    if (name == "p") {
      // The flag is cleared before the break is written, so "a</p><p>b" gets one newline, not two.
      // At the very start there is no text and no break.
      pending_break_ = false;
      if (any_text() && !ends_with_newline()) push_break();
      return;
    }
    // Starts from the style in force, so each stack entry holds a complete style: <i> inside <b>
    // is both bold and italic.
    TextStyle s = style();
    if (name == "b" || name == "strong") {
      s.bold = true;
    } else if (name == "i" || name == "em") {
      s.italic = true;
    } else if (name == "u") {
      s.underline = true;
    } else if (name == "font") {
      if (color)
        if (auto c = parse_color(*color)) s.color = *c;
      if (size)
        if (auto z = parse_size(*size, s.size)) s.size = *z;
    } else {
      return;  // not ours: dropped, its text kept
    }
    if (open_.size() >= kMaxOpenTags) return;
    open_.push_back(Open{name, s});
  }

  void close(const std::string& name) {
    if (name == "p") {
      if (any_text()) pending_break_ = true;
      return;
    }
    // Searches from the innermost tag outwards. In "<b><i>x</b>y" the </b> removes both entries,
    // so "y" is plain, and a later </i> matches nothing.
    for (size_t k = open_.size(); k-- > 0;) {
      if (open_[k].tag == name) {
        open_.resize(k);
        return;
      }
    }
  }

  void emit_break() {
    // An explicit break also settles one owed by </p>, so "a</p><br>b" has a single newline.
    pending_break_ = false;
    push_break();
  }
  void push_break() { push("\n"); }

  std::string_view in_;
  TextStyle base_;
  std::vector<Open> open_;
  std::vector<TextRun> runs_;
  bool pending_break_ = false;
};

}  // namespace

std::vector<TextRun> parse_html_subset(std::string_view html, const TextStyle& base) {
  TextStyle clamped = base;
  // A NaN would pass through std::clamp unchanged, hence the finite test first. Relative sizes
  // then start from a value in range.
  clamped.size =
      std::clamp(std::isfinite(base.size) ? base.size : 20.0, kMinTextSize, kMaxTextSize);
  return HtmlParser(html, clamped).run();
}

std::string plain_text_of(const std::vector<TextRun>& runs) {
  std::string out;
  for (const auto& r : runs) out += r.text;
  return out;
}

namespace {

// The first kMaxTextBytes of `text`, not cutting a UTF-8 sequence.
std::string_view capped(std::string_view text) {
  if (text.size() <= kMaxTextBytes) return text;
  // text[end] is the first byte left out. If it continues a character, `end` backs up to that
  // character's first byte: a three-byte one starting at 16383 is dropped whole and 16383 bytes
  // remain.
  size_t end = kMaxTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

// Compares the capped text because source_ is stored capped; otherwise an overlong text set again
// would look new each time. While the revision is 0 the first call goes through even if it equals
// the initial source.
void TextField::set_text(std::string_view plain) {
  // The same text again is no change: a handler that writes a field each tick draws nothing.
  if (!html_ && revision_ > 0 && capped(plain) == source_) return;
  source_ = std::string(capped(plain));
  html_ = false;
  rebuild();
}

void TextField::set_html(std::string_view html) {
  // The html_ test matters: the same characters set earlier as plain text were shown literally and
  // must now be parsed.
  if (html_ && revision_ > 0 && capped(html) == source_) return;
  source_ = std::string(capped(html));
  html_ = true;
  rebuild();
}

// The runs carry finished styles, so a new base needs a rebuild. Markup with size="+4" moves from
// 24 to 34 when the base size goes from 20 to 30.
void TextField::set_base_style(const TextStyle& s) {
  base_ = s;
  rebuild();
}

void TextField::set_align(TextAlign a) {
  align_ = a;
  revised();
}

void TextField::set_background(std::optional<uint32_t> colour) {
  background_ = colour;
  revised();
}

void TextField::set_font(std::string f) {
  font_ = std::move(f);
  revised();
}

void TextField::set_right_to_left(bool rtl) {
  right_to_left_ = rtl;
  revised();
}

void TextField::set_box(double w, double h) {
  set_own_bounds(Rect{0, 0, w, h});  // a new box is seen through the bounds
  ++revision_;
}

void TextField::rebuild() {
  if (html_) {
    runs_ = parse_html_subset(source_, base_);
  } else {
    runs_.clear();
    std::string text = clean_text(source_);
    // Empty text gives no runs at all rather than one empty run, as the parser does.
    if (!text.empty()) runs_.push_back(TextRun{std::move(text), base_});
  }
  revised();
}

// Called after the new value is in place. It doesn't compare with the old one, so setting an equal
// value also counts as a change.
void TextField::revised() {
  ++revision_;
  looks_changed();
}

}  // namespace lumisa::platform
