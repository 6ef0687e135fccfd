// The manifest: any bytes open as a pack or give an error naming manifest.json, never an escape;
// every number of an opened pack is within its bound.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/storage/asset_pack.h"

using namespace lumisa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = fuzz::scratch_dir() / "manifest";
  // create_directories gives false when the folder already exists, so "|| true" keeps the result
  // constant. The static is there only to run the call once per process; the manifest itself is
  // rewritten for each input.
  static const bool made = std::filesystem::create_directories(dir) || true;
  (void)made;
  fuzz::write_file(dir / "manifest.json",
                   std::string_view(reinterpret_cast<const char*>(data), size));
  std::string error;
  const auto pack = platform::AssetPack::open(dir, error);
  if (!pack) {
    fuzz::require(error.find("manifest.json: ") != std::string::npos,
                  "an error that does not name the manifest: " + error);
    return 0;
  }
  for (const auto& name : pack->image_names()) {
    const platform::ImageInfo& i = *pack->image(name);
    fuzz::require(
        i.w >= 0 && i.w <= platform::kMaxImageUnits && i.h >= 0 && i.h <= platform::kMaxImageUnits,
        "an image size past the bound");
    // A registration point may lie on either side of zero, so its absolute value is bounded,
    // whereas a width or height must also not be negative.
    fuzz::require(std::abs(i.rx) <= platform::kMaxRegistration &&
                      std::abs(i.ry) <= platform::kMaxRegistration,
                  "a registration point past the bound");
    std::string why;
    // An opened pack may still list an image whose file fails check_file; only a file that passes
    // has to lie in the pack. Normalising first matters: dir/a/../../x begins with dir as text but
    // becomes a path beside it.
    if (pack->check_file(i.file, why))
      fuzz::require(i.file.lexically_normal().string().rfind(pack->dir().string(), 0) == 0,
                    "a file outside the pack passed the check");
  }
  for (const auto& name : pack->sound_names()) {
    const platform::SoundInfo& s = *pack->sound(name);
    fuzz::require(s.ms >= 0 && s.ms <= platform::kMaxSoundMs, "a sound length past the bound");
  }
  for (const auto& name : pack->layout_names()) {
    // No check_file here: once the pack is open, each listed layout must already resolve to a path
    // under its folder.
    const auto file = pack->layout_file(name);
    fuzz::require(file.has_value(), "a listed layout with no file");
    fuzz::require(file->lexically_normal().string().rfind(pack->dir().string(), 0) == 0,
                  "a layout file that climbs out of the pack");
  }
  return 0;
}
