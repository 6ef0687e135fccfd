#include "platform/scene/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumisa::platform {
namespace {

TextStyle base_style() {
  TextStyle s;
  s.color = 0x112233;
  s.size = 20;
  return s;
}

// A compact picture of the runs: each run as [flags size #color]text, flags b, i, u.
std::string describe(const std::vector<TextRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    char color[8];
    std::snprintf(color, sizeof color, "%06x", r.style.color);
    out += "[";
    if (r.style.bold) out += "b";
    if (r.style.italic) out += "i";
    if (r.style.underline) out += "u";
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about `" " + std::to_string(n)`.
    out += ' ';
    out += std::to_string(static_cast<int>(r.style.size));
    out += " #";
    out += color;
    out += ']';
    out += r.text;
  }
  return out;
}

struct HtmlCase {
  const char* html;
  const char* plain;
  const char* runs;  // nullptr: not checked
};

class HtmlSubset : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlSubset, ParsesToRuns) {
  const HtmlCase& c = GetParam();
  const auto runs = parse_html_subset(c.html, base_style());
  EXPECT_EQ(plain_text_of(runs), c.plain) << c.html;
  if (c.runs) {
    EXPECT_EQ(describe(runs), c.runs) << c.html;
  }
  for (const auto& r : runs) EXPECT_FALSE(r.text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlSubset,
    ::testing::Values(
        // The supported tags.
        HtmlCase{"plain", "plain", "[ 20 #112233]plain"},
        HtmlCase{"a<b>b</b><strong>s</strong><i>i</i><em>e</em><u>u</u>", "absieu",
                 "[ 20 #112233]a[b 20 #112233]bs[i 20 #112233]ie[u 20 #112233]u"},
        HtmlCase{"<B>Loud</B> <I>x</i>", "Loud x",
                 "[b 20 #112233]Loud[ 20 #112233] [i 20 #112233]x"},
        HtmlCase{"one<br>two<br/>three<BR />", "one\ntwo\nthree\n", nullptr},
        HtmlCase{"<p>first</p><p>second</p>", "first\nsecond", nullptr},
        HtmlCase{"intro<p>para</p>after", "intro\npara\nafter", nullptr},
        HtmlCase{"<font color=\"#ff0000\" size=\"30\">red</font>", "red", "[ 30 #ff0000]red"},
        HtmlCase{"<font color='#0F0'>short</font>", "short", "[ 20 #00ff00]short"},
        HtmlCase{"<font size=+4>up</font><font size=\"-6\">down</font>", "updown",
                 "[ 24 #112233]up[ 14 #112233]down"},
        // Nested fonts restore the outer one; a close closes what was opened inside it.
        HtmlCase{"<font color=\"#ff0000\">r<font color=\"#0000ff\" size=\"40\">b</font>r</font>n",
                 "rbrn", "[ 20 #ff0000]r[ 40 #0000ff]b[ 20 #ff0000]r[ 20 #112233]n"},
        HtmlCase{"<b>bold<i>both</b>plain", "boldbothplain",
                 "[b 20 #112233]bold[bi 20 #112233]both[ 20 #112233]plain"},
        HtmlCase{"</b></font></i>stray closes", "stray closes", "[ 20 #112233]stray closes"},
        // Unknown tags are dropped with their text kept.
        HtmlCase{"<div class=\"x\"><a href=\"javascript:alert(1)\">link</a></div><img src=x "
                 "onerror=alert(1)>!",
                 "link!", nullptr},
        // Scripts, styles and their kind are dropped with their content.
        HtmlCase{"a<script>alert('<b>x</b>')</script>b", "ab", "[ 20 #112233]ab"},
        HtmlCase{"a<SCRIPT type=\"text/javascript\">x</ScRiPt >b", "ab", nullptr},
        HtmlCase{"a<style>p{color:red}</style>b<iframe src=x>frame</iframe>c", "abc", nullptr},
        HtmlCase{"a<script>never closed <b>bold</b>", "a", nullptr},
        HtmlCase{"a<script>x</scriptx>still script</script>b", "ab", nullptr},
        HtmlCase{"a<!-- <b>hidden</b> -->b<!doctype html>c<?xml x?>d", "abcd", nullptr},
        // Entities.
        HtmlCase{"&lt;b&gt; &amp; &quot;q&quot; &#39;s&apos; &#65;&#x42;&#X43;",
                 "<b> & \"q\" 's' ABC", "[ 20 #112233]<b> & \"q\" 's' ABC"},
        HtmlCase{"&bogus; &amp &#; &#xZZ; AT&T", "&bogus; &amp &#; &#xZZ; AT&T", nullptr},
        HtmlCase{"&#0;&#1;&#xD800;&#x110000;&#99999999999999999999;",
                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", nullptr},
        HtmlCase{"&nbsp;\xD8\xA8\xD8\xB3\xD9\x85", "\xC2\xA0\xD8\xA8\xD8\xB3\xD9\x85", nullptr},
        // Malformed markup.
        HtmlCase{"text <b", "text ", nullptr},
        HtmlCase{"<b>unclosed bold", "unclosed bold", "[b 20 #112233]unclosed bold"},
        HtmlCase{"a < b and c <3 d", "a < b and c <3 d", nullptr},
        HtmlCase{"trailing <", "trailing ", nullptr},
        HtmlCase{"<font color=\"#ff0000>\" size=\"9\">q</font>", "q", "[ 9 #112233]q"},
        HtmlCase{"<font color=\"#ff0000 size=30>never closed quote", "", nullptr},
        HtmlCase{"<font color=\"javascript:x\" size=\"big\">bad values</font>", "bad values",
                 "[ 20 #112233]bad values"},
        HtmlCase{"<b title=\"a > b\">attr with gt</b>", "attr with gt",
                 "[b 20 #112233]attr with gt"},
        // Sizes are clamped to a sane range.
        HtmlCase{"<font size=\"100000\">huge</font><font size=\"2\">tiny</font>"
                 "<font size=\"1e308\">inf</font><font size=\"nan\">nan</font>",
                 "hugetinyinfnan",
                 "[ 120 #112233]huge[ 6 #112233]tiny[ 120 #112233]inf"
                 "[ 20 #112233]nan"},
        // Bytes that are not UTF-8 and control characters never reach a renderer.
        HtmlCase{"bad\xFF\xC3(x\x01\x7F\r\ny\tz", "bad\xEF\xBF\xBD\xEF\xBF\xBD(x\ny\tz", nullptr}));

TEST(HtmlSubset, DeepNestingAndLongInputsStayLinear) {
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<font size=\"+1\"><b>";
  html += "deep";
  for (int i = 0; i < 20000; ++i) html += "</b></font>";
  html += "out";
  const auto runs = parse_html_subset(html, base_style());
  EXPECT_EQ(plain_text_of(runs), "deepout");
  EXPECT_LE(runs.front().style.size, kMaxTextSize);
  EXPECT_FALSE(runs.back().style.bold);
}

// An '&' with no ';' after it used to look to the end of the text for one: eight megabytes of them
// took minutes. Every cap here keeps drawing a field cheap, whatever a layout or a download holds.
TEST(HtmlSubset, CapsKeepAnyInputCheap) {
  const std::string ampersands(8 * 1024 * 1024, '&');
  EXPECT_EQ(plain_text_of(parse_html_subset(ampersands, base_style())), ampersands);

  std::string styled;
  for (int i = 0; i < 1000; ++i) styled += "<b>x</b>y";
  const auto runs = parse_html_subset(styled, base_style());
  EXPECT_EQ(runs.size(), kMaxTextRuns);
  EXPECT_EQ(plain_text_of(runs).size(), 2000u);  // no text is lost, only its styles

  // A field keeps the first 16384 bytes, cut before a character: "a" and 8191 two-byte "é".
  std::string long_text = "a";
  for (int i = 0; i < 10000; ++i) long_text += "\xC3\xA9";
  TextField field;
  field.set_text(long_text);
  EXPECT_EQ(field.plain_text(), long_text.substr(0, 16383));
  field.set_html(long_text);
  EXPECT_EQ(field.plain_text(), long_text.substr(0, 16383));
}

TEST(TextField, KeepsItsSourceAndBumpsItsRevision) {
  TextField field("caption");
  const uint64_t r0 = field.revision();
  field.set_html("<b>Hi</b> there");
  EXPECT_EQ(field.plain_text(), "Hi there");
  EXPECT_TRUE(field.is_html());
  EXPECT_GT(field.revision(), r0);

  TextStyle big = base_style();
  big.size = 40;
  const uint64_t r1 = field.revision();
  field.set_base_style(big);  // restyles the text already set
  EXPECT_GT(field.revision(), r1);
  ASSERT_EQ(field.runs().size(), 2u);
  EXPECT_EQ(field.runs()[0].style.size, 40);
  EXPECT_TRUE(field.runs()[0].style.bold);

  // Plain text is shown as written: markup in it is text.
  field.set_text("<b>not bold</b> &amp;");
  EXPECT_EQ(field.plain_text(), "<b>not bold</b> &amp;");
  ASSERT_EQ(field.runs().size(), 1u);
  EXPECT_FALSE(field.runs()[0].style.bold);
  field.set_text("");
  EXPECT_TRUE(field.runs().empty());

  field.set_box(300, 40);
  EXPECT_EQ(field.own_bounds().w, 300);
  EXPECT_EQ(field.own_bounds().h, 40);
  const uint64_t r2 = field.revision();
  field.set_align(TextAlign::Center);
  field.set_font("arabic");
  EXPECT_EQ(field.revision(), r2 + 2);
}

}  // namespace
}  // namespace lumisa::platform
