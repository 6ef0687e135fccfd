// lumisa_contact_sheet PACKDIR OUT.png: one picture of the pack to look at after a build. It
// draws the screens from their layouts, all 38 surah layouts with part 1's gifts in the slots the
// gift table gives, its first verse and the stars, then every gift, the stars animation and a
// few verse pictures. It is a proof sheet, not the app: text fields are left out and every clip
// shows the state it starts on.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/asset_inventory.h"
#include "catalogue/asset_names.h"
#include "catalogue/gift_table.h"
#include "catalogue/layout_table.h"
#include "catalogue/surah_catalogue.h"
#include "layout_query.h"
#include "platform/storage/asset_pack.h"

namespace {

using lumisa::lint::ClipDef;
using lumisa::lint::ElementDef;
using lumisa::lint::LayoutSet;
using lumisa::platform::NodeKind;
namespace catalogue = lumisa::catalogue;
namespace platform = lumisa::platform;

// Pack pictures hold two pixels to a design unit, so image() shrinks them by this before it
// paints.
constexpr double kPxPerUnit = 2;  // the pack's pictures
constexpr double kDegree = std::numbers::pi / 180;

// Lets a unique_ptr own one cairo reference to a surface and drop it when the cache goes.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Draws pictures and clips at whatever origin and scale the caller has set on the cairo context.
// It keeps references to the pack and the layouts, so both must outlive it, and holds each decoded
// picture until it is destroyed itself.
class Painter {
 public:
  Painter(const platform::AssetPack& pack, const LayoutSet& layouts)
      : pack_(pack), layouts_(layouts) {}

  // Draws a pack picture with its registration point at the current origin.
  void image(cairo_t* cr, const std::string& name) {
    // A picture the pack lacks, or one that does not decode, leaves a blank place on the sheet and
    // no message.
    const platform::ImageInfo* info = pack_.image(name);
    if (!info) return;
    cairo_surface_t* s = surface(name, *info);
    if (!s) return;
    cairo_save(cr);
    // The shift comes before the shrinking, so rx and ry count in design units, not pixels: a
    // picture 120 pixels wide with rx 30 covers -30 to 30.
    cairo_translate(cr, -info->rx, -info->ry);
    cairo_scale(cr, 1 / kPxPerUnit, 1 / kPxPerUnit);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // Draws a clip standing on `state`, back to front, as the app would show it.
  void clip(cairo_t* cr, const ClipDef& def, int state, int depth = 0) {
    // Ends the recursion when clips contain each other. Groups add to the depth as well as clips,
    // so both count toward the limit.
    if (depth > 12) return;
    children(cr, def, def.children, state, depth);
  }

  // Gives a pointer into the layout set, or nullptr for a layout that is absent or did not parse;
  // callers then skip that drawing.
  const ClipDef* layout(const std::string& name) const {
    const auto it = layouts_.find(name);
    return it == layouts_.end() ? nullptr : it->second.get();
  }

 private:
  // Draws a list in order, so a later element covers an earlier one. `owner` is the clip whose
  // states `state` counts; it is handed down unchanged through groups and replaced only on
  // entering a nested clip.
  void children(cairo_t* cr, const ClipDef& owner, const std::vector<ElementDef>& list, int state,
                int depth) {
    for (const ElementDef& e : list) {
      if (!lumisa::lint::exists_in(e, owner, state)) continue;
      // A value set by the keyframe wins and one it leaves unset falls back to the element's own:
      // a keyframe with only an alpha still draws at e.x, e.y.
      const platform::Keyframe k = platform::keyframe_at(e.keys, state);
      if (!k.visible.value_or(e.visible)) continue;
      const double alpha = k.alpha.value_or(e.alpha);
      // Leaves out the whole subtree, since nothing inside a fully transparent element can show.
      if (alpha <= 0) continue;
      cairo_save(cr);
      // Cairo applies these to a point in reverse: scale, then turn, then shift. With x 100, y 0,
      // scale 2 and a turn of 90 degrees, a child at (10, 0) goes to (20, 0), then (0, 20), and
      // lands at (100, 20). Another order would swing the element around its parent's origin.
      cairo_translate(cr, k.x.value_or(e.x), k.y.value_or(e.y));
      cairo_rotate(cr, k.rotation.value_or(e.rotation) * kDegree);
      const double scale = k.scale.value_or(e.scale);
      cairo_scale(cr, scale, scale);
      // A translucent element is first drawn whole on a layer of its own, so its overlapping parts
      // fade as one and do not show through each other. The pop below must stay under the same
      // condition, and before the restore.
      if (alpha < 1) cairo_push_group(cr);
      switch (e.kind) {
        case NodeKind::Picture:
        case NodeKind::Button:
          image(cr, e.asset);
          break;
        case NodeKind::Group:
          // A group has no states of its own, so its children are judged by the same owner and
          // state.
          children(cr, owner, e.children, state, depth + 1);
          break;
        case NodeKind::Clip:
          // A nested clip stands on its own start state, whatever state its parent is in. One
          // whose definition is not found is left out.
          if (const ClipDef* inner = lumisa::lint::clip_of(e, layouts_))
            clip(cr, *inner, e.start_state, depth + 1);
          break;
        // Nothing is drawn for these; surah_screen uses markers for their positions only.
        case NodeKind::Text:
        case NodeKind::Marker:
          break;
      }
      if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
      }
      cairo_restore(cr);
    }
  }

