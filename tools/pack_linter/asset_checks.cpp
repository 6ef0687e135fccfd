// The pack's files, the catalogue's assets, and the names that layouts use.

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <span>

#include "catalogue/asset_inventory.h"
#include "catalogue/asset_names.h"
#include "checks.h"
#include "platform/base/image_header.h"

namespace lumisa::lint {

namespace fs = std::filesystem;
using platform::NodeKind;

namespace {

// The path is worked out from its text alone, without touching the disk, so it also serves for
// files that do not exist. Forward slashes keep messages the same on every platform.
std::string relative_to_pack(const Lint& lint, const fs::path& file) {
  return file.lexically_relative(lint.pack.dir()).generic_string();
}

// What is wrong with an image file's header, or "" (a PNG within the size bound).
std::string png_problem(const fs::path& file) {
  static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1a, '\n'};
  // Binary mode matters: the signature holds a carriage return and line feeds, which a text stream
  // may translate on some platforms.
  std::ifstream in(file, std::ios::binary);
  std::array<uint8_t, 32> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  // A file shorter than 32 bytes sets the stream's fail state, so the code goes by the count of
  // bytes read. A file that cannot be opened gives 0 and is reported as no PNG.
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), head.begin()))
    return "is not a PNG";
  std::string why;
  // Only the bytes really read are passed on, so the zero padding after a short file is not taken
  // for header data.
  if (!platform::checked_image_size(std::span<const uint8_t>(head.data(), got), why)) return why;
  return "";
}

// Why a file that is no non-empty regular file cannot be read.
std::string missing_or_why(const Lint& lint, const fs::path& file) {
  // Meant for a file that has already failed non_empty_file(). The order of the tests carries the
  // answer: once the file exists and check_file() finds no fault, being empty is the reason left.
  std::error_code ec;
  if (!fs::exists(file, ec)) return "is missing";
  std::string why;
  if (!lint.pack.check_file(file, why)) return why;
  return "is empty";
}

bool non_empty_file(const fs::path& file) {
  std::error_code ec;
  // The error code must be tested last: when file_size() fails it returns the largest unsigned
  // value, which would pass the test for more than 0.
  return fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0 && !ec;
}

std::string_view kind_label(catalogue::AssetKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added. The return after the switch serves values outside the enumeration.
  switch (kind) {
    case catalogue::AssetKind::kVersePicture:
      return "verse picture";
    case catalogue::AssetKind::kRecitation:
      return "recitation";
    case catalogue::AssetKind::kTafsirTrack:
      return "tafsir track";
    case catalogue::AssetKind::kGift:
      return "gift";
    case catalogue::AssetKind::kStars:
      return "stars animation";
    case catalogue::AssetKind::kCelebration:
      return "celebration";
    case catalogue::AssetKind::kSeekBarTrack:
      return "seek bar track";
    case catalogue::AssetKind::kSeekBarKnob:
      return "seek bar knob";
    case catalogue::AssetKind::kEffect:
      return "interface sound";
  }
  return "asset";
}

// Calls `visit` for every element of a definition, in every state, with its path.
void walk_definition(const std::vector<ElementDef>& children, const std::string& prefix,
                     const std::function<void(const ElementDef&, const std::string&)>& visit) {
  // Parents are visited before their children. Symbols are not followed, only groups and inline
  // clips, so the walk ends even where layouts nest each other in a loop.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ElementDef& e = children[i];
    // An unnamed element goes by its index in its own list: the third child of a group "menu", if
    // unnamed, is "menu/#2".
    const std::string path = prefix + (e.name.empty() ? "#" + std::to_string(i) : e.name);
    visit(e, path);
    walk_definition(e.children, path + "/", visit);
    if (e.clip) walk_definition(e.clip->children, path + "/", visit);
  }
}

void collect_symbols(const std::vector<ElementDef>& children, std::vector<std::string>& out) {
  // Names are appended in walking order and repeats are kept. The symbols' own layouts are not
  // opened here; check_layout_references() follows them.
  for (const ElementDef& e : children) {
    if (e.kind == NodeKind::Clip && !e.symbol.empty()) out.push_back(e.symbol);
    collect_symbols(e.children, out);
    if (e.clip) collect_symbols(e.clip->children, out);
  }
}

}  // namespace

const ClipDef* Lint::need_layout(std::string_view name, std::string_view who) {
  // load_layouts() must have run first, or every name would count as lacking. The layout stays
  // owned by the map, and callers must be ready for null.
  const auto it = layouts.find(name);
  if (it != layouts.end()) return it->second.get();
  // A layout that failed to parse already has its own report from load_layouts(), so it gives null
  // without a second one.
  if (!unparsable.contains(std::string(name)))
    problem(std::string(who) + " needs layout " + std::string(name) + ", which the pack lacks");
  return nullptr;
}

