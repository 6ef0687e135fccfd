// Text fields read against what is drawn behind them: every layout's text, in every state it
// exists in, in its own colour against the pictures before it in that state, composited as the
// app draws them. What lies behind the layout itself (a panel over a screen) is not known, so a
// sample that is not fully covered counts over white and over black, whichever reads worse.

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "catalogue/code_words.h"
#include "checks.h"
#include "image_pixels.h"

namespace lumisa::lint {

namespace {

using platform::NodeKind;

constexpr double kMinContrast = 4.5;
constexpr double kStep = 2;   // design units between samples
constexpr double kInset = 2;  // a box's edges hold no letters

std::string figure(double v) {
  std::ostringstream out;
  out.precision(3);
  out << v;
  return out.str();
}

std::string hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
  return text;
}

bool has_text(const std::vector<platform::ElementDef>& children) {
  for (const platform::ElementDef& e : children) {
    if (e.kind == NodeKind::Text) return true;
    if (has_text(e.children) || (e.clip && has_text(e.clip->children))) return true;
  }
  return false;
}

struct Layer {
  const Pixels* pixels = nullptr;
  const platform::ImageInfo* info = nullptr;
  platform::Transform from_stage;
  double alpha = 1;
};

// The colour behind stage point `p` over a ground of `base` (0..1 each).
std::array<double, 3> behind(const std::vector<Layer>& layers, platform::Point p, double base) {
  std::array<double, 3> c{base, base, base};
  for (const Layer& l : layers) {
    const platform::Point q = l.from_stage.apply(p);
    const double sx = l.pixels->w / l.info->w, sy = l.pixels->h / l.info->h;
    const int px = static_cast<int>(std::floor((q.x + l.info->rx) * sx));
    const int py = static_cast<int>(std::floor((q.y + l.info->ry) * sy));
    if (px < 0 || py < 0 || px >= l.pixels->w || py >= l.pixels->h) continue;
    const std::uint8_t* rgba = l.pixels->at(px, py);
    const double a = rgba[3] / 255.0 * l.alpha;
    for (int k = 0; k < 3; ++k) c[k] = c[k] * (1 - a) + rgba[k] / 255.0 * a;
  }
  return c;
}

double luminance_of(const std::array<double, 3>& c) {
  const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(std::lround(c[0] * 255)),
                               static_cast<std::uint8_t>(std::lround(c[1] * 255)),
                               static_cast<std::uint8_t>(std::lround(c[2] * 255))};
  return relative_luminance(rgb);
}

std::string state_name(const ClipDef& clip, int state) {
  for (const auto& [label, s] : clip.labels)
    if (s == state) return label;
  return "state " + std::to_string(state);
}

}  // namespace

void check_text_contrast(Lint& lint, PictureMemo& memo) {
  ImageCache images(lint.pack, memo);
  for (const auto& [name, def] : lint.layouts) {
    if (!has_text(def->children)) continue;
    // The code's words are never shown where they stand: the code writes them into a field of
    // another screen, over that screen's ground, not over the nothing of their own layout.
    if (name == catalogue::kCodeWordsLayout) continue;
    // The worst figure of each text field over the states it shows in.
    struct Worst {
      double ratio = 0;
      std::string state;
      const platform::ElementDef* text = nullptr;
    };
    std::map<std::string, Worst> worst;
    for (int state = 1; state <= def->states; ++state) {
      const std::vector<Placed> placed = elements_in_state(*def, state, lint.layouts);
      for (std::size_t i = 0; i < placed.size(); ++i) {
        const platform::ElementDef& text = *placed[i].def;
        if (text.kind != NodeKind::Text || !text.visible) continue;
        std::vector<Layer> layers;
        for (std::size_t j = 0; j < i; ++j) {
          const platform::ElementDef& e = *placed[j].def;
          if ((e.kind != NodeKind::Picture && e.kind != NodeKind::Button) || !e.visible) continue;
          const platform::Keyframe k = platform::keyframe_at(e.keys, state);
          const double alpha = k.alpha.value_or(e.alpha);
          if (!k.visible.value_or(true) || alpha <= 0) continue;
          Layer l{images.pixels(e.asset), lint.pack.image(e.asset), {}, alpha};
          if (!l.pixels || !l.info || l.info->w <= 0 || l.info->h <= 0) continue;
          if (!placed[j].to_root.invert(l.from_stage)) continue;
          layers.push_back(l);
        }
        const uint32_t c = text.style.color;
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(c >> 16),
                                     static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c)};
        const double ink = relative_luminance(rgb);
        std::vector<double> ratios;
        for (double y = kInset; y <= text.height - kInset; y += kStep)
          for (double x = kInset; x <= text.width - kInset; x += kStep) {
            const platform::Point p = placed[i].to_root.apply({x, y});
            ratios.push_back(std::min(contrast_ratio(ink, luminance_of(behind(layers, p, 1))),
                                      contrast_ratio(ink, luminance_of(behind(layers, p, 0)))));
          }
        if (ratios.empty()) continue;
        // The worst few samples decide; a stray one (a sparkle in the box) does not.
        const std::size_t k = ratios.size() / 50;
        std::nth_element(ratios.begin(), ratios.begin() + k, ratios.end());
        Worst& w = worst[placed[i].path];
        if (!w.text || ratios[k] < w.ratio) w = {ratios[k], state_name(*def, state), &text};
      }
    }
    for (const auto& [path, w] : worst) {
      if (w.ratio >= kMinContrast) continue;
      std::string words = " in " + hex(w.text->style.color);
      if (!w.text->text.empty()) {
        const std::string first_line = w.text->text.substr(0, w.text->text.find('\n'));
        words += " (\"" + first_line.substr(0, 40) + (first_line.size() > 40 ? "…" : "") + "\")";
      }
      lint.problem("layout " + name + " (" + w.state + "): the text " + path + words +
                   " stands out only " + figure(w.ratio) +
                   " : 1 from what is behind it; it needs 4.5 : 1");
    }
  }
}

}  // namespace lumisa::lint
