#pragma once

// The languages of every word the app shows outside the verses. English is the layouts' own; the
// others come from the translations the layouts carry (the words the code writes too: the
// CodeWords layout, catalogue/code_words.h) and the pictures drawn for them (NAME_CODE). The
// artwork script reads this list as the build exports it (tools/catalogue_export).

#include <array>
#include <optional>
#include <string_view>

namespace lumisa::catalogue {

struct Language {
  std::string_view code;          // ISO 639-1
  std::string_view name;          // in the language itself, as the parents' corner offers it
  std::string_view english_name;  // as --help and the manual page list it
  bool right_to_left;
  // The face its texts are set in ("sans" or "arabic", as a layout's text names it): Urdu's
  // letters ہ ے and its full stop ۔ are in Amiri, not in the sans face.
  std::string_view text_font = "sans";
  // The least size its translated texts are drawn at, whatever their layout asks: the bodies of
  // Arabic letters (in the sans face, and Urdu's in Amiri) are smaller than Latin ones at one
  // size, and at 14 would read smaller than Latin words at 14.
  double least_text_size = 14;
};

// A stored choice is a place in this list: new languages go at its end.
inline constexpr std::array<Language, 6> kLanguages{{
    {"en", "English", "English", false},
    {"ar", "العربية", "Arabic", true, "sans", 16},
    {"fr", "Français", "French", false},
    {"ur", "اردو", "Urdu", true, "arabic", 18},
    {"tr", "Türkçe", "Turkish", false},
    {"id", "Bahasa Indonesia", "Indonesian", false},
}};

constexpr const Language* find_language(std::string_view code) {
  for (const Language& l : kLanguages)
    if (l.code == code) return &l;
  return nullptr;
}

// The language a locale name asks for ("ar_EG.UTF-8" -> ar, "fr" -> fr), if the app speaks it.
constexpr const Language* language_of_locale(std::string_view locale) {
  const size_t end = locale.find_first_of("_.@");
  return find_language(locale.substr(0, end == std::string_view::npos ? locale.size() : end));
}

}  // namespace lumisa::catalogue
