#include "catalogue/asset_names.h"

#include <cassert>

namespace lumisa::catalogue {
namespace {

// Pads to at least `width` digits. A wider number is written in full rather than cut, so that a
// wrong number shows up as a missing asset instead of silently naming another one.
std::string& append_padded(std::string& out, int value, int width) {
  assert(value >= 0);
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  return out += digits;
}

std::string name_of(std::string_view prefix, int surah, std::string_view separator, int number,
                    int number_width) {
  std::string name(prefix);
  append_padded(name, surah, 3) += separator;
  return append_padded(name, number, number_width);
}

}  // namespace

std::string verse_picture_name(int surah, int verse) {
  return name_of("P", surah, "", verse, 3);
}

std::string recitation_name(int surah, int verse) {
  return name_of("_", surah, "", verse, 3);
}

std::string tafsir_track_name(int surah, int part) {
  return name_of("T_", surah, "_", part, 2);
}

std::string gift_name(int surah, int number) {
  return name_of("G", surah, "", number, 3);
}

}  // namespace lumisa::catalogue
