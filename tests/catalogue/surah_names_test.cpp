// The Arabic names the code writes, held against the verse text file they come from.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue/surah_catalogue.h"
#include "catalogue/surah_names.h"

namespace lumisa::catalogue {
namespace {

// Loads the verse text file into a map keyed by surah number, then compares each catalogue entry's
// name with it, so a spelling changed on one side alone fails.
TEST(SurahNames, EverySurahAsTheTextFileSpellsIt) {
  std::ifstream in(LUMISA_SOURCE_ASSETS "/text/surahs.json");
  ASSERT_TRUE(in) << "the verse text file";
  const nlohmann::json text = nlohmann::json::parse(in);
  std::map<int, std::string> file;
  for (const auto& surah : text.at("surahs"))
    file[surah.at("number").get<int>()] = surah.at("name_arabic").get<std::string>();
  // A repeated number overwrites its earlier entry, so duplicates also show up here as a short
  // count.
  ASSERT_EQ(file.size(), 38u);
  for (const SurahEntry& surah : SurahCatalogue::surahs()) {
    SCOPED_TRACE(surah.number);
    EXPECT_EQ(arabic_name(surah.number), file.at(surah.number));
  }
  // Catches a misspelling of this name shared by file and code.
  EXPECT_EQ(arabic_name(78), "النبإ") << "spelled out here too";
  EXPECT_TRUE(arabic_name(2).empty());
}

}  // namespace
}  // namespace lumisa::catalogue
