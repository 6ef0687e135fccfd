#include "platform/sdl/stage_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/scene/text_field.h"
#include "sdl_test_images.h"

namespace lumisa::platform::sdl {
namespace {

using testing::rgb_at;
using testing::solid_png;
using testing::TempDir;

constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kGreen = 0x00ff00, kBlack = 0;

// A software renderer drawing into a plain surface: no display and no video driver needed.
class StageRendererTest : public ::testing::Test {
 protected:
  StageRendererTest() : dir("render") {
    pack.add_image("red", ImageInfo{solid_png(dir.path(), "red", 40, 20, kRed), 20, 10, 0, 0});
    pack.add_image("pivot", ImageInfo{dir.path() / "red.png", 20, 10, 0, 5});
    pack.add_image("blue", ImageInfo{solid_png(dir.path(), "blue", 20, 20, kBlue), 10, 10, 0, 0});
    pack.add_image("green",
                   ImageInfo{solid_png(dir.path(), "green", 20, 20, kGreen), 10, 10, 0, 0});
  }
  ~StageRendererTest() override { close(); }

  void open(int w, int h, size_t cache_bytes = StageRenderer::kDefaultCacheBytes) {
    close();
    target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    stage = std::make_unique<StageRenderer>(renderer, pack, cache_bytes);
    box = Letterbox::fit(w, h);
  }
  void close() {
    stage.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    renderer = nullptr;
    target = nullptr;
  }
  void draw() {
    stage->draw(root, box);
    SDL_RenderFlush(renderer);
  }
  // The pixel under a design point.
  uint32_t at(double x, double y) {
    const Point p = box.to_window({x, y});
    return rgb_at(target, static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
  }
  std::shared_ptr<Picture> picture(Node& parent, const std::string& asset, double x, double y) {
    auto p = std::make_shared<Picture>();
    p->set_asset(asset);
    if (const ImageInfo* info = pack.image(asset)) p->set_own_bounds(info->bounds());
    p->set_position(x, y);
    parent.add_child(p);
    return p;
  }

  TempDir dir;
  AssetPack pack;
  Node root;
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<StageRenderer> stage;
  Letterbox box;
};

TEST_F(StageRendererTest, PicturesLandWhereTheTreePutsThemInEveryWindow) {
  picture(root, "red", 100, 50);
  auto group = std::make_shared<Node>(NodeKind::Group);
  group->set_position(400, 200);
  group->set_scale(2);
  root.add_child(group);
  picture(*group, "blue", 10, 10);  // (420, 220) to (440, 240) on the stage
  // Turned a quarter clockwise about its registration point, the middle of its left edge: it
  // now hangs down from (300, 300).
  picture(root, "pivot", 300, 300)->set_rotation(90);
  picture(root, "red", 845, 100);  // over the right edge of the stage
  picture(root, "red", 200, -5);   // over the top edge

  for (const auto& [w, h] : {std::pair{850, 480}, {1920, 1080}, {1024, 768}, {425, 240}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    open(w, h);
    // The second frame is drawn from the copies made for a software renderer's screen.
    for (const char* frame : {"first frame", "second frame"}) {
      SCOPED_TRACE(frame);
      draw();
      const bool small = w < 850;  // half scale: keep samples clear of the filtered edges
      EXPECT_EQ(at(110, 55), kRed);
      EXPECT_EQ(at(97, 55), kBlack);
      EXPECT_EQ(at(110, small ? 63 : 61.5), kBlack);
      EXPECT_EQ(at(430, 230), kBlue);
      EXPECT_EQ(at(444, 230), kBlack);
      EXPECT_EQ(at(300, 315), kRed);
      EXPECT_EQ(at(315, 300), kBlack);
      EXPECT_EQ(at(848, 105), kRed);
      EXPECT_EQ(at(205, 2), kRed);
      // Beyond the stage is bar, and bars stay black whatever lies over the edge.
      const Rect view = box.view();
      if (view.x >= 2) {
        const Point p = box.to_window({0, 105});
        EXPECT_EQ(rgb_at(target, w - 1, static_cast<int>(p.y)), kBlack);
      }
      if (view.y >= 2) {
        const Point p = box.to_window({205, 0});
        EXPECT_EQ(rgb_at(target, static_cast<int>(p.x), static_cast<int>(view.y) - 2), kBlack);
      }
    }
  }
}

TEST_F(StageRendererTest, AlphaMultipliesAndHiddenThingsDrawNothing) {
  picture(root, "red", 100, 100)->set_alpha(0.5);
  auto faded = std::make_shared<Node>(NodeKind::Group);
  faded->set_alpha(0.5);
  root.add_child(faded);
  picture(*faded, "red", 200, 100)->set_alpha(0.5);
  auto hidden = std::make_shared<Node>(NodeKind::Group);
  hidden->set_visible(false);
  root.add_child(hidden);
  picture(*hidden, "red", 300, 100);
  picture(root, "red", 400, 100)->set_visible(false);
  picture(root, "red", 500, 100)->set_alpha(0);
  auto marker = std::make_shared<Marker>("position0");
  marker->set_asset("red");
  marker->set_position(600, 100);
  root.add_child(marker);

  open(850, 480);
  for (const char* frame : {"first frame", "second frame"}) {
    SCOPED_TRACE(frame);
    draw();
    EXPECT_NEAR(testing::red_of(at(110, 105)), 128, 3);
    EXPECT_NEAR(testing::red_of(at(210, 105)), 64, 3);
    EXPECT_EQ(at(310, 105), kBlack);
    EXPECT_EQ(at(410, 105), kBlack);
    EXPECT_EQ(at(510, 105), kBlack);
    EXPECT_EQ(at(605, 105), kBlack);
  }
}

TEST_F(StageRendererTest, AButtonShowsItsDownFaceWhileHeld) {
  auto button = std::make_shared<Button>("btn");
  button->set_asset("red");
  button->set_down_asset("green");
  button->set_own_bounds({0, 0, 100, 100});  // a hit area bigger than the face
  button->set_position(100, 50);
  root.add_child(button);
  auto plain = std::make_shared<Button>("plain");
  plain->set_asset("blue");
  plain->set_position(300, 50);
  root.add_child(plain);

  open(850, 480);
  draw();
  EXPECT_EQ(at(105, 55), kRed);
  EXPECT_EQ(at(125, 55), kBlack);  // the face is drawn at its own size, not the hit area's
  button->set_held(true);
  plain->set_held(true);  // no down face: the face stays
  draw();
  EXPECT_EQ(at(105, 55), kGreen);
  EXPECT_EQ(at(305, 55), kBlue);
}

TEST_F(StageRendererTest, DownloadedImagesDrawAtTheirOwnSizeOrTheGivenOne) {
  std::ifstream f(dir.path() / "blue.png", std::ios::binary);
  const std::vector<uint8_t> png{std::istreambuf_iterator<char>(f), {}};
  open(850, 480);
  double w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(stage->register_image("promo0", png, w, h, error)) << error;
  EXPECT_EQ(w, 10);  // 20 px at 2 px per design unit
  EXPECT_EQ(h, 10);
  EXPECT_FALSE(stage->register_image("junk", {'n', 'o', 'p', 'e'}, w, h, error));
  EXPECT_FALSE(error.empty());

  auto natural = std::make_shared<Picture>();
  natural->set_asset("promo0");
  natural->set_position(50, 50);
  root.add_child(natural);
  auto sized = std::make_shared<Picture>();
  sized->set_asset("promo0");
  sized->set_own_bounds({0, 0, 40, 40});
  sized->set_position(200, 50);
  root.add_child(sized);
  auto junk = std::make_shared<Picture>();
  junk->set_asset("junk");
  junk->set_own_bounds({0, 0, 40, 40});
  junk->set_position(300, 50);
  root.add_child(junk);
  draw();
  EXPECT_EQ(at(55, 55), kBlue);
  EXPECT_EQ(at(62, 55), kBlack);
  EXPECT_EQ(at(235, 85), kBlue);
  EXPECT_EQ(at(320, 70), kBlack);
}

TEST_F(StageRendererTest, TheTextureCacheStaysWithinItsBudget) {
  // Twelve images of 100 x 100 px (40 000 bytes each) through a cache that holds two and a half.
  for (int i = 0; i < 12; ++i) {
    const std::string name = "img" + std::to_string(i);
    pack.add_image(name, ImageInfo{solid_png(dir.path(), name, 100, 100, kBlue), 50, 50, 0, 0});
  }
  open(850, 480, 100000);
  auto p = picture(root, "img0", 10, 10);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i) {
      p->set_asset("img" + std::to_string(i));
      draw();
      EXPECT_EQ(at(30, 30), kBlue);
      EXPECT_LE(stage->cache().bytes(), 100000u);
    }
  }
  EXPECT_EQ(stage->textures_made(), 24u);  // every one made again once pushed out
  draw();
  EXPECT_EQ(stage->textures_made(), 24u);  // what stays in the cache is not made again
}

// The budget follows the size the stage is drawn at: ten layers of it, within 8 MiB and what the
// renderer was given.
TEST_F(StageRendererTest, TheTextureCacheBudgetFollowsTheDrawnSize) {
  struct Case {
    int w, h;
    size_t given, budget;
  };
  const Case cases[] = {
      {850, 480, 32u << 20, 16320000},    // 850 x 480 x 4 bytes x 10
      {1000, 480, 32u << 20, 16320000},   // bars at the sides draw nothing
      {1700, 960, 32u << 20, 32u << 20},  // 65 MB of layers: held to what it was given
      {170, 96, 32u << 20, 8u << 20},     // a small window still keeps a screen's worth
      {170, 96, 100000, 100000},          // never more than it was given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    open(c.w, c.h, c.given);
    draw();
    EXPECT_EQ(stage->cache().budget(), c.budget);
  }
}

struct Ink {
  int left = 1 << 30, right = -1, count = 0;
  int reddish = 0, greenish = 0;
};

// Where the drawn (non-black) pixels of a window rectangle are.
Ink ink_in(SDL_Surface* s, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = rgb_at(s, x, y);
      if (c == 0) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      const int r = testing::red_of(c), g = testing::green_of(c);
      if (r > 150 && g < 60) ++ink.reddish;
      if (g > 150 && r < 60) ++ink.greenish;
    }
  }
  return ink;
}

