/*
 * Maps asset names to files, sizes and lengths, filled either from manifest.json or from the
 * ready-made table of the pack's index. The index is itself written from a pack opened by the
 * manifest, so both routes lead to the same maps. Only a pack opened by its index keeps that
 * index, and with it the means to check files and their bytes later. Opening is all or nothing:
 * the first bad entry sets `error` and the half-filled pack is dropped. After opening, only the
 * sounds can be swapped as a set and images added.
 */
#include "platform/storage/asset_pack.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/base/file_read.h"
#include "platform/base/real_number.h"

namespace lumisa::platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Reads one manifest section; every failure becomes "what is wrong", the caller adds the file.
class ManifestReader {
 public:
  explicit ManifestReader(fs::path dir) : dir_(std::move(dir)) {}

  // The entry's file, resolved in the pack; only relative paths that stay inside it are taken.
  bool file_of(const std::string& where, const json& entry, fs::path& out,
               const std::string& key = "file") {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
      return fail(where + ": \"" + key + "\" (a string) is missing");
    const std::string file = it->get<std::string>();
    if (file.empty()) return fail(where + ": \"" + key + "\" is empty");
    // A leading slash is tested apart from is_absolute(), because on Windows "/a.png" has no drive
    // and does not count as absolute. Joining a rooted path to dir_ would discard the folder's own
    // path.
    if (fs::path(file).is_absolute() || file.front() == '/' || file.front() == '\\')
      return fail(where + ": \"" + key + "\" must be relative to the pack, not \"" + file + "\"");
    // A plain substring test, so "a..b.png" is refused as well as "../b.png".
    if (file.find("..") != std::string::npos)
      return fail(where + ": \"" + key + "\" may not contain \"..\" (\"" + file + "\")");
    // JSON can spell a NUL as an escape, and system calls would end the path there, opening
    // another file than the one named.
    if (file.find('\0') != std::string::npos)
      return fail(where + ": \"" + key + "\" holds a NUL byte");
    // The folder is normalised once and the file may not climb out of it, so a plain join is
    // enough (normalising every one of the pack's entries was most of the cost of opening it).
    out = dir_ / file;
    return true;
  }

  // Reads a number within lo..hi, both ends included. A missing optional key leaves `out` alone,
  // so the caller's initial value stands. On failure `out` may already hold the rejected value.
  bool number(const std::string& where, const json& entry, const char* key, bool required,
              double lo, double hi, double& out) {
    const auto it = entry.find(key);
    if (it == entry.end()) {
      if (required) return fail(where + ": \"" + key + "\" (a number) is missing");
      return true;
    }
    if (!it->is_number()) return fail(where + ": \"" + key + "\" must be a number");
    out = it->get<double>();
    // Must come before the range test: NaN compares false both ways and would pass it.
    if (!std::isfinite(out)) return fail(where + ": \"" + key + "\" is not a finite number");
    if (out < lo || out > hi)
      return fail(where + ": \"" + key + "\" must be " + std::to_string(std::lround(lo)) + ".." +
                  std::to_string(std::lround(hi)));
    return true;
  }

  // Returns false in every case, so that a check can record its reason and leave in one statement.
  bool fail(std::string what) {
    error = std::move(what);
    return false;
  }

  std::string error;

 private:
  fs::path dir_;
};

// The pointer leads into `manifest`, which must outlive it unchanged.
const json* section(const json& manifest, const char* name, std::string& error) {
  const auto it = manifest.find(name);
  if (it == manifest.end()) {
    error = std::string("\"") + name + "\" is missing";
    return nullptr;
  }
  if (!it->is_object()) {
    error = std::string("\"") + name + "\" must be an object of name -> entry";
    return nullptr;
  }
  return &*it;
}

}  // namespace

namespace {

// Makes the folder absolute and folds "." and ".." by text alone, without resolving links:
// "packs/../assets" under /app becomes /app/assets. Later joins and relative paths count on this
// form.
fs::path normal_root(const fs::path& dir) {
  std::error_code ec;
  fs::path root = fs::absolute(dir, ec);
  if (ec) root = dir;
  return root.lexically_normal();
}

}  // namespace

// Takes the manifest route, which leaves index_ unset.
std::unique_ptr<AssetPack> AssetPack::open(const fs::path& dir, std::string& error) {
  return open_root(normal_root(dir), error);
}

