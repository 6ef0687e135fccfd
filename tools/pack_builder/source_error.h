// The one error the builder reports to its user: a source file that is
// missing or cannot be used. It names the file so the message can say which.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace lumisa::pack {

class SourceError : public std::runtime_error {
 public:
  SourceError(std::filesystem::path file, const std::string& problem)
      : std::runtime_error(file.string() + ": " + problem), file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace lumisa::pack
