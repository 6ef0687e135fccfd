/*
 * Fetches the verses a folder lacks and returns once each has been fetched, found absent or
 * failed. Names wait in `queue`, move to `live` while their transfer runs, and are put in `ended`
 * by whichever callback reports the outcome. The loop runs on the calling thread, which starts
 * transfers, polls the client and clears away what has ended. Callbacks handed over by poll run at
 * once on that same thread, so the report and the counters need no lock.
 */
#include "recitation_import/verse_download.h"

#include <chrono>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "platform/storage/reciters.h"

namespace lumisa::recitation_import {

namespace fs = std::filesystem;

fs::path download_folder(const fs::path& data_dir, const std::string& name) {
  return platform::ReciterLibrary(data_dir).root() / (".download-" + name);
}

DownloadReport download_verses(platform::HttpClient& http, const VerseAddress& address,
                               const fs::path& folder, size_t at_once, ImportProgress* progress) {
  DownloadReport report;
  std::error_code ec;
  fs::create_directories(folder, ec);
  struct Wanted {
    std::string file;  // "078001.mp3"
    std::string url;
  };
  std::deque<Wanted> queue;
  for (const std::string& asset : all_sound_names(RecordingKind::kVerse)) {
    const std::string file = file_name_for(asset, RecordingKind::kVerse);
    if (fs::is_regular_file(folder / file, ec)) {
      ++report.already;
      continue;
    }
    // The asset name has one character before its digits: "x078001" would give surah 78 and verse
    // 1.
    queue.push_back(
        {file, verse_url(address, std::stoi(asset.substr(1, 3)), std::stoi(asset.substr(4, 3)))});
  }
  // Files already there are not counted: 10 names with 4 present make a total of 6.
  const size_t total = queue.size();
  size_t done = 0;
  std::map<std::string, platform::TransferPtr> live;
  std::vector<std::string> ended;
  // Called for failures and absent verses too, so that progress still reaches the total. The name
  // is only noted here; the transfer leaves `live` after poll has returned, not from inside its
  // own callback.
  const auto finished = [&](const std::string& file) {
    ended.push_back(file);
    ++done;
    if (progress) progress->update(done, total);
  };
  if (progress) progress->update(0, total);
  while (!queue.empty() || !live.empty()) {
    // An `at_once` of 0 counts as 1; otherwise nothing would start and the outer loop would never
    // end.
    while (!queue.empty() && live.size() < std::max<size_t>(1, at_once)) {
      Wanted next = std::move(queue.front());
      queue.pop_front();
      platform::HttpCallbacks callbacks;
      const std::string file = next.file;
      callbacks.on_complete = [&, file](std::vector<uint8_t> body) {
        // Whole or not at all: a run broken off mid-file leaves no file of that name.
        const fs::path part = folder / (file + ".part");
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(body.data()),
                  static_cast<std::streamsize>(body.size()));
        // Closing writes out what is still buffered, so a full disk may show only now; `out` is
        // therefore tested after it, and the file gets its final name only if all went well.
        out.close();
        std::error_code e;
        if (out) fs::rename(part, folder / file, e);
        if (!out || e)
          report.failed.push_back({file, "cannot be written in " + folder.string()});
        else
          ++report.fetched;
        finished(file);
      };
      callbacks.on_failure = [&, file](const std::string& reason) {
        // A verse the server does not have is missing, not a failure.
        if (reason.starts_with("HTTP status ") &&
            (reason.ends_with(" 404") || reason.ends_with(" 410")))
          report.absent.push_back(file);
        else
          report.failed.push_back({file, "not fetched: " + reason});
        finished(file);
      };
      live[file] = http.get_image(next.url, std::move(callbacks));
    }
    http.poll([](const std::function<void()>& fn) { fn(); });
    for (const std::string& file : ended) live.erase(file);
    ended.clear();
    if (!live.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (progress) progress->finish();
  return report;
}

}  // namespace lumisa::recitation_import
