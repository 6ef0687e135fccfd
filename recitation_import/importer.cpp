/*
 * Turns a folder or zip of recordings into a reciter folder that appears complete or not at all.
 * import_recordings matches file names to sounds, locks the folder of reciters, converts the
 * chosen files on worker threads into a staging folder, indexes and flushes that, and then renames
 * it into place. The lock has to come before the staging folder, and the index and flush before
 * the swap. Trouble with a single recording goes into the report, while a set error means the swap
 * did not happen.
 */
#include "recitation_import/importer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/base/file_write.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/pack_index.h"
#include "platform/storage/reciters.h"
#include "recitation_import/missing_ranges.h"
#include "recitation_import/recording_source.h"
#include "recitation_import/sound_file.h"
#include "recitation_import/work_pool.h"

namespace lumisa::recitation_import {

namespace fs = std::filesystem;

namespace {

bool is_tafsir_name(std::string_view asset) {
  return asset.starts_with("T_");
}

// A folder's or zip's name, as the default name of its reciter.
std::string default_name(const fs::path& source) {
  // Normalising leaves a trailing slash as an empty file name, so /a/set/ is cut back to /a/set
  // and gives "set".
  fs::path p = fs::absolute(source).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();
  // A file loses its extension, so set.zip becomes "set", while a folder called set.v2 keeps its
  // whole name.
  return p.has_extension() && !fs::is_directory(p) ? p.stem().string() : p.filename().string();
}

// Flushes the whole file system the folder is on, so that what the rename makes visible is on
// the disk before it: one call rather than a sync of every file. False with errno set.
bool flush_to_disk(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  // close() may overwrite errno, so the value from syncfs is kept for the caller's message.
  const int error_number = errno;
  ::close(fd);
  errno = error_number;
  return ok;
}

// The new folder takes the old one's place in one step; the old one (if any) ends at `aside`.
bool swap_into_place(const fs::path& staged, const fs::path& target, const fs::path& aside,
                     std::string& error) {
  std::error_code ec;
  // Looks at the name itself without following a link, so a dangling link counts as taken and goes
  // the exchange way.
  if (!fs::exists(fs::symlink_status(target, ec))) {
    if (::rename(staged.c_str(), target.c_str()) == 0) return true;
  } else if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) ==
             0) {
    // `staged` now holds the old reciter.
    if (::rename(staged.c_str(), aside.c_str()) != 0) fs::remove_all(staged, ec);
    // The new reciter is already in place here, so trouble with moving the old one aside is not a
    // failure.
    return true;
  }
  error = target.string() + ": cannot be put in place: " + std::strerror(errno);
  return false;
}

struct Chosen {
  SourceEntry entry;
  std::string asset;
  int preference = 0;
};

}  // namespace

