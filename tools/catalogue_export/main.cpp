// Prints the catalogue's figures that the artwork script draws for, as JSON: the languages, the
// surahs with their parts and index buttons, and each surah layout's markers. The build writes
// it to catalogue.json in the build folder; tools/gen reads that, never a copy of the tables.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue/languages.h"
#include "catalogue/layout_table.h"
#include "catalogue/surah_catalogue.h"

namespace {

nlohmann::ordered_json catalogue_json() {
  using nlohmann::ordered_json;
  namespace cat = lumisa::catalogue;
  ordered_json languages = ordered_json::array();
  for (const cat::Language& l : cat::kLanguages) {
    languages.push_back({{"code", std::string(l.code)},
                         {"name", std::string(l.name)},
                         {"english_name", std::string(l.english_name)},
                         {"right_to_left", l.right_to_left},
                         {"text_font", std::string(l.text_font)}});
  }
  ordered_json surahs = ordered_json::array();
  for (const cat::SurahEntry& s : cat::SurahCatalogue::surahs()) {
    ordered_json parts = ordered_json::array();
    for (int p = 0; p < s.part_count; ++p)
      parts.push_back(
          {s.parts[static_cast<size_t>(p)].first, s.parts[static_cast<size_t>(p)].last});
    surahs.push_back({{"number", s.number},
                      {"index_button", std::string(s.index_button)},
                      {"verse_count", s.verse_count},
                      {"parts", parts}});
  }
  ordered_json layouts = ordered_json::array();
  for (const cat::SurahLayout& l : cat::kLayoutRows) {
    layouts.push_back({{"surah", l.surah},
                       {"last_marker", l.last_marker},
                       {"bsm_marker", l.has_bsm_marker},
                       {"slot_count", l.slot_count},
                       {"part_count", l.part_count}});
  }
  return {{"languages", languages}, {"surahs", surahs}, {"layouts", layouts}};
}

}  // namespace

int main() {
  std::cout << catalogue_json().dump(2) << "\n";
  return std::cout.good() ? 0 : 1;
}