  // Decodes a picture at its first use and caches it by name, a failure being cached as null so
  // that the file is not tried again. The cache keeps ownership: callers must not destroy what
  // they get.
  cairo_surface_t* surface(const std::string& name, const platform::ImageInfo& info) {
    auto it = cache_.find(name);
    if (it == cache_.end()) {
      Surface s(cairo_image_surface_create_from_png(info.file.c_str()));
      // On failure cairo returns an error surface, not a null pointer, so only the status tells
      // whether the file was read.
      if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) s.reset();
      it = cache_.emplace(name, std::move(s)).first;
    }
    return it->second.get();
  }

  const platform::AssetPack& pack_;
  const LayoutSet& layouts_;
  std::map<std::string, Surface> cache_;
};

// The y given is the text's baseline, not its top, which is why callers add 12 or 14 to the top of
// a section.
void caption(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_save(cr);
  cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 13);
  cairo_set_source_rgb(cr, 0.17, 0.14, 0.34);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

// One screen state, drawn at `scale` with its top-left corner at (x, y).
void screen(cairo_t* cr, Painter& painter, const ClipDef& def, int state, double x, double y,
            double scale) {
  // The clipping rectangle is set in sheet coordinates before the origin moves. It keeps elements
  // that reach past the screen's edge from spilling over the neighbouring screens, and the restore
  // lifts it.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, platform::kDesignWidth * scale, platform::kDesignHeight * scale);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  painter.clip(cr, def, state);
  cairo_restore(cr);
}

// A surah layout as the child sees it at the end of part 1: its first verse's picture, the gift
// of every verse in its slot (turned and scaled as the gift table says) and the stars.
void surah_screen(cairo_t* cr, Painter& painter, const LayoutSet& layouts, const ClipDef& def,
                  int surah, double x, double y, double scale) {
  const catalogue::SurahLayout* row = catalogue::find_layout(surah);
  const catalogue::SurahEntry* entry = catalogue::SurahCatalogue::find(surah);
  const catalogue::GiftTable* gifts = catalogue::find_gift_table(surah);
  const int state = lumisa::lint::label_state(def, "surah-" + std::to_string(surah));
  // Checked before anything is drawn, so a surah without a row, an entry, a gift table or a
  // labelled state shows its caption alone.
  if (!row || !entry || !gifts || state == 0) return;
  screen(cr, painter, def, state, x, y, scale);

  const std::vector<lumisa::lint::Placed> placed =
      lumisa::lint::elements_in_state(def, state, layouts);
  // The marker's own origin carried to the root of the layout, in design units; empty when the
  // marker is not in this state.
  auto marker_point = [&](std::string_view name) -> std::optional<platform::Point> {
    const lumisa::lint::Placed* p = lumisa::lint::find_placed(placed, name);
    if (!p) return std::nullopt;
    return platform::Point{p->to_root.tx, p->to_root.ty};
  };
  const std::vector<std::string> slots = catalogue::slot_marker_names(*row);
  const std::optional<catalogue::PartEntry> part = entry->part(1);
  // Returns before the save below, so the context stays balanced; the bare layout remains on the
  // sheet.
  if (!part) return;

  // screen() has undone its own clipping and scale, so both are set again here to lay gifts,
  // picture and stars in the same design units as the markers.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, platform::kDesignWidth * scale, platform::kDesignHeight * scale);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  for (int v = part->start_index(); v <= part->last_index(); ++v) {
    const std::optional<catalogue::GiftPlace> place = gifts->place_of(1, v);
    const std::optional<catalogue::GiftId> id = gifts->pool.at(v);
    // A verse without a place or a gift is passed over, as is a mirrored place. A slot past the
    // end of the marker list is dropped here, before it is used as an index.
    if (!place || !id || place->mirrored || place->slot >= static_cast<int>(slots.size())) continue;
    const std::optional<platform::Point> at = marker_point(slots[place->slot]);
    const ClipDef* gift = painter.layout(catalogue::gift_name(id->surah, id->number));
    if (!at || !gift) continue;
    cairo_save(cr);
    cairo_translate(cr, at->x, at->y);
    // The turn belongs to the verse, while the scale is one for the whole gift table.
    cairo_rotate(cr, gifts->turn_of(v) * kDegree);
    cairo_scale(cr, gifts->scale, gifts->scale);
    painter.clip(cr, *gift, 1);
    cairo_restore(cr);
  }
  // A later verse's picture is put on the screen in front of the gifts already there.
  std::optional<platform::Point> anchor = marker_point(entry->picture_anchor.marker);
  // A fixed anchor's point replaces the marker's position; the stars below follow the same rule.
  if (entry->picture_anchor.is_fixed())
    anchor = platform::Point{entry->picture_anchor.point.x, entry->picture_anchor.point.y};
  if (anchor) {
    const std::optional<catalogue::VerseRef> verse = part->verse_at(part->start_index() + 1);
    if (verse) {
      cairo_save(cr);
      cairo_translate(cr, anchor->x, anchor->y);
      painter.image(cr, catalogue::verse_picture_name(verse->surah, verse->verse));
      cairo_restore(cr);
    }
  }
  std::optional<platform::Point> stars = marker_point(entry->stars_anchor.marker);
  if (entry->stars_anchor.is_fixed())
    stars = platform::Point{entry->stars_anchor.point.x, entry->stars_anchor.point.y};
  // The stars are drawn as one layer and then laid down at 85 percent, so overlapping stars do not
  // darken each other.
  if (const ClipDef* group = painter.layout(std::string(catalogue::kStarsAsset)); group && stars) {
    cairo_save(cr);
    cairo_translate(cr, stars->x, stars->y);
    cairo_push_group(cr);
    painter.clip(cr, *group, 1);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.85);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

}  // namespace