void TerminalProgress::update(size_t done, size_t total) {
  const auto now = std::chrono::steady_clock::now();
  // Redraws closer than 100 ms are dropped, except the first and the one where done reaches total,
  // so the line ends on the full count.
  if (drawn_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  char line[128];
  if (done == 0) {
    std::snprintf(line, sizeof line, "\r  %zu/%zu  %3d%%", done, total, percent);
  } else {
    // Mean time per finished file times the files left: 40 of 160 done in 30 s is 0.75 s each, so
    // the other 120 need 90 s, shown as 1:30.
    const long left =
        std::lround(elapsed / static_cast<double>(done) * static_cast<double>(total - done));
    // The trailing spaces cover the end of a longer line drawn before, since \r erases nothing.
    std::snprintf(line, sizeof line, "\r  %zu/%zu  %3d%%  about %ld:%02ld left   ", done, total,
                  percent, left / 60, left % 60);
  }
  out_ << line << std::flush;
}

void TerminalProgress::finish() {
  if (drawn_) out_ << "\n" << std::flush;
}

ImportReport import_recordings(const ImportRequest& request, ImportProgress* progress) {
  ImportReport report;
  const RecordingKind kind = request.kind;
  report.reciter = request.name ? *request.name : default_name(request.source);
  // Checked before anything is made on the disk, because the name becomes a folder name under the
  // root.
  if (std::string why; !platform::is_reciter_name(report.reciter, why)) {
    report.error = "\"" + report.reciter + "\": " + why + " (give one with --reciter NAME)";
    return report;
  }
  std::string error;
  std::unique_ptr<RecordingSource> source = RecordingSource::open(request.source, kind, error);
  if (!source) {
    report.error = error;
    return report;
  }

  // Which file stands for which sound; the rest is reported or ignored.
  SourceListing listing = source->list();
  for (RefusedEntry& r : listing.refused) report.refused.push_back({r.shown, r.reason});
  // Sorted by asset, so the jobs and their index lines come in the same order however the source
  // lists its files.
  std::map<std::string, Chosen> chosen;
  std::vector<FileProblem> duplicates;
  for (SourceEntry& entry : listing.entries) {
    const NameMatch match = match_recording_name(entry.base_name, kind);
    switch (match.result) {
      case NameMatch::Result::kRecording: {
        auto [it, fresh] =
            chosen.try_emplace(match.asset, Chosen{entry, match.asset, match.preference});
        if (!fresh) {
          Chosen& other = it->second;
          // After the swap `entry` holds the loser, which is the one reported below. With
          // preference 1 held and 0 arriving, the new file takes over; on a tie the first one
          // found stays.
          if (match.preference < other.preference) std::swap(other.entry, entry);
          other.preference = std::min(other.preference, match.preference);
          duplicates.push_back(
              {entry.shown, "not used: " + other.entry.shown + " is used for the same " +
                                (kind == RecordingKind::kVerse ? "verse" : "part")});
        }
        break;
      }
      case NameMatch::Result::kMisnamed:
        report.unmatched.push_back({entry.shown, "expected " + expected_form(kind)});
        break;
      case NameMatch::Result::kWrongFormat:
        report.unmatched.push_back(
            {entry.shown,
             "a format the import does not read; convert it to " + expected_form(kind)});
        break;
      case NameMatch::Result::kOtherVerse:
      case NameMatch::Result::kIgnored:
        break;
    }
  }
  report.unmatched.insert(report.unmatched.end(), duplicates.begin(), duplicates.end());

  const platform::ReciterLibrary library(request.data_dir);
  const fs::path root = library.root();
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) {
    report.error = root.string() + ": cannot be made: " + ec.message();
    return report;
  }
  // Held for the whole import, so that two imports never share the folder of reciters.
  const platform::LockFile lock(root / platform::kImportLockName);
  if (lock.outcome() == platform::LockFile::Outcome::Taken) {
    report.error = root.string() + ": another import is running there";
    return report;
  }
  if (!lock.held()) {
    report.error = lock.error();
    return report;
  }
  // Done with the lock held and before this import makes its own staging folder, so that no folder
  // in use is there to be met.
  library.remove_import_leftovers();

  const std::string tag = std::to_string(::getpid());
  const fs::path staged = root / (std::string(platform::kImportStagingPrefix) + tag);
  const fs::path sounds = staged / "sounds";
  const fs::path target = root / report.reciter;
  // Removes the staging folder on the returns and exceptions that follow. Declared after the lock,
  // it is destroyed before it, so the removal still happens under the lock.
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code e;
      if (!dir.empty()) fs::remove_all(dir, e);
    }
  } cleanup{staged};
  fs::create_directories(sounds, ec);
  if (ec) {
    report.error = sounds.string() + ": cannot be made: " + platform::why_not_written(ec.value());
    return report;
  }

  // The other kind's recordings of the reciter there is are kept (linked, not copied).
  std::string table;
  std::set<std::string> have;
  if (fs::is_directory(target, ec)) {
    std::string why;
    std::optional<platform::ReciterSounds> old = library.open(report.reciter, why);
    if (!old) report.not_kept = why;
    if (old) {
      for (const auto& [name, info] : old->sounds) {
        // Skips the kind being imported, which is replaced as a whole. In a verse import a T_ name
        // compares true with false and is kept; another name compares false with false and is
        // skipped.
        if (is_tafsir_name(name) == (kind == RecordingKind::kTafsir)) continue;
        const fs::path to = sounds / info.file.filename();
        // A hard link keeps the data alive once the old folder is deleted. Where linking fails a
        // copy is tried, and the import ends if that fails too.
        fs::create_hard_link(info.file, to, ec);
        if (ec) fs::copy_file(info.file, to, ec);
        if (ec) {
          report.error =
              to.string() + ": cannot be written: " + platform::why_not_written(ec.value());
          return report;
        }
        table += platform::reciter_sound_line(name, static_cast<int>(info.ms),
                                              "sounds/" + to.filename().string(),
                                              platform::file_mtime_ns(to));
        ++report.kept;
      }
    }
  }

  std::vector<const Chosen*> jobs;
  for (const auto& [asset, c] : chosen) jobs.push_back(&c);
  // One slot per job here and in `problems`: a worker writes to its own index alone, so neither
  // vector needs a lock.
  std::vector<std::optional<WrittenSound>> written(jobs.size());
  std::vector<std::string> problems(jobs.size());
  std::mutex progress_mutex;
  size_t done = 0;
  // Outside the try below, so an exception from this first call goes to the caller; the staging
  // folder is still removed.
  if (progress) progress->update(0, jobs.size());
  unsigned threads = request.jobs != 0 ? request.jobs : usable_cpus();
  threads = std::max(1u, threads);
  struct NoContext {};
  try {
    run_in_parallel<NoContext>(jobs.size(), threads, [&](NoContext&, size_t i) {
      const Chosen& job = *jobs[i];
      const fs::path out = sounds / (job.asset + ".opus");
      const fs::path temp =
          staged / (".src-" + job.asset + fs::path(job.entry.base_name).extension().string());
      // A RecordingError costs just this file, whose slot in `written` stays empty. Other
      // exceptions are left to the outer catch, which gives up the import.
      try {
        const fs::path in = source->materialise(job.entry, temp);
        written[i] = convert_recording(in, out, max_seconds(kind));
      } catch (const RecordingError& e) {
        problems[i] = e.what();
      }
      std::error_code removed;
      // Removed right after use, so that the contents of a large zip do not pile up in the staging
      // folder.
      if (job.entry.zip_index >= 0) fs::remove(temp, removed);
      // Covers the count and the call together, so progress is told rising numbers, one call at a
      // time.
      std::lock_guard guard(progress_mutex);
      ++done;
      if (progress) progress->update(done, jobs.size());
    });
  } catch (const std::exception& e) {
    if (progress) progress->finish();
    report.error = e.what();
    return report;
  }
  if (progress) progress->finish();

  for (size_t i = 0; i < jobs.size(); ++i) {
    const std::string& asset = jobs[i]->asset;
    if (!written[i]) {
      report.refused.push_back({jobs[i]->entry.shown, problems[i]});
      continue;
    }
    const std::string file = "sounds/" + asset + ".opus";
    table += platform::reciter_sound_line(asset, written[i]->ms, file,
                                          platform::file_mtime_ns(staged / file));
    have.insert(asset);
    ++report.imported;
  }
  for (const std::string& asset : all_sound_names(kind))
    if (!have.contains(asset)) report.missing.push_back(file_name_for(asset, kind));

  // Recordings carried over do not count: with nothing new the old reciter stays, and the cleanup
  // drops the staging folder.
  if (report.imported == 0) {
    report.error = "nothing was imported; " +
                   std::string(fs::exists(target, ec)
                                   ? "the reciter \"" + report.reciter + "\" is left as it was"
                                   : "no reciter was made");
    return report;
  }
  if (!platform::PackIndex::write(staged, error, table)) {
    report.error = error;
    return report;
  }
  if (!flush_to_disk(staged)) {
    report.error =
        staged.string() + ": cannot be flushed to the disk: " + platform::why_not_written(errno);
    return report;
  }
  if (!swap_into_place(staged, target, root / (std::string(platform::kImportAsidePrefix) + tag),
                       error)) {
    report.error = error;
    return report;
  }
  // The staging path is gone after the swap, so the cleanup is turned to the old reciter. After a
  // first import this path does not exist, and removing it does nothing.
  cleanup.dir =
      root / (std::string(platform::kImportAsidePrefix) + tag);  // the reciter it replaced, if any
  flush_to_disk(root);
  report.folder = target;
  return report;
}

