/*
 * Gives an import one way to reach its files, whether they lie in a folder or in a zip.
 * RecordingSource::open picks the implementation, list() walks the names and sets aside what is
 * refused, and materialise() turns one listed entry into a readable file. A folder hands back the
 * file it already has, while a zip unpacks to the path given by the caller, under a lock and a
 * byte limit. Listing does not filter by recording name: entries that are not recordings are
 * passed on as well, for the caller to match.
 */
#include "recitation_import/recording_source.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/base/file_write.h"
#include "recitation_import/sound_file.h"

namespace lumisa::recitation_import {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxFolderDepth = 4;

// A WAV of the longest length allowed at 96 kHz, 32 bits, in stereo is about this much; nothing
// a recording needs comes near.
uint64_t bytes_for(double seconds) {
  // For a verse this is 180 × 768000 bytes plus one MiB of headroom for headers, 139288576 in all.
  return static_cast<uint64_t>(seconds * 96000 * 4 * 2) + (1u << 20);
}

std::string megabytes(uint64_t bytes) {
  // Rounds up, so a size just over the limit is not shown as smaller than it is: 139288576 bytes
  // are 132.8 MiB and read as 133 MB.
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

class FolderSource : public RecordingSource {
 public:
  FolderSource(fs::path dir, RecordingKind kind) : dir_(std::move(dir)), kind_(kind) {}

  SourceListing list() override {
    SourceListing out;
    std::error_code ec;
    // The error_code overloads keep an unreadable folder from throwing. An error ends the loop,
    // and the entries found before it are kept beside the refusal added after the loop.
    auto it =
        fs::recursive_directory_iterator(dir_, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code e2;
      // is_directory follows links, so links are ruled out separately; a link to a folder is
      // listed as an entry and not walked into.
      const bool folder = it->is_directory(e2) && !it->is_symlink(e2);
      const bool named_as_recording =
          match_recording_name(it->path().filename().string(), kind_).result ==
          NameMatch::Result::kRecording;
      if (folder && !named_as_recording) {
        // Depth is 0 for what lies directly in dir_, so a folder at depth 3 is not entered:
        // a/b/c/078001.mp3 is found, a/b/c/d/078001.mp3 is not.
        if (it.depth() >= kMaxFolderDepth - 1) it.disable_recursion_pending();
        continue;
      }
      // A folder named as a recording is reported as what it is, not searched.
      if (folder) it.disable_recursion_pending();
      SourceEntry entry;
      entry.file = it->path();
      entry.shown = it->path().lexically_relative(dir_).string();
      entry.base_name = it->path().filename().string();
      out.entries.push_back(std::move(entry));
    }
    if (ec) out.refused.push_back({dir_.string(), "cannot be read to the end: " + ec.message()});
    return out;
  }

  // The result is the user's own file, not a copy, so a caller must not delete it as it would a
  // temporary.
  fs::path materialise(const SourceEntry& entry, const fs::path&) override { return entry.file; }

 private:
  fs::path dir_;
  RecordingKind kind_;
};

// A name inside a zip that could mean a place outside the folder it is unpacked to.
bool unsafe_zip_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return true;
  // A drive letter, as in C:name.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return true;
  size_t start = 0;
  // Compares whole path components, so a/../b is refused while a..b passes. The <= lets the part
  // after the last slash be checked as well.
  while (start <= name.size()) {
    const size_t slash = std::min(name.find('/', start), name.size());
    if (name.substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

// Owns the zip_t handed to it and releases it with zip_discard, which closes the archive without
// writing anything back.
class ZipSource : public RecordingSource {
 public:
  ZipSource(fs::path file, RecordingKind kind, zip_t* zip)
      : file_(std::move(file)), kind_(kind), cap_(max_unpacked_bytes(kind)), zip_(zip) {}
  ~ZipSource() override { zip_discard(zip_); }

  SourceListing list() override {
    SourceListing out;
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
      const std::string name = st.name;
      if (name.ends_with('/')) continue;  // a folder
      const auto refuse = [&](const std::string& why) { out.refused.push_back({name, why}); };
      const size_t slash = name.rfind('/');
      const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
      const NameMatch match = match_recording_name(base, kind_);
      const bool recording = match.result == NameMatch::Result::kRecording;
      // This refusal comes first and applies to any file entry, recording or not. The later ones
      // are reported only for names that match a recording, so that the summary is not filled with
      // files nobody would miss.
      if (unsafe_zip_name(name)) {
        refuse("refused: a name that points outside the folder it would be unpacked to");
        continue;
      }
      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      // For entries made on Unix, the upper 16 bits of the external attributes hold the file mode,
      // which is where a symbolic link shows.
      if (zip_file_get_external_attributes(zip_, static_cast<zip_uint64_t>(i), 0, &system,
                                           &attributes) == 0 &&
          system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)) {
        if (recording) refuse("is a symbolic link, which the import does not follow");
        continue;
      }
      if (recording && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
          st.encryption_method != ZIP_EM_NONE) {
        refuse("is encrypted in the zip");
        continue;
      }
      // An early refusal from the size the zip declares, where it declares one. The declared size
      // may be wrong, so materialise() counts the real bytes again.
      if (recording && (st.valid & ZIP_STAT_SIZE) && st.size > cap_) {
        refuse("unpacks to " + megabytes(st.size) + ", more than the " + megabytes(cap_) +
               " a recording may take");
        continue;
      }
      SourceEntry entry;
      entry.shown = name;
      entry.base_name = base;
      entry.zip_index = i;
      out.entries.push_back(std::move(entry));
    }
    return out;
  }

  fs::path materialise(const SourceEntry& entry, const fs::path& temp) override {
    // libzip's archive is not to be read from two threads at once; the unpacking is short beside
    // the encoding that follows, so one lock is enough.
    std::lock_guard lock(mutex_);
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(entry.zip_index), 0);
    if (!f) throw RecordingError(std::string("cannot be unpacked: ") + zip_strerror(zip_));
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 16);
    uint64_t total = 0;
    std::string problem;
    int write_error = 0;  // of the first write that failed, while errno still holds it
    for (;;) {
      const zip_int64_t got = zip_fread(f, buffer.data(), buffer.size());
      if (got < 0) {
        problem = std::string("is damaged in the zip: ") + zip_file_strerror(f);
        break;
      }
      if (got == 0) break;
      total += static_cast<uint64_t>(got);
      // Checked before the write, so the temporary never grows past cap_ bytes.
      if (total > cap_) {
        problem = "unpacks to more than the " + megabytes(cap_) + " a recording may take";
        break;
      }
      out.write(buffer.data(), static_cast<std::streamsize>(got));
      if (!out && write_error == 0) write_error = errno;
    }
    zip_fclose(f);
    out.close();
    if (!out && write_error == 0) write_error = errno;
    // A problem with the entry is reported ahead of a failed write, and as a RecordingError, which
    // speaks of this one recording; failing to write the temporary is a plain runtime_error. The
    // stream is closed before this point because buffered bytes may fail only then, and because
    // the temporary should not be open when it is removed.
    if (!problem.empty()) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw RecordingError(problem);
    }
    if (!out) {
      throw std::runtime_error(temp.string() +
                               ": cannot be written: " + platform::why_not_written(write_error));
    }
    return temp;
  }

 private:
  fs::path file_;
  RecordingKind kind_;
  uint64_t cap_;
  zip_t* zip_;
  std::mutex mutex_;
};

}  // namespace

uint64_t max_unpacked_bytes(RecordingKind kind) {
  return bytes_for(max_seconds(kind));
}

std::unique_ptr<RecordingSource> RecordingSource::open(const fs::path& path, RecordingKind kind,
                                                       std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before the extension, so a folder named like a zip is still read as a folder. The
  // status follows links, so path may itself be a link to either.
  if (fs::is_directory(status)) return std::make_unique<FolderSource>(path, kind);
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!fs::exists(status)) {
    error = path.string() + ": does not exist";
    return nullptr;
  }
  if (!fs::is_regular_file(status) || ext != ".zip") {
    error = path.string() + ": neither a folder nor a .zip file";
    return nullptr;
  }
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  // zip_open returns only a code on failure, so a zip_error_t is built to get its wording. The
  // message has to be copied into error before zip_error_fini releases it.
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error = path.string() + ": not a zip that can be read (" + zip_error_strerror(&e) + ")";
    zip_error_fini(&e);
    return nullptr;
  }
  return std::make_unique<ZipSource>(path, kind, zip);
}

}  // namespace lumisa::recitation_import
