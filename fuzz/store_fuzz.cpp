// The store file: any bytes read as a store or as an empty one; the values read are finite, and
// what is written out reads back the same.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/storage/store.h"

using namespace lumisa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = fuzz::scratch_dir() / "store";
  std::filesystem::create_directories(dir);
  fuzz::write_file(dir / "repe3_.json",
                   std::string_view(reinterpret_cast<const char*>(data), size));
  platform::Trace quiet;
  std::optional<double> first, second;
  {
    platform::FolderStoreProvider stores(dir, quiet);
    platform::LocalStore& s = stores.open("repe3_");
    first = s.get("BL_Quran");
    second = s.get("");
    if (first) fuzz::require(std::isfinite(*first), "a value that is not finite");
    s.set("count", first.value_or(1) * 2);
    fuzz::require(s.flush(), "a store that cannot be written out");
  }
  platform::FolderStoreProvider again(dir, quiet);
  platform::LocalStore& s = again.open("repe3_");
  fuzz::require(s.get("BL_Quran") == first, "a value that did not read back the same");
  fuzz::require(s.get("") == second, "the empty key did not read back the same");
  const double count = first.value_or(1) * 2;
  if (std::isfinite(count)) fuzz::require(s.get("count") == count, "a set value was lost");
  return 0;
}
