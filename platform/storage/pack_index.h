#pragma once

// The pack's index: every file of a built pack with its size and CRC-32, closed by a CRC-32 of
// the index itself. The builder writes it once the whole pack has passed the linter, so at start
// the app need not read the pack to trust it: it checks the index's own checksum and that each
// file listed is there as a regular file of the listed size (a stat each, no reading). A file's
// bytes are held against its CRC when they are read for use (the manifest at start, a layout or
// an image when first shown), so a change that kept the size is still caught before it is used.
//
// After the files, the manifest's entries as lines that take no JSON parser to read (AssetPack
// writes and reads them), so that the app need not read the manifest at start at all:
//
//   lumisa-pack-index 1
//   180470 5f2a09c1 manifest.json
//   70132 0b7e44d2 images/bg_title.png
//   ...
//   image bg_title 850 480 425 240 images/bg_title.png images/1x/bg_title.png
//   sound _078001 2470 1 sounds/_078001.opus
//   layout TitleScreen layouts/TitleScreen.json
//   end 9d3c0a6e            <- CRC-32 of every byte above this line

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumisa::platform {

// The words of one of the index's lines, split at single spaces (an empty word where two meet).
std::vector<std::string_view> index_words(std::string_view line);

// CRC-32 as zlib and PNG have it (reflected 0xEDB88320); `crc` continues an earlier one.
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

struct IndexedFile {
  uint64_t size = 0;
  uint32_t crc = 0;
};

class PackIndex {
 public:
  static constexpr std::string_view kFileName = "index";

  // Lists every regular file under `dir` (but the index and the builder's .stamps/) in
  // dir/index, then the lines of `table`, written whole to a temporary file and renamed. False
  // with `error` naming the file.
  static bool write(const std::filesystem::path& dir, std::string& error,
                    const std::string& table = {});

  // Reads dir/index and checks the pack against it. nullopt with `error` naming the index (missing,
  // damaged, cut short) or the first file that is missing, not a regular file, or of another size.
  static std::optional<PackIndex> check(const std::filesystem::path& dir, std::string& error);
  // The two halves of check(): reading dir/index (its checksum, its lines), and the stats.
  static std::optional<PackIndex> read(const std::filesystem::path& dir, std::string& error);
  bool check_files(const std::filesystem::path& dir, std::string& error) const;

  // Parses the text of an index without looking at the files; `source` names it in errors.
  static std::optional<PackIndex> parse(std::string_view text, const std::string& source,
                                        std::string& error);

  // The entry of a path relative to the pack ("images/x.png"), or nullptr.
  const IndexedFile* find(std::string_view relative) const;
  // Whether `bytes`, read from the pack's file `relative`, are what the builder wrote; false with
  // `error` ("FILE: what is wrong", FILE being `shown`).
  bool verify(std::string_view relative, std::string_view bytes, const std::string& shown,
              std::string& error) const;
  // The same for bytes already summed up.
  bool verify_sum(std::string_view relative, uint64_t size, uint32_t crc, const std::string& shown,
                  std::string& error) const;
  size_t size() const { return files_.size(); }
  // The lines after the files, each with its line number in the index.
  const std::vector<std::pair<int, std::string>>& table() const { return table_; }

 private:
  std::map<std::string, IndexedFile, std::less<>> files_;
  std::vector<std::pair<int, std::string>> table_;
};

}  // namespace lumisa::platform