void check_pack_files(Lint& lint) {
  for (const std::string& name : lint.pack.image_names()) {
    const platform::ImageInfo& info = *lint.pack.image(name);
    // The header is only examined once the file is known to be there and not empty, so one file
    // gives one of these reports, not both.
    if (!non_empty_file(info.file)) {
      lint.problem("image " + name + ": its file " + relative_to_pack(lint, info.file) + " " +
                   missing_or_why(lint, info.file));
    } else if (const std::string why = png_problem(info.file); !why.empty()) {
      lint.problem("image " + name + ": " + relative_to_pack(lint, info.file) + " " + why);
    }
    // This tests the size the pack holds for the image, apart from the file's state, so an image
    // can be reported both here and above.
    if (info.w <= 0 || info.h <= 0) lint.problem("image " + name + " has no size");
  }
  for (const std::string& name : lint.pack.sound_names()) {
    const platform::SoundInfo& info = *lint.pack.sound(name);
    if (!non_empty_file(info.file))
      lint.problem("sound " + name + ": its file " + relative_to_pack(lint, info.file) + " " +
                   missing_or_why(lint, info.file));
    if (info.ms <= 0) lint.problem("sound " + name + " has no length");
  }
  for (const std::string& name : lint.pack.layout_names()) {
    const fs::path file = *lint.pack.layout_file(name);
    // Only presence and size are tested here; load_layouts() reads the contents.
    if (!non_empty_file(file))
      lint.problem("layout " + name + ": its file " + relative_to_pack(lint, file) + " " +
                   missing_or_why(lint, file));
  }
}

void check_catalogue_assets(Lint& lint) {
  using catalogue::AssetKind;
  for (const catalogue::AssetEntry& asset : catalogue::all_assets()) {
    const std::string what = std::string(kind_label(asset.kind)) + " " + asset.name;
    switch (asset.kind) {
      case AssetKind::kVersePicture:
        if (!lint.pack.image(asset.name)) lint.problem(what + " is missing");
        break;
      case AssetKind::kRecitation:
      case AssetKind::kTafsirTrack:
      case AssetKind::kEffect:
        if (!lint.pack.sound(asset.name)) lint.problem(what + " is missing");
        break;
      case AssetKind::kGift:
      case AssetKind::kStars:
      case AssetKind::kCelebration:
        // Animations: the code makes clips of them and starts them.
        if (!lint.pack.layout_file(asset.name))
          lint.problem(what + " is missing (an animation: a layout of that name)");
        break;
      case AssetKind::kSeekBarTrack:
      case AssetKind::kSeekBarKnob:
        // Made as clips and placed by their left end: checked with the layouts.
        if (!lint.pack.layout_file(asset.name))
          lint.problem(what + " is missing (a layout of that name)");
        break;
    }
  }
}

void check_seek_bar(Lint& lint) {
  for (std::string_view name : {catalogue::kSeekBarTrackAsset, catalogue::kSeekBarKnobAsset}) {
    const auto it = lint.layouts.find(name);
    if (it == lint.layouts.end()) continue;  // reported as missing or unparsable
    // 1e9 stands for "nothing drawn yet". The minimum over the faces gives the top left corner of
    // all that is drawn.
    double left = 1e9, top = 1e9;
    for (const Placed& p : elements_in_state(*it->second, 1, lint.layouts)) {
      if (p.def->kind != NodeKind::Picture && p.def->kind != NodeKind::Button) continue;
      // A face whose image the pack lacks is passed over here, since check_layout_references()
      // reports it.
      if (const platform::ImageInfo* face = lint.pack.image(p.def->asset)) {
        const platform::Rect box = face_box(p.to_root, *face);
        left = std::min(left, box.x), top = std::min(top, box.y);
      }
    }
    // Offsets up to half a unit either way are accepted. A corner at (0.6, 0.2) is refused and
    // reported as (1, 0), so a refused corner never reads as (0, 0).
    if (left == 1e9) {
      lint.problem(std::string(name) + " draws nothing");
    } else if (std::abs(left) > 0.5 || std::abs(top) > 0.5) {
      // The player puts the track at x = 425 - W / 2 and the knob at the track's x.
      lint.problem(std::string(name) + " must have its top left at its origin, where the " +
                   "player places it, not at (" + std::to_string(std::lround(left)) + ", " +
                   std::to_string(std::lround(top)) + ")");
    }
  }
}

void load_layouts(Lint& lint) {
  for (const std::string& name : lint.pack.layout_names()) {
    std::string error;
    std::shared_ptr<ClipDef> def = platform::parse_layout_file(*lint.pack.layout_file(name), error);
    if (!def) {
      // Remembering the name lets need_layout() tell a broken layout from one the pack lacks.
      lint.unparsable.insert(name);
      lint.problem("layout " + name + " does not parse: " + error);
      continue;
    }
    lint.layouts.emplace(name, std::move(def));
  }
}

void check_directions(Lint& lint) {
  // A layout that does not say is kept as it is in a language read from the right: that must be
  // a choice, not an oversight.
  for (const auto& [name, def] : lint.layouts)
    if (def->direction == platform::LayoutDirection::Unstated)
      lint.problem("layout " + name + " does not say how it reads from the right: give it " +
                   "\"direction\": \"mirrored\" or \"free\"");
}

