/*
 * Translates between the names of recording files and the app's sound names. Going in,
 * match_recording_name splits off the extension, has asset_of parse the stem and check it against
 * the surah catalogue, and sorts the file into one of the NameMatch results. Going out,
 * all_sound_names lists what the catalogue holds and file_name_for gives the file that would
 * supply a sound. The code keeps no state, and RecordingKind picks the verse or the tafsir form
 * throughout.
 */
#include "recitation_import/recording_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "catalogue/asset_names.h"
#include "catalogue/surah_catalogue.h"

namespace lumisa::recitation_import {
namespace {

constexpr std::array<std::string_view, 5> kExtensions = {".wav", ".flac", ".opus", ".ogg", ".mp3"};
// Known only so that such a file can be reported rather than ignored like a picture or a text
// file.
constexpr std::array<std::string_view, 6> kOtherAudio = {".m4a", ".aac",  ".wma",
                                                         ".mp4", ".aiff", ".amr"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Returns -1 at the first character that is not a digit, signs and spaces included. Callers pass
// two or three characters, so the value cannot overflow.
int digits(std::string_view text) {
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The sound a stem of the form stands for; empty when it is not of the form. `taught` says
// whether the app has that verse or part.
std::string asset_of(std::string_view stem, RecordingKind kind, bool& taught) {
  taught = false;
  int surah = -1, number = -1;
  if (kind == RecordingKind::kVerse) {
    if (stem.size() != 6) return {};
    surah = digits(stem.substr(0, 3));
    number = digits(stem.substr(3, 3));
  } else {
    if (stem.size() != 8 || (stem[0] != 'T' && stem[0] != 't') || stem[1] != '_' || stem[5] != '_')
      return {};
    surah = digits(stem.substr(2, 3));
    number = digits(stem.substr(6, 2));
  }
  if (surah < 0 || number < 0) return {};
  const catalogue::SurahEntry* entry = catalogue::SurahCatalogue::find(surah);
  if (kind == RecordingKind::kVerse) {
    taught = entry != nullptr && number >= 1 && number <= entry->verse_count;
    // The name is returned even when the verse is not taught, since an empty result would mean a
    // misnamed file.
    return catalogue::recitation_name(surah, number);
  }
  taught = entry != nullptr && number >= 1 && number <= entry->part_count;
  return catalogue::tafsir_track_name(surah, number);
}

}  // namespace

NameMatch match_recording_name(std::string_view file_name, RecordingKind kind) {
  NameMatch match;
  const size_t dot = file_name.rfind('.');
  // A name without a dot, or with its only dot in front, such as ".mp3", has no stem to match and
  // stays kIgnored.
  if (dot == std::string_view::npos || dot == 0) return match;
  const std::string ext = lower(file_name.substr(dot));
  const std::string_view stem = file_name.substr(0, dot);
  int preference = -1;
  for (size_t i = 0; i < kExtensions.size(); ++i)
    if (ext == kExtensions[i]) preference = static_cast<int>(i);
  bool other_audio = false;
  for (const std::string_view e : kOtherAudio) other_audio = other_audio || ext == e;
  if (preference < 0 && !other_audio) return match;

  bool taught = false;
  std::string asset = asset_of(stem, kind, taught);
  // The order decides which reason is given. A stem that cannot be parsed is misnamed whatever its
  // format, and a verse outside the catalogue is reported as such before its format is looked at.
  // So 078001.m4a is kWrongFormat only if that verse is taught.
  if (asset.empty()) {
    match.result = NameMatch::Result::kMisnamed;
  } else if (!taught) {
    match.result = NameMatch::Result::kOtherVerse;
  } else if (preference < 0) {
    match.result = NameMatch::Result::kWrongFormat;
  } else {
    match.result = NameMatch::Result::kRecording;
    match.asset = std::move(asset);
    match.preference = preference;
  }
  return match;
}

// Surahs come in the order of the catalogue and numbers count up from 1 within each;
// missing_ranges relies on this order to build its runs.
std::vector<std::string> all_sound_names(RecordingKind kind) {
  std::vector<std::string> names;
  for (const catalogue::SurahEntry& surah : catalogue::SurahCatalogue::surahs()) {
    const int count = kind == RecordingKind::kVerse ? surah.verse_count : surah.part_count;
    for (int n = 1; n <= count; ++n) {
      names.push_back(kind == RecordingKind::kVerse
                          ? catalogue::recitation_name(surah.number, n)
                          : catalogue::tafsir_track_name(surah.number, n));
    }
  }
  return names;
}

long count_of_kind(const std::vector<std::string>& sounds, RecordingKind kind) {
  const std::vector<std::string> all = all_sound_names(kind);
  return std::count_if(sounds.begin(), sounds.end(), [&all](const std::string& s) {
    return std::find(all.begin(), all.end(), s) != all.end();
  });
}

std::string file_name_for(std::string_view asset, RecordingKind kind) {
  // "_078001" -> "078001.mp3"; "T_078_01" -> "T_078_01.mp3".
  const std::string_view stem = kind == RecordingKind::kVerse ? asset.substr(1) : asset;
  return std::string(stem) + ".mp3";
}

std::string expected_form(RecordingKind kind) {
  return kind == RecordingKind::kVerse
             ? "SSSVVV.mp3 (surah and verse, three digits each, e.g. 078001.mp3; also .ogg "
               ".opus .wav .flac)"
             : "T_SSS_PP.mp3 (surah in three digits, part in two, e.g. T_078_01.mp3; also .ogg "
               ".opus .wav .flac)";
}

double max_seconds(RecordingKind kind) {
  // In seconds: 180 for a verse, 1800 for a tafsir track. The bound on unpacked bytes is derived
  // from this too.
  return kind == RecordingKind::kVerse ? 3 * 60 : 30 * 60;
}

}  // namespace lumisa::recitation_import
