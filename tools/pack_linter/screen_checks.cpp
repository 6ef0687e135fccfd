// The title and help screens, the banners, the exit panel, the wait clip and the animations.

#include <array>

#include "catalogue/asset_inventory.h"
#include "catalogue/asset_names.h"
#include "catalogue/gift_table.h"
#include "catalogue/screen_controls.h"
#include "catalogue/surah_catalogue.h"
#include "checks.h"

namespace lumisa::lint {

namespace cat = catalogue;

using platform::NodeKind;

namespace {

constexpr std::string_view kFlowerClip = "FLOWER";

// True when a clip of that name with more than one state sits somewhere below `children`. The
// search goes down through child lists and inline clips; a clip that only names a symbol is
// resolved when its own name matches, but is not searched inside. Within one list the first clip
// of that name settles the answer, so a still one ends the search of that list.
bool holds_clip_named(const std::vector<ElementDef>& children, std::string_view name,
                      const LayoutSet& layouts, int depth = 0) {
  if (depth > 12) return false;
  for (const ElementDef& e : children) {
    if (e.kind == NodeKind::Clip && e.name == name) {
      const ClipDef* inner = clip_of(e, layouts);
      return inner && inner->states > 1;
    }
    if (holds_clip_named(e.children, name, layouts, depth + 1)) return true;
    if (e.clip && holds_clip_named(e.clip->children, name, layouts, depth + 1)) return true;
  }
  return false;
}

// A control that code wires once and expects on every one of `states`: one element whose span
// covers them all, so that it stays the same object.
void need_lasting_control(Lint& lint, const ClipDef& clip, std::string_view name, NodeKind kind,
                          int first, int last, std::string_view where, std::string_view why) {
  // Kept in a named vector because `p` points into it and is still compared in the loop below.
  const std::vector<Placed> at_first = elements_in_state(clip, first, lint.layouts);
  const Placed* p = need_control(lint, at_first, name, kind, where);
  if (!p) return;
  if (kind == NodeKind::Button) check_touch_size(lint, *p, where);
  for (int s = first + 1; s <= last; ++s) {
    const std::vector<Placed> at_s = elements_in_state(clip, s, lint.layouts);
    const Placed* q = find_placed(at_s, name);
    // Compares definitions, not names: two elements of the same name, one on states 1 to 4 and the
    // next on 5 to 9, look alike on the screen but are two objects, and fail at state 5.
    if (!q || q->def != p->def) {
      lint.problem(std::string(where) + ": " + std::string(name) + " must be one control from " +
                   "state " + std::to_string(first) + " to " + std::to_string(last) + " (" +
                   std::string(why) + ")");
      // One line per control is enough; the remaining states would most likely repeat it.
      return;
    }
  }
}

// True when some picture exists on `state` and on no other state.
bool has_own_picture(const ClipDef& clip, int state) {
  // Looks at the clip's direct children only, so a picture inside a group does not count. An open
  // span ends on the clip's last state: in a clip of 10, a picture from 10 with `to` 0 is state
  // 10's own, while one from 9 with `to` 0 covers two states and belongs to neither.
  for (const ElementDef& e : clip.children)
    if (e.kind == NodeKind::Picture && e.from == state && span_end(e, clip) == state) return true;
  return false;
}

// Tells a missing label (0) from one on the wrong state, so that the line says which of the two to
// mend.
void need_label(Lint& lint, const ClipDef& clip, std::string_view label, int state,
                std::string_view where) {
  const int at = label_state(clip, label);
  if (at == 0) {
    lint.problem(std::string(where) + ": no label " + std::string(label));
  } else if (at != state) {
    lint.problem(std::string(where) + ": label " + std::string(label) + " is on state " +
                 std::to_string(at) + ", not " + std::to_string(state));
  }
}

}  // namespace

void check_animations(Lint& lint) {
  // The stars are held to the same rule as the gifts, so their name joins the list.
  std::vector<std::string> animations = catalogue::asset_names_of(catalogue::AssetKind::kGift);
  animations.emplace_back(catalogue::kStarsAsset);
  for (const std::string& name : animations) {
    const auto it = lint.layouts.find(name);
    if (it == lint.layouts.end()) continue;  // reported by the catalogue check
    if (it->second->states < 2) lint.problem(name + " has one state: an animation needs several");
  }
  if (const auto stars = lint.layouts.find(catalogue::kStarsAsset); stars != lint.layouts.end()) {
    // The recitation only puts the stars on the screen; they must play by themselves.
    if (!stars->second->autoplay)
      lint.problem(std::string(catalogue::kStarsAsset) + " must play by itself (autoplay)");
  }
  // Where a tap animates the gift's inner FLOWER, the gifts drawn for that surah hold one.
  for (const catalogue::GiftId& id : catalogue::all_gift_ids()) {
    const catalogue::SurahEntry* surah = catalogue::SurahCatalogue::find(id.surah);
    if (!surah || !surah->tap_animates_flower) continue;
    const std::string name = catalogue::gift_name(id.surah, id.number);
    const auto it = lint.layouts.find(name);
    if (it == lint.layouts.end()) continue;
    // Searches the gift's children, not the gift itself: the clip that the tap starts is one
    // placed inside it.
    if (!holds_clip_named(it->second->children, kFlowerClip, lint.layouts))
      lint.problem("gift " + name + " needs an inner animated clip FLOWER: surah " +
                   std::to_string(id.surah) + " starts it when the gift is tapped");
  }
}

void check_title_screen(Lint& lint) {
  const ClipDef* title = lint.need_layout(cat::kTitleScreen, "the title screen");
  if (!title) return;
  const std::string where(cat::kTitleScreen);
  // Noted without stopping, since the controls below are looked up on the title state and don't
  // depend on this label.
  if (label_state(*title, cat::kStartupState) == 0) lint.problem(where + ": no label startup");
  const int state = label_state(*title, cat::kTitleState);
  // Without the label there is no state to look the buttons up on; stopping here leaves one line
  // instead of a missing-button line for each of the four.
  if (state == 0) {
    lint.problem(where + ": no label title");
    return;
  }
  const std::vector<Placed> placed = elements_in_state(*title, state, lint.layouts);
  for (std::string_view name :
       {cat::kStartButton, cat::kHelpButton, cat::kOurAppsButton, cat::kTitleExitButton})
    if (const Placed* p = need_control(lint, placed, name, NodeKind::Button, where + ", title"))
      check_touch_size(lint, *p, where);
}

void check_help_screen(Lint& lint) {
  constexpr int kPages = 9;
  const ClipDef* help = lint.need_layout(cat::kHelpScreen, "the help screen");
  if (!help) return;
  const std::string where(cat::kHelpScreen);
  // Nine pages and the state past them make 10. With another count the page numbers no longer
  // match the states, so the checks below would only add lines that follow from this one.
  if (help->states != kPages + 1) {
    lint.problem(where + " has " + std::to_string(help->states) +
                 " states; it needs nine pages and a state past the last");
    return;
  }
  for (int page = 1; page <= kPages; ++page) {
    need_label(lint, *help, "page-" + std::to_string(page), page, where);
    if (!has_own_picture(*help, page))
      lint.problem(where + ": page-" + std::to_string(page) + " shows no page of its own");
  }
  // The state past the last page is number 10. It needs its label but no picture of its own, and
  // the buttons below have to last only to page 9.
  need_label(lint, *help, cat::kPastLastPage, kPages + 1, where);
  for (std::string_view name :
       {cat::kHelpReturnButton, cat::kHelpNextButton, cat::kHelpPreviousButton})
    need_lasting_control(lint, *help, name, NodeKind::Button, 1, kPages, where,
                         "it is wired once, on page 1");
}

void check_banners(Lint& lint) {
  for (const catalogue::BannerKind& b : catalogue::kBanners) {
    const ClipDef* banner = lint.need_layout(b.symbol, "the cross-promotion banners");
    if (!banner) continue;
    const std::string where(b.symbol);
    // Entry n is shown on state n, so the counts must agree before single entries are looked at. A
    // wrong count ends the work on this banner only; the loop goes on with the next.
    if (banner->states != b.entries) {
      lint.problem(where + " has " + std::to_string(banner->states) + " states; it needs one " +
                   "per entry, " + std::to_string(b.entries));
      continue;
    }
    for (int entry = 1; entry <= b.entries; ++entry)
      if (!has_own_picture(*banner, entry))
        lint.problem(where + ": entry " + std::to_string(entry) + " has no picture of its own");
    // The button has to be the same element on each entry, or the handler registered on state 1
    // would not be on the button that a later entry shows.
    need_lasting_control(lint, *banner, b.button, NodeKind::Button, 1, b.entries, where,
                         "its press handler is registered on the first state");
  }
}

void check_exit_panel(Lint& lint, const ClipDef& panel) {
  const std::string where(cat::kExitPanel);
  // The controls are looked up on the set-up state, so a panel without a second state ends here
  // with one line.
  if (panel.states < 2) {
    lint.problem(where + " has one state; its set-up runs on its second");
    return;
  }
  const std::vector<Placed> placed =
      elements_in_state(panel, cat::kExitPanelSetupState, lint.layouts);
  // The names are gathered by the kind they must have, then checked list by list. Each promo slot
  // k adds one name to each list: a button to `buttons`, a caption to `texts` and a placeholder to
  // `boxes`.
  std::vector<std::string> buttons{std::string(cat::kYesButton), std::string(cat::kNoButton),
                                   std::string(cat::kPanelOurAppsButton)};
  std::vector<std::string> texts, boxes;
  for (int k = 1; k <= cat::kPromoSlots; ++k) {
    buttons.push_back(cat::promo_slot_control(cat::kSlotArrowPrefix, k, cat::kSlotBoxSuffix));
    texts.push_back(cat::promo_slot_control(cat::kSlotTextPrefix, k));
    boxes.push_back(cat::promo_slot_control(cat::kSlotBoxPrefix, k, cat::kSlotBoxSuffix));
  }
  buttons.emplace_back(cat::kPanelHint);
  texts.emplace_back(cat::kInfoBox);
  for (const std::string& name : buttons)
    if (const Placed* p = need_control(lint, placed, name, NodeKind::Button, where))
      check_touch_size(lint, *p, where);
  for (std::string_view name : {cat::kPlayHand, cat::kBoyMovie, cat::kFollowUpHint})
    need_control(lint, placed, name, NodeKind::Clip, where);
  for (const std::string& name : texts) need_control(lint, placed, name, NodeKind::Text, where);
  // A downloaded image is stretched over its slot's box, so the box must have a size.
  for (const std::string& name : boxes) {
    // Looked up with find_placed rather than need_control, because two kinds will do here: a
    // picture or a button.
    const Placed* p = find_placed(placed, name);
    if (!p) {
      lint.problem(where + ": no placeholder " + std::string(name));
    } else if (p->def->kind != NodeKind::Picture && p->def->kind != NodeKind::Button) {
      lint.problem(where + ": placeholder " + std::string(name) + " is a " +
                   std::string(platform::kind_name(p->def->kind)) +
                   "; it must be a picture, whose box the slot's image fills");
    }
  }
  if (const Placed* hint = find_placed(placed, cat::kFollowUpHint)) {
    // `follow` is null when the element has neither an inline clip nor a known symbol; the length
    // is then not judged. The count must be at least 201, since state 200 may not be the last.
    const ClipDef* follow = clip_of(*hint->def, lint.layouts);
    // It shows the hint button again on its 200th state and plays on to its last.
    if (follow && follow->states <= 200)
      lint.problem(where + ": h1nt1xxx2 has " + std::to_string(follow->states) +
                   " states; it needs more than 200");
  }
}

void check_wait_clip(Lint& lint, const ClipDef& wait, std::string_view where) {
  const std::string w(where);
  // A clip of 27 states is just long enough; the 27th may be its last.
  if (wait.states < 27)
    lint.problem(w + ": waitPanelS has " + std::to_string(wait.states) +
                 " states; it shows the banner on its 27th");
  // Only the presence of the labels counts, on whatever state they stand.
  for (std::string_view label : {cat::kWaitRestLabel, cat::kWaitPlayLabel})
    if (label_state(wait, label) == 0)
      lint.problem(w + ": waitPanelS has no label " + std::string(label));
}

}  // namespace lumisa::lint
