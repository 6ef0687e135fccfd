/*
 * Builds sub-button and handler names from a clip's row, choosing the handler's form by whether
 * the clip has part buttons.
 */
#include "catalogue/selection_table.h"

namespace lumisa::catalogue {
namespace {

constexpr std::string_view kClipPrefix = "mainBtn";

// The clip must start with the prefix, as only its length is cut: mainBtn12 gives 12.
std::string_view clip_number(const SelectionRow& row) {
  return row.clip.substr(kClipPrefix.size());
}

}  // namespace

std::string sub_button_name(int sub_button) {
  return std::string(kSubButtonPrefix) + std::to_string(sub_button);
}

std::string sub_button_handler_name(const SelectionRow& row, int sub_button) {
  if (sub_button < 0 || sub_button >= row.sub_button_count()) return {};
  if (!row.has_parts()) return "F_" + std::string(row.clip);
  return "F_btn" + std::string(clip_number(row)) + "sub" + std::to_string(sub_button);
}

}  // namespace lumisa::catalogue
