#include "platform/sdl/stage_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <thread>

#include "platform/base/image_header.h"
#include "platform/scene/draw_order.h"
#include "platform/sdl/image_codec.h"
#include "platform/sdl/picture_scaling.h"

namespace lumisa::platform::sdl {

namespace {

constexpr double kPixelsPerUnit = 2.0;

// Text is drawn at its final pixel size so that it stays sharp; the scale is rounded so that an
// animated scale does not make a new texture every frame.
double text_scale_step(double scale) {
  return std::max(0.25, std::round(scale * 8) / 8);
}

// PNGs decode to RGB or RGBA bytes; SDL's general converter takes longer over a full-screen
// picture than decoding it, so those two get a loop of their own.
SurfacePtr to_argb8888(SDL_Surface* src) {
  const Uint32 format = src->format->format;
  if (format != SDL_PIXELFORMAT_RGB24 && format != SDL_PIXELFORMAT_RGBA32)
    return SurfacePtr(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  const bool rgb = format == SDL_PIXELFORMAT_RGB24;
  for (int y = 0; y < src->h; ++y) {
    const auto* in = static_cast<const uint8_t*>(src->pixels) + y * src->pitch;
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < src->w; ++x) {
      const uint8_t* p = in + x * (rgb ? 3 : 4);
      const uint32_t a = rgb ? 0xff : p[3];
      row[x] = (a << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  return out;
}

}  // namespace

StageRenderer::StageRenderer(SDL_Renderer* renderer, const AssetPack& pack, size_t cache_bytes)
    : renderer_(renderer), pack_(pack), cache_(cache_bytes), max_cache_bytes_(cache_bytes) {
  SDL_RendererInfo info;
  prepare_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
             SDL_RenderTargetSupported(renderer_);
}

void StageRenderer::draw(const Node& root, const Letterbox& box) {
  box_ = box;
  // Cleared as the first picture is drawn: where that one is opaque (a screen's background), only
  // what it leaves uncovered.
  clear_pending_ = true;
  // What lies beyond the design area (a strip dragged half off the stage) stays out of the bars.
  const Rect view = box.view();
  clip_ = SDL_Rect{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
                   static_cast<int>(std::ceil(view.w)), static_cast<int>(std::ceil(view.h))};
  SDL_RenderSetClipRect(renderer_, &clip_);
  const double stage_bytes = std::max(0.0, view.w) * std::max(0.0, view.h) * 4;
  cache_.set_budget(std::clamp(static_cast<size_t>(kStageLayersInCache * stage_bytes),
                               std::min(kMinCacheBytes, max_cache_bytes_), max_cache_bytes_));
  cache_.begin_frame();
  wanted_before_.swap(wanted_now_);
  wanted_now_.clear();
  // No walk for missing pictures up front: when nothing is missing (most frames) there is none.
  drawing_ = &root;
  missing_loaded_ = false;
  for_each_drawn(root, [this](const Node& node, const Transform& world, double alpha,
                              const std::string* asset) {
    if (asset)
      draw_image(*asset, node, world, alpha);
    else
      draw_text(static_cast<const TextField&>(node), world, alpha);
  });
  drawing_ = nullptr;
  if (clear_pending_) clear_around(nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  forget_dead_text();
}

void StageRenderer::prefetch(const Node& root, const Letterbox& box) {
  box_ = box;
  load_missing(root);
}

void StageRenderer::draw_image(const std::string& asset, const Node& node, const Transform& world,
                               double alpha) {
  if (asset.empty()) return;
  ImageRef& ref = resolve(node, asset);
  const std::string& key = texture_key(ref, std::hypot(world.a, world.b));
  SDL_Texture* texture = image_texture(key);
  if (!texture) return;
  // The pack knows each face's own rectangle (a button's own bounds may be its hit area); a
  // downloaded image is drawn in the rectangle the app gave it, else at its natural size.
  Rect bounds;
  if (ref.info) {
    bounds = ref.info->bounds();
  } else if (node.kind() != NodeKind::Button && !node.own_bounds().empty()) {
    bounds = node.own_bounds();
  } else if (ref.download) {
    bounds = Rect{0, 0, ref.download->w, ref.download->h};
  } else {
    return;
  }
  copy(texture, key, bounds, world, alpha);
}

StageRenderer::ImageRef& StageRenderer::resolve(const Node& node, const std::string& asset) {
  const uint32_t handle = node.render_handle();
  if (handle > 0 && handle <= refs_.size() && refs_[handle - 1].asset == asset)
    return refs_[handle - 1];
  uint32_t found = 0;
  if (const auto it = ref_of_.find(asset); it != ref_of_.end()) {
    found = it->second;
  } else {
    ImageRef ref;
    ref.asset = asset;
    ref.info = pack_.image(asset);
    const auto download = downloaded_.find(asset);
    ref.download = download == downloaded_.end() ? nullptr : &download->second;
    if (ref.info && !ref.download) ref.small_key = asset + std::string(kSmallSuffix);
    refs_.push_back(std::move(ref));
    found = static_cast<uint32_t>(refs_.size());
    ref_of_.emplace(asset, found);
  }
  // Only the node's own artwork keeps its handle (a held button's down face is looked up).
  if (&asset == &node.asset()) node.set_render_handle(found);
  return refs_[found - 1];
}

const std::string& StageRenderer::texture_key(ImageRef& ref, double node_scale) {
  if (ref.small_key.empty()) return ref.asset;  // downloaded: drawn from what was registered
  const long hundredths = std::max(1L, std::lround(box_.scale * 100));
  if (hundredths != ref.exact_hundredths) {
    ref.exact_hundredths = hundredths;
    ref.exact_key = hundredths == 200   ? ref.asset
                    : hundredths == 100 ? ref.small_key
                                        : ref.asset + "@" + std::to_string(hundredths);
  }
  if (std::abs(node_scale - 1) < 1e-6) return ref.exact_key;
  // Growing or shrinking a while: the picture already held for scale 1 serves, unless it would
  // be blurred.
  const double pixels_per_unit = node_scale * box_.scale;
  if (node_scale <= 1.25 && cache_.contains(ref.exact_key)) return ref.exact_key;
  return pixels_per_unit > 1.0 + 1e-6 ? ref.asset : ref.small_key;
}

StageRenderer::KeyParts StageRenderer::split_key(std::string_view key) {
  const size_t at = key.rfind('@');
  if (at == std::string_view::npos) return {key, kPixelsPerUnit};
  const std::string_view size = key.substr(at + 1);
  if (size == kSmallSuffix.substr(1)) return {key.substr(0, at), 1.0};
  long hundredths = 0;
  for (const char c : size) {
    if (c < '0' || c > '9' || hundredths > 100000) return {key, kPixelsPerUnit};
    hundredths = hundredths * 10 + (c - '0');
  }
  if (size.empty() || hundredths == 0) return {key, kPixelsPerUnit};
  return {key.substr(0, at), hundredths / 100.0};
}

void StageRenderer::draw_text(const TextField& field, const Transform& world, double alpha) {
  const Rect box = field.own_bounds();
  if (box.empty()) return;
  const double node_scale = std::hypot(world.a, world.b);
  if (node_scale <= 0) return;
  const double scale = text_scale_step(node_scale * box_.scale);

  TextEntry& entry = text_entries_[&field];
  const auto owner = entry.owner.lock();
  SDL_Texture* texture = nullptr;
  if (owner.get() == &field && entry.revision == field.revision() && entry.scale == scale &&
      entry.box.w == box.w && entry.box.h == box.h) {
    texture = cache_.find(entry.key);
  }
  if (!texture) {
    if (!entry.key.empty()) cache_.erase(entry.key);
    entry.owner = field.weak_from_this();
    entry.revision = field.revision();
    entry.scale = scale;
    entry.box = box;
    entry.key = "text#" + std::to_string(next_text_key_++);
    SurfacePtr surface = text_.render(field, scale);
    if (!surface) return;
    texture = make_texture(surface.get(), entry.key);
    if (!texture) return;
  }
  if (clear_pending_) clear_around(nullptr);
  copy(texture, entry.key, box, world, alpha);
}

void StageRenderer::copy(SDL_Texture* texture, const std::string& key, Rect bounds,
                         const Transform& world, double alpha) {
  // Nodes only rotate and scale uniformly, so the world transform is a rotation, one scale and a
  // translation of the registration point.
  const double s = std::hypot(world.a, world.b);
  if (!(s > 0)) return;
  const double angle = std::atan2(world.b, world.a) * 180.0 / 3.14159265358979323846;
  const double k = s * box_.scale;
  const Point origin = box_.to_window({world.tx, world.ty});
  if (prepare_ && copy_prepared(texture, key, bounds, k, angle, origin, alpha)) return;
  if (clear_pending_) clear_around(nullptr);
  const SDL_FRect dst{static_cast<float>(origin.x + bounds.x * k),
                      static_cast<float>(origin.y + bounds.y * k), static_cast<float>(bounds.w * k),
                      static_cast<float>(bounds.h * k)};
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(std::lround(alpha * 255)));
  if (std::abs(angle) < 1e-6) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
  } else {
    const SDL_FPoint centre{static_cast<float>(-bounds.x * k), static_cast<float>(-bounds.y * k)};
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
  }
}

bool StageRenderer::copy_prepared(SDL_Texture* texture, const std::string& key, Rect bounds,
                                  double k, double angle, Point origin, double alpha) {
  const bool turned = std::abs(angle) >= 1e-6;
  // The copy's size, and where the registration point falls in it.
  // In doubles first: the size is bounded before it is cast, whatever the scale.
  double wd = 0, hd = 0;
  double ox = -bounds.x * k, oy = -bounds.y * k;
  if (!turned) {
    wd = std::round(bounds.w * k);
    hd = std::round(bounds.h * k);
  } else {
    const double r = angle * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const double cx : {bounds.x * k, (bounds.x + bounds.w) * k}) {
      for (const double cy : {bounds.y * k, (bounds.y + bounds.h) * k}) {
        const double rx = cs * cx - sn * cy, ry = sn * cx + cs * cy;
        x0 = std::min(x0, rx), x1 = std::max(x1, rx), y0 = std::min(y0, ry), y1 = std::max(y1, ry);
      }
    }
    // A pixel of margin all round for the filtered edges.
    ox = 1 - x0;
    oy = 1 - y0;
    wd = std::ceil(x1 - x0) + 2;
    hd = std::ceil(y1 - y0) + 2;
  }
  if (!(wd > 0 && hd > 0 && wd <= 4096 && hd <= 4096)) return false;
  const int w = static_cast<int>(wd), h = static_cast<int>(hd);

  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  SDL_Texture* source = texture;
  if (turned || w != tw || h != th) {
    const std::string copy_key = key + "|" + std::to_string(std::lround(bounds.w * k * 4)) + "x" +
                                 std::to_string(std::lround(bounds.h * k * 4)) + "|" +
                                 std::to_string(std::lround(angle * 10));
    source = cache_.find(copy_key);
    if (!source) {
      // Only what stays the same from one frame to the next is worth a copy.
      const bool steady = wanted_before_.count(copy_key) > 0;
      wanted_now_.insert(copy_key);
      if (!steady) return false;
      TexturePtr made(
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
      if (!made) return false;
      SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
      if (SDL_SetRenderTarget(renderer_, made.get()) != 0) return false;
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      SDL_RenderClear(renderer_);
      // Copied as it is, alpha and all, so that blending happens once, on the screen.
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureAlphaMod(texture, 255);
      const SDL_FRect dst{static_cast<float>(ox + bounds.x * k),
                          static_cast<float>(oy + bounds.y * k), static_cast<float>(bounds.w * k),
                          static_cast<float>(bounds.h * k)};
      const SDL_FPoint centre{static_cast<float>(-bounds.x * k), static_cast<float>(-bounds.y * k)};
      SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetRenderTarget(renderer_, previous);
      SDL_RenderSetClipRect(renderer_, &clip_);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
      source = cache_.insert(copy_key, std::move(made), texture_bytes(w, h));
    }
  }
  // Whole pixels, so that the blit is a plain copy.
  const SDL_FRect dst{static_cast<float>(std::lround(origin.x - ox)),
                      static_cast<float>(std::lround(origin.y - oy)), static_cast<float>(w),
                      static_cast<float>(h)};
  SDL_SetTextureAlphaMod(source, static_cast<Uint8>(std::lround(alpha * 255)));
  // Opaque artwork (the backgrounds) is copied rather than blended: on the software renderer a
  // full-screen blend is most of a frame.
  const bool copy_only = !turned && alpha >= 1.0 && opaque_.count(key) > 0;
  if (clear_pending_) {
    SDL_Rect covered{static_cast<int>(dst.x), static_cast<int>(dst.y), w, h};
    if (copy_only && SDL_IntersectRect(&covered, &clip_, &covered))
      clear_around(&covered);
    else
      clear_around(nullptr);
  }
  SDL_SetTextureBlendMode(source, copy_only ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, source, nullptr, &dst);
  return true;
}

void StageRenderer::clear_around(const SDL_Rect* covered) {
  clear_pending_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (!covered) {
    SDL_RenderClear(renderer_);
  } else {
    // Everything but `covered`: above and below it, then beside it.
    SDL_Rect all;
    SDL_RenderGetViewport(renderer_, &all);
    const SDL_Rect& c = *covered;
    const SDL_Rect around[] = {{0, 0, all.w, c.y},
                               {0, c.y + c.h, all.w, all.h - (c.y + c.h)},
                               {0, c.y, c.x, c.h},
                               {c.x + c.w, c.y, all.w - (c.x + c.w), c.h}};
    for (const SDL_Rect& r : around)
      if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
  }
  SDL_RenderSetClipRect(renderer_, &clip_);
}

SurfacePtr StageRenderer::decode(const std::string& key, std::string& error) const {
  SurfacePtr surface;
  const KeyParts parts = split_key(key);
  const std::string asset(parts.asset);
  const bool small = parts.pixels_per_unit <= 1.0 + 1e-9;
  const ImageInfo* info = nullptr;
  if (const auto it = downloaded_.find(key); it != downloaded_.end()) {
    surface = decode_image(it->second.bytes, error);
  } else if ((info = pack_.image(asset))) {
    // Read whole and held against the pack's index before it is decoded: a file changed in place
    // is left out, as one that does not decode is.
    const std::filesystem::path* small_file = small ? pack_.image_1x(asset) : nullptr;
    const std::filesystem::path& file = small_file ? *small_file : info->file;
    if (!pack_.check_file(file, error)) {
      error = file.string() + ": " + error;
      return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof()) {
      error = file.string() + ": cannot be read";
      return nullptr;
    }
    if (!pack_.verify(file, bytes, error)) return nullptr;
    // The header first: a few bytes can ask the decoder for gigabytes.
    if (!checked_image_size(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                            error)) {
      error = file.string() + ": " + error;
      return nullptr;
    }
    surface = decode_image(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                           error);
  } else {
    error = "no such image in the pack";
    return nullptr;
  }
  if (!surface) return nullptr;
  // The renderers all take this format as it is; converting here keeps the work off the frame.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    surface = to_argb8888(surface.get());
    if (!surface) {
      error = SDL_GetError();
      return nullptr;
    }
  }
  // Made here the size it is drawn at (the work of a decoding thread), and kept at that size.
  if (info && key != asset) {
    const int w = std::max(1, static_cast<int>(std::lround(info->w * parts.pixels_per_unit)));
    const int h = std::max(1, static_cast<int>(std::lround(info->h * parts.pixels_per_unit)));
    if (surface->w != w || surface->h != h) {
      surface = scale_picture(surface.get(), w, h);
      if (!surface) error = "no memory to scale it";
    }
  }
  return surface;
}

void StageRenderer::collect_missing(const Node& node, double parent_scale,
                                    std::vector<std::string>& out) {
  if (!node.visible() || node.alpha() <= 0 || node.kind() == NodeKind::Marker) return;
  const double scale = parent_scale * std::abs(node.scale());
  const std::string* asset = &node.asset();
  if (node.kind() == NodeKind::Button) {
    const auto& button = static_cast<const Button&>(node);
    if (button.held() && !button.down_asset().empty()) asset = &button.down_asset();
  }
  if (node.kind() != NodeKind::Text && !asset->empty()) {
    const std::string& key = texture_key(resolve(node, *asset), scale);
    if (!cache_.contains(key) && !failed_.count(key) &&
        std::find(out.begin(), out.end(), key) == out.end())
      out.push_back(key);
  }
  for (const auto& child : node.children()) collect_missing(*child, scale, out);
}

void StageRenderer::load_missing(const Node& root) {
  std::vector<std::string> missing;
  collect_missing(root, 1.0, missing);
  if (missing.size() < 2) return;  // one alone is loaded where it is drawn
  std::vector<size_t> bytes;
  size_t incoming = 0;
  for (const std::string& key : missing) {
    const KeyParts parts = split_key(key);
    const ImageInfo* info = pack_.image(std::string(parts.asset));
    bytes.push_back(info ? texture_bytes(static_cast<int>(info->w * parts.pixels_per_unit),
                                         static_cast<int>(info->h * parts.pixels_per_unit))
                         : 0);
    incoming += bytes.back();
  }
  cache_.make_room(incoming);
  // Decoded surfaces are held until their textures are made: in batches of a few megabytes, a
  // full-screen set of pictures never lies in memory twice at once.
  constexpr size_t kBatchBytes = 12u * 1024 * 1024;
  for (size_t first = 0; first < missing.size();) {
    size_t last = first + 1, batch = bytes[first];
    while (last < missing.size() && batch + bytes[last] <= kBatchBytes) batch += bytes[last++];
    decode_together(std::span(missing).subspan(first, last - first));
    first = last;
  }
}

void StageRenderer::decode_together(std::span<const std::string> keys) {
  // A new screen brings many large images at once: decoding them side by side makes the first
  // frame of a screen come sooner. Only decoding runs on the workers; textures are made here.
  std::vector<SurfacePtr> surfaces(keys.size());
  std::vector<std::string> errors(keys.size());
  struct Work {
    const StageRenderer* self;
    std::span<const std::string> keys;
    std::vector<SurfacePtr>* surfaces;
    std::vector<std::string>* errors;
    std::atomic<size_t> next{0};
    void run() {
      for (size_t i = next++; i < keys.size(); i = next++)
        (*surfaces)[i] = self->decode(keys[i], (*errors)[i]);
    }
  } work{this, keys, &surfaces, &errors};
  const size_t workers =
      std::min<size_t>({keys.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  // SDL's own threads: a decoder's error message lives in SDL's per-thread storage, which SDL
  // frees when one of its threads ends (and never for another thread).
  std::vector<SDL_Thread*> threads;
  for (size_t i = 1; i < workers; ++i) {
    SDL_Thread* t = SDL_CreateThread(
        [](void* w) {
          static_cast<Work*>(w)->run();
          return 0;
        },
        "decode", &work);
    if (t) threads.push_back(t);
  }
  work.run();
  for (SDL_Thread* t : threads) SDL_WaitThread(t, nullptr);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!surfaces[i]) {
      warn_once(keys[i], errors[i]);
    } else if (!make_texture(surfaces[i].get(), keys[i])) {
      warn_once(keys[i], SDL_GetError());
    }
    surfaces[i].reset();
  }
}

SDL_Texture* StageRenderer::image_texture(const std::string& asset) {
  if (SDL_Texture* t = cache_.find(asset)) return t;
  if (failed_.count(asset)) return nullptr;
  // The first picture of this frame that is missing: a new screen's pictures are missing
  // together, and are decoded side by side.
  if (drawing_ && !missing_loaded_) {
    missing_loaded_ = true;
    load_missing(*drawing_);
    if (SDL_Texture* t = cache_.find(asset)) return t;
    if (failed_.count(asset)) return nullptr;
  }
  std::string error;
  SurfacePtr surface = decode(asset, error);
  if (!surface) {
    warn_once(asset, error);
    return nullptr;
  }
  SDL_Texture* t = make_texture(surface.get(), asset);
  if (!t) warn_once(asset, SDL_GetError());
  return t;
}

// True when every pixel is fully opaque (or the format has no alpha at all).
bool StageRenderer::is_opaque(SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  if (format->Amask == 0) return true;
  if (format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < surface->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      static_cast<size_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] & format->Amask) != format->Amask) {
        opaque = false;
        break;
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return opaque;
}

SDL_Texture* StageRenderer::make_texture(SDL_Surface* surface, const std::string& key) {
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface));
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  if (is_opaque(surface)) opaque_.insert(key);
  ++textures_made_;
  return cache_.insert(key, std::move(texture), texture_bytes(surface->w, surface->h));
}

