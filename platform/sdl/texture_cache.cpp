#include "platform/sdl/texture_cache.h"

namespace lumisa::platform::sdl {

SDL_Texture* TextureCache::find(std::string_view key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  it->second->used_in = frame_;
  return it->second->texture.get();
}

SDL_Texture* TextureCache::insert(std::string key, TexturePtr texture, size_t bytes) {
  erase(key);
  lru_.push_front(Entry{key, std::move(texture), bytes, frame_});
  index_.emplace(std::move(key), lru_.begin());
  bytes_ += bytes;
  while (bytes_ > budget_ && lru_.size() > 1 && drop_last()) {
  }
  return lru_.front().texture.get();
}

void TextureCache::make_room(size_t incoming) {
  while (!lru_.empty() && bytes_ + incoming > budget_ && drop_last()) {
  }
}

bool TextureCache::drop_last() {
  Entry& last = lru_.back();
  // Least recently used first: when this one was drawn in this frame, all the others were too.
  if (last.used_in != 0 && last.used_in == frame_) return false;
  bytes_ -= last.bytes;
  index_.erase(last.key);
  lru_.pop_back();
  return true;
}

void TextureCache::set_budget(size_t bytes) {
  budget_ = bytes;
  make_room(0);
}

void TextureCache::erase(std::string_view key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return;
  bytes_ -= it->second->bytes;
  lru_.erase(it->second);
  index_.erase(it);
}

void TextureCache::erase_prefix(std::string_view prefix) {
  // Rare (an image downloaded again under its name): a walk of the whole index is fine.
  for (auto it = index_.begin(); it != index_.end();) {
    if (!it->first.starts_with(prefix)) {
      ++it;
      continue;
    }
    bytes_ -= it->second->bytes;
    lru_.erase(it->second);
    it = index_.erase(it);
  }
}

void TextureCache::clear() {
  index_.clear();
  lru_.clear();
  bytes_ = 0;
}

}  // namespace lumisa::platform::sdl
