// The pack's index, as the app reads it at start: the fuzzed bytes are the index's lines, closed
// with their true checksum (a damaged checksum alone is refused before anything is read), in a
// pack that holds two small files. Whatever opens keeps its numbers within their bounds and its
// files inside the pack.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/storage/asset_pack.h"
#include "platform/storage/pack_index.h"

using namespace lumisa;
namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& root, const fs::path& file) {
  const fs::path normal = file.lexically_normal();
  return normal.string().rfind(root.string() + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    const fs::path d = fuzz::scratch_dir() / "indexed";
    fs::create_directories(d / "images");
    fuzz::write_file(d / "images" / "a.png", "x");
    fuzz::write_file(d / "layouts.json", "{}");
    return d;
  }();
  std::string body = "lumisa-pack-index 1\n";
  body.append(reinterpret_cast<const char*>(data), size);
  if (body.back() != '\n') body += '\n';
  char closing[32];
  std::snprintf(closing, sizeof closing, "end %08x\n", platform::crc32(body));
  fuzz::write_file(dir / "index", body + closing);
  std::string error;
  const auto pack = platform::AssetPack::open_checked(dir, error);
  if (!pack) {
    fuzz::require(!error.empty(), "a refusal with no reason");
    return 0;
  }
  const fs::path root = pack->dir();
  for (const auto& name : pack->image_names()) {
    const platform::ImageInfo& i = *pack->image(name);
    fuzz::require(i.w >= 0 && i.w <= platform::kMaxImageUnits && i.h >= 0 &&
                      i.h <= platform::kMaxImageUnits &&
                      std::abs(i.rx) <= platform::kMaxRegistration &&
                      std::abs(i.ry) <= platform::kMaxRegistration,
                  "an image's numbers past their bounds");
    fuzz::require(inside(root, i.file), "an image file outside the pack: " + i.file.string());
  }
  for (const auto& name : pack->sound_names()) {
    const platform::SoundInfo& s = *pack->sound(name);
    fuzz::require(s.ms >= 0 && s.ms <= platform::kMaxSoundMs, "a sound length past its bound");
    fuzz::require(inside(root, s.file), "a sound file outside the pack: " + s.file.string());
  }
  for (const auto& name : pack->layout_names())
    fuzz::require(inside(root, *pack->layout_file(name)), "a layout file outside the pack");
  return 0;
}
