// Shared by the catalogue tests: asset names formatted independently of asset_names.cpp (the
// oracle), every part of the catalogue for the tables of cases, and a readable parameter print.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/surah_catalogue.h"

namespace lumisa::catalogue {

inline void PrintTo(const PartEntry& part, std::ostream* out) {
  *out << "surah " << part.surah << " part " << part.number << " (verses " << part.verses.first
       << "-" << part.verses.last << ")";
}

namespace test_support {

inline std::string format_name(const char* format, int a, int b) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

inline std::string picture(int surah, int verse) {
  return format_name("P%03d%03d", surah, verse);
}
inline std::string recitation(int surah, int verse) {
  return format_name("_%03d%03d", surah, verse);
}
inline std::string track(int surah, int part) {
  return format_name("T_%03d_%02d", surah, part);
}
inline std::string gift(int surah, int number) {
  return format_name("G%03d%03d", surah, number);
}

inline std::vector<PartEntry> every_part() {
  std::vector<PartEntry> parts;
  for (const SurahEntry& surah : SurahCatalogue::surahs())
    for (int part = 1; part <= surah.part_count; ++part) parts.push_back(*surah.part(part));
  return parts;
}

// "S078_P2"
template <typename ParamInfo>
std::string part_label(const ParamInfo& info) {
  return format_name("S%03d_P%d", info.param.surah, info.param.number);
}

}  // namespace test_support
}  // namespace lumisa::catalogue
