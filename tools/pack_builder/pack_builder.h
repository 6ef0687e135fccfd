// Builds the asset pack folder from the sources under assets/ and optional
// folders of real recordings. Layout of the result:
//
//   manifest.json        names -> files, sizes in design units, sound lengths
//   images/NAME.png      verse pictures P001001..P114006 and rendered artwork
//   sounds/NAME.opus     recitations _SSSVVV and tafsir tracks T_SSS_PP
//   layouts/NAME.json    copied from assets/layouts
//   NOTICE               credits for the text and the font
//   .stamps/NAME.json    what each output was made from (incremental builds)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "progress.h"

namespace lumisa::pack {

struct BuildOptions {
  std::filesystem::path out;
  std::filesystem::path assets;
  std::optional<std::filesystem::path> recitations;  // files SSSVVV.{mp3,ogg,opus,wav,flac}
  std::optional<std::filesystem::path> tafsir;       // files T_SSS_PP.{mp3,ogg,opus,wav,flac}
  std::vector<int> surahs;                           // empty: every surah the app teaches
  unsigned jobs = 0;                                 // 0: one per hardware thread
};

struct OutputCount {
  int built = 0;
  int up_to_date = 0;
  int total() const { return built + up_to_date; }
};

struct BuildReport {
  OutputCount verse_pictures;
  OutputCount art_pictures;
  OutputCount recitations;
  OutputCount tafsir_tracks;
  OutputCount effects;  // interface sounds from assets/sounds
  int layouts = 0;
  int imported_recitations = 0;
  int imported_tafsir = 0;
  // The files to add (078001.mp3) for sounds that kept their placeholder because the import
  // folder that was given has no file for them.
  std::vector<std::string> missing_recitations;
  std::vector<std::string> missing_tafsir;
  // Files of an import folder that look meant as recordings but are named otherwise.
  std::vector<std::string> misnamed_recitations;
  std::vector<std::string> misnamed_tafsir;
  // The verse drawn smallest in this build (0 when no picture was built).
  double smallest_font = 0;
  std::string smallest_font_picture;
};

// Throws SourceError for a missing or malformed source (naming the file)
// and std::runtime_error for anything else that stops the build. Outputs
// finished before the failure keep their stamps, so a rerun resumes.
BuildReport build_pack(const BuildOptions& options, Progress* progress);

}  // namespace lumisa::pack
