// The summary a grown-up reads after a drop: in the child's language, what was added, how much of
// the voice is real, the verses still missing as runs and the files not used, a screen at most.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "catalogue/languages.h"
#include "platform/scene/layout.h"
#include "platform/scene/stage.h"
#include "platform/storage/asset_pack.h"
#include "shell/import_panel.h"

namespace lumisa::shell {
namespace {

// The summary in `language`, in the words of the real pack.
class Summary {
 public:
  Summary() {
    std::string error;
    pack_ = platform::AssetPack::open(LUMISA_TEST_PACK, error);
    if (!pack_) throw std::runtime_error(error);
    layouts_ = std::make_unique<platform::LayoutLibrary>(*pack_, stage_.setups());
  }
  std::string operator()(const platform::ImportOutcome& outcome, std::string_view language) {
    const catalogue::Language* spoken = catalogue::find_language(language);
    if (!spoken) throw std::runtime_error("no language " + std::string(language));
    layouts_->set_language(std::string(language), spoken->right_to_left);
    return import_summary(outcome, *layouts_);
  }

 private:
  std::unique_ptr<platform::AssetPack> pack_;
  platform::Stage stage_;
  std::unique_ptr<platform::LayoutLibrary> layouts_;
};

platform::ImportOutcome four_verses() {
  platform::ImportOutcome o;
  o.reciter = "Test";
  o.added = 4;
  o.verses = 4;
  o.missing = 567;
  o.missing_ranges = {"001001-001007", "078004", "078006-114006"};
  o.refused = {{"078004.wav", "is not audio in a format the import reads"}};
  return o;
}

TEST(ImportSummary, SaysWhatWasAddedWhatIsMissingAndWhatWasNotUsed) {
  Summary import_summary;
  EXPECT_EQ(import_summary(four_verses(), "en"),
            "Reciter \"Test\": recordings added: 4\n"
            "Test: 4 of 571; the others are tones\n"
            "Verses still missing: 567 (add files named SSSVVV.mp3): \u2066001001-001007, 078004, "
            "078006-114006\u2069\n"
            "Files not used: 1\n"
            "  \u2066078004.wav: is not audio in a format the import reads\u2069");
  const std::string french = import_summary(four_verses(), "fr");
  EXPECT_TRUE(
      french.starts_with("Récitant « Test » : enregistrements ajoutés : 4\n"
                         "Test : 4 sur 571 ; le reste en tonalités\n"))
      << french;
  platform::ImportOutcome whole = four_verses();
  whole.verses = 571;
  whole.missing = 0;
  whole.missing_ranges.clear();
  whole.refused.clear();
  EXPECT_EQ(import_summary(whole, "en"),
            "Reciter \"Test\": recordings added: 4\nTest: 571 of 571 verses\n"
            "Every verse has its recording.");
  platform::ImportOutcome failed;
  failed.error = "Nobody: does not exist";
  EXPECT_EQ(import_summary(failed, "en"), "Nothing was added: Nobody: does not exist");
}

// File names, runs and the import's reasons are kept left to right (an isolate), so that a
// right-to-left sentence does not turn "078004.wav" into ".078004wav".
TEST(ImportSummary, PastAFewRunsAndFilesOnlyTheirNumberIsSaid) {
  Summary import_summary;
  platform::ImportOutcome o = four_verses();
  o.missing_ranges.assign(30, "078001");
  o.refused.assign(9, {"x.mp3", "damaged"});
  const std::string text = import_summary(o, "en");
  EXPECT_NE(text.find("078001, 078001\u2069 and 6 more\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  \u2066x.mp3: damaged\u2069\n  and 3 more"), std::string::npos) << text;
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 4u + 6u + 1u) << "three lines, the heading of the files, six files and the rest";
}

}  // namespace
}  // namespace lumisa::shell
