/*
 * Looks after the folders of imported reciters under one root: lists them, opens one for playing,
 * clears what imports left behind and recalls which one was chosen. A reciter's folder holds a
 * pack index whose sound lines, in the form reciter_sound_line() gives, are read back by
 * sound_lines(). list() takes its totals from those lines alone, while open() also compares the
 * files on disk with them and refuses the reciter at the first that differs. The choice is stored
 * as a hash of the name, so remembered() has to look for a folder whose name gives the same
 * number.
 */
#include "platform/reciters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/data_folder_lock.h"
#include "platform/pack_index.h"
#include "platform/text_field.h"

namespace lumisa::platform {

namespace fs = std::filesystem;

namespace {

// remember() keeps this value in the local store, so another constant or another order of the two
// steps would leave stored choices matching no folder.
uint32_t name_hash(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) {
    // Through unsigned char, since a plain char may be signed: byte 0xC3 would then widen to
    // 0xFFFFFFC3 and change the upper bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// True when the number takes up the word to its last character: "12" gives 12, while "12x" stops
// before the x and an empty word has no digits. A number too big for T is false as well.
template <class T>
bool whole(std::string_view word, T& out) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

struct SoundLine {
  std::string name;
  int ms = 0;
  std::string file;
  int64_t mtime = 0;
};

// The sound lines of an index, or nullopt with `error`.
std::optional<std::vector<SoundLine>> sound_lines(const PackIndex& index, const fs::path& dir,
                                                  std::string& error) {
  std::vector<SoundLine> out;
  for (const auto& [line, text] : index.table()) {
    const std::vector<std::string_view> w = index_words(text);
    SoundLine s;
    // The index must list the file itself too: open() uses the entry it finds for this name
    // without testing for null. One bad line turns down the whole index.
    if (w.size() != 5 || w[0] != "sound" || !whole(w[2], s.ms) || s.ms < 0 || s.ms > kMaxSoundMs ||
        !whole(w[4], s.mtime) || !index.find(w[3])) {
      error = (dir / PackIndex::kFileName).string() + ": line " + std::to_string(line) +
              ": not a reciter's sound line";
      return std::nullopt;
    }
    s.name = std::string(w[1]);
    s.file = std::string(w[3]);
    out.push_back(std::move(s));
  }
  return out;
}

bool read_whole(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// `why` is set only when the answer is false. The length counts bytes, not letters. With slashes
// and a leading dot barred, the name can't lead out of the root or be taken for a dot folder.
bool is_reciter_name(std::string_view name, std::string& why) {
  if (name.empty() || name.size() > 64) {
    why = "a reciter's name takes 1 to 64 bytes";
    return false;
  }
  if (name.front() == '.' || name.front() == '-') {
    why = "a reciter's name may not start with '.' or '-'";
    return false;
  }
  for (const char c : name) {
    // As unsigned, or the bytes of a multi-byte UTF-8 letter could be negative and count as
    // control characters below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) {
      why = "a reciter's name may not hold '/', '\\' or control characters";
      return false;
    }
  }
  if (clean_text(name) != name) {
    why = "a reciter's name must be UTF-8";
    return false;
  }
  return true;
}

// Five words in the order sound_lines() reads them; a change here needs the same change there.
std::string reciter_sound_line(std::string_view name, int ms, std::string_view file,
                               int64_t mtime_ns) {
  return "sound " + std::string(name) + " " + std::to_string(ms) + " " + std::string(file) + " " +
         std::to_string(mtime_ns) + "\n";
}

// Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020. 0 when stat fails.
int64_t file_mtime_ns(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::vector<ReciterSummary> ReciterLibrary::list() const {
  std::vector<ReciterSummary> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(root_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string why;
    // Dot folders are imports under way or left by one that was stopped.
    if (!is_reciter_name(name, why) || !it->is_directory(ec)) continue;
    ReciterSummary summary;
    summary.name = name;
    std::string error;
    const std::optional<PackIndex> index = PackIndex::read(it->path(), error);
    std::optional<std::vector<SoundLine>> lines;
    if (index) lines = sound_lines(*index, it->path(), error);
    if (!lines) {
      // A folder whose index can't be used is still listed, with the reason in place of its
      // totals.
      summary.problem = error;
    } else {
      for (const SoundLine& s : *lines) {
        ++(s.name.starts_with("T_") ? summary.tafsir_tracks : summary.verses);
        if (const IndexedFile* f = index->find(s.file)) summary.bytes += f->size;
      }
    }
    out.push_back(std::move(summary));
  }
  std::sort(out.begin(), out.end(),
            [](const ReciterSummary& a, const ReciterSummary& b) { return a.name < b.name; });
  return out;
}

std::optional<ReciterSounds> ReciterLibrary::open(std::string_view name, std::string& error) const {
  if (std::string why; !is_reciter_name(name, why)) {
    error = "\"" + std::string(name) + "\": " + why;
    return std::nullopt;
  }
  const fs::path dir = root_ / std::string(name);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = dir.string() + ": no reciter of that name (see lumisa --list-reciters)";
    return std::nullopt;
  }
  const std::optional<PackIndex> index = PackIndex::read(dir, error);
  if (!index) return std::nullopt;
  const std::optional<std::vector<SoundLine>> lines = sound_lines(*index, dir, error);
  if (!lines) return std::nullopt;
  ReciterSounds out;
  out.name = std::string(name);
  out.dir = dir;
  std::string bytes;
  // One stat per file, relative to the folder so that its path is walked once.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    error = dir.string() + ": cannot be opened";
    return std::nullopt;
  }
  // Closes the folder on each way out below, the early returns included.
  struct CloseDir {
    int fd;
    ~CloseDir() { ::close(fd); }
  } close_dir{dir_fd};
  for (const SoundLine& s : *lines) {
    const fs::path file = dir / s.file;
    const IndexedFile* entry = index->find(s.file);
    struct stat st {};
    // Links are not followed, so a file replaced by a symbolic link fails the regular-file test
    // below.
    if (::fstatat(dir_fd, s.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      error = file.string() + ": removed since the reciter was imported";
      return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
      error = file.string() + ": no longer a regular file";
      return std::nullopt;
    }
    const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const bool same_size = static_cast<uint64_t>(st.st_size) == entry->size;
    // Cheapest test first: another size is refused at once, the same size and time pass unread,
    // and a changed time alone costs a read and a check of the bytes against the index.
    if (!same_size || (mtime != s.mtime && (!read_whole(file, bytes) ||
                                            !index->verify(s.file, bytes, file.string(), error)))) {
      error = file.string() + ": changed since the reciter was imported";
      return std::nullopt;
    }
    SoundInfo info;
    info.file = file;
    info.ms = s.ms;
    out.sounds.emplace(s.name, std::move(info));
  }
  return out;
}

namespace {

std::vector<fs::path> import_leftovers(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(kImportStagingPrefix) || name.starts_with(kImportAsidePrefix))
      out.push_back(it->path());
  }
  return out;
}

}  // namespace

// Takes no lock, so the caller must know that no import is under way.
void ReciterLibrary::remove_import_leftovers() const {
  std::error_code ec;
  for (const fs::path& p : import_leftovers(root_)) fs::remove_all(p, ec);
}

int ReciterLibrary::remove_stale_imports() const {
  // Most starts find nothing, and take no lock that an import starting then would find taken.
  const std::vector<fs::path> found = import_leftovers(root_);
  if (found.empty()) return 0;
  const LockFile lock(root_ / kImportLockName);
  if (!lock.held()) return 0;
  int removed = 0;
  std::error_code ec;
  // Listed again now that the lock is held, since the first look was taken without it and may be
  // out of date.
  for (const fs::path& p : import_leftovers(root_)) removed += fs::remove_all(p, ec) > 0;
  return removed;
}

std::optional<std::string> ReciterLibrary::remembered(const LocalStore& store) const {
  const std::optional<double> chosen = store.get(kReciterChosenKey);
  if (!chosen || *chosen == 0) return std::nullopt;
  std::error_code ec;
  for (auto it = fs::directory_iterator(root_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string why;
    // A 32-bit hash fits a double exactly, so comparing with == works.
    if (is_reciter_name(name, why) && name_hash(name) == *chosen) return name;
  }
  return std::nullopt;
}

bool ReciterLibrary::remember(LocalStore& store, std::string_view name) {
  // 0 stands for no choice; remembered() reads it back as nullopt.
  store.set(kReciterChosenKey, name.empty() ? 0.0 : static_cast<double>(name_hash(name)));
  return store.flush();
}

}  // namespace lumisa::platform
