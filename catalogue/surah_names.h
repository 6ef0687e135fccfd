// The surahs' names in Arabic, as the verse text file (assets/text/surahs.json) spells them, for
// the words the code writes itself (the tafsir card's title). The index and the surah screens draw
// the names into their pictures from that file; a test holds this table against it.
#pragma once

#include <array>
#include <string_view>

namespace lumisa::catalogue {

struct SurahName {
  int surah;
  std::string_view arabic;
};

// clang-format off
inline constexpr std::array<SurahName, 38> kSurahNames{{
    {1, "الفاتحة"},
    {78, "النبإ"},
    {79, "النازعات"},
    {80, "عبس"},
    {81, "التكوير"},
    {82, "الإنفطار"},
    {83, "المطففين"},
    {84, "الإنشقاق"},
    {85, "البروج"},
    {86, "الطارق"},
    {87, "الأعلى"},
    {88, "الغاشية"},
    {89, "الفجر"},
    {90, "البلد"},
    {91, "الشمس"},
    {92, "الليل"},
    {93, "الضحى"},
    {94, "الشرح"},
    {95, "التين"},
    {96, "العلق"},
    {97, "القدر"},
    {98, "البينة"},
    {99, "الزلزلة"},
    {100, "العاديات"},
    {101, "القارعة"},
    {102, "التكاثر"},
    {103, "العصر"},
    {104, "الهمزة"},
    {105, "الفيل"},
    {106, "قريش"},
    {107, "الماعون"},
    {108, "الكوثر"},
    {109, "الكافرون"},
    {110, "النصر"},
    {111, "المسد"},
    {112, "الإخلاص"},
    {113, "الفلق"},
    {114, "الناس"},
}};
// clang-format on

// Empty for a number that is not one of the app's surahs.
constexpr std::string_view arabic_name(int surah) {
  for (const SurahName& n : kSurahNames)
    if (n.surah == surah) return n.arabic;
  return {};
}

}  // namespace lumisa::catalogue