std::shared_ptr<TextField> text_field(Node& parent, const std::string& font, TextAlign align) {
  auto t = std::make_shared<TextField>("label");
  TextStyle style;
  style.size = 30;
  style.color = 0xffffff;
  t->set_base_style(style);
  t->set_font(font);
  t->set_align(align);
  t->set_box(400, 60);
  t->set_position(200, 100);
  parent.add_child(t);
  return t;
}

TEST_F(StageRendererTest, TextIsDrawnInsideItsBoxOnTheSideItIsAlignedTo) {
  struct Case {
    const char* font;
    TextAlign align;
    const char* text;
  };
  // Alignment is where the text sits on the screen, in Arabic as in Latin text.
  const Case cases[] = {
      {"sans", TextAlign::Left, "Hello"},
      {"sans", TextAlign::Right, "Hello"},
      {"sans", TextAlign::Center, "Hello"},
      {"arabic", TextAlign::Left,
       "\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064e\u0647\u0650"},
      {"arabic", TextAlign::Right,
       "\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064e\u0647\u0650"},
  };
  open(850, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(static_cast<int>(c.align)));
    Node holder;
    auto field = text_field(holder, c.font, c.align);
    field->set_text(c.text);
    stage->draw(holder, box);
    SDL_RenderFlush(renderer);
    const Ink inside = ink_in(target, 200, 100, 600, 160);
    ASSERT_GT(inside.count, 100);
    switch (c.align) {
      case TextAlign::Left:
        EXPECT_LT(inside.left, 215);
        EXPECT_LT(inside.right, 400);
        break;
      case TextAlign::Right:
        EXPECT_GT(inside.right, 585);
        EXPECT_GT(inside.left, 400);
        break;
      case TextAlign::Center:
        EXPECT_NEAR((inside.left + inside.right) / 2.0, 400, 10);
        break;
    }
    // Nothing outside the box.
    EXPECT_EQ(ink_in(target, 150, 60, 700, 100).count, 0);
    EXPECT_EQ(ink_in(target, 150, 160, 700, 200).count, 0);
    EXPECT_EQ(ink_in(target, 150, 100, 200, 160).count, 0);
    EXPECT_EQ(ink_in(target, 600, 100, 700, 160).count, 0);
  }
}

