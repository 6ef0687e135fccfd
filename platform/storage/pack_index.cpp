/*
 * Writes a pack's index, reads it back and holds the pack's files against it. write() walks the
 * folder, sums the files it lists and seals the text with a checksum of itself; parse() takes that
 * text apart line by line and stops at the first thing out of shape. check_files() compares sizes
 * only, so a file's checksum comes into play when a caller hands its bytes to verify(). Writer and
 * parser share the header, the closing word, the hex form and the rule for names, so a change to
 * one side needs the same change on the other.
 */
#include "platform/storage/pack_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/file_write.h"

namespace lumisa::platform {

namespace fs = std::filesystem;

namespace {

// The newline belongs to the match: a first line that merely begins with these characters, such as
// one ending in 10, is refused.
constexpr std::string_view kHeader = "lumisa-pack-index 1\n";
constexpr std::string_view kEnd = "end ";
// An index lists a few thousand files; anything far larger is not one of ours.
constexpr uintmax_t kMaxIndexBytes = 16u * 1024 * 1024;

// Slicing by four bytes: the manifest and every image are checked as they are read, so this
// runs on the way to the first screen.
constexpr std::array<std::array<uint32_t, 256>, 4> make_crc_tables() {
  std::array<std::array<uint32_t, 256>, 4> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // t[s][i] is the sum of byte i followed by s zero bytes, which lets crc32() look up four bytes
  // at once. The first table must be complete before this loop, since the low byte of an entry can
  // point anywhere in it.
  for (uint32_t i = 0; i < 256; ++i) {
    for (size_t s = 1; s < 4; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xff];
  }
  return t;
}
constexpr auto kCrcTables = make_crc_tables();

// The pack's own file names: letters, digits, '_', '-', '.', in folders; nothing that climbs out.
bool safe_relative(std::string_view path) {
  // A space or a newline in a name is refused too, further down: either would break the index's
  // lines, which are split at both.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    // Without another slash the part runs to the end of the path. For "images/x.png" the parts are
    // 0 to 6 and 7 to 12; start then becomes 13, past the size of 12, and the loop ends. In "a//b"
    // the middle part is empty, so the path is refused.
    const size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
      if (!ok) return false;
    }
    start = slash + 1;
  }
  return true;
}

std::string hex8(uint32_t v) {
  // Eight digits and the closing zero. Small values are padded, 0x1f to "0000001f", because
  // parse_hex8() takes exactly eight characters.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

bool parse_hex8(std::string_view s, uint32_t& out) {
  // Eight hex digits always fit in 32 bits, so the parse below cannot overflow; the test of `end`
  // refuses a stray character after good digits.
  if (s.size() != 8) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return ec == std::errc() && end == s.data() + s.size();
}

bool read_file(const fs::path& file, std::string& out) {
  // Opened at the end so that tellg() gives the size. A file that yields fewer bytes than that
  // counts as unreadable, and an empty file reads as zero bytes with success.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(out.data(), size);
  return static_cast<std::streamoff>(in.gcount()) == size;
}

}  // namespace

// The result is never empty: an empty line gives one empty word. The words are views into `line`,
// whose text must outlive them.
std::vector<std::string_view> index_words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t space = std::min(line.find(' ', start), line.size());
    out.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  return out;
}

uint32_t crc32(std::string_view bytes, uint32_t crc) {
  const auto& t = kCrcTables;
  // The inversion here undoes the one at the return, so that crc32(b, crc32(a)) equals the sum of
  // a and b joined. No bytes at all give `crc` back.
  uint32_t c = ~crc;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 4; n -= 4, p += 4) {
    // Put together byte by byte, so neither the machine's byte order nor the alignment of the data
    // matters. The first byte has three more after it in the group, hence its lookup in t[3].
    c ^= uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    c = t[3][c & 0xff] ^ t[2][(c >> 8) & 0xff] ^ t[1][(c >> 16) & 0xff] ^ t[0][c >> 24];
  }
  // The zero to three bytes left over: a length of 10 makes two rounds above and two here.
  for (; n > 0; --n, ++p) c = t[0][(c ^ *p) & 0xff] ^ (c >> 8);
  return ~c;
}

