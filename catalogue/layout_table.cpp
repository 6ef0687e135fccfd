/*
 * Turns a layout row into the marker and button names its layout must hold.
 */
#include "catalogue/layout_table.h"

namespace lumisa::catalogue {

std::string marker_name(int index) {
  return std::string(kMarkerPrefix) + std::to_string(index);
}

std::vector<std::string> slot_marker_names(const SurahLayout& layout) {
  std::vector<std::string> names;
  // last_marker is an index, not a count: 3 gives four names.
  for (int index = 0; index <= layout.last_marker; ++index) names.push_back(marker_name(index));
  // Must come last: in surah 1 it becomes entry 7, after position0..position6.
  if (layout.has_bsm_marker) names.emplace_back(kOpeningVerseMarker);
  return names;
}

std::vector<std::string_view> required_buttons(const SurahLayout& layout) {
  std::vector<std::string_view> buttons{kAgainButton};
  if (layout.has_part_buttons) {
    buttons.push_back(kNextPartButton);
    buttons.push_back(kPreviousPartButton);
  }
  buttons.push_back(kTafsirButton);
  buttons.push_back(kBookButton);
  // A view, not a copy: the row's text must outlive the result.
  buttons.push_back(layout.return_button);
  return buttons;
}

}  // namespace lumisa::catalogue
