/*
 * Makes the keys that tell whether an output is up to date, and stores each with its manifest
 * entry as JSON. A hasher folds everything added into one running 64-bit state, so the order of
 * the add calls is part of the key. A stored entry is handed back only when its key equals the one
 * asked for.
 */
#include "build_stamp.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "source_error.h"

namespace lumisa::pack {

void KeyHasher::bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    state_ ^= p[i];
    state_ *= 0x100000001b3ull;
  }
}

KeyHasher& KeyHasher::add(std::string_view text) {
  // Length first, so "ab"+"c" and "a"+"bc" differ.
  const std::uint64_t size = text.size();
  bytes(&size, sizeof size);
  bytes(text.data(), text.size());
  return *this;
}

// Hashes the stored bytes, so 0.0 and -0.0 give different keys although they compare equal.
KeyHasher& KeyHasher::add(double number) {
  bytes(&number, sizeof number);
  return *this;
}

KeyHasher& KeyHasher::add(long long number) {
  bytes(&number, sizeof number);
  return *this;
}

KeyHasher& KeyHasher::add_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SourceError(file, "cannot be read");
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and ends the loop, but its bytes still count: 100000
    // bytes arrive as 65536 and then 34464.
    const auto got = static_cast<std::size_t>(in.gcount());
    bytes(buffer.data(), got);
    total += got;
  }
  bytes(&total, sizeof total);
  return *this;
}

std::string KeyHasher::hex() const {
  // Sixteen digits, zero-padded, and the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
  return text;
}

std::optional<nlohmann::json> read_stamp(const std::filesystem::path& stamp, std::string_view key) {
  std::ifstream in(stamp, std::ios::binary);
  if (!in) return std::nullopt;
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("key") || !doc.contains("entry") ||
      doc.at("key") != key) {
    return std::nullopt;
  }
  return doc.at("entry");
}

void write_stamp(const std::filesystem::path& stamp, std::string_view key,
                 const nlohmann::json& entry) {
  nlohmann::json doc{{"key", key}, {"entry", entry}};
  write_text_file(stamp, doc.dump() + "\n");
}

void write_text_file(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Brings buffered write errors to light before the check, so a failed write never reaches the
    // rename.
    out.flush();
    if (!out) throw std::runtime_error(file.string() + ": cannot write");
  }
  std::filesystem::rename(tmp, file);
}

}  // namespace lumisa::pack
