/*
 * Puts the course and the result of an import into words and shows them on one text panel in the
 * stage's overlay. The progress, message and summary calls each end in show, which makes the panel
 * on first use, reuses it afterwards and keeps in closes_ whether a tap may take it off.
 * import_summary builds its text from the outcome and the language's words, with fill_words
 * setting names and counts into them.
 */
#include "shell/import_panel.h"

#include "catalogue/code_words.h"
#include "catalogue/surah_catalogue.h"
#include "platform/scene/stage.h"
#include "shell/parents_screen.h"
#include "state/code_words.h"

namespace lumisa::shell {

namespace {
constexpr double kPanelW = 760;
constexpr double kPanelH = 330;
// A screen or less: so many runs of missing verses and files not used are listed.
constexpr size_t kRangesShown = 24;
constexpr size_t kRefusedShown = 6;

// File names, runs and the import's own words read left to right, also inside a sentence of a
// right-to-left language (a left-to-right isolate).
std::string left_to_right(const std::string& text) {
  // U+2066 opens the isolate and U+2069 closes it; without the second, it would run on to the end
  // of the paragraph.
  return "\u2066" + text + "\u2069";
}
}  // namespace

// With added = "12", "{added} new" becomes "12 new". Values are applied in list order, and a mark
// without a value stays in the text as written.
std::string fill_words(std::string_view words,
                       std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string out(words);
  for (const auto& [mark, value] : values) {
    const std::string braced = "{" + std::string(mark) + "}";
    // The search resumes behind the inserted value, so a value that holds its own mark is not
    // replaced again without end.
    for (size_t at = out.find(braced); at != std::string::npos;
         at = out.find(braced, at + value.size()))
      out.replace(at, braced.size(), value);
  }
  return out;
}

std::string import_summary(const platform::ImportOutcome& outcome,
                           platform::LayoutLibrary& layouts) {
  const auto words = [&layouts](std::string_view key) { return state::code_words(layouts, key); };
  const auto n = [](size_t k) { return std::to_string(k); };
  std::string text;
  if (!outcome.error.empty()) {
    text = fill_words(words(catalogue::kImportFailedWords), {{"error", outcome.error}});
  } else {
    text =
        fill_words(words(catalogue::kImportAddedWords),
                   {{"name", outcome.reciter}, {"added", n(static_cast<size_t>(outcome.added))}});
    const int total = catalogue::SurahCatalogue::total_verses();
    const std::string_view real =
        outcome.verses == total ? catalogue::kVoiceAllRealWords : catalogue::kVoicePartlyRealWords;
    text += "\n" + fill_words(words(real), {{"name", outcome.reciter},
                                            {"verses", std::to_string(outcome.verses)},
                                            {"total", std::to_string(total)}});
    if (outcome.missing == 0) {
      text += "\n" + words(catalogue::kImportNoneMissingWords);
    } else {
      std::string ranges;
      // Of 30 runs, 24 are listed and 6 counted as more. That count is of runs, while
      // outcome.missing below counts verses.
      const size_t shown = std::min(outcome.missing_ranges.size(), kRangesShown);
      for (size_t i = 0; i < shown; ++i) ranges += (i ? ", " : "") + outcome.missing_ranges[i];
      // The isolate is closed before the "more" words are added, so those keep the direction of
      // their own language.
      ranges = left_to_right(ranges);
      if (shown < outcome.missing_ranges.size())
        ranges += " " + fill_words(words(catalogue::kImportMoreWords),
                                   {{"count", n(outcome.missing_ranges.size() - shown)}});
      text += "\n" +
              fill_words(words(catalogue::kImportMissingWords),
                         {{"count", n(static_cast<size_t>(outcome.missing))}, {"ranges", ranges}});
    }
  }
  // Outside the branches above, so the files not used are named after a failed import as well.
  if (!outcome.refused.empty()) {
    text += "\n" + fill_words(words(catalogue::kImportRefusedWords),
                              {{"count", n(outcome.refused.size())}});
    const size_t shown = std::min(outcome.refused.size(), kRefusedShown);
    for (size_t i = 0; i < shown; ++i)
      text += "\n  " + left_to_right(outcome.refused[i].file + ": " + outcome.refused[i].reason);
    if (shown < outcome.refused.size())
      text += "\n  " + fill_words(words(catalogue::kImportMoreWords),
                                  {{"count", n(outcome.refused.size() - shown)}});
  }
  return text;
}

ImportPanel::~ImportPanel() {
  // The click handler holds `this`, so the panel must not stay on the overlay once this object is
  // gone.
  if (panel_ && panel_->parent()) panel_->remove_from_parent();
}

void ImportPanel::show_progress(size_t done, size_t total) {
  // A total of 0 means that the count is not known yet; returning here also keeps the division
  // below from dividing by zero.
  if (total == 0) {
    show(state::code_words(sv_.layouts, catalogue::kImportReadingWords), false);
    return;
  }
  // Multiplied first, because done / total would be 0 until the end: 37 of 200 gives 3700 / 200 =
  // 18, rounded down.
  const size_t percent = done * 100 / total;
  show(fill_words(state::code_words(sv_.layouts, catalogue::kImportProgressWords),
                  {{"done", std::to_string(done)},
                   {"total", std::to_string(total)},
                   {"percent", std::to_string(percent)}}),
       false);
}

void ImportPanel::show_message(std::string_view text) {
  show("\n" + std::string(text) + "\n\n" +
           state::code_words(sv_.layouts, catalogue::kImportCloseWords),
       true);
}

void ImportPanel::show_summary(const platform::ImportOutcome& outcome) {
  show_message(import_summary(outcome, sv_.layouts));
}

void ImportPanel::show(std::string_view text, bool closes) {
  if (!panel_) {
    panel_ = std::make_shared<platform::TextField>("importPanel");
    platform::TextStyle style;
    style.color = 0x2b2356;
    style.size = 18;
    panel_->set_base_style(style);
    panel_->set_box(kPanelW, kPanelH);
    panel_->set_background(0xfff8e6);
    panel_->set_position((platform::kDesignWidth - kPanelW) / 2,
                         (platform::kDesignHeight - kPanelH) / 2);
    // Wired once, when the panel is made. It reads closes_ at the moment of the tap, so the same
    // handler ignores taps during progress and closes a message.
    panel_->on(platform::EventType::Click, "importPanelClose",
               [this](const platform::PointerEvent&) {
                 // We keep our own reference, so taking it off during its own click is safe.
                 if (closes_ && panel_->parent()) panel_->remove_from_parent();
               });
  }
  closes_ = closes;
  // Direction and font are set on each showing, because the language may have changed since the
  // panel was made.
  panel_->set_right_to_left(sv_.layouts.right_to_left());
  panel_->set_font(sv_.layouts.text_font());
  panel_->set_align(platform::TextAlign::Center);
  panel_->set_text(text);
  // Added on each showing, since a tap may have taken the panel off after the last one.
  sv_.stage.overlay().add_child(panel_);
}

}  // namespace lumisa::shell
