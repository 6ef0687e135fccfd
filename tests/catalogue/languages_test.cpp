#include "catalogue/languages.h"

#include <gtest/gtest.h>

namespace lumisa::catalogue {
namespace {

// A locale name is language[_territory][.codeset][@modifier] (POSIX); the language is what comes
// before whichever of the three follows it first. "C" and "POSIX" name no language, and neither
// does a longer code that merely begins with one the app speaks.
TEST(LanguageOfLocale, IsThePartBeforeTerritoryCodesetOrModifier) {
  const struct {
    const char* locale;
    const char* language;  // nullptr: none that the app speaks
  } cases[] = {
      {"ar_EG.UTF-8@latin", "ar"},
      {"ar_EG.UTF-8", "ar"},
      {"ar_EG@latin", "ar"},
      {"ar.UTF-8@latin", "ar"},
      {"ar@latin", "ar"},
      {"fr.UTF-8", "fr"},
      {"fr_CA", "fr"},
      {"ur_PK", "ur"},
      {"ur_PK.UTF-8", "ur"},
      {"tr", "tr"},
      {"tr_TR.ISO-8859-9", "tr"},
      {"id_ID", "id"},
      {"en_GB.UTF-8", "en"},
      {"C", nullptr},
      {"C.UTF-8", nullptr},
      {"POSIX", nullptr},
      {"", nullptr},
      {"de_DE.UTF-8", nullptr},
      {"fra_FR", nullptr},
      {"arn_CL", nullptr},
      {"_EG", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const Language* found = language_of_locale(c.locale);
    EXPECT_EQ(found ? found->code : "none", c.language ? c.language : "none");
  }
}

}  // namespace
}  // namespace lumisa::catalogue
