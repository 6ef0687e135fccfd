/*
 * Expands a part's verses into asset names; both lists share one walk, so an index means the same
 * verse in each.
 */
#include "catalogue/surah_catalogue.h"

#include "catalogue/asset_names.h"

namespace lumisa::catalogue {
namespace {

template <typename NameOf>
std::vector<std::string> list_of(const PartEntry& part, NameOf name_of) {
  std::vector<std::string> names;
  names.reserve(part.list_length());
  for (int index = 0; index < part.list_length(); ++index) {
    // The loop stays within list_length(), so verse_at has a value here. Verses 6..10 after an
    // opening verse give six entries.
    const VerseRef verse = *part.verse_at(index);
    names.push_back(name_of(verse.surah, verse.verse));
  }
  return names;
}

}  // namespace

std::vector<std::string> PartEntry::picture_list() const {
  return list_of(*this, verse_picture_name);
}

std::vector<std::string> PartEntry::recitation_list() const {
  return list_of(*this, recitation_name);
}

std::string PartEntry::tafsir_track() const {
  return tafsir_track_name(surah, number);
}

}  // namespace lumisa::catalogue
