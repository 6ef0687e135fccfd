/*
 * Keeps one store entry per part, finished when its value is above zero, so a missing entry and a
 * 0 read alike. Recording and resetting both end in a flush.
 */
#include "state/progress.h"

#include <cstdio>

namespace lumisa::state {

std::string progress_key(int surah, int part) {
  // The widths are minimums: surah 78, part 1 gives 078_01, and snprintf cuts whatever would
  // overrun the buffer.
  char key[16];
  std::snprintf(key, sizeof key, "%03d_%02d", surah, part);
  return key;
}

Progress::Progress(platform::StoreProvider& stores, platform::Trace& trace,
                   const std::vector<std::pair<int, int>>& parts)
    : store_(stores.open(kProgressStore)), trace_(trace), parts_(parts) {
  for (const auto& [surah, part] : parts_) store_.get(progress_key(surah, part));
}

bool Progress::finished(int surah, int part) const {
  const auto value = store_.get(progress_key(surah, part));
  return value && *value > 0;
}

bool Progress::surah_finished(int surah, int part_count) const {
  // Without this, a count of 0 would skip the loop and report the surah finished.
  if (part_count < 1) return false;
  for (int part = 1; part <= part_count; ++part)
    if (!finished(surah, part)) return false;
  return true;
}

void Progress::record(int surah, int part) {
  if (finished(surah, part)) return;
  store_.set(progress_key(surah, part), 1);
  if (trace_.enabled()) {
    char line[32];
    std::snprintf(line, sizeof line, "progress %03d %02d", surah, part);
    trace_.line(line);
  }
  store_.flush();
}

void Progress::reset() {
  // Entries not finished are left alone, as they already read as unfinished.
  for (const auto& [surah, part] : parts_)
    if (finished(surah, part)) store_.set(progress_key(surah, part), 0);
  store_.flush();
}

}  // namespace lumisa::state