TEST_F(StageRendererTest, TextRunsKeepTheirOwnColours) {
  auto field = text_field(root, "sans", TextAlign::Left);
  TextStyle red = field->base_style();
  red.color = 0xff0000;
  field->set_base_style(red);
  field->set_html("Red <font color=\"#00ff00\">Green</font>");
  open(850, 480);
  draw();
  const Ink ink = ink_in(target, 200, 100, 600, 160);
  EXPECT_GT(ink.reddish, 50);
  EXPECT_GT(ink.greenish, 50);
  // The red run comes first.
  const Ink first_word = ink_in(target, 200, 100, 250, 160);
  EXPECT_GT(first_word.reddish, 0);
  EXPECT_EQ(first_word.greenish, 0);
}

TEST_F(StageRendererTest, TextIsMadeAgainOnlyWhenTheFieldOrItsScaleChanges) {
  auto field = text_field(root, "sans", TextAlign::Left);
  field->set_text("One");
  open(850, 480);
  draw();
  EXPECT_EQ(stage->textures_made(), 1u);
  field->set_position(210, 110);
  draw();
  draw();
  EXPECT_EQ(stage->textures_made(), 1u);
  field->set_text("Two");
  draw();
  EXPECT_EQ(stage->textures_made(), 2u);
  field->set_scale(2);  // drawn bigger: made at the new size, so it stays sharp
  draw();
  EXPECT_EQ(stage->textures_made(), 3u);
  EXPECT_GT(ink_in(target, 420, 220, 1000, 480).count, 0);
  // A new field in the old one's place is not mistaken for it.
  root.remove_child(field.get());
  field.reset();
  auto other = text_field(root, "sans", TextAlign::Left);
  other->set_text("Two");
  draw();
  EXPECT_EQ(stage->textures_made(), 4u);
}

