// Incremental builds: every output has a stamp holding the key of what it
// was made from (a hash of its inputs and settings) and its manifest entry.
// An output is up to date when it exists and its stamp has the same key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lumisa::pack {

// FNV-1a, 64 bit: not for security, only to notice that something changed.
class KeyHasher {
 public:
  KeyHasher& add(std::string_view text);
  KeyHasher& add(double number);
  KeyHasher& add(long long number);
  KeyHasher& add(int number) { return add(static_cast<long long>(number)); }
  // The file's bytes; throws SourceError naming it when it cannot be read.
  KeyHasher& add_file(const std::filesystem::path& file);
  std::string hex() const;

 private:
  void bytes(const void* data, std::size_t size);
  std::uint64_t state_ = 0xcbf29ce484222325ull;
};

// The manifest entry recorded with `key`, or nothing when the stamp is
// missing, unreadable or was made from something else.
std::optional<nlohmann::json> read_stamp(const std::filesystem::path& stamp, std::string_view key);

void write_stamp(const std::filesystem::path& stamp, std::string_view key,
                 const nlohmann::json& entry);

// Writes through a temporary file and a rename.
void write_text_file(const std::filesystem::path& file, std::string_view text);

}  // namespace lumisa::pack