bool PackIndex::write(const fs::path& dir, std::string& error, const std::string& table) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(dir);
    if (it->is_directory() && rel == ".stamps") {
      it.disable_recursion_pending();
      continue;
    }
    // The index cannot list itself, as its own checksum would be part of what is summed. Only the
    // one at the top is left out; a file named index in a subfolder is listed.
    if (!it->is_regular_file() || rel == kFileName) continue;
    const std::string name = rel.generic_string();
    if (name.ends_with(".tmp")) continue;  // a temporary of an interrupted write
    if (!safe_relative(name)) {
      error = (dir / rel).string() + ": a name the pack's index cannot hold";
      return false;
    }
    names.push_back(name);
  }
  // A failed step of the walk ends the loop with `ec` set. Without this test a half-walked folder
  // would give an index that looks complete.
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return false;
  }
  // The walk has no fixed order; sorting makes the same files give the same text.
  std::sort(names.begin(), names.end());
  std::string text(kHeader);
  std::string bytes;
  for (const std::string& name : names) {
    if (!read_file(dir / name, bytes)) {
      error = (dir / name).string() + ": cannot be read";
      return false;
    }
    text += std::to_string(bytes.size()) + " " + hex8(crc32(bytes)) + " " + name + "\n";
  }
  // Each line of `table` must bring its own newline and must not start with a digit, or parse()
  // would miss the closing line or take the entry for a file.
  text += table;
  // The sum is taken before anything is appended, so it covers the text up to the last newline and
  // not the word "end", just as parse() cuts its `body`.
  text += std::string(kEnd) + hex8(crc32(text)) + "\n";

  const fs::path target = dir / kFileName;
  const fs::path temp = dir / (std::string(kFileName) + ".tmp");
  if (!write_whole_file(temp, text)) {
    error = temp.string() + ": cannot be written: " + why_not_written(errno);
    return false;
  }
  // The temporary lies in the same folder, so the rename stays on one file system and replaces the
  // old index in one step.
  fs::rename(temp, target, ec);
  if (ec) {
    error = target.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::optional<PackIndex> PackIndex::parse(std::string_view text, const std::string& source,
                                          std::string& error) {
  const auto bad = [&](const std::string& why) {
    error = source + ": " + why;
    return std::nullopt;
  };
  if (!text.starts_with(kHeader)) {
    return bad("not an index of this version of the pack (rebuild the pack)");
  }
  // The last line closes the index with the checksum of everything before it.
  const size_t end_at = text.rfind(std::string("\n") + std::string(kEnd));
  if (end_at == std::string_view::npos || text.back() != '\n')
    return bad("damaged or cut short (its closing checksum is missing)");
  const std::string_view body = text.substr(0, end_at + 1);
  // Never empty: the text ends in a newline and the match before it ends in a space, so the size
  // minus one below cannot wrap.
  const std::string_view closing = text.substr(end_at + 1 + kEnd.size());
  uint32_t expected = 0;
  if (!parse_hex8(closing.substr(0, closing.size() - 1), expected))
    return bad("damaged (its closing line is not \"end\" and a checksum)");
  if (crc32(body) != expected) return bad("damaged (its checksum does not match its contents)");

  PackIndex index;
  size_t pos = kHeader.size();
  int line = 1;
  while (pos < body.size()) {
    ++line;
    // Always found, because `body` ends with a newline.
    const size_t nl = body.find('\n', pos);
    const std::string_view entry = body.substr(pos, nl - pos);
    pos = nl + 1;
    const std::string at = "line " + std::to_string(line) + ": ";
    // The first character tells the two kinds of line apart: a digit starts a file's size,
    // anything else a table entry. An empty line goes on to the file branch and is refused there.
    if (!entry.empty() && !(entry.front() >= '0' && entry.front() <= '9')) {
      index.table_.emplace_back(line, std::string(entry));
      continue;
    }
    if (!index.table_.empty()) return bad(at + "a file listed after the entries");
    const size_t sp1 = entry.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : entry.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos) return bad(at + "not \"SIZE CRC PATH\"");
    IndexedFile file;
    const std::string_view size = entry.substr(0, sp1);
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), file.size);
    // A size too large for 64 bits sets `ec`, and one such as "12x" leaves `end` short; both are
    // refused.
    if (ec != std::errc() || end != size.data() + size.size())
      return bad(at + "the size is not a whole number");
    if (!parse_hex8(entry.substr(sp1 + 1, sp2 - sp1 - 1), file.crc))
      return bad(at + "the checksum is not eight hex digits");
    const std::string_view path = entry.substr(sp2 + 1);
    // The path is the rest of the line, so a space inside it fails here. check_files() joins these
    // names to the folder, which is why they must stay inside it.
    if (!safe_relative(path)) return bad(at + "\"" + std::string(path) + "\" is not a pack file");
    if (!index.files_.emplace(std::string(path), file).second)
      return bad(at + "\"" + std::string(path) + "\" is listed twice");
  }
  return index;
}