// Images are read and decoded only when first drawn, so a damaged one is found then: a PNG
// changed in place after the pack was built (caught by the index), and one that was never an image
// (the index vouches for its bytes, the decoder refuses them). Both are left out, the frame is
// drawn with the rest, and the next frame does not try them again.
TEST(StageRendererDamagedImages, AreLeftOutWhenFirstDrawnAndTheRestIsDrawn) {
  TempDir dir("damaged");
  const std::filesystem::path pack_dir = dir.path() / "pack";
  std::filesystem::create_directories(pack_dir / "images");
  solid_png(pack_dir / "images", "red", 40, 20, kRed);
  solid_png(pack_dir / "images", "blue", 40, 20, kBlue);
  std::ofstream(pack_dir / "images" / "junk.png", std::ios::binary)
      << "\x89PNG\r\n\x1a\nnot-an-image";
  std::ofstream(pack_dir / "manifest.json") << R"({"format": 1, "sounds": {}, "layouts": {},
    "images": {"red": {"file": "images/red.png", "w": 20, "h": 10},
               "blue": {"file": "images/blue.png", "w": 20, "h": 10},
               "junk": {"file": "images/junk.png", "w": 20, "h": 10}}})";
  std::string error;
  ASSERT_TRUE(AssetPack::write_index(pack_dir, error)) << error;
  {
    // Same size, one byte of the picture data changed: the start-up check cannot see it.
    std::fstream blue(pack_dir / "images" / "blue.png",
                      std::ios::in | std::ios::out | std::ios::binary);
    blue.seekp(-20, std::ios::end);
    blue.put('\x55');
  }
  auto pack = AssetPack::open_checked(pack_dir, error);
  ASSERT_TRUE(pack) << error;

  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 850, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(renderer) << SDL_GetError();
  {
    StageRenderer stage(renderer, *pack);
    Node root;
    for (const auto& [asset, x] : {std::pair{"red", 100.0}, {"blue", 300.0}, {"junk", 500.0}}) {
      auto p = std::make_shared<Picture>();
      p->set_asset(asset);
      p->set_own_bounds(pack->image(asset)->bounds());
      p->set_position(x, 100);
      root.add_child(p);
    }
    for (int frame = 0; frame < 2; ++frame) {
      stage.draw(root, Letterbox::fit(850, 480));
      SDL_RenderFlush(renderer);
      EXPECT_EQ(rgb_at(target, 110, 105), kRed);
      EXPECT_EQ(rgb_at(target, 310, 105), kBlack);
      EXPECT_EQ(rgb_at(target, 510, 105), kBlack);
    }
    EXPECT_EQ(stage.textures_made(), 1u);  // only red, and the broken ones were not retried
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

// A picture with a 1 px per unit copy is decoded from that copy where it is drawn at 1 px per unit
// or less, and from the full picture where it is drawn larger. The two files are told apart by
// their colours here.
TEST(StageRendererSmallCopies, AreDecodedWhereTheyAreDrawnThatSmall) {
  TempDir dir("small");
  const std::filesystem::path pack_dir = dir.path() / "pack";
  std::filesystem::create_directories(pack_dir / "images" / "1x");
  solid_png(pack_dir / "images", "sign", 40, 20, kRed);
  solid_png(pack_dir / "images" / "1x", "sign", 20, 10, kGreen);
  std::ofstream(pack_dir / "manifest.json") << R"({"format": 1, "sounds": {}, "layouts": {},
    "images": {"sign": {"file": "images/sign.png", "file_1x": "images/1x/sign.png",
                        "w": 20, "h": 10}}})";
  std::string error;
  auto pack = AssetPack::open(pack_dir, error);
  ASSERT_TRUE(pack) << error;

  struct Case {
    int w, h;
    double scale;   // of the picture
    uint32_t seen;  // which file it was drawn from
  };
  for (const Case& c :
       {Case{850, 480, 1.0, kGreen}, Case{425, 240, 1.0, kGreen}, Case{850, 480, 1.5, kRed},
        Case{1700, 960, 1.0, kRed}, Case{1700, 960, 0.5, kGreen}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                 std::to_string(c.scale));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
      StageRenderer stage(renderer, *pack);
      Node root;
      auto p = std::make_shared<Picture>();
      p->set_asset("sign");
      p->set_own_bounds(pack->image("sign")->bounds());
      p->set_position(100, 100);
      p->set_scale(c.scale);
      root.add_child(p);
      const Letterbox box = Letterbox::fit(c.w, c.h);
      stage.draw(root, box);
      SDL_RenderFlush(renderer);
      const Point inside = box.to_window({104, 104});
      EXPECT_EQ(rgb_at(target, static_cast<int>(inside.x), static_cast<int>(inside.y)), c.seen);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
  }
}

