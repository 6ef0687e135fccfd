/*
 * Expands compact gift runs into flat lists, as asset names for one surah's pool or as ids for the
 * packaged set, keeping run order and repeats.
 */
#include "catalogue/gift_table.h"

#include "catalogue/asset_names.h"

namespace lumisa::catalogue {

std::vector<std::string> GiftTable::pool_names() const {
  std::vector<std::string> names;
  names.reserve(pool.length());
  for (int index = 0; index < pool.length(); ++index) {
    // The loop bound keeps index inside the pool, which this dereference relies on.
    const GiftId id = *pool.at(index);
    names.push_back(gift_name(id.surah, id.number));
  }
  return names;
}

std::vector<GiftId> all_gift_ids() {
  std::vector<GiftId> ids;
  for (const PoolRun& run : kGiftAssetRuns)
    for (int index = 0; index < run.length(); ++index) ids.push_back(run.at(index));
  return ids;
}

}  // namespace lumisa::catalogue
