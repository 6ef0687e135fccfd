// What the child sees: every drawn object on the stage, gifts clear of the buttons, the verse and
// each other, verse pictures and stars inside the stage at their anchors, labels that read, and
// buttons big enough for a finger. These look at the pictures' pixels (where their ink lies), so
// they run from the command line and the build rather than at every start of the app.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "catalogue/asset_names.h"
#include "catalogue/gift_table.h"
#include "catalogue/languages.h"
#include "catalogue/layout_table.h"
#include "catalogue/screen_controls.h"
#include "catalogue/surah_catalogue.h"
#include "checks.h"
#include "image_pixels.h"
#include "pack_linter.h"

namespace lumisa::lint {

namespace cat = catalogue;

using platform::NodeKind;
using platform::Point;
using platform::Rect;
using platform::Transform;

namespace {

constexpr double kMinContrast = 4.5;
constexpr double kFinger = 64;
// The index strip is dragged sideways, so only its height must fit the stage.
const std::vector<std::string_view> kScreens{cat::kTitleScreen, cat::kIndexScreen,
                                             cat::kSurahScreen, cat::kHelpScreen};
constexpr int kMaxDepth = 12;

// The pictures that draw words of a language (not only numbers, names of surahs or the logo): the
// app shows NAME_CODE in place of each in the language CODE, so every language has its own.
bool draws_words(std::string_view asset) {
  for (std::string_view name :
       {"bg_index", "exit_card", "hint_bubble", "wait_card", "promo_frame", "btn_yes", "btn_no"})
    if (asset == name || (asset.starts_with(name) && asset.substr(name.size()) == "_down"))
      return true;
  if (!asset.starts_with("index_part_")) return false;
  std::string_view rest = asset.substr(11);
  if (rest.ends_with("_down")) rest.remove_suffix(5);
  return rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9';
}

std::string figure(double v) {
  std::ostringstream out;
  out.precision(v < 100 ? 3 : 4);
  out << v;
  return out.str();
}

std::string units(double v) {
  return figure(v) + (v == 1 ? " unit" : " units");
}

std::string at(Point p) {
  return "(" + std::to_string(std::lround(p.x)) + ", " + std::to_string(std::lround(p.y)) + ")";
}

Rect box_after(const Transform& t, const Rect& b) {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const Point c : {Point{b.x, b.y}, Point{b.x + b.w, b.y}, Point{b.x, b.y + b.h},
                        Point{b.x + b.w, b.y + b.h}}) {
    const Point p = t.apply(c);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect united(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const double x0 = std::min(a->x, b.x), y0 = std::min(a->y, b.y);
  const double x1 = std::max(a->x + a->w, b.x + b.w), y1 = std::max(a->y + a->h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The overlap of two boxes, empty when they only touch or are apart.
Rect overlap(const Rect& a, const Rect& b) {
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const double x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

std::string size_of(const Rect& r) {
  return figure(r.w) + " x " + units(r.h);
}

// How far a box reaches past the stage, and past which edge; 0 when it is inside.
std::pair<double, std::string_view> past_stage(const Rect& b, bool sideways = true) {
  std::pair<double, std::string_view> worst{0, ""};
  auto consider = [&](double v, std::string_view edge) {
    if (v > worst.first + 1e-9) worst = {v, edge};
  };
  consider(-b.y, "top");
  consider(b.y + b.h - platform::kDesignHeight, "bottom");
  if (sideways) {
    consider(-b.x, "left");
    consider(b.x + b.w - platform::kDesignWidth, "right");
  }
  return worst;
}

// One drawn object as it stands: its path in the layout, the picture it shows ("text" for a text
// box) and the box its ink covers.
struct Drawn {
  std::string path;
  std::string asset;
  Rect box;
};
using DrawnVisit = std::function<void(const Drawn&)>;

class ArtworkLint {
 public:
  ArtworkLint(Lint& lint, PictureMemo& memo) : lint_(lint), images_(lint.pack, memo) {}

  void run() {
    check_stage();
    check_surah_layouts();
    check_labels_and_targets();
    check_lead_hint();
  }

 private:
  // Everything `clip` draws on `state`, after `parent`; nested clips in every state they may
  // play through, since an animation shows all of them sooner or later (or, when not
  // `every_state`, in the state they start on).
  void walk(const ClipDef& clip, const std::vector<ElementDef>& children, int state,
            const Transform& parent, const std::string& prefix, int depth, const DrawnVisit& visit,
            bool every_state = true) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const ElementDef& e = children[i];
      if (!exists_in(e, clip, state)) continue;
      const platform::Keyframe k = platform::keyframe_at(e.keys, state);
      if (!k.visible.value_or(e.visible) || k.alpha.value_or(e.alpha) <= 0) continue;
      const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
      const Transform here = parent * element_transform(e, state);
      switch (e.kind) {
        case NodeKind::Picture:
        case NodeKind::Button:
          for (const std::string& face : {e.asset, e.down_asset})
            if (!face.empty())
              if (const std::optional<Rect> ink = images_.ink_box(face))
                visit(Drawn{path, face, box_after(here, *ink)});
          break;
        case NodeKind::Text:
          visit(Drawn{path, "text", box_after(here, Rect{0, 0, e.width, e.height})});
          break;
        case NodeKind::Group:
          walk(clip, e.children, state, here, path + "/", depth + 1, visit, every_state);
          break;
        case NodeKind::Clip:
          if (const ClipDef* inner = clip_of(e, lint_.layouts)) {
            if (!every_state) {
              walk(*inner, inner->children, e.start_state, here, path + "/", depth + 1, visit,
                   false);
              break;
            }
            for (int s = 1; s <= inner->states; ++s)
              walk(*inner, inner->children, s, here, path + "/", depth + 1, visit);
          }
          break;
        case NodeKind::Marker:
          break;
      }
    }
  }

  // The box a clip's ink covers over all its states, after `t`; none when it draws nothing.
  std::optional<Rect> clip_box(const ClipDef& clip, const Transform& t) {
    std::optional<Rect> box;
    for (int s = 1; s <= clip.states; ++s)
      walk(clip, clip.children, s, t, "", 0, [&](const Drawn& d) { box = united(box, d.box); });
    return box;
  }

  const ClipDef* layout(std::string_view name) const {
    const auto it = lint_.layouts.find(name);
    return it == lint_.layouts.end() ? nullptr : it->second.get();
  }

  static std::string state_name(const ClipDef& clip, int state) {
    for (const auto& [label, s] : clip.labels)
      if (s == state) return label;
    return "state " + std::to_string(state);
  }

  // The lead hint plays over the index as it first stands, every clip closed: its hand and
  // arrows must leave every surah's number and name in view.
  void check_lead_hint() {
    const ClipDef* index = layout(cat::kIndexScreen);
    if (!index) return;
    const int state = std::max(1, label_state(*index, cat::kIndexState));
    std::vector<std::pair<std::string, Rect>> labels;
    const ElementDef* hint = nullptr;
    Transform hint_at;
    walk(
        *index, index->children, state, Transform{}, "", 0,
        [&](const Drawn& d) {
          if (!d.asset.ends_with("_down") && lint_.pack.image(d.asset + "-label"))
            if (const std::optional<Rect> label = images_.ink_box(d.asset + "-label")) {
              // The face's box is its ink box after the placement; shift the label's with it.
              const std::optional<Rect> face = images_.ink_box(d.asset);
              if (!face || face->w <= 0 || face->h <= 0) return;
              const double sx = d.box.w / face->w, sy = d.box.h / face->h;
              labels.emplace_back(
                  d.path, Rect{d.box.x + (label->x - face->x) * sx,
                               d.box.y + (label->y - face->y) * sy, label->w * sx, label->h * sy});
            }
        },
        false);
    for (std::size_t i = 0; i < index->children.size(); ++i) {
      const ElementDef& e = index->children[i];
      if (e.kind == NodeKind::Clip && e.symbol == cat::kLeadHint && exists_in(e, *index, state)) {
        hint = &e;
        hint_at = element_transform(e, state);
      }
    }
    const ClipDef* clip = hint ? clip_of(*hint, lint_.layouts) : nullptr;
    if (!clip) return;  // the index screen's check says so
    std::set<std::pair<std::string, std::string>> reported;
    for (int s = 1; s <= clip->states; ++s)
      walk(*clip, clip->children, s, hint_at, "", 0, [&](const Drawn& d) {
        for (const auto& [path, label] : labels) {
          const Rect o = overlap(d.box, label);
          if (!o.empty() && reported.insert({d.path, path}).second)
            lint_.problem("IndexScreen: the lead hint's " + d.path + " (" + d.asset +
                          ") covers the label of " + path + " by " + size_of(o) + " (on its " +
                          "state " + std::to_string(s) + ")");
        }
      });
  }

  // A drawn object of a screen that reaches past the stage, reported once with its worst reach.
  void check_stage() {
    for (std::string_view name : kScreens) {
      const ClipDef* screen = layout(name);
      if (!screen) continue;
      for (int state = 1; state <= screen->states; ++state) {
        std::map<std::string, std::tuple<double, std::string_view, std::string>> worst;
        walk(*screen, screen->children, state, Transform{}, "", 0, [&](const Drawn& d) {
          const bool in_strip =
              d.path == cat::kStrip || d.path.starts_with(std::string(cat::kStrip) + "/");
          const auto [past, edge] = past_stage(d.box, !in_strip);
          if (past <= 0) return;
          auto& w = worst[d.path];
          if (past > std::get<0>(w)) w = {past, edge, d.asset};
        });
        for (const auto& [path, w] : worst)
          lint_.problem(std::string(name) + ", " + state_name(*screen, state) + ": " + path + " (" +
                        std::get<2>(w) + ") reaches " + units(std::get<0>(w)) + " past the " +
                        std::string(std::get<1>(w)) + " edge of the stage");
      }
    }
  }

  struct Candidate {
    std::string asset;
    double turn = 0;
  };

  // The gifts the table can put at slot k of the surah, turned as it turns them. A shuffled pool
  // can put any of its gifts anywhere, except the verse frame, which the table gives to the
  // opening verse: in a shuffled pool (surah 104's) it lands wherever the draw puts it, and no
  // slot of a gift's size can hold a frame of the verse's size.
  std::vector<Candidate> candidates(const catalogue::SurahEntry& surah,
                                    const catalogue::GiftTable& table, int k) {
    std::vector<Candidate> out;
    std::set<std::pair<std::string, double>> seen;
    auto add = [&](const std::optional<catalogue::GiftId>& id, double turn) {
      if (!id) return;
      const std::string name = catalogue::gift_name(id->surah, id->number);
      if (seen.insert({name, turn}).second) out.push_back({name, turn});
    };
    for (int part = 1; part <= surah.part_count; ++part) {
      const std::optional<catalogue::PartEntry> entry = surah.part(part);
      if (!entry) continue;
      for (int v = entry->start_index(); v <= entry->last_index(); ++v) {
        const std::optional<catalogue::GiftPlace> place = table.place_of(part, v);
        if (!place || place->mirrored || place->slot != k) continue;
        if (!table.shuffled) {
          add(table.pool.at(v), table.turn_of(v));
          continue;
        }
        for (int i = 0; i < table.pool.length(); ++i) {
          const std::optional<catalogue::GiftId> id = table.pool.at(i);
          if (id && k != 0 && frames_the_verse(catalogue::gift_name(id->surah, id->number)))
            continue;
          add(id, table.turn_of(v));
        }
      }
    }
    return out;
  }

  bool frames_the_verse(const std::string& gift) {
    const ClipDef* clip = layout(gift);
    const platform::ImageInfo* verse = lint_.pack.image(catalogue::verse_picture_name(1, 1));
    if (!clip || !verse) return false;
    const std::optional<Rect> box = clip_box(*clip, Transform{});
    return box && box->w >= verse->w;
  }

  // Which verse's ink lies at each pixel of the verse pictures' box, at the surah's anchor (the
  // first such verse; -1 for none). Every verse picture has the same box.
  struct VerseInk {
    Point anchor;
    double rx = 0, ry = 0, w = 0, h = 0;  // the box, design units
    int px_w = 0, px_h = 0;
    std::vector<std::string> names;
    std::shared_ptr<const std::vector<int>> verse;  // px_w * px_h
  };

  // Made once a surah: the stars and the opening gift both ask for it.
  const VerseInk& verse_ink(const catalogue::SurahEntry& surah, Point anchor) {
    const auto made = verse_inks_.find(surah.number);
    if (made != verse_inks_.end() && made->second.anchor.x == anchor.x &&
        made->second.anchor.y == anchor.y)
      return made->second;
    VerseInk& ink = verse_inks_[surah.number];
    ink = VerseInk{};
    ink.anchor = anchor;
    for (const std::string& name : verses_of(surah)) {
      const platform::ImageInfo* info = lint_.pack.image(name);
      const InkMask* px = images_.ink(name);
      if (!info || !px || px->w <= 0 || px->h <= 0) continue;
      if (ink.names.empty() && ink.px_w == 0) {
        ink.rx = info->rx, ink.ry = info->ry, ink.w = info->w, ink.h = info->h;
        ink.px_w = px->w, ink.px_h = px->h;
      }
      if (px->w != ink.px_w || px->h != ink.px_h) continue;
      ink.names.push_back(name);
    }
    if (ink.px_w > 0) ink.verse = images_.first_ink(ink.names);
    return ink;
  }

  // Where a clip's ink, standing at `t` in each of `states`, falls on the verses' ink: the
  // opening verse's gift stands on the verse while the opening verse is read and behind every
  // later verse; the stars stand behind a verse replayed after the end. Returns the verse most
  // of whose words it lies on, and how many square units of its ink lie on verse ink.
  std::pair<std::string, double> ink_on_verses(const ClipDef& clip, const Transform& t,
                                               const VerseInk& ink,
                                               const std::vector<int>& states) {
    if (!ink.verse || ink.verse->empty()) return {"", 0};
    std::vector<double> hidden(ink.names.size(), 0);
    std::set<std::tuple<std::string, long, long, long, long>> counted;
    for (int s : states) {
      for (const Placed& p : elements_in_state(clip, s, lint_.layouts)) {
        if (p.def->kind != NodeKind::Picture || p.in_hidden_group) continue;
        const platform::Keyframe k = platform::keyframe_at(p.def->keys, s);
        if (!k.visible.value_or(p.def->visible) || k.alpha.value_or(p.def->alpha) <= 0) continue;
        const Transform whole = t * p.to_root;
        // A picture held still over several states is counted once.
        if (!counted
                 .insert({p.def->asset, std::lround(whole.tx * 8), std::lround(whole.ty * 8),
                          std::lround(whole.a * 1000), std::lround(whole.b * 1000)})
                 .second)
          continue;
        const platform::ImageInfo* info = lint_.pack.image(p.def->asset);
        const InkMask* px = images_.ink(p.def->asset);
        if (!info || !px || px->w == 0 || !px->box) continue;
        const double per_px = info->w / px->w;
        const double area = per_px * per_px * std::abs(whole.a * whole.d - whole.b * whole.c);
        const auto [x0, y0, x1, y1] = *px->box;
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            if (!px->at(x, y)) continue;
            const Point q =
                whole.apply({(x + 0.5) * per_px - info->rx, (y + 0.5) * per_px - info->ry});
            const double vx = (q.x - ink.anchor.x + ink.rx) * ink.px_w / ink.w;
            const double vy = (q.y - ink.anchor.y + ink.ry) * ink.px_h / ink.h;
            if (vx < 0 || vy < 0 || vx >= ink.px_w || vy >= ink.px_h) continue;
            const int v = (*ink.verse)[static_cast<std::size_t>(vy) * ink.px_w +
                                       static_cast<std::size_t>(vx)];
            if (v >= 0) hidden[static_cast<std::size_t>(v)] += area;
          }
      }
    }
    std::pair<std::string, double> worst{"", 0};
    double total = 0;
    for (std::size_t i = 0; i < hidden.size(); ++i) {
      total += hidden[i];
      if (hidden[i] > worst.second) worst = {ink.names[i], hidden[i]};
    }
    return {worst.first, total};
  }

  static std::vector<int> all_states(const ClipDef& clip) {
    std::vector<int> out;
    for (int s = 1; s <= clip.states; ++s) out.push_back(s);
    return out;
  }

  // The verse pictures a surah shows: its own, and the opening verse that begins its lists.
  static std::vector<std::string> verses_of(const catalogue::SurahEntry& surah) {
    std::vector<std::string> out{catalogue::verse_picture_name(1, 1)};
    for (int verse = 1; verse <= surah.verse_count; ++verse)
      if (surah.number != 1 || verse > 1)
        out.push_back(catalogue::verse_picture_name(surah.number, verse));
    return out;
  }

  void check_surah_layouts() {
    const ClipDef* screen = layout(cat::kSurahScreen);
    if (!screen) return;
    const ClipDef* stars = layout(catalogue::kStarsAsset);
    for (const catalogue::SurahLayout& row : catalogue::kLayoutRows) {
      const int state = label_state(*screen, "surah-" + std::to_string(row.surah));
      const catalogue::SurahEntry* surah = catalogue::SurahCatalogue::find(row.surah);
      const catalogue::GiftTable* table = catalogue::find_gift_table(row.surah);
      if (state == 0 || !surah || !table) continue;  // reported by the surah screen's check
      const std::string where = "SurahScreen, surah-" + std::to_string(row.surah);
      const std::vector<Placed> placed = elements_in_state(*screen, state, lint_.layouts);
      auto point_of = [&](const catalogue::Anchor& a) -> std::optional<Point> {
        if (a.is_fixed()) return Point{a.point.x, a.point.y};
        const Placed* m = find_placed(placed, a.marker);
        if (!m) return std::nullopt;
        return Point{m->to_root.tx, m->to_root.ty};
      };

      std::vector<std::pair<std::string, Rect>> buttons;
      for (const Placed& p : placed)
        if (p.def->kind == NodeKind::Button)
          for (const std::string& face : {p.def->asset, p.def->down_asset})
            if (!face.empty())
              if (const std::optional<Rect> ink = images_.ink_box(face))
                buttons.emplace_back(p.def->name, box_after(p.to_root, *ink));

      // The verse pictures at their anchor, all of them on the stage.
      std::optional<Rect> pictures;
      const std::optional<Point> anchor = point_of(surah->picture_anchor);
      if (anchor) {
        std::pair<double, std::string> worst{0, ""};
        std::string_view edge;
        for (int verse = 1; verse <= surah->verse_count; ++verse) {
          const std::string name = catalogue::verse_picture_name(surah->number, verse);
          const platform::ImageInfo* image = lint_.pack.image(name);
          if (!image) continue;
          const Rect r{anchor->x - image->rx, anchor->y - image->ry, image->w, image->h};
          pictures = united(pictures, r);
          const auto [past, side] = past_stage(r);
          if (past > worst.first) worst = {past, name}, edge = side;
        }
        if (worst.first > 0)
          lint_.problem(where + ": the verse picture " + worst.second + " at " + at(*anchor) +
                        " reaches " + units(worst.first) + " past the " + std::string(edge) +
                        " edge of the stage");
      }

      // The stars, where the end of a part shows them.
      if (const std::optional<Point> p = point_of(surah->stars_anchor); p && stars) {
        const Transform t = Transform::translate_rotate_scale(p->x, p->y, 0, 1);
        if (const std::optional<Rect> box = clip_box(*stars, t)) {
          const auto [past, edge] = past_stage(*box);
          if (past > 0)
            lint_.problem(where + ": the stars " + std::string(catalogue::kStarsAsset) + " at " +
                          at(*p) + " reach " + units(past) + " past the " + std::string(edge) +
                          " edge of the stage");
          std::set<std::string> named;
          for (const auto& [button, face] : buttons) {
            const Rect o = overlap(*box, face);
            if (!o.empty() && named.insert(button).second)
              lint_.problem(where + ": the stars " + std::string(catalogue::kStarsAsset) + " at " +
                            at(*p) + " lie on the button " + button + " by " + size_of(o));
          }
        }
        // A verse replayed after the end is shown over the stars, and reads through them.
        if (anchor && std::abs(anchor->x - p->x) < 0.5 && std::abs(anchor->y - p->y) < 0.5) {
          const auto [verse, units] =
              ink_on_verses(*stars, t, verse_ink(*surah, *anchor), all_states(*stars));
          if (units > 0)
            lint_.problem(where + ": the stars " + std::string(catalogue::kStarsAsset) + " at " +
                          at(*p) + " lie on the words of the verses (most of " + verse +
                          "): " + figure(units) + " square units of their ink on the verses'");
        }
      }

      check_gifts(row, *surah, *table, placed, buttons, pictures, anchor, where);
    }
  }

  void check_gifts(const catalogue::SurahLayout& row, const catalogue::SurahEntry& surah,
                   const catalogue::GiftTable& table, const std::vector<Placed>& placed,
                   const std::vector<std::pair<std::string, Rect>>& buttons,
                   const std::optional<Rect>& pictures, const std::optional<Point>& anchor,
                   const std::string& where) {
    struct Slot {
      std::string marker;
      Point at;
      // Each gift the table can put there, with the box its ink covers there.
      std::vector<std::pair<std::string, Rect>> gifts;
    };
    const double scale = table.scale;
    const VerseInk* ink = nullptr;
    std::vector<Slot> slots;
    const std::vector<std::string> markers = catalogue::slot_marker_names(row);
    for (int k = 0; k < static_cast<int>(markers.size()); ++k) {
      const Placed* m = find_placed(placed, markers[k]);
      if (!m) continue;  // reported by the surah screen's check
      Slot slot{markers[k], {m->to_root.tx, m->to_root.ty}, {}};
      for (const Candidate& c : candidates(surah, table, k)) {
        const ClipDef* gift = layout(c.asset);
        if (!gift) continue;
        const Transform t = Transform::translate_rotate_scale(slot.at.x, slot.at.y, c.turn, scale);
        const std::optional<Rect> box = clip_box(*gift, t);
        if (!box) continue;
        slot.gifts.emplace_back(c.asset, *box);
        const auto [past, edge] = past_stage(*box);
        if (past > 0)
          lint_.problem(where + ": the gift " + c.asset + " at " + slot.marker + " " + at(slot.at) +
                        " reaches " + units(past) + " past the " + std::string(edge) +
                        " edge of the stage");
        if (k == 0 && anchor) {
          if (!ink) ink = &verse_ink(surah, *anchor);
          const auto [verse, units] = ink_on_verses(*gift, t, *ink, all_states(*gift));
          if (units > 0)
            lint_.problem(where + ": the gift " + c.asset + " at " + slot.marker + " " +
                          at(slot.at) + " lies on the words of " + verse + ": " + figure(units) +
                          " square units of its ink on the verse's");
        }
      }
      slots.push_back(std::move(slot));
    }

    // Worst overlap of one slot's gifts with a box, and the gift that makes it.
    auto worst_overlap = [](const Slot& s, const Rect& other) {
      std::pair<Rect, std::string> worst{{}, ""};
      for (const auto& [asset, box] : s.gifts) {
        const Rect o = overlap(box, other);
        if (!o.empty() && o.w * o.h > worst.first.w * worst.first.h) worst = {o, asset};
      }
      return worst;
    };
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Slot& s = slots[i];
      if (s.marker == catalogue::kPictureMarker) continue;  // slot 0 stands on the picture
      const std::string head = where + ": the gift ";
      std::set<std::string> named;
      for (const auto& [button, face] : buttons) {
        const auto [o, asset] = worst_overlap(s, face);
        if (!o.empty() && named.insert(button).second)
          lint_.problem(head + asset + " at " + s.marker + " " + at(s.at) + " lies on the button " +
                        button + " by " + size_of(o));
      }
      if (pictures) {
        const auto [o, asset] = worst_overlap(s, *pictures);
        if (!o.empty())
          lint_.problem(head + asset + " at " + s.marker + " " + at(s.at) +
                        " covers the verse picture by " + size_of(o));
      }
      for (std::size_t j = 0; j < slots.size(); ++j) {
        if (j == i || (j < i && slots[j].marker != catalogue::kPictureMarker)) continue;
        std::pair<Rect, std::string> worst{{}, ""};
        std::string other_asset;
        for (const auto& [asset, box] : slots[j].gifts) {
          const auto [o, mine] = worst_overlap(s, box);
          if (!o.empty() && o.w * o.h > worst.first.w * worst.first.h)
            worst = {o, mine}, other_asset = asset;
        }
        if (!worst.first.empty())
          lint_.problem(head + worst.second + " at " + s.marker + " " + at(s.at) +
                        " and the gift " + other_asset + " at " + slots[j].marker + " " +
                        at(slots[j].at) + " cover each other by " + size_of(worst.first));
      }
    }
  }

  // Calls `visit` for every element of every layout, with its path and the scale it is shown
  // at: its own (the largest its keys give) times its parents'.
  void each_element(const std::function<void(const std::string&, const ElementDef&,
                                             const std::string&, double)>& visit) {
    std::function<void(const std::string&, const std::vector<ElementDef>&, const std::string&,
                       double, int)>
        go = [&](const std::string& layout_name, const std::vector<ElementDef>& children,
                 const std::string& prefix, double scale, int depth) {
          if (depth > kMaxDepth) return;
          for (std::size_t i = 0; i < children.size(); ++i) {
            const ElementDef& e = children[i];
            const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
            double own = e.scale;
            bool keyed = false;
            for (const platform::Keyframe& k : e.keys)
              if (k.scale) own = keyed ? std::max(own, *k.scale) : *k.scale, keyed = true;
            visit(layout_name, e, path, scale * own);
            go(layout_name, e.children, path + "/", scale * own, depth + 1);
            if (e.clip) go(layout_name, e.clip->children, path + "/", scale * own, depth + 1);
          }
        };
    for (const auto& [name, def] : lint_.layouts) go(name, def->children, "", 1, 0);
  }

  void check_labels_and_targets() {
    std::set<std::string> measured;
    each_element([&](const std::string& layout_name, const ElementDef& e, const std::string& path,
                     double scale) {
      const std::string where = "layout " + layout_name + ": " + path;
      if (e.kind == NodeKind::Picture && measured.insert(e.asset).second)
        check_label(where, e.asset);
      if (e.kind != NodeKind::Button) return;
      double w = 0, h = 0;
      if (e.hit) {
        w = e.hit->w, h = e.hit->h;
      } else if (const platform::ImageInfo* face = lint_.pack.image(e.asset)) {
        w = face->w, h = face->h;
      }
      w *= scale, h *= scale;
      if ((w > 0 || h > 0) && (w < kFinger - 1e-9 || h < kFinger - 1e-9))
        lint_.problem(where + " (" + e.asset + ") is a touch target of only " + figure(w) + " x " +
                      figure(h) + " design units; a child's finger needs 64");
      for (const std::string& face : {e.asset, e.down_asset})
        if (!face.empty() && measured.insert(face).second) check_label(where, face);
    });
  }

  // A face with words has its picture in each of the app's other languages, of its own size (the
  // layout places it as it places the English one) and with its twin: its words read and stay on
  // it there too.
  void check_label(const std::string& where, const std::string& face) {
    check_words(where, face);
    if (!draws_words(face)) return;
    const platform::ImageInfo* english = lint_.pack.image(face);
    for (const catalogue::Language& language : catalogue::kLanguages) {
      if (language.code == "en") continue;
      const std::string variant = face + "_" + std::string(language.code);
      const platform::ImageInfo* info = lint_.pack.image(variant);
      if (!info) {
        lint_.problem(where + ": " + face + " draws words, but the pack has no " + variant +
                      " to show in " + std::string(language.code));
        continue;
      }
      if (english && (info->w != english->w || info->h != english->h))
        lint_.problem(where + ": " + variant + " is " + figure(info->w) + " x " + figure(info->h) +
                      " units, but " + face + " is " + figure(english->w) + " x " +
                      figure(english->h));
      if (!lint_.pack.image(variant + "-label")) {
        lint_.problem(where + ": " + variant + " has no twin " + variant +
                      "-label, so its words cannot be read against it");
        continue;
      }
      check_words(where + " in " + std::string(language.code), variant);
    }
  }

  // A face or picture that carries words or numbers comes with a twin, FACE-label, that draws
  // only them in their places (measure_label says how they read).
  void check_words(const std::string& where, const std::string& face) {
    const std::string twin_name = face + "-label";
    if (!lint_.pack.image(twin_name)) return;
    const std::optional<LabelFigures> m = images_.label(face, twin_name);
    if (!m) return;  // an unreadable picture is the pack files' check's
    if (m->face_w != m->twin_w || m->face_h != m->twin_h) {
      lint_.problem(where + ": " + twin_name + " is " + std::to_string(m->twin_w) + " x " +
                    std::to_string(m->twin_h) + " px, but the face " + face + " it labels is " +
                    std::to_string(m->face_w) + " x " + std::to_string(m->face_h));
      return;
    }
    if (m->off > 0)
      lint_.problem(where + ": the words of " + face + " run off it: " + std::to_string(m->off) +
                    " px of them lie where it draws nothing");
    if (!m->ratio) {
      lint_.problem(where + ": the words of " + face +
                    " lie on nothing of the picture's own, so what they are read against is " +
                    "not known; draw them on a ground of their own");
      return;
    }
    if (*m->ratio < kMinContrast)
      lint_.problem(where + ": the label of " + face + " stands out only " + figure(*m->ratio) +
                    " : 1 from the face around it; it needs 4.5 : 1");
  }

  Lint& lint_;
  ImageCache images_;
  std::map<int, VerseInk> verse_inks_;
};

}  // namespace

std::vector<std::string> lint_artwork(const platform::AssetPack& pack, PictureMemo& memo) {
  Lint lint(pack);
  load_layouts(lint);
  lint.problems.clear();  // a layout that does not parse is lint_pack's to report
  ArtworkLint(lint, memo).run();
  check_text_contrast(lint, memo);
  return std::move(lint.problems);
}

std::vector<std::string> lint_artwork(const platform::AssetPack& pack) {
  PictureMemo memo;
  return lint_artwork(pack, memo);
}

std::vector<std::string> lint_artwork(const std::filesystem::path& pack_dir, PictureMemo& memo) {
  std::string error;
  const std::unique_ptr<platform::AssetPack> pack = platform::AssetPack::open(pack_dir, error);
  if (!pack) return {error};
  return lint_artwork(*pack, memo);
}

std::vector<std::string> lint_artwork(const std::filesystem::path& pack_dir) {
  PictureMemo memo;
  return lint_artwork(pack_dir, memo);
}

}  // namespace lumisa::lint