void check_layout_references(Lint& lint) {
  // Only parsed layouts are walked, so load_layouts() comes first. Symbols are looked up among the
  // pack's layout files, not the parsed ones, so a symbol that exists but does not parse is not
  // called lacking.
  for (const auto& [name, def] : lint.layouts) {
    const std::string where = "layout " + name + ": ";
    walk_definition(def->children, "", [&](const ElementDef& e, const std::string& path) {
      const bool drawn = e.kind == NodeKind::Picture || e.kind == NodeKind::Button;
      if (drawn && !lint.pack.image(e.asset))
        lint.problem(where + path + " shows image " + e.asset + ", which the pack lacks");
      // The held picture is optional: an empty name means there is none to check. The same goes
      // for the mirrored pictures below.
      if (e.kind == NodeKind::Button && !e.down_asset.empty() && !lint.pack.image(e.down_asset))
        lint.problem(where + path + " shows image " + e.down_asset + " when held, which the " +
                     "pack lacks");
      for (const std::string* mirrored : {&e.mirror_asset, &e.mirror_down})
        if (!mirrored->empty() && !lint.pack.image(*mirrored))
          lint.problem(where + path + " shows image " + *mirrored + " when mirrored, which the " +
                       "pack lacks");
      if (e.kind == NodeKind::Clip && !e.symbol.empty() && !lint.pack.layout_file(e.symbol))
        lint.problem(where + path + " makes symbol " + e.symbol + ", which the pack lacks");
    });
  }

  // A symbol nested in itself would make objects without end.
  std::map<std::string, std::vector<std::string>, std::less<>> uses;
  // Indexing makes an entry even for a layout without symbols, so each parsed layout becomes a
  // starting point below.
  for (const auto& [name, def] : lint.layouts) collect_symbols(def->children, uses[name]);
  std::set<std::string> reported;
  std::function<void(const std::string&, std::vector<std::string>&)> visit =
      [&](const std::string& name, std::vector<std::string>& chain) {
        // The chain holds the path from the starting layout to here, so meeting a name on it again
        // means a loop. If A uses B and B uses A, starting at A reports "A > B > A", and starting
        // at B reports "B > A > B".
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
          // Each starting layout is reported once, however many loops are reached from it.
          if (reported.insert(chain.front()).second) {
            std::string loop;
            for (const std::string& s : chain) loop += s + " > ";
            lint.problem("layout " + chain.front() + " nests itself: " + loop + name);
          }
          // This return is what ends the recursion on a loop.
          return;
        }
        const auto it = uses.find(name);
        // A symbol that is lacking or did not parse has no entry and ends its branch.
        if (it == uses.end()) return;
        chain.push_back(name);
        for (const std::string& next : it->second) visit(next, chain);
        // Taking the name off again keeps the chain to the current branch. Without it, a symbol
        // shared by two siblings would look like a loop.
        chain.pop_back();
      };
  for (const auto& [name, list] : uses) {
    std::vector<std::string> chain;
    visit(name, chain);
  }
}

const Placed* need_control(Lint& lint, const std::vector<Placed>& placed, std::string_view name,
                           NodeKind kind, std::string_view where) {
  // Both failures, no such element and one of another kind, are reported here and give null, so
  // callers need only skip their further checks.
  const Placed* p = find_placed(placed, name);
  const std::string w(where);
  if (!p) {
    lint.problem(w + ": no " + std::string(platform::kind_name(kind)) + " " + std::string(name));
    return nullptr;
  }
  if (p->def->kind != kind) {
    lint.problem(w + ": " + std::string(name) + " is a " +
                 std::string(platform::kind_name(p->def->kind)) + ", not a " +
                 std::string(platform::kind_name(kind)));
    return nullptr;
  }
  return p;
}

void check_touch_size(Lint& lint, const Placed& button, std::string_view where) {
  constexpr double kFinger = 64;
  const ElementDef& e = *button.def;
  double w = 0, h = 0;
  // A hit area, where given, replaces the picture's size altogether, so a small picture can pass
  // with a large enough area.
  if (e.hit) {
    w = e.hit->w, h = e.hit->h;
  } else if (const platform::ImageInfo* face = lint.pack.image(e.asset)) {
    w = face->w, h = face->h;
  } else {
    return;  // reported with the layout's references
  }
  // The button's own scale applies to either size, and both sides must reach the limit: a 100 x 80
  // face at scale 0.75 becomes 75 x 60 and is reported for its height.
  w *= e.scale, h *= e.scale;
  if (w < kFinger || h < kFinger)
    lint.problem(std::string(where) + ": button " + e.name + " is only " +
                 std::to_string(std::lround(w)) + " x " + std::to_string(std::lround(h)) +
                 " design units; a child's finger needs 64");
}

}  // namespace lumisa::lint
