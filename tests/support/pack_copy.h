#pragma once

// A copy of the real asset pack whose manifest a test edits (a sound taken out, a length
// changed); the pictures, sounds and layouts are the real ones, linked or copied in.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace lumisa::testing {

class PackCopy {
 public:
  explicit PackCopy(const std::function<void(nlohmann::json&)>& edit) {
    dir_ = std::filesystem::temp_directory_path() /
           ("lumisa-pack-" + std::to_string(::getpid()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    const std::filesystem::path real = LUMISA_TEST_PACK;
    // Hard links where the file system allows: a symbolic link out of the pack would be refused.
    for (const char* sub : {"images", "sounds", "layouts"}) {
      std::error_code ec;
      std::filesystem::copy(real / sub, dir_ / sub,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::create_hard_links,
                            ec);
      if (ec)
        std::filesystem::copy(real / sub, dir_ / sub, std::filesystem::copy_options::recursive);
    }
    std::ifstream in(real / "manifest.json");
    nlohmann::json manifest = nlohmann::json::parse(in);
    edit(manifest);
    std::ofstream(dir_ / "manifest.json") << manifest.dump();
  }
  ~PackCopy() { std::filesystem::remove_all(dir_); }
  PackCopy(const PackCopy&) = delete;
  PackCopy& operator=(const PackCopy&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace lumisa::testing
