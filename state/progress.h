#pragma once

// The parts a child has heard to the end, kept in the local store so that they survive a restart
// and a kill: each record is written out at once (atomically, as every store write is). The store
// keeps only the entries read or set in a run, so every part's entry is read when this is made.

#include <string>
#include <utility>
#include <vector>

#include "platform/base/trace.h"
#include "platform/storage/store.h"

namespace lumisa::state {

inline constexpr const char* kProgressStore = "progress";

class Progress {
 public:
  // `parts`: every (surah, part) there is.
  Progress(platform::StoreProvider& stores, platform::Trace& trace,
           const std::vector<std::pair<int, int>>& parts);

  bool finished(int surah, int part) const;
  // All of a surah's `part_count` parts are finished.
  bool surah_finished(int surah, int part_count) const;
  // Traces `progress SSS PP` and writes it out; a part recorded already changes nothing.
  void record(int surah, int part);
  // Forgets every part (written out at once).
  void reset();

 private:
  platform::LocalStore& store_;
  platform::Trace& trace_;
  std::vector<std::pair<int, int>> parts_;
};

// "078_01": the store's key of a part.
std::string progress_key(int surah, int part);

}  // namespace lumisa::state
