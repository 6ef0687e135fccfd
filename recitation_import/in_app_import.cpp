/*
 * Runs the import of dropped recordings, and a folder dialog, on threads of their own.
 * import_dropped gathers several files into a folder of links, imports verses, then tafsir tracks
 * if there are some, and merges both reports into one outcome. BackgroundImports calls it on a
 * worker that queues events under a mutex; poll() takes them and hands the callbacks to `deliver`.
 * running_ and choosing_ have no lock, so start, choose, busy and poll belong on one thread.
 */
#include "recitation_import/in_app_import.h"
#include "recitation_import/recording_names.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "platform/storage/reciters.h"
#include "recitation_import/importer.h"
#include "recitation_import/missing_ranges.h"
#include "recitation_import/recording_source.h"

namespace lumisa::recitation_import {

namespace fs = std::filesystem;

namespace {

// Thrown from the progress to stop an import whose app is ending; the import then leaves
// nothing of itself behind, as after any failure.
struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("the app ended before the import") {}
};

// Several recordings dropped at once: a folder of links to them, made for the import and
// removed after it, so that they are read by the folder's rules.
class LinkedFolder {
 public:
  // mkdtemp writes the name it made into the string. If it fails dir_ stays empty, and the
  // destructor then removes nothing.
  LinkedFolder() {
    std::string pattern = (fs::temp_directory_path() / "lumisa-drop-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~LinkedFolder() {
    // remove_all does not follow symbolic links, so the links go and the recordings they point to
    // stay.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  LinkedFolder(const LinkedFolder&) = delete;
  LinkedFolder& operator=(const LinkedFolder&) = delete;
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

std::string name_of_folder(const fs::path& file) {
  const fs::path folder = fs::absolute(file).lexically_normal().parent_path();
  return folder.filename().string();
}

// How many entries of the source are named as that kind's recordings.
bool holds_kind(const fs::path& source, RecordingKind kind) {
  std::string error;
  const std::unique_ptr<RecordingSource> opened = RecordingSource::open(source, kind, error);
  if (!opened) return false;
  const SourceListing listing = opened->list();
  return std::any_of(listing.entries.begin(), listing.entries.end(), [&](const SourceEntry& e) {
    return match_recording_name(e.base_name, kind).result == NameMatch::Result::kRecording;
  });
}

class EventProgress : public ImportProgress {
 public:
  EventProgress(std::function<void(size_t, size_t)> post, const std::atomic<bool>* cancelled)
      : post_(std::move(post)), cancelled_(cancelled) {}
  void update(size_t done, size_t total) override {
    // An import can be stopped only where it reports progress, so a cancel takes effect between
    // files, not within one.
    if (cancelled_ && cancelled_->load()) throw Cancelled();
    post_(done, total);
  }
  // Nothing to do: the end is told by the outcome that work() posts last.
  void finish() override {}

 private:
  std::function<void(size_t, size_t)> post_;
  const std::atomic<bool>* cancelled_;
};

}  // namespace

platform::ImportOutcome import_dropped(const std::vector<fs::path>& dropped,
                                       const fs::path& data_dir, ImportProgress* progress) {
  platform::ImportOutcome outcome;
  if (dropped.empty()) {
    outcome.error = "nothing was dropped";
    return outcome;
  }
  ImportRequest request;
  request.data_dir = data_dir;
  // Leave a core to the window.
  request.jobs = std::max(1u, std::thread::hardware_concurrency() - 1);
  // Must outlive both imports below, since their source may be a folder inside it.
  LinkedFolder linked;
  if (dropped.size() == 1) {
    request.source = dropped.front();
  } else {
    if (linked.dir().empty()) {
      outcome.error = "no temporary folder to gather the dropped files in";
      return outcome;
    }
    request.name = name_of_folder(dropped.front());
    request.source = linked.dir() / *request.name;
    std::error_code ec;
    fs::create_directory(request.source, ec);
    for (const fs::path& file : dropped) {
      const std::string shown = file.filename().string();
      if (!fs::is_regular_file(file, ec)) {
        outcome.refused.push_back(
            {shown, "not a recording; a folder or a .zip is dropped on its own"});
        continue;
      }
      // The target has to be absolute, or the link would be resolved from the temporary folder.
      // When two dropped files share a name, the second link fails and that file is listed as
      // refused.
      fs::create_symlink(fs::absolute(file), request.source / shown, ec);
      if (ec) outcome.refused.push_back({shown, "cannot be read: " + ec.message()});
    }
  }

  // Verses first; tafsir tracks when the drop holds some, into the same reciter.
  request.kind = RecordingKind::kVerse;
  const ImportReport verses = import_recordings(request, progress);
  outcome.reciter = verses.reciter;
  outcome.added = verses.imported;
  std::optional<ImportReport> tafsir;
  if (holds_kind(request.source, RecordingKind::kTafsir)) {
    request.kind = RecordingKind::kTafsir;
    // The name the first import settled on, so that both kinds land in one reciter.
    request.name = verses.reciter;
    tafsir = import_recordings(request, progress);
    outcome.added += tafsir->imported;
  }
  // With no verses and 40 tafsir tracks verses.error is set, but `added` is 40 and the outcome has
  // no error. The verse error is passed on when neither kind brought anything.
  if (outcome.added == 0) outcome.error = verses.error;

  // Tafsir tracks are no misnamed verses when they were imported as what they are.
  for (const FileProblem& p : verses.unmatched) {
    const bool a_tafsir_track =
        tafsir &&
        match_recording_name(fs::path(p.file).filename().string(), RecordingKind::kTafsir).result ==
            NameMatch::Result::kRecording;
    if (!a_tafsir_track) outcome.refused.push_back({p.file, p.reason});
  }
  for (const FileProblem& p : verses.refused) outcome.refused.push_back({p.file, p.reason});
  if (tafsir)
    for (const FileProblem& p : tafsir->refused) outcome.refused.push_back({p.file, p.reason});

  const platform::ReciterLibrary library(data_dir);
  // Read back from the library, so the totals include recordings that were there before this
  // import.
  for (const platform::ReciterSummary& r : library.list()) {
    if (r.name != outcome.reciter) continue;
    outcome.verses = static_cast<int>(count_of_kind(r.sounds, RecordingKind::kVerse));
    outcome.tafsir = static_cast<int>(count_of_kind(r.sounds, RecordingKind::kTafsir));
  }
  // What is missing is what the reciter has not, whatever this import brought.
  std::string why;
  const auto sounds = outcome.error.empty() ? library.open(outcome.reciter, why) : std::nullopt;
  std::vector<std::string> missing;
  for (const std::string& asset : all_sound_names(RecordingKind::kVerse))
    if (!sounds || !sounds->sounds.contains(asset))
      missing.push_back(file_name_for(asset, RecordingKind::kVerse));
  outcome.missing = static_cast<int>(missing.size());
  outcome.missing_ranges = missing_ranges(missing, RecordingKind::kVerse);
  return outcome;
}

BackgroundImports::BackgroundImports(bool in_step) : in_step_(in_step) {}

// Both threads use members of this object, and destroying a std::thread that is still joinable
// ends the program, so they are joined here. cancelled_ is set first, so that the worker stops at
// its next progress call.
BackgroundImports::~BackgroundImports() {
  cancelled_ = true;
  // The chooser we started goes with the app.
  if (const int pid = chooser_pid_.load(); pid > 0) ::kill(pid, SIGTERM);
  if (chooser_.joinable()) chooser_.join();
  if (worker_.joinable()) worker_.join();
}

bool BackgroundImports::choose(std::function<void(std::vector<fs::path>)> on_chosen) {
  // A script has nobody to answer a dialog.
  if (in_step_ || choosing_) return false;
  if (chooser_.joinable()) chooser_.join();
  choosing_ = true;
  on_chosen_ = std::move(on_chosen);
  // No chooser thread exists at this point, so this needs no mutex, but it must come before the
  // new thread starts.
  chosen_.reset();
  chooser_ = std::thread([this] { run_chooser(); });
  return true;
}

// Tries the dialogs in turn and leaves the picked folder, or an empty list, in chosen_. Even a
// failure has to set it, since poll() clears choosing_ only when it finds a value there.
void BackgroundImports::run_chooser() {
  const std::vector<std::vector<std::string>> choosers{
      {"zenity", "--file-selection", "--directory",
       "--title=Lumisa: the folder of a reciter's recordings"},
      {"kdialog", "--getexistingdirectory", ".", "--title",
       "Lumisa: the folder of a reciter's recordings"},
  };
  std::vector<fs::path> picked;
  for (const std::vector<std::string>& words : choosers) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) break;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), ::environ);
    // After the spawn the parent must also close its own write end, or the read loop below would
    // never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
      ::close(out[0]);
      continue;  // not installed: the next one
    }
    chooser_pid_ = pid;
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    chooser_pid_ = 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty()) picked.push_back(text);
    // A dialog that did start settles the matter, so cancelling zenity does not bring up kdialog.
    break;
  }
  std::lock_guard lock(chooser_mutex_);
  chosen_ = std::move(picked);
}