namespace {

// Refuses infinities and NaN explicitly, whatever parse_real makes of such words.
bool index_number(std::string_view word, double lo, double hi, double& out) {
  return parse_real(word, out) && std::isfinite(out) && out >= lo && out <= hi;
}

// The entries' numbers as the manifest has them, to the last bit.
std::string index_number_text(double v) {
  // 17 significant digits are enough to read the same double back; 0.1 is written as
  // 0.10000000000000001. The longest result, with sign, point and a three-digit exponent, takes 24
  // characters and fits.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The table parts its words by spaces and its entries by line ends. A sound called "my song" would
// make a line of six words where the reader accepts five.
bool index_word(std::string_view s) {
  return !s.empty() && s.find_first_of(" \n\r\t") == std::string_view::npos;
}

}  // namespace

std::unique_ptr<AssetPack> AssetPack::open_checked(const fs::path& dir, std::string& error) {
  auto pack = open_indexed(dir, error);
  if (pack && !pack->check_files(error)) return nullptr;
  return pack;
}

// Without an index there is nothing to compare with, so a pack opened by its manifest passes.
bool AssetPack::check_files(std::string& error) const {
  return !index_ || index_->check_files(dir_, error);
}

std::unique_ptr<AssetPack> AssetPack::open_indexed(const fs::path& dir, std::string& error) {
  const fs::path root = normal_root(dir);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = root.string() + ": the asset pack folder does not exist";
    return nullptr;
  }
  std::optional<PackIndex> index = PackIndex::read(root, error);
  if (!index) return nullptr;

  // The manifest's entries come from the index, not from parsing the manifest.
  auto pack = std::unique_ptr<AssetPack>(new AssetPack());
  pack->dir_ = root;
  // dir_ names files as the index does, while real_dir_ has links resolved and is what
  // check_file() measures against.
  pack->real_dir_ = fs::canonical(root, ec);
  if (ec) pack->real_dir_ = root;
  const std::string where = (root / PackIndex::kFileName).string() + ": ";
  // An entry may only name a file that the index also lists, so a path is looked up here rather
  // than examined as the manifest reader does.
  const auto file_of = [&](std::string_view word, fs::path& out) {
    if (!index->find(word)) return false;
    out = root / word;
    return true;
  };
  for (const auto& [line, text] : index->table()) {
    const std::vector<std::string_view> w = index_words(text);
    const std::string at = where + "line " + std::to_string(line) + ": ";
    const auto bad = [&](const std::string& why) {
      error = at + why;
      return nullptr;
    };
    // The word count is tested before any later word is read. "image star 40 30 20 15 img/star.png
    // -" has eight words: name, width, height, registration point, file, and "-" for no 1x file.
    if (w[0] == "image" && w.size() == 8) {
      ImageInfo info;
      if (!index_number(w[2], 0, kMaxImageUnits, info.w) ||
          !index_number(w[3], 0, kMaxImageUnits, info.h) ||
          !index_number(w[4], -kMaxRegistration, kMaxRegistration, info.rx) ||
          !index_number(w[5], -kMaxRegistration, kMaxRegistration, info.ry))
        return bad("an image's size or registration point is out of range");
      if (!file_of(w[6], info.file)) return bad("an image's file is not in the index");
      if (w[7] != "-") {
        fs::path small;
        if (!file_of(w[7], small)) return bad("an image's 1x file is not in the index");
        pack->images_1x_.emplace(std::string(w[1]), std::move(small));
      }
      // emplace keeps the first entry if a name comes twice.
      pack->images_.emplace(std::string(w[1]), std::move(info));
    } else if (w[0] == "sound" && w.size() == 5) {
      SoundInfo info;
      if (!index_number(w[2], 0, kMaxSoundMs, info.ms))
        return bad("a sound's length is out of range");
      if (w[3] != "0" && w[3] != "1") return bad("a sound's placeholder mark is not 0 or 1");
      info.placeholder = w[3] == "1";
      if (!file_of(w[4], info.file)) return bad("a sound's file is not in the index");
      pack->sounds_.emplace(std::string(w[1]), std::move(info));
    } else if (w[0] == "layout" && w.size() == 3) {
      fs::path file;
      if (!file_of(w[2], file)) return bad("a layout's file is not in the index");
      pack->layouts_.emplace(std::string(w[1]), std::move(file));
    } else {
      return bad("not a file, image, sound or layout line");
    }
  }
  // Moved only now, since file_of and the loop over the table use the local index until the last
  // line is read.
  pack->index_ = std::move(index);
  return pack;
}

