#include "platform/storage/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/base/debug_log.h"
#include "platform/base/file_read.h"

// Writing out: the whole store goes to a temporary file of this process's own, NAME.json.PID.tmp,
// made afresh (never opened through a link or over another file), flushed to the disk and renamed
// over NAME.json; then the folder itself is flushed so that the rename survives a power cut. A
// crash at any point leaves either the old file or the new one, never half of one. Writes are
// synchronous on the one main thread, so one name per process is one name per write. A temporary
// file is removed when the store is next opened only when it is certainly abandoned: its process
// is gone, or it is this process's own (no write of ours is under way while a store opens).

namespace lumisa::platform {

int StoreFileCalls::open(const char* path, int flags, unsigned mode) {
  return ::open(path, flags, static_cast<mode_t>(mode));
}
long StoreFileCalls::write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int StoreFileCalls::fsync(int fd) {
  return ::fsync(fd);
}
int StoreFileCalls::close(int fd) {
  return ::close(fd);
}
int StoreFileCalls::rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int StoreFileCalls::unlink(const char* path) {
  return ::unlink(path);
}

std::optional<double> LocalStore::get(std::string_view key) const {
  if (!used_.contains(key)) used_.emplace(key);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void LocalStore::set(std::string_view key, double value) {
  // JSON has no NaN or infinity, and a saved NaN would come back as garbage at the next launch:
  // such a value is not taken, and the last good one stays.
  if (!std::isfinite(value)) return;
  if (!used_.contains(key)) used_.emplace(key);
  const auto it = values_.find(key);
  if (it != values_.end())
    it->second = value;
  else
    values_.emplace(std::string(key), value);
}

bool LocalStore::flush() {
  std::map<std::string, double, std::less<>> kept;
  for (const auto& [key, value] : values_)
    if (used_.contains(key)) kept.emplace(key, value);
  if (!write_out(kept)) return false;
  for (const auto& [key, value] : kept)
    trace_.line("store-write " + name_ + " " + key + " " + format_real(value));
  return true;
}

namespace {

using Values = std::map<std::string, double, std::less<>>;

// Store names become file names: anything that could leave the folder or hide the file is
// escaped.
std::string file_stem(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || (c == '.' && i > 0);
    if (safe) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out.empty() ? "%" : out;
}

// A file that cannot be read or parsed, or holds anything but an object of numbers, is empty.
Values read_values(const std::filesystem::path& file) {
  std::string text, why;
  if (read_regular_file(file, kMaxStoreBytes, text, why) != FileRead::Ok) return {};
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return {};
  Values values;
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_number()) return {};
    const double v = value.get<double>();
    if (!std::isfinite(v)) return {};
    values.emplace(key, v);
  }
  return values;
}

bool write_all(StoreFileCalls& calls, int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const long n = calls.write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::filesystem::path temporary_of(const std::filesystem::path& file, pid_t pid) {
  auto tmp = file;
  tmp += "." + std::to_string(pid) + ".tmp";
  return tmp;
}

// O_EXCL and O_NOFOLLOW: a link or a file planted at the temporary name is never written through.
int create_temporary(StoreFileCalls& calls, const std::filesystem::path& tmp) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = calls.open(tmp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST) {
    // Only this process uses its name: what stands there is a leftover of a dead process that
    // had the same id, or was planted. Unlinking takes the name (a link, not its target); a
    // folder stays and the write fails.
    if (calls.unlink(tmp.c_str()) == 0) fd = calls.open(tmp.c_str(), kFlags, 0644);
  }
  return fd;
}

// NAME.json.PID.tmp with PID a number: the process that wrote it, if it still runs.
std::optional<pid_t> writer_of(const std::string& entry, const std::string& file_name) {
  const std::string prefix = file_name + ".";
  const std::string suffix = ".tmp";
  if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) ||
      !entry.ends_with(suffix))
    return std::nullopt;
  const std::string digits =
      entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
  if (digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<pid_t>(std::stol(digits));
}

