// Bounds that the parsers cannot see alone: how large a picture is drawn once its scale is
// applied, whether a sound's file lasts as long as the manifest says, and whether it starts and
// ends on zero.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "checks.h"

namespace lumisa::lint {

namespace {

using platform::NodeKind;

// Every picture and button of a definition, with its path, through groups and inline clips.
void each_face(const std::vector<ElementDef>& children, const std::string& prefix,
               const std::function<void(const ElementDef&, const std::string&)>& visit) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ElementDef& e = children[i];
    const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
    if (e.kind == NodeKind::Picture || e.kind == NodeKind::Button) visit(e, path);
    each_face(e.children, path + "/", visit);
    if (e.clip) each_face(e.clip->children, path + "/", visit);
  }
}

std::string whole(double v) {
  return std::to_string(std::lround(v));
}

}  // namespace

void check_drawn_sizes(Lint& lint) {
  for (const auto& [name, def] : lint.layouts) {
    each_face(def->children, "", [&](const ElementDef& e, const std::string& path) {
      const platform::ImageInfo* face = lint.pack.image(e.asset);
      if (!face) return;  // reported with the layout's references
      double scale = std::abs(e.scale);
      for (const platform::Keyframe& k : e.keys)
        if (k.scale) scale = std::max(scale, std::abs(*k.scale));
      const double side = std::max(face->w, face->h) * scale;
      if (side > kMaxDrawnUnits)
        lint.problem("layout " + name + ": " + path + " is scaled by " + whole(scale) +
                     ", which draws " + e.asset + " " + whole(side) + " design units across; " +
                     "at most " + whole(kMaxDrawnUnits) + " are drawn");
    });
  }
}

void check_symbol_depth(Lint& lint) {
  // Levels of clips (the layout itself, the symbols and inline clips inside it) below each
  // layout, with the chain that reaches deepest; a symbol being walked counts as a leaf, since a
  // cycle is reported on its own.
  std::map<std::string, std::pair<std::size_t, std::string>, std::less<>> depth;
  std::set<std::string, std::less<>> walking;
  std::function<std::pair<std::size_t, std::string>(const std::string&)> of_layout;
  std::function<std::pair<std::size_t, std::string>(const std::vector<ElementDef>&)> of_children =
      [&](const std::vector<ElementDef>& children) {
        std::pair<std::size_t, std::string> best{0, ""};
        for (const ElementDef& e : children) {
          std::pair<std::size_t, std::string> here = of_children(e.children);
          if (e.kind == NodeKind::Clip && e.clip) {
            auto inner = of_children(e.clip->children);
            here = {inner.first + 1, "(inline)" + inner.second};
          } else if (e.kind == NodeKind::Clip && !e.symbol.empty()) {
            here = of_layout(e.symbol);
          }
          if (here.first > best.first) best = here;
        }
        return best;
      };
  of_layout = [&](const std::string& name) -> std::pair<std::size_t, std::string> {
    if (const auto it = depth.find(name); it != depth.end()) return it->second;
    const auto def = lint.layouts.find(name);
    if (def == lint.layouts.end() || walking.contains(name)) return {1, " > " + name};
    walking.insert(name);
    auto inner = of_children(def->second->children);
    walking.erase(name);
    std::pair<std::size_t, std::string> result{inner.first + 1, " > " + name + inner.second};
    depth.emplace(name, result);
    return result;
  };
  for (const auto& [name, def] : lint.layouts) {
    const auto [levels, chain] = of_layout(name);
    if (levels > platform::kMaxSymbolDepth)
      lint.problem("layout " + name + " (" +
                   lint.pack.layout_file(name)->lexically_relative(lint.pack.dir()).string() +
                   ") nests clips " + std::to_string(levels) + " deep, more than " +
                   std::to_string(platform::kMaxSymbolDepth) + ": " + chain.substr(3));
  }
}