// Goes through open(), so a manifest with any fault yields no index.
bool AssetPack::write_index(const fs::path& dir, std::string& error) {
  auto pack = open(dir, error);
  if (!pack) return false;
  std::vector<std::string> names = pack->image_names();
  for (auto more : {pack->sound_names(), pack->layout_names()})
    names.insert(names.end(), more.begin(), more.end());
  // All names are checked before a line is composed, so a bad one stops the work with nothing
  // written.
  for (const std::string& name : names) {
    if (!index_word(name)) {
      error = (pack->dir_ / "manifest.json").string() + ": \"" + name +
              "\" is a name the pack's index cannot hold";
      return false;
    }
  }
  std::string table;
  // Paths are stored relative to the pack and with forward slashes, so the index does not depend
  // on where the pack lies or on the platform's separator.
  const auto relative = [&](const fs::path& file) {
    return file.lexically_relative(pack->dir_).generic_string();
  };
  for (const auto& [name, info] : pack->images_) {
    // The "-" keeps the word count at eight for images without a 1x file; open_indexed() relies on
    // it.
    const fs::path* small = pack->image_1x(name);
    table += "image " + name + " " + index_number_text(info.w) + " " + index_number_text(info.h) +
             " " + index_number_text(info.rx) + " " + index_number_text(info.ry) + " " +
             relative(info.file) + " " + (small ? relative(*small) : "-") + "\n";
  }
  for (const auto& [name, info] : pack->sounds_) {
    table += "sound " + name + " " + index_number_text(info.ms) + " " +
             (info.placeholder ? "1" : "0") + " " + relative(info.file) + "\n";
  }
  for (const auto& [name, file] : pack->layouts_)
    table += "layout " + name + " " + relative(file) + "\n";
  return PackIndex::write(dir, error, table);
}

bool AssetPack::verify(const fs::path& file, std::string_view bytes, std::string& error) const {
  if (!index_) return true;
  // Gives the form write_index() stores: with dir_ /app/assets, the file /app/assets/img/a.png
  // becomes img/a.png, while /tmp/x.png becomes ../../tmp/x.png and counts as outside.
  const std::string relative = file.lexically_relative(dir_).generic_string();
  // Images added from outside the pack (add_image) are not the builder's to vouch for.
  if (relative.empty() || relative.starts_with("..")) return true;
  return index_->verify(relative, bytes, file.string(), error);
}

// Expects a root already put through normal_root().
std::unique_ptr<AssetPack> AssetPack::open_root(const fs::path& root, std::string& error) {
  std::error_code ec;
  const fs::path manifest_file = root / "manifest.json";
  const std::string where = manifest_file.string() + ": ";

  if (!fs::is_directory(root, ec)) {
    error = root.string() + ": the asset pack folder does not exist";
    return nullptr;
  }
  fs::path real_root = fs::canonical(root, ec);
  if (ec) real_root = root;
  std::string text, why;
  // symlink_status does not follow links, so a dangling link still counts as present and has to
  // pass the containment check. A manifest that is truly absent skips it and gets the hint about
  // building the pack from the read below.
  if (fs::exists(fs::symlink_status(manifest_file, ec)) &&
      !regular_file_inside(real_root, manifest_file, why)) {
    error = where + why;
    return nullptr;
  }
  if (const FileRead r = read_regular_file(manifest_file, kMaxManifestBytes, text, why);
      r != FileRead::Ok) {
    error = where + why + (r == FileRead::Missing ? " (is the pack built?)" : "");
    return nullptr;
  }
  json manifest;
  try {
    manifest = json::parse(text);
  } catch (const json::exception& e) {
    // Parse errors and numbers past a double's range (1e400) alike.
    error = where + "malformed JSON: " + e.what();
    return nullptr;
  }
  if (!manifest.is_object()) {
    error = where + "must hold a JSON object";
    return nullptr;
  }
  const auto format = manifest.find("format");
  // The type is tested before the value, so 1.0 and "1" are refused along with other numbers.
  if (format == manifest.end() || !format->is_number_integer() || format->get<int64_t>() != 1) {
    error = where + "\"format\" must be 1 (a pack from another version of the builder?)";
    return nullptr;
  }

  auto pack = std::unique_ptr<AssetPack>(new AssetPack());
  pack->dir_ = root;
  pack->real_dir_ = real_root;
  ManifestReader reader(root);
  std::string what;

  // Each section is sought only if the one before it was found. `what` therefore keeps the first
  // failure, and a non-null `layouts` means that all three are there.
  const json* images = section(manifest, "images", what);
  const json* sounds = images ? section(manifest, "sounds", what) : nullptr;
  const json* layouts = sounds ? section(manifest, "layouts", what) : nullptr;
  if (!layouts) {
    error = where + what;
    return nullptr;
  }

  auto bad = [&](const std::string& why) {
    error = where + why;
    return nullptr;
  };

  for (const auto& [name, entry] : images->items()) {
    const std::string at = "images." + name;
    if (!entry.is_object()) return bad(at + ": must be an object");
    ImageInfo info;
    // The chain stops at the first failure, so reader.error describes that one. The registration
    // point is optional and keeps ImageInfo's own initial values when absent.
    if (!reader.file_of(at, entry, info.file) ||
        !reader.number(at, entry, "w", true, 0, kMaxImageUnits, info.w) ||
        !reader.number(at, entry, "h", true, 0, kMaxImageUnits, info.h) ||
        !reader.number(at, entry, "rx", false, -kMaxRegistration, kMaxRegistration, info.rx) ||
        !reader.number(at, entry, "ry", false, -kMaxRegistration, kMaxRegistration, info.ry))
      return bad(reader.error);
    if (entry.contains("file_1x")) {
      fs::path small;
      if (!reader.file_of(at, entry, small, "file_1x")) return bad(reader.error);
      pack->images_1x_.emplace(name, std::move(small));
    }
    pack->images_.emplace(name, std::move(info));
  }
  for (const auto& [name, entry] : sounds->items()) {
    const std::string at = "sounds." + name;
    if (!entry.is_object()) return bad(at + ": must be an object");
    SoundInfo info;
    if (!reader.file_of(at, entry, info.file) ||
        !reader.number(at, entry, "ms", true, 0, kMaxSoundMs, info.ms))
      return bad(reader.error);
    if (const auto p = entry.find("placeholder"); p != entry.end()) {
      // Only a JSON boolean will do; 0 and 1, which the index uses for this mark, are refused
      // here.
      if (!p->is_boolean()) return bad(at + ": \"placeholder\" must be true or false");
      info.placeholder = p->get<bool>();
    }
    pack->sounds_.emplace(name, std::move(info));
  }
  for (const auto& [name, entry] : layouts->items()) {
    const std::string at = "layouts." + name;
    if (!entry.is_object()) return bad(at + ": must be an object");
    fs::path file;
    if (!reader.file_of(at, entry, file)) return bad(reader.error);
    pack->layouts_.emplace(name, std::move(file));
  }
  return pack;
}

