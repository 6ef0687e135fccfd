/*
 * Turns the sounds an import lacks into short text: missing_ranges walks the whole catalogue and
 * folds neighbouring gaps into runs, and wrap_ranges lays such runs out on lines. The order of the
 * runs comes from all_sound_names, so the input list serves only as a set, and names in it that
 * the catalogue does not yield are ignored.
 */
#include "recitation_import/missing_ranges.h"

#include <set>

namespace lumisa::recitation_import {

namespace {

std::string without_extension(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

std::vector<std::string> missing_ranges(const std::vector<std::string>& missing,
                                        RecordingKind kind) {
  const std::set<std::string> lacking(missing.begin(), missing.end());
  std::vector<std::string> out;
  std::string first, last;
  // An empty first means that no run is open, so a second call in a row adds nothing.
  const auto close_run = [&] {
    if (first.empty()) return;
    out.push_back(first == last ? first : first + "-" + last);
    first.clear();
  };
  // Runs follow the catalogue, so surah 1 ends where surah 78 begins.
  for (const std::string& asset : all_sound_names(kind)) {
    const std::string file = file_name_for(asset, kind);
    if (!lacking.contains(file)) {
      close_run();
      continue;
    }
    last = without_extension(file);
    if (first.empty()) first = last;
  }
  // A run that reaches the catalogue's end has no later file to close it.
  close_run();
  return out;
}

std::vector<std::string> wrap_ranges(const std::vector<std::string>& ranges, size_t width,
                                     size_t max_lines) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const std::string piece = ranges[i] + (i + 1 < ranges.size() ? "," : "");
    if (!line.empty() && line.size() + 1 + piece.size() > width) {
      // The line being closed is the last one allowed, so the rest is only counted: with five runs
      // and i at 3 it ends in "and 2 more". A max_lines of 0 never matches here, so nothing is
      // left out.
      if (lines.size() + 1 == max_lines) {
        lines.push_back(line + " and " + std::to_string(ranges.size() - i) + " more");
        return lines;
      }
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + piece;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace lumisa::recitation_import