TEST(TextureCache, DropsTheLeastRecentlyUsedFirst) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  auto texture = [&] {
    return TexturePtr(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4));
  };
  {
    TextureCache cache(3 * 64);
    cache.insert("a", texture(), 64);
    cache.insert("b", texture(), 64);
    cache.insert("c", texture(), 64);
    EXPECT_TRUE(cache.find("a"));  // a is now the most recent; b the least
    cache.insert("d", texture(), 64);
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("a") && cache.contains("c") && cache.contains("d"));
    EXPECT_EQ(cache.bytes(), 3u * 64);
    cache.insert("a", texture(), 128);  // replacing keeps one entry under the key
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.bytes(), 192u);
    cache.insert("huge", texture(), 1000);  // alone over the budget: kept, everything else goes
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains("huge"));
  }
  {
    // Room made ahead of a batch: the oldest go first, only as many as the batch needs.
    TextureCache cache(4 * 64);
    for (const char* key : {"a", "b", "c", "d"}) cache.insert(key, texture(), 64);
    EXPECT_TRUE(cache.find("a"));
    cache.make_room(100);
    EXPECT_FALSE(cache.contains("b") || cache.contains("c"));
    EXPECT_TRUE(cache.contains("a") && cache.contains("d"));
    cache.make_room(0);
    EXPECT_EQ(cache.size(), 2u);
    cache.make_room(10000);  // more than the budget: the cache empties, no further
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
  }
  {
    // Once frames are counted, what this frame drew stays, over the budget; what only the frame
    // before drew goes first.
    TextureCache cache(2 * 64);
    cache.begin_frame();
    for (const char* key : {"a", "b", "c"}) cache.insert(key, texture(), 64);
    EXPECT_EQ(cache.size(), 3u);
    cache.begin_frame();
    EXPECT_TRUE(cache.find("c"));
    EXPECT_TRUE(cache.find("b"));
    cache.insert("d", texture(), 64);  // a was not drawn in this frame
    EXPECT_FALSE(cache.contains("a"));
    EXPECT_TRUE(cache.contains("b") && cache.contains("c") && cache.contains("d"));
    cache.make_room(1000);  // all three drawn in this frame: kept
    EXPECT_EQ(cache.size(), 3u);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

// At 1920 x 1080 the stage is drawn at 2.25 px a design unit: a picture of 20 x 10 units is kept
// once, as the 45 x 23 px it is drawn at, and drawn from it frame after frame.
TEST_F(StageRendererTest, APictureIsKeptOnceAtTheSizeItIsDrawnAt) {
  open(1920, 1080);
  picture(root, "red", 100, 100);
  for (int i = 0; i < 3; ++i) draw();
  EXPECT_EQ(stage->textures_made(), 1u);
  EXPECT_EQ(stage->cache().size(), 1u);
  EXPECT_EQ(stage->cache().bytes(), 45u * 23 * 4);
  EXPECT_EQ(at(101, 101), kRed);
  EXPECT_EQ(at(119, 109), kRed);
  EXPECT_EQ(at(121, 105), kBlack);
}

// A frame that begins with an opaque picture clears only what that picture leaves uncovered: what
// the frame before drew elsewhere, and the bars of a wider window, are black again.
TEST_F(StageRendererTest, AFrameOverAnOpaquePictureLeavesNothingOfTheOneBefore) {
  open(1000, 480);  // 75 px bars at each side
  auto red = picture(root, "red", 300, 300);
  draw();
  ASSERT_EQ(at(305, 305), kRed);
  SDL_FillRect(target, nullptr, 0xffffffff);  // what a window may hold beyond the stage
  root.remove_child(red.get());
  picture(root, "blue", 0, 0);               // opaque, 10 x 10 units
  for (int frame = 0; frame < 3; ++frame) {  // the later frames blit a copy made for the screen
    draw();
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(305, 305), kBlack);
    EXPECT_EQ(at(20, 5), kBlack);
    EXPECT_EQ(rgb_at(target, 10, 10), kBlack);    // a bar
    EXPECT_EQ(rgb_at(target, 990, 470), kBlack);  // the other
  }
}

// A screen that shows more than the cache's budget keeps what it shows rather than decoding it
// again every frame.
TEST_F(StageRendererTest, WhatTheScreenShowsIsNotMadeAgainOverTheBudget) {
  for (int i = 0; i < 3; ++i) {
    const std::string name = "big" + std::to_string(i);
    pack.add_image(name, ImageInfo{solid_png(dir.path(), name, 200, 200, kBlue), 100, 100, 0, 0});
  }
  open(1700, 960, 100000);  // 2 px a unit: each one 160 000 bytes
  for (int i = 0; i < 3; ++i) picture(root, "big" + std::to_string(i), 10 + 110 * i, 10);
  for (int i = 0; i < 5; ++i) draw();
  EXPECT_EQ(stage->textures_made(), 3u);
  EXPECT_EQ(at(60, 60), kBlue);
  EXPECT_EQ(at(280, 60), kBlue);
}

}  // namespace
}  // namespace lumisa::platform::sdl