bool BackgroundImports::start(const std::vector<fs::path>& dropped, const fs::path& data_dir,
                              platform::ImportCallbacks callbacks) {
  // running_ stays true until poll() has taken the outcome, not just until the worker has
  // finished.
  if (running_) return false;
  if (worker_.joinable()) worker_.join();
  running_ = true;
  callbacks_ = std::move(callbacks);
  events_.clear();
  worker_ = std::thread([this, dropped, data_dir] { work(dropped, data_dir); });
  return true;
}

void BackgroundImports::post(Event event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  posted_.notify_one();
}

void BackgroundImports::work(std::vector<fs::path> dropped, fs::path data_dir) {
  EventProgress progress(
      [this](size_t done, size_t total) {
        post(Event{done, total, {}});
      },
      &cancelled_);
  Event last;
  // An exception leaving a thread would end the program, so it becomes the outcome's error. An
  // event with an outcome must be posted either way, or poll() would never clear running_.
  try {
    last.outcome = import_dropped(dropped, data_dir, &progress);
  } catch (const std::exception& e) {
    last.outcome = platform::ImportOutcome{};
    last.outcome->error = e.what();
  }
  post(std::move(last));
}

// `deliver` has to run the function it is given before it returns, since some of the lambdas refer
// to locals of this call.
void BackgroundImports::poll(const std::function<void(const std::function<void()>&)>& deliver) {
  if (choosing_) {
    std::optional<std::vector<fs::path>> chosen;
    {
      std::lock_guard lock(chooser_mutex_);
      chosen.swap(chosen_);
    }
    if (chosen) {
      choosing_ = false;
      chooser_.join();
      // Moved out, with choosing_ already cleared and the thread joined, so that the callback may
      // itself call choose() again.
      const auto on_chosen = std::move(on_chosen_);
      on_chosen_ = {};
      // Closed with nothing chosen: nothing to say.
      if (!chosen->empty() && on_chosen) deliver([&] { on_chosen(*chosen); });
    }
  }
  if (!running_) return;
  std::deque<Event> taken;
  {
    std::unique_lock lock(mutex_);
    if (in_step_) {
      // While running_ is true the outcome has not been taken yet, so there is still an event to
      // come.
      posted_.wait(lock, [this] { return !events_.empty(); });
      taken.push_back(std::move(events_.front()));
      events_.pop_front();
    } else {
      taken.swap(events_);
    }
  }
  if (taken.empty()) return;
  // On real time only the latest count is worth drawing.
  std::optional<Event> progress;
  std::optional<platform::ImportOutcome> outcome;
  // Of the counts 5, 6 and 7 only 7 is kept. The outcome is held apart and delivered after it.
  for (Event& e : taken) {
    if (e.outcome)
      outcome = std::move(e.outcome);
    else
      progress = e;
  }
  if (progress && callbacks_.on_progress)
    deliver([this, p = *progress] { callbacks_.on_progress(p.done, p.total); });
  if (outcome) {
    // The outcome is the worker's last post, so the thread is about to end. running_ and
    // callbacks_ are reset before on_done runs, so it may start the next import.
    worker_.join();
    running_ = false;
    const platform::ImportCallbacks callbacks = std::move(callbacks_);
    callbacks_ = {};
    if (callbacks.on_done) deliver([&callbacks, &outcome] { callbacks.on_done(*outcome); });
  }
}

}  // namespace lumisa::recitation_import