void check_files_inside(Lint& lint) {
  auto inside = [&](const std::string& what, const std::filesystem::path& file) {
    std::string why;
    if (!lint.pack.check_file(file, why) && why.starts_with("leads out"))
      lint.problem(what + ": its file " + file.lexically_relative(lint.pack.dir()).string() + " " +
                   why);
  };
  for (const std::string& name : lint.pack.image_names())
    inside("image " + name, lint.pack.image(name)->file);
  for (const std::string& name : lint.pack.sound_names())
    inside("sound " + name, lint.pack.sound(name)->file);
  for (const std::string& name : lint.pack.layout_names())
    inside("layout " + name, *lint.pack.layout_file(name));
}

void check_sound_lengths(Lint& lint) {
  for (const std::string& name : lint.pack.sound_names()) {
    const platform::SoundInfo& info = *lint.pack.sound(name);
    std::string why;
    if (!lint.pack.check_file(info.file, why)) continue;  // reported with the pack's files
    SF_INFO sf{};
    SNDFILE* file = sf_open(info.file.c_str(), SFM_READ, &sf);
    if (!file) {
      lint.problem("sound " + name + ": its file cannot be decoded: " + sf_strerror(nullptr));
      continue;
    }
    sf_close(file);
    if (sf.samplerate <= 0) {
      lint.problem("sound " + name + ": its file has no sample rate");
      continue;
    }
    // The app plays the decoded length; the manifest's (which the headless runs use) must agree
    // to the millisecond it is rounded to.
    const double ms = static_cast<double>(sf.frames) * 1000.0 / sf.samplerate;
    if (std::abs(ms - info.ms) > 1.0)
      lint.problem("sound " + name + ": the manifest says " + whole(info.ms) +
                   " ms, but its file lasts " + whole(ms) + " ms");
  }
}

void check_sound_ends(Lint& lint) {
  for (const std::string& name : lint.pack.sound_names()) {
    const platform::SoundInfo& info = *lint.pack.sound(name);
    std::string why;
    if (!lint.pack.check_file(info.file, why)) continue;  // reported with the pack's files
    SF_INFO sf{};
    SNDFILE* file = sf_open(info.file.c_str(), SFM_READ, &sf);
    if (!file) continue;  // reported with the lengths
    if (sf.channels <= 0 || sf.frames <= 0 || sf.samplerate <= 0) {
      sf_close(file);
      continue;
    }
    const auto channels = static_cast<std::size_t>(sf.channels);
    // The level of a frame: its loudest side.
    const auto level = [&](const std::vector<float>& frames, std::size_t f) {
      float most = 0;
      for (std::size_t c = 0; c < channels; ++c)
        most = std::max(most, std::fabs(frames[f * channels + c]));
      return most;
    };
    const auto far = [&](float at, const char* which, const char* where) {
      if (at <= kMaxEndLevel) return;
      char figures[96];
      std::snprintf(figures, sizeof figures, "%.3f of full scale, more than %.2f", at,
                    static_cast<double>(kMaxEndLevel));
      lint.problem("sound " + name + ": its " + which + " sample stands at " + figures +
                   " from zero (it ticks where it " + where + ")");
    };
    std::vector<float> frames(channels);
    if (sf_readf_float(file, frames.data(), 1) == 1) far(level(frames, 0), "first", "starts");
    // The last 100 ms read to their end, so the last frame is the last that decodes.
    const sf_count_t tail = std::min<sf_count_t>(sf.frames, sf.samplerate / 10);
    frames.assign(static_cast<std::size_t>(tail) * channels, 0);
    if (sf_seek(file, sf.frames - tail, SEEK_SET) >= 0) {
      const sf_count_t got = sf_readf_float(file, frames.data(), tail);
      if (got > 0) far(level(frames, static_cast<std::size_t>(got - 1)), "last", "ends or is cut");
    }
    sf_close(file);
  }
}

}  // namespace lumisa::lint
