// The verse text data file (assets/text/surahs.json), checked against the
// part table so that the two can never disagree silently.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "part_ranges.h"

namespace lumisa::pack {

struct VerseText {
  int number = 0;
  std::string arabic;  // as stored: the open tanween is mapped only when shaping
  int letters = 0;     // Arabic letters, marks not counted; drives placeholder lengths
};

struct SurahText {
  int number = 0;
  std::vector<VerseText> verses;
  const SurahParts* parts = nullptr;
};

// Reads and checks the data file. With `only` empty every surah of the part
// table must be there; otherwise just the listed ones are read and required.
// Throws SourceError naming the file on anything missing or malformed.
std::vector<SurahText> load_surah_text(const std::filesystem::path& file,
                                       std::span<const int> only);

// Number of Arabic letters (not marks, not spaces) in UTF-8 text.
int count_arabic_letters(std::string_view utf8);

}  // namespace lumisa::pack
