#pragma once

// The moves between the screens, as the other parts of the app ask for them.

#include <filesystem>
#include <string_view>
#include <vector>

#include "state/surah_choice.h"

namespace lumisa::state {

class ScreenFlow {
 public:
  virtual ~ScreenFlow() = default;
  virtual void show_title_startup() = 0;
  virtual void show_index() = 0;
  virtual void show_surah_entry(const SurahChoice& choice) = 0;
  virtual void show_help_first_page() = 0;
  // The parents' corner, once a grown-up has passed the parental gate.
  virtual void show_parents() = 0;
  // The words around the verses in the language of `code` from now on, remembered; the corner,
  // where it is chosen, is made anew in it.
  virtual void choose_language(std::string_view code) = 0;
  // Recordings chosen in the corner (the desktop's folder chooser), imported as a drop is.
  virtual void add_recordings(const std::vector<std::filesystem::path>& paths) = 0;
};

}  // namespace lumisa::state
