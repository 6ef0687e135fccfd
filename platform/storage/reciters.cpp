/*
 * Finds, checks and cleans up the reciter folders under one root, and turns a chosen name into a
 * number and back. open() carries the main path: the index yields sound lines, each line's file
 * gets a stat, and only a file whose time moved and whose earlier check no longer applies is read
 * in full. The record of such checks is loaded before that loop and replaced after it, both
 * through the one folder descriptor. Listing and opening share the same line parser, so a
 * malformed line spoils the reciter in both.
 */
#include "platform/storage/reciters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/base/text_clean.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/pack_index.h"

namespace lumisa::platform {

namespace fs = std::filesystem;

namespace {

// The result has 32 bits, so a double in the store holds it exactly and remembered() can compare
// with ==. An empty name gives the starting value 2166136261.
uint32_t name_hash(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Accepts a word only if the number uses up all of it: "2470" passes, while "2470x", an empty word
// or a value too large for T fails. `out` may already be changed when this returns false, as with
// "2470x".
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
    // The word count is tested first because the later tests index into w. Requiring
    // index.find(w[3]) here is what lets open() use its entry for the same file without a null
    // test.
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

// Widened to 64 bits before multiplying: 1735131234 s and 567890123 ns give 1735131234567890123.
int64_t ns(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A file as a stat shows it, for the record of what was checked.
struct Checked {
  uint64_t size = 0;
  int64_t mtime = 0;
  int64_t ctime = 0;
  uint64_t inode = 0;
  // Compares all four fields, so a change in just one of them makes an earlier check worthless.
  friend bool operator==(const Checked&, const Checked&) = default;
};

Checked checked_of(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
          static_cast<uint64_t>(st.st_ino)};
}

constexpr std::string_view kCheckedHeader = "lumisa-reciter-checked 1";
constexpr size_t kMaxCheckedBytes = 1 << 20;

// The record in the reciter's folder. Only a hint: what is missing, damaged or not understood
// is simply read again.
std::map<std::string, Checked, std::less<>> read_checked(int dir_fd) {
  std::map<std::string, Checked, std::less<>> out;
  // O_NOFOLLOW refuses a link under this name, and O_NONBLOCK keeps a FIFO there from stalling the
  // open; the S_ISREG test below then turns it away.
  const int fd = ::openat(dir_fd, std::string(kReciterCheckedFileName).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return out;
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) <= kMaxCheckedBytes) {
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      // An error or an early end keeps what was read so far; the loop below drops a last line
      // without its newline.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  std::string_view rest = text;
  bool first = true;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;  // a last line cut short
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (first) {
      // Any other first line discards the whole record, so changing the line format needs a new
      // header.
      if (line != kCheckedHeader) return {};
      first = false;
      continue;
    }
    const std::vector<std::string_view> w = index_words(line);
    Checked c;
    // One bad line is skipped alone; its file merely loses its shortcut.
    if (w.size() != 5 || !whole(w[1], c.size) || !whole(w[2], c.mtime) || !whole(w[3], c.ctime) ||
        !whole(w[4], c.inode))
      continue;
    out.emplace(std::string(w[0]), c);
  }
  return out;
}

// Written whole beside and renamed over the record, in the folder that was checked (by its
// descriptor, so that a reciter put in its place meanwhile is not given this one's record). A
// record that cannot be written costs only a read at the next start.
void write_checked(int dir_fd, const std::map<std::string, Checked, std::less<>>& records) {
  std::string text = std::string(kCheckedHeader) + "\n";
  for (const auto& [file, c] : records)
    text += file + " " + std::to_string(c.size) + " " + std::to_string(c.mtime) + " " +
            std::to_string(c.ctime) + " " + std::to_string(c.inode) + "\n";
  const std::string name(kReciterCheckedFileName);
  const std::string temp = name + ".tmp";
  ::unlinkat(dir_fd, temp.c_str(), 0);
  // O_EXCL makes this open succeed only by creating the file, which is why the old temporary name
  // is unlinked first.
  const int fd =
      ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string_view left = text;
  bool ok = true;
  // A write may take only part of the text, so the loop goes on from what is left; zero or an
  // error other than EINTR gives up.
  while (ok && !left.empty()) {
    const ssize_t n = ::write(fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) left.remove_prefix(static_cast<size_t>(n));
  }
  // close() stands first so that the descriptor is closed even after a failed write, and its own
  // failure also stops the rename.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0)
    ::unlinkat(dir_fd, temp.c_str(), 0);
}

}  // namespace

bool is_reciter_name(std::string_view name, std::string& why) {
  if (name.empty() || name.size() > 64) {
    why = "a reciter's name takes 1 to 64 bytes";
    return false;
  }
  // The dot rule also shuts out "." and "..", as well as the import's own lock, staging and aside
  // names, so none of these can pass for a reciter.
  if (name.front() == '.' || name.front() == '-') {
    why = "a reciter's name may not start with '.' or '-'";
    return false;
  }
  for (const char c : name) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and count as a control
    // character; as unsigned it is 195.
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

// sound_lines() must get exactly five words back from this, so neither `name` nor `file` may hold
// a space or a newline.
std::string reciter_sound_line(std::string_view name, int ms, std::string_view file,
                               int64_t mtime_ns) {
  return "sound " + std::string(name) + " " + std::to_string(ms) + " " + std::string(file) + " " +
         std::to_string(mtime_ns) + "\n";
}

// Must agree to the nanosecond with ns() of st_mtim, since open() tests the imported time for
// equality.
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
    // A reciter with a bad index or sound line stays in the list, with the reason in `problem` and
    // no sounds.
    if (!lines) {
      summary.problem = error;
    } else {
      for (const SoundLine& s : *lines) {
        summary.sounds.push_back(s.name);
        if (const IndexedFile* f = index->find(s.file)) summary.bytes += f->size;
      }
    }
    out.push_back(std::move(summary));
  }
  // Directory iteration has no set order.
  std::sort(out.begin(), out.end(),
            [](const ReciterSummary& a, const ReciterSummary& b) { return a.name < b.name; });
  return out;
}

