#pragma once

// Local stores: opened by name, numbers by key, written out only when asked, atomically (temporary
// file, flush, rename) so that a crash never leaves a half-written file. A file that cannot be read
// or parsed, or is not a regular file, or is larger than kMaxStoreBytes, counts as empty. Writing
// out keeps only the entries the app used in this run (read or set), so that whatever else a file
// held does not live on.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/trace.h"

namespace lumisa::platform {

inline constexpr size_t kMaxStoreBytes = 64 * 1024;

class LocalStore {
 public:
  virtual ~LocalStore() = default;
  const std::string& name() const { return name_; }
  std::optional<double> get(std::string_view key) const;
  void set(std::string_view key, double value);
  // Writes the used entries out; false when they could not be written (the values stay in
  // memory).
  bool flush();

 protected:
  explicit LocalStore(std::string name, Trace& trace) : name_(std::move(name)), trace_(trace) {}
  virtual bool write_out(const std::map<std::string, double, std::less<>>& values) = 0;
  std::map<std::string, double, std::less<>> values_;

 private:
  mutable std::set<std::string, std::less<>> used_;
  std::string name_;
  Trace& trace_;
};

// Where stores live and how they are opened.
class StoreProvider {
 public:
  virtual ~StoreProvider() = default;
  // Opens (or returns the already open) store of that name.
  virtual LocalStore& open(std::string_view name) = 0;
};

// The system calls a folder store writes its files with: the system's own, or, in a test, calls
// that watch what is done and pass it on.
class StoreFileCalls {
 public:
  virtual ~StoreFileCalls() = default;
  virtual int open(const char* path, int flags, unsigned mode);
  virtual long write(int fd, const void* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
};

// Files in a folder: DIR/NAME.json. The default folder is $XDG_DATA_HOME/lumisa, else
// ~/.local/share/lumisa, with the home folder from $HOME, else from the password database. A
// folder that cannot be written is said once, on stderr and in the debug log; the values stay in
// memory for the run.
class FolderStoreProvider : public StoreProvider {
 public:
  FolderStoreProvider(std::filesystem::path dir, Trace& trace,
                      std::shared_ptr<StoreFileCalls> calls = std::make_shared<StoreFileCalls>());
  // nullopt when there is no home folder to be found: never a folder relative to wherever the app
  // was started.
  static std::optional<std::filesystem::path> default_dir();
  LocalStore& open(std::string_view name) override;

 private:
  std::filesystem::path dir_;
  Trace& trace_;
  std::shared_ptr<StoreFileCalls> calls_;
  bool failure_said_ = false;
  std::map<std::string, std::unique_ptr<LocalStore>, std::less<>> open_;
};

// Kept in memory for the life of the provider (headless runs without --data-dir; it survives a
// scripted restart because the driver keeps the provider).
class MemoryStoreProvider : public StoreProvider {
 public:
  explicit MemoryStoreProvider(Trace& trace) : trace_(trace) {}
  LocalStore& open(std::string_view name) override;

 private:
  Trace& trace_;
  std::map<std::string, std::unique_ptr<LocalStore>, std::less<>> open_;
};

}  // namespace lumisa::platform
