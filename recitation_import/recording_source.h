// The files an import reads: a folder (searched a few levels down) or a .zip, whose entries are
// unpacked one at a time to a file of our own naming, so that no name inside a zip ever decides
// where anything is written. Entries with unsafe names (absolute, "..", backslashes), symbolic
// links, encrypted entries and entries that unpack to more than a recording could need are
// refused; an entry is also cut off where it unpacks past that bound, whatever its header says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recitation_import/recording_names.h"

namespace lumisa::recitation_import {

struct SourceEntry {
  std::string shown;           // as the summary names it: the path inside the folder or the zip
  std::string base_name;       // its last part, matched against the recording names
  int64_t zip_index = -1;      // the entry in the zip; -1 for a file of a folder
  std::filesystem::path file;  // a folder's file
};

struct RefusedEntry {
  std::string shown;
  std::string reason;
};

struct SourceListing {
  std::vector<SourceEntry> entries;
  std::vector<RefusedEntry> refused;  // refused for what they are, before any is read
};

// Bytes one entry may unpack to: far more than any recording of the longest length allowed.
uint64_t max_unpacked_bytes(RecordingKind kind);

class RecordingSource {
 public:
  // nullptr with `error` when `path` is neither a folder nor a readable .zip.
  static std::unique_ptr<RecordingSource> open(const std::filesystem::path& path,
                                               RecordingKind kind, std::string& error);
  virtual ~RecordingSource() = default;
  virtual SourceListing list() = 0;
  // A file holding the entry's bytes: the folder's own file, or the zip entry unpacked to `temp`.
  // Throws RecordingError for an entry that cannot be unpacked. Safe to call from several
  // threads at once.
  virtual std::filesystem::path materialise(const SourceEntry& entry,
                                            const std::filesystem::path& temp) = 0;
};

}  // namespace lumisa::recitation_import