std::optional<PackIndex> PackIndex::check(const fs::path& dir, std::string& error) {
  std::optional<PackIndex> index = read(dir, error);
  if (!index || !index->check_files(dir, error)) return std::nullopt;
  return index;
}

std::optional<PackIndex> PackIndex::read(const fs::path& dir, std::string& error) {
  const fs::path file = dir / kFileName;
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    error = file.string() + ": missing (the pack was not built, or not by this builder)";
    return std::nullopt;
  }
  if (!fs::is_regular_file(status)) {
    error = file.string() + ": not a regular file";
    return std::nullopt;
  }
  // Asked before reading, so that a huge file is never loaded into memory; exactly 16 MiB still
  // passes.
  const uintmax_t bytes = fs::file_size(file, ec);
  if (ec || bytes > kMaxIndexBytes) {
    error = file.string() + ": " + (ec ? ec.message() : "far too large to be an index");
    return std::nullopt;
  }
  std::string text;
  if (!read_file(file, text)) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  return parse(text, file.string(), error);
}

bool PackIndex::check_files(const fs::path& dir, std::string& error) const {
  // One stat per file, relative to the folder so that its path is walked once.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    error = dir.string() + ": cannot be opened";
    return false;
  }
  // Goes in name order and stops at the first bad file, so one message names one file.
  for (const auto& [name, entry] : files_) {
    struct stat st {};
    std::string why;
    if (::fstatat(dir_fd, name.c_str(), &st, 0) != 0) {
      why = "missing (the pack's index lists it)";
    } else if (!S_ISREG(st.st_mode)) {
      why = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) != entry.size) {
      why = std::to_string(st.st_size) + " bytes where the pack's index says " +
            std::to_string(entry.size) + " (changed or cut short since the pack was built)";
    }
    if (!why.empty()) {
      ::close(dir_fd);
      error = (dir / name).string() + ": " + why;
      return false;
    }
  }
  ::close(dir_fd);
  return true;
}

// The pointer leads into the index's own map, so it must not be used after the index is gone.
const IndexedFile* PackIndex::find(std::string_view relative) const {
  const auto it = files_.find(relative);
  return it == files_.end() ? nullptr : &it->second;
}

bool PackIndex::verify(std::string_view relative, std::string_view bytes, const std::string& shown,
                       std::string& error) const {
  const IndexedFile* entry = find(relative);
  // The size first: a file of another size need not be summed.
  const uint32_t crc = entry && bytes.size() == entry->size ? crc32(bytes) : 0;
  // The 0 for an unknown name or another size cannot pass by chance, since verify_sum() refuses
  // both whatever the sum is.
  return verify_sum(relative, bytes.size(), crc, shown, error);
}

bool PackIndex::verify_sum(std::string_view relative, uint64_t size, uint32_t crc,
                           const std::string& shown, std::string& error) const {
  const IndexedFile* entry = find(relative);
  if (!entry) {
    error = shown + ": not in the pack's index";
    return false;
  }
  if (size != entry->size || crc != entry->crc) {
    error = shown + ": changed since the pack was built (it does not match the pack's index)";
    return false;
  }
  return true;
}

}  // namespace lumisa::platform
