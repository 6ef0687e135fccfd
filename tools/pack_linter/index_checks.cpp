// The index screen: the strip BL with its 38 surah clips, the return and exit buttons, the exit
// panel, the wait clip and the lead hint animation.

#include <algorithm>
#include <cmath>

#include "catalogue/screen_controls.h"
#include "catalogue/selection_table.h"
#include "checks.h"

namespace lumisa::lint {

namespace cat = catalogue;

using platform::NodeKind;

namespace {

constexpr std::string_view kWhere = cat::kIndexScreen;
constexpr int kLeadHintLastState = 237;  // it goes home on its 237th state

// The start of every problem line about one surah's clip, so that the line names both the screen
// and the clip.
std::string clip_where(const catalogue::SelectionRow& row) {
  return std::string(kWhere) + ": " + std::string(row.clip);
}

// The states a clip's labels must give: closed, chosen for one part; closed, opening (eight
// steps), open, closing (nine steps), end for several.
bool check_clip_states(Lint& lint, const catalogue::SelectionRow& row, const ClipDef& clip) {
  // The result tells the caller whether check_snap_view can rely on the labels. A clip for several
  // parts passes with closed 1, opening 2, open 10, closing 11 and end 20.
  const std::string where = clip_where(row);
  auto need = [&](std::string_view label) {
    // label_state gives 0 for a missing label. It is reported here once, and the tests below skip
    // a 0 so as not to complain about it again.
    const int s = label_state(clip, label);
    if (s == 0) lint.problem(where + " has no label " + std::string(label));
    return s;
  };
  const int closed = need("closed");
  if (closed != 0 && closed != 1)
    lint.problem(where + ": its closed state must be its first, not " + std::to_string(closed));
  if (!row.has_parts()) {
    const int chosen = need("chosen");
    if (closed != 0 && chosen != 0 && chosen != closed + 1)
      lint.problem(where + ": its chosen state must follow the closed one");
    // Missing labels alone make this false; a chosen state in the wrong place is reported but
    // still returns true.
    return closed != 0 && chosen != 0;
  }
  const int opening = need("opening");
  const int open = need("open");
  const int closing = need("closing");
  const int end = need("end");
  // The differences below mean nothing with a 0 among them: with opening at 2 and no open label,
  // the animation would be said to have -2 steps.
  if (!closed || !opening || !open || !closing || !end) return false;
  bool good = true;
  // Notes a failure without stopping, so one run lists every label that is out of place.
  auto order = [&](bool ok, const std::string& what) {
    if (!ok) lint.problem(where + ": " + what), good = false;
  };
  order(opening == closed + 1, "its opening animation must follow the closed state");
  order(open - opening == catalogue::kOpeningAnimationSteps,
        "its opening animation has " + std::to_string(open - opening) + " steps, not " +
            std::to_string(catalogue::kOpeningAnimationSteps));
  order(closing == open + 1, "its closing animation must follow the open state");
  order(end - closing == catalogue::kClosingAnimationSteps,
        "its closing animation has " + std::to_string(end - closing) + " steps, not " +
            std::to_string(catalogue::kClosingAnimationSteps));
  return good;
}

// btn1sub0..btn1sub<parts>: buttons of the clip itself, one object through all its states, since
// their click handlers are attached once, at the index set-up. No further sub-button.
void check_sub_buttons(Lint& lint, const catalogue::SelectionRow& row, const ClipDef& clip) {
  const std::string where = clip_where(row);
  // Goes one past the last button: with 3 part buttons, numbers 0 to 3 must be there and number 4
  // must not.
  for (int k = 0; k <= row.part_buttons + 1; ++k) {
    const std::string name = catalogue::sub_button_name(k);
    const ElementDef* found = nullptr;
    // Looks at the clip's direct children, so a button inside a group counts as missing. Of two
    // with the same name, the last is kept.
    for (const ElementDef& e : clip.children)
      if (e.name == name) found = &e;
    if (k > row.part_buttons) {
      if (found)
        lint.problem(where + " has " + name + ", but surah " + std::to_string(row.surah) + " has " +
                     std::to_string(row.part_buttons) + " part buttons");
      continue;
    }
    if (!found) {
      lint.problem(where + " has no button " + name);
      continue;
    }
    if (found->kind != NodeKind::Button) {
      lint.problem(where + ": " + name + " is a " + std::string(platform::kind_name(found->kind)) +
                   ", not a button");
      continue;
    }
    // The one element has to span the whole clip, 1 to 20 in a clip of 20 states. Two of the same
    // name that share the states between them fail, since neither covers them all.
    if (found->from != 1 || span_end(*found, clip) != clip.states)
      lint.problem(where + ": " + name + " must exist in every state of the clip");
    check_touch_size(lint, Placed{found, name, {}}, where);
  }
}

// At the snap position of its surah button, an opened clip and its part buttons are in view.
void check_snap_view(Lint& lint, const catalogue::SelectionRow& row, const ClipDef& clip,
                     const Placed& placed_clip, double strip_x) {
  // A row without a snap position has nothing to check here.
  if (!row.snap) return;
  // A clip for one part has no open state, so its button is measured in state 1.
  const int open = row.has_parts() ? label_state(clip, "open") : 1;
  if (open == 0) return;
  platform::Transform at_snap = placed_clip.to_root;
  // Everything in the strip moves with it, so the clip shifts by the difference. With the strip
  // laid out at 100 and a snap of 400, a clip at 250 comes to 550.
  at_snap.tx += *row.snap - strip_x;
  for (int k = 0; k <= row.part_buttons; ++k) {
    const std::string name = catalogue::sub_button_name(k);
    for (const ElementDef& e : clip.children) {
      if (e.name != name || e.kind != NodeKind::Button) continue;
      const platform::ImageInfo* face = lint.pack.image(e.asset);
      if (!face) continue;
      // Takes the button's place in the open state, not the closed one, first into the clip and
      // then to the screen.
      const platform::Rect box = face_box(at_snap * element_transform(e, open), *face);
      // Allows for rounding: a box starting at x -0.6 passes, one at -1.4 is reported.
      const double slack = 1;
      if (box.x < -slack || box.y < -slack || box.x + box.w > platform::kDesignWidth + slack ||
          box.y + box.h > platform::kDesignHeight + slack)
        lint.problem(clip_where(row) + ": with the strip at " + std::to_string(*row.snap) + ", " +
                     name + " is not all on the screen (its box runs from x " +
                     std::to_string(std::lround(box.x)) + " to " +
                     std::to_string(std::lround(box.x + box.w)) + ")");
    }
  }
}

}  // namespace

// Stops early when the layout, the exit panel's label or the strip is missing, since what follows
// reads them. Other problems are recorded and the checks go on.
void check_index_screen(Lint& lint) {
  const ClipDef* index = lint.need_layout(cat::kIndexScreen, "the index screen");
  if (!index) return;
  const std::string where(kWhere);
  if (label_state(*index, cat::kIndexState) == 0) lint.problem(where + ": no label index");
  // The back key opens the exit panel on the state carrying this label.
  const int state = label_state(*index, cat::kExitPanelLabel);
  if (state == 0) {
    lint.problem(where + ": no label EXitPanel (the back key opens the exit panel there)");
    return;
  }
  // All the controls below are looked up in this one state, so each must exist while the exit
  // panel's label is current.
  const std::vector<Placed> placed = elements_in_state(*index, state, lint.layouts);

  for (std::string_view name : {cat::kIndexReturnButton, cat::kIndexExitButton})
    if (const Placed* p = need_control(lint, placed, name, NodeKind::Button, where))
      check_touch_size(lint, *p, where);

  if (const Placed* panel = need_control(lint, placed, cat::kExitPanel, NodeKind::Clip, where))
    if (const ClipDef* def = clip_of(*panel->def, lint.layouts)) check_exit_panel(lint, *def);

  if (const Placed* wait = need_control(lint, placed, cat::kWaitClip, NodeKind::Clip, where))
    if (const ClipDef* def = clip_of(*wait->def, lint.layouts)) check_wait_clip(lint, *def, where);

  // Found by the symbol it shows, not by an instance name, so renaming the element does not
  // matter.
  const auto hint = std::find_if(placed.begin(), placed.end(), [](const Placed& p) {
    return p.def->kind == NodeKind::Clip && p.def->symbol == cat::kLeadHint;
  });
  if (hint == placed.end()) {
    lint.problem(where + ": no lead hint animation (a clip of " + std::string(cat::kLeadHint) +
                 ")");
  } else if (const ClipDef* def = clip_of(*hint->def, lint.layouts);
             def && def->states < kLeadHintLastState) {
    lint.problem(where + ": the lead hint " + std::string(cat::kLeadHint) + " has " +
                 std::to_string(def->states) + " states; it acts on its 74th and 237th");
  }

  const Placed* strip = find_placed(placed, cat::kStrip);
  if (!strip) {
    lint.problem(where + ": no strip BL");
    return;
  }
  const double strip_x = strip->to_root.tx;
  // The slash limits the match to what is inside the strip. Without it, an element whose path
  // merely begins with the same letters would pass too.
  const std::string in_strip = strip->path + "/";
  double previous_x = 0;
  const catalogue::SelectionRow* previous = nullptr;
  for (const catalogue::SelectionRow& row : catalogue::kSelectionRows) {
    // Both name and path must match, so a clip of the right name elsewhere on the screen does not
    // count.
    const auto it = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) {
      return p.def->name == row.clip && p.path.starts_with(in_strip);
    });
    if (it == placed.end()) {
      lint.problem(where + ": no clip " + std::string(row.clip) + " in the strip BL");
      // With no position for this row, the next one is not compared with anything; the order test
      // resumes from there.
      previous = nullptr;
      continue;
    }
    const ClipDef* clip = clip_of(*it->def, lint.layouts);
    if (!clip) {
      lint.problem(clip_where(row) + " is not a clip");
      previous = nullptr;
      continue;
    }
    const bool states_good = check_clip_states(lint, row, *clip);
    // Runs whatever the labels gave, since it reads the buttons' spans and not the labels. The
    // snap check needs the open state and waits for good ones.
    check_sub_buttons(lint, row, *clip);
    if (states_good) check_snap_view(lint, row, *clip, *it, strip_x);
    // Right to left: surah 1 at the right end, later surahs further left, so that a larger
    // strip x brings them into view.
    const double x = it->to_root.tx;
    // Half a unit of tolerance: after a clip at x 900, one at 900.4 passes and one at 901 is
    // reported.
    if (previous && x > previous_x + 0.5)
      lint.problem(clip_where(row) + " stands right of " + std::string(previous->clip) +
                   "; the strip runs right to left from surah 1");
    // Updated even after a complaint, so each clip is compared with the one just before it and a
    // single misplaced clip does not condemn all that follow.
    previous = &row, previous_x = x;
  }
}

}  // namespace lumisa::lint
