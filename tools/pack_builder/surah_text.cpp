/*
 * Turns the JSON verse file into checked surah records, each holding its numbered verses, their
 * letter counts and a pointer to the catalogue entry that divides it into parts. Loading parses
 * the document, validates each wanted surah into a map keyed by number, then walks the catalogue
 * to emit the results, so their order comes from the catalogue and not from the file. Letter
 * counting runs on a small UTF-8 decoder that steps through the text by index. Problems found in
 * the data are thrown as SourceError with the surah or verse in the message, and the first one
 * ends the load.
 */
#include "surah_text.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "source_error.h"

namespace lumisa::pack {
namespace {

using nlohmann::json;

// Decodes one UTF-8 code point at text[i], advancing i; returns U+FFFD for
// a malformed sequence (it then counts as no letter).
char32_t next_code_point(std::string_view text, std::size_t& i) {
  // Going through unsigned char matters: where plain char is signed, bytes from 0x80 up would turn
  // negative and break the comparisons below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text uses up what is left, which ends the caller's loop.
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    i = text.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = byte(i + static_cast<std::size_t>(k));
    // Only the lead byte is skipped here, so a valid character right after a broken one is still
    // decoded.
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: D8 A8 gives 0x18, then 0x18 << 6 | 0x28 = U+0628.
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// The returned reference points into the parsed document, so it must not outlive it.
const json& require(const json& object, const char* key, const std::filesystem::path& file,
                    const std::string& where) {
  if (!object.is_object() || !object.contains(key)) {
    throw SourceError(file, where + ": missing \"" + key + "\"");
  }
  return object.at(key);
}

int require_int(const json& object, const char* key, const std::filesystem::path& file,
                const std::string& where) {
  const json& v = require(object, key, file, where);
  if (!v.is_number_integer()) throw SourceError(file, where + ": \"" + key + "\" is not a number");
  return v.get<int>();
}

}  // namespace

// For example, beh, kasra, seen, sukun, meem, kasra counts as 3, because the marks U+0650 and
// U+0652 fall between the second and third ranges.
int count_arabic_letters(std::string_view utf8) {
  int letters = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    // Hamza and the letters, the superscript alef (a spoken long vowel) and
    // the extended letters; the harakat, Quranic marks and tatweel are not.
    if ((cp >= 0x0621 && cp <= 0x063A) || (cp >= 0x0641 && cp <= 0x064A) ||
        (cp >= 0x0670 && cp <= 0x06D3)) {
      ++letters;
    }
  }
  return letters;
}

std::vector<SurahText> load_surah_text(const std::filesystem::path& file,
                                       std::span<const int> only) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SourceError(file, "cannot be read");
  // Without exceptions a syntax error yields a discarded value, which can then be reported with
  // the file's name.
  json doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) throw SourceError(file, "is not valid JSON");
  const json& surahs = require(doc, "surahs", file, "top level");
  if (!surahs.is_array()) throw SourceError(file, "\"surahs\" is not a list");

  std::map<int, SurahText> found;
  for (const json& s : surahs) {
    const int number = require_int(s, "number", file, "a surah");
    const std::string where = "surah " + std::to_string(number);
    const SurahParts* parts = find_surah_parts(number);
    // This comes before the filter, so an unknown surah stops the load even when it was not asked
    // for.
    if (parts == nullptr) throw SourceError(file, where + " is not one the app teaches");
    if (!only.empty() && std::find(only.begin(), only.end(), number) == only.end()) continue;
    if (found.contains(number)) throw SourceError(file, where + " appears twice");

    const json& verses = require(s, "verses", file, where);
    if (!verses.is_array()) throw SourceError(file, where + ": \"verses\" is not a list");
    const int count = require_int(s, "verse_count", file, where);
    const int last_in_parts = part_ranges(*parts).back().last;
    // Three numbers must agree: the verses listed, the stated verse_count and the last verse of
    // the last part.
    if (count != static_cast<int>(verses.size()) || count != last_in_parts) {
      throw SourceError(file, where + " has " + std::to_string(verses.size()) +
                                  " verses (verse_count " + std::to_string(count) +
                                  "), but its parts end at verse " + std::to_string(last_in_parts));
    }

    SurahText text;
    text.number = number;
    text.parts = parts;
    for (const json& v : verses) {
      VerseText verse;
      verse.number = require_int(v, "number", file, where + ", a verse");
      const std::string vwhere = where + ", verse " + std::to_string(verse.number);
      // Numbers must run 1, 2, 3 without gaps or repeats, so verse n sits at index n - 1.
      if (verse.number != static_cast<int>(text.verses.size()) + 1) {
        throw SourceError(file, vwhere + " is out of order");
      }
      const json& arabic = require(v, "arabic", file, vwhere);
      if (!arabic.is_string()) throw SourceError(file, vwhere + ": \"arabic\" is not text");
      verse.arabic = arabic.get<std::string>();
      verse.letters = count_arabic_letters(verse.arabic);
      if (verse.letters == 0) throw SourceError(file, vwhere + " has no Arabic letters");
      text.verses.push_back(std::move(verse));
    }
    found.emplace(number, std::move(text));
  }

  std::vector<SurahText> result;
  for (const SurahParts& parts : all_surah_parts()) {
    const bool wanted =
        only.empty() || std::find(only.begin(), only.end(), parts.number) != only.end();
    if (!wanted) continue;
    auto it = found.find(parts.number);
    // A surah that is wanted but absent from the file is noticed only here.
    if (it == found.end()) {
      throw SourceError(file, "surah " + std::to_string(parts.number) + " is missing");
    }
    result.push_back(std::move(it->second));
  }
  return result;
}

}  // namespace lumisa::pack
