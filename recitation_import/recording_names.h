// How recordings are named in the common per-verse collections, and what the import makes of a
// file's name: `SSSVVV.ext` (surah and verse, three digits each) for a verse, `T_SSS_PP.ext`
// (surah, part) for a tafsir track, with .mp3 .ogg .opus .wav or .flac in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumisa::recitation_import {

enum class RecordingKind { kVerse, kTafsir };

struct NameMatch {
  enum class Result {
    kRecording,    // `asset` is the sound it stands for ("_078001", "T_078_01")
    kOtherVerse,   // of the form, but a verse or part the app does not teach (a whole Quran)
    kMisnamed,     // an audio file whose name is not of the form
    kWrongFormat,  // of the form, but in a format the import does not read (.m4a, ...)
    kIgnored,      // anything else (a cover picture, a text file)
  };
  Result result = Result::kIgnored;
  std::string asset;
  int preference = 0;  // lower is better when two files name the same sound (lossless first)
};

// `file_name` is the last part of a path.
NameMatch match_recording_name(std::string_view file_name, RecordingKind kind);

// Every sound of that kind the app plays, in the catalogue's order.
std::vector<std::string> all_sound_names(RecordingKind kind);
// How many of `sounds` (a reciter's, by asset name) are of that kind.
long count_of_kind(const std::vector<std::string>& sounds, RecordingKind kind);
// The file a user would add for a sound: "078001.mp3", "T_078_01.mp3".
std::string file_name_for(std::string_view asset, RecordingKind kind);
// The form a name must have, for the summary: "SSSVVV.mp3, e.g. 078001.mp3 ...".
std::string expected_form(RecordingKind kind);
// The longest a recording may last.
double max_seconds(RecordingKind kind);

}  // namespace lumisa::recitation_import
