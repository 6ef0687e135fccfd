#pragma once

// Recordings dropped onto the window: the import's progress, then its summary, on a panel in
// front of whatever screen is shown, in the child's language (the grown-up who dropped them reads
// it). A tap closes the summary; the progress stays until the import ends.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/layout.h"
#include "platform/scene/text_field.h"
#include "platform/services/recording_imports.h"
#include "state/app_context.h"

namespace lumisa::shell {

class ImportPanel {
 public:
  explicit ImportPanel(platform::Services& services) : sv_(services) {}
  ~ImportPanel();
  ImportPanel(const ImportPanel&) = delete;
  ImportPanel& operator=(const ImportPanel&) = delete;

  void show_progress(size_t done, size_t total);
  // Closes with a tap.
  void show_message(std::string_view text);
  void show_summary(const platform::ImportOutcome& outcome);

 private:
  void show(std::string_view text, bool closes);

  platform::Services& sv_;
  std::shared_ptr<platform::TextField> panel_;
  bool closes_ = false;
};

// The summary's words: what was added, the verses still missing as runs, the files not used and
// why. At most a screen: the runs and the files past a few are counted, not listed.
std::string import_summary(const platform::ImportOutcome& outcome,
                           platform::LayoutLibrary& layouts);

}  // namespace lumisa::shell