// Returns 2 for wrong arguments and 1 when the pack does not open or the picture cannot be
// written. A layout that does not parse is only reported, and the sheet is made without it.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lumisa_contact_sheet PACKDIR OUT.png\n";
    return 2;
  }
  std::string error;
  const std::unique_ptr<platform::AssetPack> pack = platform::AssetPack::open(argv[1], error);
  if (!pack) {
    std::cerr << error << '\n';
    return 1;
  }
  LayoutSet layouts;
  for (const std::string& name : pack->layout_names()) {
    std::string why;
    if (auto def = platform::parse_layout_file(*pack->layout_file(name), why))
      layouts.emplace(name, std::move(def));
    else
      std::cerr << why << '\n';
  }
  Painter painter(*pack, layouts);

  constexpr double kScreen = 0.5;
  constexpr double kGap = 14;
  const double sw = platform::kDesignWidth * kScreen, sh = platform::kDesignHeight * kScreen;
  const std::vector<std::string> gift_names =
      catalogue::asset_names_of(catalogue::AssetKind::kGift);
  constexpr int kGiftColumns = 20;
  constexpr double kGiftCell = 88;
  // Rounded up so that a part-filled last row has room: 79 gifts in 20 columns give 98 / 20 = 4
  // rows.
  const int gift_rows = (static_cast<int>(gift_names.size()) + kGiftColumns - 1) / kGiftColumns;

  constexpr double kSurahScreen = 0.4;
  constexpr int kSurahColumns = 5;
  const double ssw = platform::kDesignWidth * kSurahScreen;
  const double ssh = platform::kDesignHeight * kSurahScreen;
  // Rounded up in the same way: 38 layouts in 5 columns give 42 / 5 = 8 rows.
  const int surah_rows =
      (static_cast<int>(catalogue::kLayoutRows.size()) + kSurahColumns - 1) / kSurahColumns;
  // Four screens at 0.5 and five at 0.4 both come to two design widths, so the gaps decide: 5 x 14
  // = 70 against 6 x 14 = 84.
  const double width = std::max(kGap + 4 * (sw + kGap), kGap + kSurahColumns * (ssw + kGap));
  // These heights must match the steps by which y moves on below; a section that grows without its
  // height here runs off the sheet. The 18 is the room for a caption.
  const double screens_h = (sh + kGap + 18) + surah_rows * (ssh + kGap + 18);
  const double gifts_h = 24 + gift_rows * kGiftCell;
  const double stars_h = 24 + 80;
  const double verses_h = 24 + 3 * 70;
  const double height = kGap + screens_h + gifts_h + stars_h + verses_h + kGap;

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                      static_cast<int>(height));
  cairo_t* cr = cairo_create(sheet);
  // A new ARGB surface is transparent, so the background is painted before anything else.
  cairo_set_source_rgb(cr, 0.96, 0.95, 0.99);
  cairo_paint(cr);

  struct Shot {
    std::string layout;
    std::string label;  // a state label, or "" for the first state
    std::string caption;
  };
  // All stand in one row, and the sheet's width allows for four; a fifth would need the width
  // worked out again.
  const std::vector<Shot> shots{
      {"TitleScreen", "title", "TitleScreen, title"},
      {"IndexScreen", "index", "IndexScreen"},
      {"ExitClipe", "panel", "ExitClipe, open"},
      {"HelpScreen", "page-1", "HelpScreen, page-1"},
  };
  double y = kGap;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const double x = kGap + i * (sw + kGap);
    caption(cr, x, y + 12, shots[i].caption);
    if (const ClipDef* def = painter.layout(shots[i].layout)) {
      int state = lumisa::lint::label_state(*def, shots[i].label);
      // When the label gives no state, the second state is shown, or the first of a layout that
      // has only one.
      if (state == 0) state = std::min(2, def->states);
      if (shots[i].layout == "ExitClipe") {
        // The panel is drawn over the index screen it opens on.
        if (const ClipDef* index = painter.layout("IndexScreen"))
          screen(cr, painter, *index, 1, x, y + 18, kScreen);
      }
      screen(cr, painter, *def, state, x, y + 18, kScreen);
    }
  }
  y += sh + kGap + 18;
  // Without this layout the grid stays empty, but y still moves past it and the sections below
  // keep their places.
  if (const ClipDef* surahs = painter.layout("SurahScreen")) {
    for (std::size_t i = 0; i < catalogue::kLayoutRows.size(); ++i) {
      const int surah = catalogue::kLayoutRows[i].surah;
      const double x = kGap + (i % kSurahColumns) * (ssw + kGap);
      const double top = y + (i / kSurahColumns) * (ssh + kGap + 18);
      caption(cr, x, top + 12, "surah-" + std::to_string(surah) + ", part 1 heard to its end");
      surah_screen(cr, painter, layouts, *surahs, surah, x, top + 18, kSurahScreen);
    }
  }
  y += surah_rows * (ssh + kGap + 18);

  caption(cr, kGap, y + 14, "The 79 gifts (first state)");
  for (std::size_t i = 0; i < gift_names.size(); ++i) {
    // A gift's origin goes to the middle of its cell, as it draws around that point. Gift 23 is in
    // column 3 of row 1: x = 14 + 3 x 88 + 44 = 322.
    const double x = kGap + (i % kGiftColumns) * kGiftCell + kGiftCell / 2;
    const double gy = y + 24 + (i / kGiftColumns) * kGiftCell + kGiftCell / 2;
    if (const ClipDef* gift = painter.layout(gift_names[i])) {
      cairo_save(cr);
      cairo_translate(cr, x, gy);
      cairo_scale(cr, 0.85, 0.85);
      painter.clip(cr, *gift, 1);
      cairo_restore(cr);
    }
  }
  y += gifts_h;

  caption(cr, kGap, y + 14, "GroupStars, states 1, 10 and 20");
  if (const ClipDef* stars = painter.layout(std::string(catalogue::kStarsAsset))) {
    // The three copies stand 440 apart, at x 214, 654 and 1094. Taking 70 x 0.55 = 38.5 from y +
    // 64 puts their origins at y + 25.5, so the garland itself falls near the middle of the row.
    for (int i = 0; i < 3; ++i) {
      cairo_save(cr);
      // The garland hangs about 70 below its anchor.
      cairo_translate(cr, kGap + 200 + i * 440, y + 24 + 40 - 70 * 0.55);
      cairo_scale(cr, 0.55, 0.55);
      painter.clip(cr, *stars, 1 + i * 9 + (i > 0 ? 1 : 0));
      cairo_restore(cr);
    }
  }
  y += stars_h;

  caption(cr, kGap, y + 14, "Verse pictures P001001, P078001, P098005, P112001, P114006, P085010");
  const std::vector<std::string> verses{"P001001", "P078001", "P098005",
                                        "P112001", "P114006", "P085010"};
  // Three to a row: picture 4 is in column 1 of row 1, at x = 14 + 220 + 590 = 824 and y + 134.
  for (std::size_t i = 0; i < verses.size(); ++i) {
    cairo_save(cr);
    cairo_translate(cr, kGap + 220 + (i % 3) * 590, y + 24 + 35 + (i / 3) * 75);
    cairo_scale(cr, 0.55, 0.55);
    painter.image(cr, verses[i]);
    cairo_restore(cr);
  }

  cairo_destroy(cr);
  // The status is kept so that the sheet is released before either way out.
  const cairo_status_t status = cairo_surface_write_to_png(sheet, argv[2]);
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::cerr << argv[2] << ": cannot be written: " << cairo_status_to_string(status) << '\n';
    return 1;
  }
  return 0;
}