std::optional<ReciterSounds> ReciterLibrary::open(std::string_view name, std::string& error) const {
  // The name is checked before it is joined to root_: a name like "../x" would lead out of the
  // folder, and an absolute one would replace root_ altogether.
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
  // Closes the folder on each return below, and only after write_checked() has used the
  // descriptor.
  struct CloseDir {
    int fd;
    ~CloseDir() { ::close(fd); }
  } close_dir{dir_fd};
  const std::map<std::string, Checked, std::less<>> recorded = read_checked(dir_fd);
  std::map<std::string, Checked, std::less<>> records;  // what the next start may go by
  struct timespec clock {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &clock);  // the clock that stamps the files
  // Taken before the first stat, so that a status change during the loop carries a time no earlier
  // than this and is kept out of the record.
  const int64_t checked_at = ns(clock);
  for (const SoundLine& s : *lines) {
    const fs::path file = dir / s.file;
    const IndexedFile* entry = index->find(s.file);
    struct stat st {};
    // A link is looked at itself rather than its target, so the regular file test below refuses
    // it.
    if (::fstatat(dir_fd, s.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      error = file.string() + ": removed since the reciter was imported";
      return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
      error = file.string() + ": no longer a regular file";
      return std::nullopt;
    }
    const Checked now = checked_of(st);
    const bool same_size = now.size == entry->size;
    // Three outcomes: size and time both match, and the file passes unread; the size differs, and
    // it fails unread; only the time differs, and the record or the checksum decides.
    bool good = same_size && now.mtime == s.mtime;
    if (same_size && !good) {
      const auto it = recorded.find(s.file);
      good = it != recorded.end() && it->second == now;
      if (!good) {
        ++out.files_read;
        // `bytes` is reused from file to file. An error text set by verify() is replaced by the
        // one below.
        good = read_whole(file, bytes) && index->verify(s.file, bytes, file.string(), error);
      }
      // A file whose status changed in this very tick of the file system's clock could change
      // again in it unseen: it is not recorded, and is read again next time.
      if (good && now.ctime < checked_at) records.emplace(s.file, now);
    }
    if (!good) {
      error = file.string() + ": changed since the reciter was imported";
      return std::nullopt;
    }
    SoundInfo info;
    info.file = file;
    info.ms = s.ms;
    // If two lines name the same sound, the first one stays.
    out.sounds.emplace(s.name, std::move(info));
  }
  // `records` holds only files whose time moved, so entries no longer needed drop out here. An
  // unchanged record is not rewritten, and an early return above leaves the old one in place.
  if (records != recorded) write_checked(dir_fd, records);
  return out;
}

namespace {

// Collects the paths first, so that callers do not delete entries from a folder still being
// iterated. The lock file matches neither prefix and stays.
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

void ReciterLibrary::remove_import_leftovers() const {
  std::error_code ec;
  for (const fs::path& p : import_leftovers(root_)) fs::remove_all(p, ec);
}

int ReciterLibrary::remove_stale_imports() const {
  // Most starts find nothing, and take no lock that an import starting then would find taken.
  const std::vector<fs::path> found = import_leftovers(root_);
  if (found.empty()) return 0;
  // Held until the function returns, so it covers both the second listing and the removal.
  const LockFile lock(root_ / kImportLockName);
  if (!lock.held()) return 0;
  int removed = 0;
  std::error_code ec;
  // Listed afresh under the lock: the first list was made without it, and an import may have begun
  // or finished since.
  for (const fs::path& p : import_leftovers(root_)) removed += fs::remove_all(p, ec) > 0;
  return removed;
}

std::optional<std::string> ReciterLibrary::remembered(const LocalStore& store) const {
  const std::optional<double> chosen = store.get(kReciterChosenKey);
  // Zero means the pack's own sounds, so no folder is searched.
  if (!chosen || *chosen == 0) return std::nullopt;
  std::error_code ec;
  for (auto it = fs::directory_iterator(root_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string why;
    // A hash cannot be turned back into a name, so each folder entry's name is hashed until one
    // matches. A reciter that was removed or renamed matches nothing, and the pack is used.
    if (is_reciter_name(name, why) && name_hash(name) == *chosen) return name;
  }
  return std::nullopt;
}

bool ReciterLibrary::remember(LocalStore& store, std::string_view name) {
  // The empty name is stored as 0 explicitly, since its hash would not be 0.
  store.set(kReciterChosenKey, name.empty() ? 0.0 : static_cast<double>(name_hash(name)));
  return store.flush();
}

}  // namespace lumisa::platform
