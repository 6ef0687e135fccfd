#pragma once

// Reciters: recordings a family imported (`lumisa --import-recitations`), kept in the data folder
// as DATA/reciters/NAME/, each with its own index in the pack's index format (platform/
// pack_index.h): the files with their sizes and CRC-32s, then one line per sound,
//
//   sound _078001 2470 sounds/_078001.opus 1735131234567890123
//
// (name, length in ms, file, the file's modification time in ns when it was imported). At start a
// reciter's files are held against that index by a stat each; a file whose time moved is summed,
// so that a copy restored from a backup still passes and a changed one does not. What such a sum
// found good is recorded in NAME/checked, one line a file,
//
//   sounds/_078001.opus 41234 1735131234567890123 1735131299000000000 2621447
//
// (file, size, modification and status-change times in ns, inode), so that the next start takes
// the file as it is while none of these has changed, and reads nothing again. The status-change
// time is the system's own: no copy or edit of the file can keep it.
//
// The choice of reciter is remembered in the local store `reciter` under `chosen`, as the FNV-1a
// hash of its name (a store holds numbers); 0 is the pack's own sounds.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/asset_pack.h"
#include "platform/storage/store.h"

namespace lumisa::platform {

inline constexpr std::string_view kReciterStore = "reciter";
// In DATA/reciters/: the import's lock, the folder an import writes a reciter in, and where the
// reciter it replaces goes until it is removed (each name ends with the import's process id).
inline constexpr std::string_view kImportLockName = ".lock";
inline constexpr std::string_view kImportStagingPrefix = ".import-";
inline constexpr std::string_view kImportAsidePrefix = ".old-";
inline constexpr std::string_view kReciterChosenKey = "chosen";

// True when `name` can name a reciter (and its folder): 1 to 64 bytes of UTF-8, no '/', no
// control characters, not starting with '.' or '-'. Otherwise `why` says what is wrong.
bool is_reciter_name(std::string_view name, std::string& why);

// One sound line of a reciter's index.
std::string reciter_sound_line(std::string_view name, int ms, std::string_view file,
                               int64_t mtime_ns);
// A file's modification time in ns; 0 when it cannot be read.
int64_t file_mtime_ns(const std::filesystem::path& file);

struct ReciterSummary {
  std::string name;
  std::vector<std::string> sounds;  // the asset names it has recordings for
  uint64_t bytes = 0;
  std::string problem;  // set when the reciter's index cannot be read
};

struct ReciterSounds {
  std::string name;
  std::filesystem::path dir;
  std::map<std::string, SoundInfo, std::less<>> sounds;
  int files_read = 0;  // whose bytes were read to check them (their times had moved)
};

inline constexpr std::string_view kReciterCheckedFileName = "checked";

class ReciterLibrary {
 public:
  // `data_dir` is the app's data folder (--data-dir, else FolderStoreProvider::default_dir()).
  explicit ReciterLibrary(const std::filesystem::path& data_dir) : root_(data_dir / "reciters") {}
  const std::filesystem::path& root() const { return root_; }

  // Every reciter, by name. Reads each index (its checksum), looks at no sound.
  std::vector<ReciterSummary> list() const;
  // The reciter's sounds, its files checked against its index; nullopt with `error` naming the
  // file that is missing or changed (or the index).
  std::optional<ReciterSounds> open(std::string_view name, std::string& error) const;

  // Removes what imports that were stopped (killed, the power gone) left: their folders, each of
  // them up to a whole reciter. The caller holds the import's lock.
  void remove_import_leftovers() const;
  // The same at the app's start, when no import is running (none holds its lock): folders an
  // import still under way is writing are left to it. The number of folders removed.
  int remove_stale_imports() const;

  // The remembered choice, when it names a reciter that is there; nullopt for the pack.
  std::optional<std::string> remembered(const LocalStore& store) const;
  // Remembers `name` (empty: the pack's sounds) and writes the store out.
  static bool remember(LocalStore& store, std::string_view name);

 private:
  std::filesystem::path root_;
};

}  // namespace lumisa::platform