bool process_gone(pid_t pid) {
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void remove_abandoned_temporaries(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string file_name = file.filename().string();
  const pid_t self = ::getpid();
  // The name older versions wrote to, alone: none of ours writes it any more.
  auto legacy = file;
  legacy += ".tmp";
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(legacy, ec)))
    std::filesystem::remove(legacy, ec);
  std::filesystem::directory_iterator it(file.parent_path(), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const auto pid = writer_of(it->path().filename().string(), file_name);
    if (!pid || (*pid != self && !process_gone(*pid))) continue;
    std::error_code ignored;
    if (!std::filesystem::is_directory(it->symlink_status(ignored)))
      std::filesystem::remove(it->path(), ignored);
  }
}

bool write_atomically(StoreFileCalls& calls, const std::filesystem::path& file,
                      const std::string& data) {
  std::error_code ec;
  const auto dir = file.parent_path();
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  const auto tmp = temporary_of(file, ::getpid());
  const int fd = create_temporary(calls, tmp);
  if (fd < 0) return false;
  const bool written = write_all(calls, fd, data) && calls.fsync(fd) == 0;
  if (calls.close(fd) != 0 || !written || calls.rename(tmp.c_str(), file.c_str()) != 0) {
    calls.unlink(tmp.c_str());
    return false;
  }
  const int dfd = calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd >= 0) {
    calls.fsync(dfd);
    calls.close(dfd);
  }
  return true;
}

class FolderStore : public LocalStore {
 public:
  FolderStore(std::string name, Trace& trace, std::filesystem::path file, StoreFileCalls& calls,
              bool& failure_said)
      : LocalStore(std::move(name), trace),
        file_(std::move(file)),
        trace_(trace),
        calls_(calls),
        failure_said_(failure_said) {
    values_ = read_values(file_);
    remove_abandoned_temporaries(file_);
  }

 protected:
  bool write_out(const Values& values) override {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    if (write_atomically(calls_, file_, doc.dump(2) + "\n")) return true;
    // Once for the whole folder: every store in it fails alike, and each write would say it again.
    if (!failure_said_) {
      failure_said_ = true;
      const std::string text = "cannot save in " + file_.parent_path().string() +
                               "; this run's settings and progress are kept until it ends";
      std::cerr << "lumisa: " << text << std::endl;
      DebugLog(trace_).write(text);
    }
    return false;
  }

 private:
  std::filesystem::path file_;
  Trace& trace_;
  StoreFileCalls& calls_;
  bool& failure_said_;
};

class MemoryStore : public LocalStore {
 public:
  MemoryStore(std::string name, Trace& trace) : LocalStore(std::move(name), trace) {}

 protected:
  bool write_out(const Values&) override { return true; }
};

}  // namespace

FolderStoreProvider::FolderStoreProvider(std::filesystem::path dir, Trace& trace,
                                         std::shared_ptr<StoreFileCalls> calls)
    : dir_(std::move(dir)), trace_(trace), calls_(std::move(calls)) {}

std::optional<std::filesystem::path> FolderStoreProvider::default_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules say a relative value is to be ignored.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "lumisa";
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else {
    // Started without an environment (a service, `env -i`): the user's entry still knows it.
    std::vector<char> buffer(16384);
    passwd entry, *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
      home = found->pw_dir;
  }
  if (!home.is_absolute()) return std::nullopt;
  return home / ".local" / "share" / "lumisa";
}

LocalStore& FolderStoreProvider::open(std::string_view name) {
  const auto it = open_.find(name);
  if (it != open_.end()) return *it->second;
  auto store = std::make_unique<FolderStore>(
      std::string(name), trace_, dir_ / (file_stem(name) + ".json"), *calls_, failure_said_);
  return *open_.emplace(std::string(name), std::move(store)).first->second;
}

LocalStore& MemoryStoreProvider::open(std::string_view name) {
  const auto it = open_.find(name);
  if (it != open_.end()) return *it->second;
  auto store = std::make_unique<MemoryStore>(std::string(name), trace_);
  return *open_.emplace(std::string(name), std::move(store)).first->second;
}

}  // namespace lumisa::platform
