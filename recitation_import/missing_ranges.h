#pragma once

// The sounds an import still lacks, said in runs: "001001-001007, 078010-079046" rather than a
// file name each, so that even a reciter with every other verse fits a screen.

#include <string>
#include <vector>

#include "recitation_import/recording_names.h"

namespace lumisa::recitation_import {

// `missing` holds file names ("078001.mp3", "T_078_01.mp3") in the catalogue's order, as
// ImportReport::missing does. Each run of names that follow one another in the catalogue
// becomes "FIRST-LAST" (or "FIRST" alone), the names without their extension.
std::vector<std::string> missing_ranges(const std::vector<std::string>& missing,
                                        RecordingKind kind);

// The runs on lines of at most `width` characters, separated by ", "; past `max_lines` the
// last line says how many runs are left out.
std::vector<std::string> wrap_ranges(const std::vector<std::string>& ranges, size_t width,
                                     size_t max_lines);

}  // namespace lumisa::recitation_import
