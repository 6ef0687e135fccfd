/*
 * Draws a tree of nodes into a WebGL canvas as textured quads. A frame clears the canvas, clips to
 * the letterboxed design area and walks the tree, sending a node down the image path or the text
 * path. Both look for a ready texture in textures_, make one through upload on a miss, and end in
 * quad. Images come from checked pack files or beforehand from register_image; text is painted by
 * the page and tied to its field through text_entries_. After the walk, evict frees textures by
 * age, measured with the frame counter that draw raises first.
 */
#include "platform/web/gl_stage_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>

#include "platform/base/image_header.h"
#include "platform/scene/draw_order.h"
#include "stb_image.h"

// The page's Canvas 2D lays the text out (platform/web/page.js); the pixels come back straight,
// not premultiplied, as getImageData gives them.
EM_JS(int, lumisa_web_draw_text, (const char* request, int w, int h, uint8_t* out),
      { return Module["lumisa"].drawText(UTF8ToString(request), w, h, out); });

namespace lumisa::platform::web {

namespace {

constexpr double kPixelsPerUnit = 2.0;
constexpr std::string_view kSmallSuffix = "@1x";

// Rounds the text scale to eighths, so that a small change of scale keeps the texture already
// made: 1.30 and 1.28 both give 1.25. Anything that rounds lower than 0.25 is raised to it.
double text_scale_step(double scale) {
  return std::max(0.25, std::round(scale * 8) / 8);
}

// a_pos is in canvas pixels with y down, while clip space runs from -1 to 1 with y up, hence the
// flip. In an 800 x 600 viewport (200, 150) becomes (-0.5, 0.5).
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
uniform vec2 u_viewport;
varying vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_pos.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_pos.y / u_viewport.y * 2.0, 0, 1);
})";

// Only the alpha is scaled: the colour is straight, and the blend function multiplies it by the
// resulting alpha. Scaling the colour here too would darken faded nodes.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alpha;
varying vec2 v_uv;
void main() {
  vec4 c = texture2D(u_texture, v_uv);
  gl_FragColor = vec4(c.rgb, c.a * u_alpha);
})";

GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "lumisa: WebGL shader: %s\n", log);
  }
  return shader;
}

std::string hex_colour(uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xffffffu);
  return buf;
}

}  // namespace