bool StageRenderer::register_image(const std::string& name, const std::vector<uint8_t>& bytes,
                                   double& w, double& h, std::string& error) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = name + ": no image data";
    return false;
  }
  // The header first: a few bytes can ask the decoder for gigabytes.
  if (std::string why; !checked_image_size(bytes, why)) {
    error = name + ": " + why;
    return false;
  }
  std::string why;
  SurfacePtr surface = decode_image(bytes, why);
  if (!surface) {
    error = name + ": " + why;
    return false;
  }
  Downloaded d{bytes, surface->w / kPixelsPerUnit, surface->h / kPixelsPerUnit};
  w = d.w;
  h = d.h;
  downloaded_[name] = std::move(d);
  refs_.clear();  // what was resolved under that name may have changed
  ref_of_.clear();
  failed_.erase(name);
  warned_.erase(name);
  cache_.erase(name);
  cache_.erase_prefix(name + "|");
  if (!make_texture(surface.get(), name)) {
    error = name + ": " + SDL_GetError();
    downloaded_.erase(name);
    refs_.clear();
    ref_of_.clear();
    return false;
  }
  return true;
}

void StageRenderer::warn_once(const std::string& key, const std::string& why) {
  if (!failed_.insert(key).second) return;
  // Named as the pack names it, once, whatever sizes of it were asked for.
  const std::string asset(split_key(key).asset);
  if (!warned_.insert(asset).second) return;
  std::fprintf(stderr, "lumisa: cannot draw image %s: %s\n", asset.c_str(), why.c_str());
}

void StageRenderer::forget_dead_text() {
  // Entries of fields that went away: a node's address may be taken by a new one.
  if (text_entries_.size() < 64) return;
  for (auto it = text_entries_.begin(); it != text_entries_.end();) {
    if (it->second.owner.expired()) {
      cache_.erase(it->second.key);
      it = text_entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace lumisa::platform::sdl