// A file may lie in the replacement sounds' folder, if one is in use, or in the pack. `why` has
// meaning only when the result is false, as the first test may have written to it before the
// second succeeds.
bool AssetPack::check_file(const fs::path& file, std::string& why) const {
  if (!real_sounds_dir_.empty() && regular_file_inside(real_sounds_dir_, file, why)) return true;
  return regular_file_inside(real_dir_, file, why);
}

// Swaps in replacements for the pack's sounds and returns how many took effect. Sets do not add
// up: with pack sounds a and b, a set of a and c returns 1, and a later set of b alone brings back
// the pack's own a. An empty set restores everything. Pointers from sound() must not be kept
// across this call, because the map is reassigned.
int AssetPack::use_sounds(const fs::path& dir,
                          const std::map<std::string, SoundInfo, std::less<>>& sounds) {
  // Copied on the first call only; by a later one sounds_ may already hold replacements.
  if (!pack_sounds_) pack_sounds_ = sounds_;
  sounds_ = *pack_sounds_;
  real_sounds_dir_.clear();
  if (sounds.empty()) return 0;
  std::error_code ec;
  real_sounds_dir_ = fs::canonical(dir, ec);
  if (ec) real_sounds_dir_ = dir;
  int replaced = 0;
  for (const auto& [name, info] : sounds) {
    const auto it = sounds_.find(name);
    // Names the pack does not have are skipped, so the set of known names never grows.
    if (it == sounds_.end()) continue;
    it->second = info;
    ++replaced;
  }
  return replaced;
}

// Null for an unknown name; otherwise the pointer leads into the pack's own map and must not
// outlive the pack.
const ImageInfo* AssetPack::image(std::string_view name) const {
  const auto it = images_.find(name);
  return it == images_.end() ? nullptr : &it->second;
}

// Null when the image has no 1x file, as well as when the name is unknown.
const fs::path* AssetPack::image_1x(std::string_view name) const {
  const auto it = images_1x_.find(name);
  return it == images_1x_.end() ? nullptr : &it->second;
}

const SoundInfo* AssetPack::sound(std::string_view name) const {
  const auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : &it->second;
}

std::optional<fs::path> AssetPack::layout_file(std::string_view name) const {
  const auto it = layouts_.find(name);
  if (it == layouts_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> AssetPack::image_names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : images_) out.push_back(name);
  return out;
}

// The same names come back whichever sounds are in use, since use_sounds() changes entries but not
// keys.
std::vector<std::string> AssetPack::sound_names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : sounds_) out.push_back(name);
  return out;
}

std::vector<std::string> AssetPack::layout_names() const {
  std::vector<std::string> out;
  for (const auto& [name, file] : layouts_) out.push_back(name);
  return out;
}

// An existing entry is overwritten in place, so a pointer got earlier from image() stays valid and
// shows the new values.
void AssetPack::add_image(std::string name, ImageInfo info) {
  images_.insert_or_assign(std::move(name), std::move(info));
}

}  // namespace lumisa::platform