// Sizes go out already multiplied by the scale, in texture pixels: 20 units at scale 1.25 are sent
// as 25. Any font name but "arabic" is sent as "sans".
std::string text_layout_request(const TextField& field, double scale) {
  nlohmann::json runs = nlohmann::json::array();
  for (const TextRun& run : field.runs()) {
    if (run.text.empty()) continue;
    const TextStyle& s = run.style;
    runs.push_back({{"text", run.text},
                    {"bold", s.bold},
                    {"italic", s.italic},
                    {"underline", s.underline},
                    {"colour", hex_colour(s.color)},
                    {"size", s.size * scale}});
  }
  nlohmann::json request = {{"runs", std::move(runs)},
                            {"font", field.font() == "arabic" ? "arabic" : "sans"},
                            {"rtl", field.right_to_left()},
                            {"align", field.align() == TextAlign::Center  ? "center"
                                      : field.align() == TextAlign::Right ? "right"
                                                                          : "left"},
                            {"scale", scale}};
  if (const auto bg = field.background()) request["background"] = hex_colour(*bg);
  // Bytes that are not UTF-8 were already replaced by the text field; replace rather than throw.
  return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

GlStageRenderer::GlStageRenderer(const AssetPack& pack) : pack_(pack) {
  program_ = glCreateProgram();
  glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
  glLinkProgram(program_);
  glUseProgram(program_);
  a_pos_ = glGetAttribLocation(program_, "a_pos");
  a_uv_ = glGetAttribLocation(program_, "a_uv");
  u_viewport_ = glGetUniformLocation(program_, "u_viewport");
  u_alpha_ = glGetUniformLocation(program_, "u_alpha");
  glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(static_cast<GLuint>(a_pos_));
  glEnableVertexAttribArray(static_cast<GLuint>(a_uv_));
  // The pointer calls record the buffer bound at that moment, so the bind above must come first. A
  // vertex is x, y, u, v in floats: 16 bytes, with u starting at byte 8.
  glVertexAttribPointer(static_cast<GLuint>(a_pos_), 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        nullptr);
  glVertexAttribPointer(static_cast<GLuint>(a_uv_), 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnable(GL_BLEND);
  // Straight alpha, as SDL's blend mode has it; the canvas keeps its own alpha at one.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GlStageRenderer::~GlStageRenderer() {
  for (auto& [key, texture] : textures_) glDeleteTextures(1, &texture.id);
  glDeleteBuffers(1, &buffer_);
  glDeleteProgram(program_);
}

void GlStageRenderer::draw(const Node& root, int width, int height) {
  ++frame_;
  width_ = width;
  height_ = height;
  box_ = Letterbox::fit(width, height);
  glViewport(0, 0, width, height);
  // glClear obeys the scissor, which the frame before left on; without this the bars would not be
  // cleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // What lies beyond the design area (a strip dragged half off the stage) stays out of the bars.
  const Rect view = box_.view();
  glEnable(GL_SCISSOR_TEST);
  const int left = static_cast<int>(std::floor(view.x));
  const int top = static_cast<int>(std::floor(view.y));
  const int w = static_cast<int>(std::ceil(view.w)), h = static_cast<int>(std::ceil(view.h));
  // In a canvas 600 pixels high, a top of 50 and a height of 480 put the box 70 rows above the
  // bottom.
  glScissor(left, height - top - h, w, h);  // GL counts rows from the bottom
  glUseProgram(program_);
  glUniform2f(u_viewport_, static_cast<float>(width), static_cast<float>(height));
  // A node that comes with an asset name is drawn as a picture. Without one it is taken to be a
  // TextField, and the cast relies on for_each_drawn handing over no other kind.
  for_each_drawn(root, [this](const Node& node, const Transform& world, double alpha,
                              const std::string* asset) {
    if (asset)
      draw_image(*asset, node, world, alpha);
    else
      draw_text(static_cast<const TextField&>(node), world, alpha);
  });
  evict();
}

void GlStageRenderer::draw_image(const std::string& asset, const Node& node, const Transform& world,
                                 double alpha) {
  // hypot(a, b) is the length of the transformed x axis, so it gives the node's scale whatever its
  // rotation. A node at 0.5 in a letterbox of 1.6 is drawn at 0.8 pixels per unit and may take the
  // small copy.
  const std::string key = texture_key(asset, std::hypot(world.a, world.b) * box_.scale);
  const Texture* texture = image_texture(key);
  if (!texture) return;
  // The pack's index gives the bounds where it knows the asset, whichever size of texture was
  // chosen. Otherwise the node's own box serves, except for a button, and last the size noted by
  // register_image. With none of these nothing is drawn.
  Rect bounds;
  if (const ImageInfo* info = pack_.image(asset)) {
    bounds = info->bounds();
  } else if (node.kind() != NodeKind::Button && !node.own_bounds().empty()) {
    bounds = node.own_bounds();
  } else if (const auto it = downloaded_.find(asset); it != downloaded_.end()) {
    bounds = Rect{0, 0, it->second.w, it->second.h};
  } else {
    return;
  }
  quad(texture->id, bounds, world, alpha);
}

std::string GlStageRenderer::texture_key(const std::string& asset, double pixels_per_unit) const {
  // The margin lets a scale that is 1 but for rounding still take the small copy.
  if (pixels_per_unit > 1.0 + 1e-6) return asset;
  if (!pack_.image_1x(asset) || downloaded_.count(asset)) return asset;
  return asset + std::string(kSmallSuffix);
}

void GlStageRenderer::draw_text(const TextField& field, const Transform& world, double alpha) {
  const Rect box = field.own_bounds();
  if (box.empty()) return;
  const double node_scale = std::hypot(world.a, world.b);
  if (!(node_scale > 0)) return;
  const double scale = text_scale_step(node_scale * box_.scale);

  TextEntry& entry = text_entries_[&field];
  const Texture* texture = nullptr;
  // An address alone does not prove that the entry is this field's, as a new field may sit where
  // an old one was; the weak owner does. A fresh entry has no owner and so fails here. Fields must
  // be held by shared_ptr, or weak_from_this gives nothing to compare.
  if (entry.owner.lock().get() == &field && entry.revision == field.revision() &&
      entry.scale == scale && entry.box.w == box.w && entry.box.h == box.h) {
    if (auto it = textures_.find(entry.key); it != textures_.end()) texture = &it->second;
  }
  if (!texture) {
    if (auto it = textures_.find(entry.key); it != textures_.end()) {
      glDeleteTextures(1, &it->second.id);
      texture_bytes_ -= it->second.bytes;
      textures_.erase(it);
    }
    entry.owner = field.weak_from_this();
    entry.revision = field.revision();
    entry.scale = scale;
    entry.box = box;
    // Filled in before the drawing is tried, with a number not used before. If a return below is
    // taken, the key has no texture behind it, so the next frame misses and tries again.
    entry.key = "text#" + std::to_string(next_text_key_++);
    // Bounded before the casts, as the SDL renderer bounds its surfaces.
    const double wd = std::ceil(box.w * scale), hd = std::ceil(box.h * scale);
    if (!(wd > 0 && hd > 0 && wd <= 4096 && hd <= 4096)) return;
    const int w = static_cast<int>(wd), h = static_cast<int>(hd);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (!lumisa_web_draw_text(text_layout_request(field, scale).c_str(), w, h, pixels.data()))
      return;
    texture = upload(entry.key, pixels.data(), w, h);
    if (!texture) return;
  }
  quad(texture->id, box, world, alpha);
}

void GlStageRenderer::quad(GLuint texture, Rect bounds, const Transform& world, double alpha) {
  // The four corners through the node's transform and the letterbox, in canvas pixels.
  const Point corners[4] = {{bounds.x, bounds.y},
                            {bounds.x + bounds.w, bounds.y},
                            {bounds.x, bounds.y + bounds.h},
                            {bounds.x + bounds.w, bounds.y + bounds.h}};
  // Same order as the corners, which a triangle strip joins into two triangles. v is 0 at the top
  // because the pixels are uploaded with their top row first.
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  float vertices[16];
  for (int i = 0; i < 4; ++i) {
    const Point p = box_.to_window(world.apply(corners[i]));
    vertices[i * 4 + 0] = static_cast<float>(p.x);
    vertices[i * 4 + 1] = static_cast<float>(p.y);
    vertices[i * 4 + 2] = uv[i][0];
    vertices[i * 4 + 3] = uv[i][1];
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1f(u_alpha_, static_cast<float>(std::round(alpha * 255) / 255));
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Gives the cached texture or, on a miss, loads it from the pack. Null means the image cannot be
// drawn; its key is then in failed_, so later frames neither read the file nor warn again.
const GlStageRenderer::Texture* GlStageRenderer::image_texture(const std::string& key) {
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.used = frame_;
    return &it->second;
  }
  if (failed_.count(key)) return nullptr;
  const bool small = key.ends_with(kSmallSuffix);
  const std::string asset = small ? key.substr(0, key.size() - kSmallSuffix.size()) : key;
  const ImageInfo* info = pack_.image(asset);
  if (!info) {
    warn_once(key, "no such image in the pack");
    return nullptr;
  }
  // Read whole and held against the pack's index before it is decoded, as on the desktop.
  const std::filesystem::path* small_file = small ? pack_.image_1x(asset) : nullptr;
  const std::filesystem::path& file = small_file ? *small_file : info->file;
  std::string error;
  if (!pack_.check_file(file, error)) {
    warn_once(key, file.string() + ": " + error);
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (!pack_.verify(file, bytes, error)) {
    warn_once(key, error);
    return nullptr;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!checked_image_size(std::span(data, bytes.size()), error)) {
    warn_once(key, file.string() + ": " + error);
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!rgba) {
    warn_once(key, file.string() + ": " + stbi_failure_reason());
    return nullptr;
  }
  const Texture* t = upload(key, rgba, w, h);
  stbi_image_free(rgba);
  return t;
}

// Makes a texture from tightly packed RGBA rows and books its bytes. The key must be free: writing
// over an entry would lose its GL id and leave its bytes counted, which is why draw_text and
// register_image erase first. The pointer returned holds until the entry is erased, as map nodes
// do not move.
const GlStageRenderer::Texture* GlStageRenderer::upload(const std::string& key, const uint8_t* rgba,
                                                        int w, int h) {
  Texture t;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // The default minifying filter needs mipmaps, which are not made here, and WebGL 1 samples sizes
  // that are not powers of two only with clamped edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  t.bytes = static_cast<size_t>(w) * h * 4;
  t.used = frame_;
  texture_bytes_ += t.bytes;
  ++textures_made_;
  return &(textures_[key] = t);
}

void GlStageRenderer::evict() {
  // Textures not drawn this frame go, oldest first, once the cache is over its budget; text of
  // fields that went away goes at once (a node's address may be taken by a new one).
  for (auto it = text_entries_.begin(); it != text_entries_.end();) {
    if (it->second.owner.expired()) {
      if (auto t = textures_.find(it->second.key); t != textures_.end()) {
        glDeleteTextures(1, &t->second.id);
        texture_bytes_ -= t->second.bytes;
        textures_.erase(t);
      }
      it = text_entries_.erase(it);
    } else {
      ++it;
    }
  }
  // Each round drops the single oldest image. Text textures are passed over, since draw_text and
  // the loop above free those. When what is left is text or was used in this frame, the loop ends
  // with the cache still over budget.
  while (texture_bytes_ > kCacheBytes) {
    auto oldest = textures_.end();
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
      if (it->second.used < frame_ && !it->first.starts_with("text#") &&
          (oldest == textures_.end() || it->second.used < oldest->second.used))
        oldest = it;
    }
    if (oldest == textures_.end()) break;
    glDeleteTextures(1, &oldest->second.id);
    texture_bytes_ -= oldest->second.bytes;
    textures_.erase(oldest);
  }
}

bool GlStageRenderer::register_image(const std::string& name, const std::vector<uint8_t>& bytes,
                                     double& w, double& h, std::string& error) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = name + ": no image data";
    return false;
  }
  if (std::string why; !checked_image_size(bytes, why)) {
    error = name + ": " + why;
    return false;
  }
  int pw = 0, ph = 0, n = 0;
  stbi_uc* rgba =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &pw, &ph, &n, 4);
  if (!rgba) {
    error = name + ": " + stbi_failure_reason();
    return false;
  }
  // The old texture goes only once the new bytes are decoded, so a failed call leaves the earlier
  // picture in place.
  if (auto it = textures_.find(name); it != textures_.end()) {
    glDeleteTextures(1, &it->second.id);
    texture_bytes_ -= it->second.bytes;
    textures_.erase(it);
  }
  upload(name, rgba, pw, ph);
  stbi_image_free(rgba);
  w = pw / kPixelsPerUnit;
  h = ph / kPixelsPerUnit;
  // Lets draw_image place an image the pack does not know, and keeps texture_key from choosing a
  // small copy for it.
  downloaded_[name] = Downloaded{w, h};
  failed_.erase(name);
  return true;
}

void GlStageRenderer::warn_once(const std::string& key, const std::string& why) {
  if (!failed_.insert(key).second) return;
  std::fprintf(stderr, "lumisa: cannot draw image %s: %s\n", key.c_str(), why.c_str());
}

}  // namespace lumisa::platform::web
