#pragma once

// Textures by key, least recently used dropped first once their bytes pass the budget, so that a
// long run through every surah holds only what it has drawn lately. Everything dropped can be
// made again from its source (a pack file, kept download bytes, a text field).
//
// Once frames are counted (begin_frame()), what was drawn in this frame is never dropped, even
// over the budget: the screen shows it, and it would be made again at once, every frame. What
// only the frame before drew may go (a screen just left).

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumisa::platform::sdl {

struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

class TextureCache {
 public:
  explicit TextureCache(size_t budget_bytes) : budget_(budget_bytes) {}

  // The texture under `key`, now the most recently used; nullptr when not held.
  SDL_Texture* find(std::string_view key);
  // Takes `texture` under `key` (replacing any held one), then drops the least recently used
  // others until the total fits the budget. The new texture itself is kept even when it alone is
  // over the budget: it is about to be drawn.
  SDL_Texture* insert(std::string key, TexturePtr texture, size_t bytes);
  // Drops the least recently used textures until `incoming` more bytes fit the budget, so that
  // images about to be decoded together are not held on top of a full cache.
  void make_room(size_t incoming);
  // A new budget; what is over it goes at once, least recently used first.
  void set_budget(size_t bytes);
  void erase(std::string_view key);
  // Drops every texture whose key starts with `prefix`.
  void erase_prefix(std::string_view prefix);
  void clear();
  // A new frame: what it draws (finds or inserts) is held through it.
  void begin_frame() { ++frame_; }

  size_t bytes() const { return bytes_; }
  size_t size() const { return lru_.size(); }
  size_t budget() const { return budget_; }
  bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

 private:
  struct Entry {
    std::string key;
    TexturePtr texture;
    size_t bytes;
    uint64_t used_in = 0;  // the frame it was last drawn in; 0 before frames are counted
  };
  // Drops the least recently used entry unless it is on the screen; false when it is.
  bool drop_last();
  uint64_t frame_ = 0;
  size_t budget_;
  size_t bytes_ = 0;
  // Hashed, and looked up by string_view: a frame looks up every texture it draws.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::list<Entry> lru_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator, KeyHash, std::equal_to<>> index_;
};

// Bytes a texture of that size holds (four bytes a pixel).
inline size_t texture_bytes(int w, int h) {
  return static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0) * 4;
}

}  // namespace lumisa::platform::sdl
