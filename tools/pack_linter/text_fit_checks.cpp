// Every text a layout shows fits its box in every language: laid out as the app draws it (the
// same faces, size, weight and wrapping at the box's width), its lines must not run below the
// box. A translation is often longer than the English it replaces, and a cut sentence is found
// here rather than by a child.

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/languages.h"
#include "checks.h"

namespace lumisa::lint {

namespace {

// The least size of a text a child reads at 850 x 480, in design units (one to a pixel there).
constexpr double kLeastTextSize = 14;

struct ObjectDeleter {
  void operator()(void* p) const { g_object_unref(p); }
};

// The words of a text, markup taken away: the subset's line breaks kept.
std::string plain_words(const ElementDef& e, const std::string& source) {
  if (e.html.empty()) return source;
  std::string out;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '<') {
      const size_t end = source.find('>', i);
      if (end == std::string::npos) break;
      const std::string tag = source.substr(i + 1, end - i - 1);
      if (tag.starts_with("br") || tag == "/p") out += '\n';
      i = end;
    } else if (source.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else if (source.compare(i, 4, "&lt;") == 0 || source.compare(i, 4, "&gt;") == 0) {
      out += source[i + 1] == 'l' ? '<' : '>';
      i += 3;
    } else {
      out += source[i];
    }
  }
  return out;
}

// How tall a text's letters stand, in design units: the middle of its glyphs' ink heights (a
// stray full stop or tall alif does not decide). The faces differ: the same size draws Arabic
// letters in the sans face, or Urdu's in Amiri, smaller than Latin ones.
std::string figure(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

double letter_height(PangoLayout* layout) {
  std::vector<double> heights;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      PangoRectangle ink;
      pango_font_get_glyph_extents(run->item->analysis.font, run->glyphs->glyphs[i].glyph, &ink,
                                   nullptr);
      if (ink.height > 0) heights.push_back(double(ink.height) / PANGO_SCALE);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

}  // namespace

void check_text_fit(Lint& lint) {
  PangoFontMap* fonts = pango_cairo_font_map_get_default();
  std::unique_ptr<PangoContext, ObjectDeleter> context(pango_font_map_create_context(fonts));
  // The least a letter stands: the sans face's x at the least size, 14.
  const double least = [&] {
    std::unique_ptr<PangoLayout, ObjectDeleter> layout(pango_layout_new(context.get()));
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans,Sans");
    pango_font_description_set_absolute_size(desc, kLeastTextSize * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout.get(), "x", 1);
    return letter_height(layout.get());
  }();
  for (const auto& [name, def] : lint.layouts) {
    each_text(def->children, "", [&](const ElementDef& e, const std::string& path) {
      auto measure = [&](const std::string& language, const std::string& source) {
        const std::string words = plain_words(e, source);
        if (words.empty()) return;
        std::unique_ptr<PangoLayout, ObjectDeleter> layout(pango_layout_new(context.get()));
        PangoFontDescription* desc = pango_font_description_new();
        // A translation is set in its language's face where the layout asks for the plain one
        // (words the same in every language keep the layout's, as the app draws them).
        const catalogue::Language* own = catalogue::find_language(language);
        const bool arabic = e.font == "arabic" || (own && own->text_font == "arabic" &&
                                                   source != (e.html.empty() ? e.text : e.html));
        pango_font_description_set_family(desc, arabic ? "Amiri" : "DejaVu Sans,Sans");
        const bool own_words = source == (e.html.empty() ? e.text : e.html);
        // No smaller than its language's least size, as the app draws a translation.
        const double size =
            own && !own_words ? std::max(e.style.size, own->least_text_size) : e.style.size;
        pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
        if (e.style.bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout.get(), desc);
        pango_font_description_free(desc);
        pango_layout_set_width(layout.get(), static_cast<int>(e.width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout.get(), words.data(), static_cast<int>(words.size()));
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout.get(), &w, &h);
        if (e.style.size < kLeastTextSize)
          lint.problem("layout " + name + ": text " + path + " is set at " +
                       std::to_string(static_cast<int>(e.style.size)) + ", under 14");
        if (const double tall = letter_height(layout.get()); tall < least)
          lint.problem("layout " + name + ": text " + path + " in " + language + " has letters " +
                       figure(tall) + " units tall, less than the " + figure(least) +
                       " of the sans face's x at 14");
        // Half a unit of slack: the app rounds the box to whole pixels.
        if (h > e.height + 0.5)
          lint.problem("layout " + name + ": text " + path + " in " + language + " needs " +
                       std::to_string(h) + " units of height; its box has " +
                       std::to_string(static_cast<int>(std::lround(e.height))));
      };
      measure("en", e.html.empty() ? e.text : e.html);
      for (const auto& [language, words] : e.translations) measure(language, words);
    });
  }
}

}  // namespace lumisa::lint