std::string describe(const ImportReport& report, RecordingKind kind) {
  std::ostringstream out;
  const bool verses = kind == RecordingKind::kVerse;
  const char* what = verses ? "verses" : "tafsir tracks";
  out << "reciter \"" << report.reciter << "\": " << report.imported << " " << what << " imported";
  if (!report.folder.empty()) out << " into " << report.folder.string();
  out << "\n";
  // What was not kept is of the other kind, so the two words swap places: after a verse import
  // this speaks of tafsir tracks.
  if (!report.not_kept.empty())
    out << "  the reciter's " << (verses ? "tafsir tracks" : "verses")
        << " there were are not kept: " << report.not_kept << "\n";
  if (report.kept > 0)
    out << "  kept from before: " << report.kept << (verses ? " tafsir tracks\n" : " verses\n");
  if (!report.missing.empty()) {
    // In runs, a screen at most: every other verse missing is still a few lines.
    out << "  still missing, " << report.missing.size() << " " << what << " (add files named "
        << (verses ? "SSSVVV" : "T_SSS_PP") << ".mp3 and import again):\n";
    for (const std::string& line : wrap_ranges(missing_ranges(report.missing, kind), 90, 12))
      out << "    " << line << "\n";
  }
  if (!report.unmatched.empty()) {
    out << "  " << report.unmatched.size() << " files matched no "
        << (verses ? "verse" : "tafsir part") << " name:\n";
    for (const FileProblem& p : report.unmatched)
      out << "    " << p.file << ": " << p.reason << "\n";
  }
  if (!report.refused.empty()) {
    out << "  " << report.refused.size() << " files refused:\n";
    for (const FileProblem& p : report.refused) out << "    " << p.file << ": " << p.reason << "\n";
  }
  return out.str();
}

}  // namespace lumisa::recitation_import
