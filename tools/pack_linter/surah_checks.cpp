// The surah screen: an entry state, then the 38 surah layouts in catalogue order, each with the
// markers and buttons its set-up reads, and gift slots that leave every gift in plain view.

#include <algorithm>
#include <cmath>
#include <optional>

#include "catalogue/asset_names.h"
#include "catalogue/layout_table.h"
#include "catalogue/screen_controls.h"
#include "catalogue/surah_catalogue.h"
#include "checks.h"

namespace lumisa::lint {

namespace cat = catalogue;

using platform::NodeKind;
using platform::Rect;

namespace {

// A gift is drawn about 80 design units across; a slot keeps that much room around it.
constexpr double kGiftHalf = 40;

// The comparisons are strict, so boxes that only share an edge do not overlap: one spanning x 0 to
// 80 and another spanning 80 to 160 are apart.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The point is the gift's centre: (100, 200) gives a box from (60, 160), 80 wide and 80 high.
Rect gift_box(platform::Point p) {
  return {p.x - kGiftHalf, p.y - kGiftHalf, 2 * kGiftHalf, 2 * kGiftHalf};
}

// Rounded for the message only; the checks compare the unrounded values. (12.6, 40.2) reads as
// "(13, 40)".
std::string at(platform::Point p) {
  return "(" + std::to_string(std::lround(p.x)) + ", " + std::to_string(std::lround(p.y)) + ")";
}

// The translation part is where the element's own (0, 0) lands, whatever its scale or rotation.
platform::Point origin(const Placed& p) {
  return {p.to_root.tx, p.to_root.ty};
}

// The area the surah's verse pictures take, around its picture anchor; none without pictures.
std::optional<Rect> picture_area(const Lint& lint, const catalogue::SurahEntry& surah,
                                 const std::vector<Placed>& placed) {
  // A fixed anchor is used as it stands; otherwise the named marker's position in this state
  // replaces it.
  platform::Point anchor{surah.picture_anchor.point.x, surah.picture_anchor.point.y};
  if (!surah.picture_anchor.is_fixed()) {
    const Placed* marker = find_placed(placed, surah.picture_anchor.marker);
    // Without the marker the pictures have no known place, so the caller gets no area and skips
    // its test of gifts against pictures.
    if (!marker) return std::nullopt;
    anchor = origin(*marker);
  }
  std::optional<Rect> area;
  for (int verse = 1; verse <= surah.verse_count; ++verse) {
    const platform::ImageInfo* image =
        lint.pack.image(catalogue::verse_picture_name(surah.number, verse));
    // A verse without a picture adds nothing; if no verse has one, the area stays empty.
    if (!image) continue;
    // rx and ry run from the picture's top left corner to the point that sits on the anchor. With
    // the anchor at x 400, rx 50 and w 100, the picture covers x 350 to 450.
    const Rect r{anchor.x - image->rx, anchor.y - image->ry, image->w, image->h};
    if (!area) {
      area = r;
    } else {
      // The union is worked out from corners, because a width alone cannot be merged. An area over
      // x 350 to 450 and a picture over 300 to 420 give x0 = 300 and x1 = 450, so a width of 150.
      // All four corners are read before the area is overwritten.
      const double x0 = std::min(area->x, r.x), y0 = std::min(area->y, r.y);
      const double x1 = std::max(area->x + area->w, r.x + r.w);
      const double y1 = std::max(area->y + area->h, r.y + r.h);
      area = Rect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  return area;
}

void check_slots(Lint& lint, const catalogue::SurahLayout& row, const catalogue::SurahEntry& surah,
                 const std::vector<Placed>& placed, const std::string& where) {
  // Slot 0 is the picture's marker; every other slot holds a gift.
  std::vector<const Placed*> slots;
  // Markers that are not placed in this state are left out, so the loops below never meet a null
  // pointer.
  for (const std::string& name : catalogue::slot_marker_names(row))
    if (name != catalogue::kPictureMarker)
      if (const Placed* p = find_placed(placed, name)) slots.push_back(p);
  const Rect screen{0, 0, platform::kDesignWidth, platform::kDesignHeight};
  const std::optional<Rect> picture = picture_area(lint, surah, placed);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string& name = slots[i]->def->name;
    const Rect box = gift_box(origin(*slots[i]));
    // Comparing with w and h alone is enough because the screen starts at (0, 0). Touching the
    // edge is allowed: a gift centred on x = 40 passes, one on x = 39 does not.
    if (box.x < screen.x || box.y < screen.y || box.x + box.w > screen.w ||
        box.y + box.h > screen.h)
      lint.problem(where + ": a gift at " + name + " " + at(origin(*slots[i])) +
                   " would hang off the screen");
    if (picture && overlaps(box, *picture))
      lint.problem(where + ": a gift at " + name + " " + at(origin(*slots[i])) +
                   " would cover the verse picture");
    // Starting after i reports each pair once and never holds a slot against itself. Two gifts
    // collide when their centres are less than 80 units apart on both axes.
    for (std::size_t j = i + 1; j < slots.size(); ++j)
      if (overlaps(box, gift_box(origin(*slots[j]))))
        lint.problem(where + ": the gifts at " + name + " and " + slots[j]->def->name +
                     " would cover each other");
    // The placed list also holds what lies inside groups and nested clips, so buttons there count
    // too. A button whose face the pack lacks has no box to compare and is passed over.
    for (const Placed& p : placed) {
      if (p.def->kind != NodeKind::Button) continue;
      const platform::ImageInfo* face = lint.pack.image(p.def->asset);
      if (face && overlaps(box, face_box(p.to_root, *face)))
        lint.problem(where + ": a gift at " + name + " would lie on the button " + p.def->name);
    }
  }
}

// Holds one state of the screen against its row of the layout table, both ways: what the row calls
// for must be there, and certain controls it rules out must not be. The state's elements are
// collected once and shared by all the tests, including the slot geometry at the end.
void check_layout(Lint& lint, const ClipDef& screen, const catalogue::SurahLayout& row, int state) {
  const catalogue::SurahEntry* surah = catalogue::SurahCatalogue::find(row.surah);
  const std::string where = "SurahScreen, surah-" + std::to_string(row.surah);
  const std::vector<Placed> placed = elements_in_state(screen, state, lint.layouts);

  for (int i = 0; i <= row.last_marker; ++i)
    need_control(lint, placed, catalogue::marker_name(i), NodeKind::Marker, where);
  // Only the next number is probed: with last_marker 5, marker 6 must be absent.
  const std::string beyond = catalogue::marker_name(row.last_marker + 1);
  if (find_placed(placed, beyond))
    lint.problem(where + " has " + beyond + ", but its gift slots end at " +
                 catalogue::marker_name(row.last_marker));
  if (row.has_bsm_marker) {
    need_control(lint, placed, catalogue::kOpeningVerseMarker, NodeKind::Marker, where);
  } else if (find_placed(placed, catalogue::kOpeningVerseMarker)) {
    lint.problem(where + " has " + std::string(catalogue::kOpeningVerseMarker) +
                 ", which only surah 1's layout has");
  }

  // The touch size is measured only on a button that was found.
  for (std::string_view name : catalogue::required_buttons(row))
    if (const Placed* p = need_control(lint, placed, name, NodeKind::Button, where))
      check_touch_size(lint, *p, where);
  if (!row.has_part_buttons)
    for (std::string_view name : {catalogue::kNextPartButton, catalogue::kPreviousPartButton})
      if (find_placed(placed, name))
        lint.problem(where + " has " + std::string(name) + ", but the surah has one part");
  // Of the two return controls, the one the row does not name must be absent.
  for (std::string_view name : {catalogue::kReturnButton, catalogue::kReturnButton105})
    if (name != row.return_button && find_placed(placed, name))
      lint.problem(where + " has " + std::string(name) + "; its return control is " +
                   std::string(row.return_button));

  if (!row.decoration.empty()) {
    // Kept in front of every gift, so it must let touches through to them.
    if (const Placed* p = need_control(lint, placed, row.decoration, NodeKind::Clip, where))
      if (p->def->touchable)
        lint.problem(where + ": " + std::string(row.decoration) +
                     " stays in front of the gifts and must not take touches");
  }
  // The slot test needs the surah's verse count and picture anchor, so it is skipped when the
  // catalogue has no entry for the row.
  if (surah) check_slots(lint, row, *surah, placed, where);
}

}  // namespace

// Checks the screen's state count and entry label, then walks the layout table, finding each
// surah's state by its label and passing it to check_layout. Without the screen's layout there is
// nothing to look at, and it stops.
void check_surah_screen(Lint& lint) {
  const ClipDef* screen = lint.need_layout(cat::kSurahScreen, "the surah screen");
  if (!screen) return;
  const std::string where(cat::kSurahScreen);
  const int layouts = static_cast<int>(catalogue::kLayoutRows.size());
  // 38 rows ask for 39 states, the extra one being the entry state.
  if (screen->states != layouts + 1)
    lint.problem(where + " has " + std::to_string(screen->states) +
                 " states; it needs an entry state and " + std::to_string(layouts) +
                 " surah layouts");
  // label_state gives 0 for an unknown label, so this one test covers both a missing and a
  // misplaced entry.
  const int entry = label_state(*screen, cat::kEntryState);
  if (entry != 1) lint.problem(where + ": the entry state must be the first, labelled entry");
  // The layouts follow the entry state in catalogue order: surah 1, then 78..114.
  int expected = 2;
  for (const catalogue::SurahLayout& row : catalogue::kLayoutRows) {
    const std::string label = "surah-" + std::to_string(row.surah);
    const int state = label_state(*screen, label);
    if (state == 0) {
      lint.problem(where + ": no label " + label);
    } else {
      // A label in the wrong place is reported, yet its layout is still checked on the state where
      // it really stands.
      if (state != expected)
        lint.problem(where + ": " + label + " is on state " + std::to_string(state) +
                     "; in catalogue order it belongs on state " + std::to_string(expected));
      check_layout(lint, *screen, row, state);
    }
    // Advances even when a label is missing, so one gap does not make the later rows look
    // misplaced: surah 78, the second row, is expected on state 3 either way.
    ++expected;
  }
}

}  // namespace lumisa::lint
