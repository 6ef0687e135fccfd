#pragma once

// The linter's checks, each one concern of the pack, sharing one Lint record. Order matters only
// in that load_layouts fills Lint::layouts before any check that reads a layout.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "layout_query.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::lint {

class PictureMemo;

struct Lint {
  explicit Lint(const platform::AssetPack& p) : pack(p) {}

  const platform::AssetPack& pack;
  LayoutSet layouts;                 // every layout that parsed
  std::set<std::string> unparsable;  // reported once, by load_layouts
  std::vector<std::string> problems;

  void problem(std::string line) { problems.push_back(std::move(line)); }

  // The layout of that name; when it is absent, reports "`who` needs layout NAME" (unless the
  // layout exists but did not parse, which is reported already) and returns nullptr.
  const ClipDef* need_layout(std::string_view name, std::string_view who);
};

// No face is drawn more than this many design units across once scaled (the renderer's copies
// stop at 4096 pixels, two to a design unit).
inline constexpr double kMaxDrawnUnits = 2048;

void check_pack_files(Lint& lint);
void check_catalogue_assets(Lint& lint);
void load_layouts(Lint& lint);
void check_layout_references(Lint& lint);
// Every layout says whether it is mirrored for a language read from the right, or free.
void check_directions(Lint& lint);
void check_animations(Lint& lint);
void check_seek_bar(Lint& lint);
void check_title_screen(Lint& lint);
void check_index_screen(Lint& lint);
void check_surah_screen(Lint& lint);
void check_help_screen(Lint& lint);
void check_banners(Lint& lint);
void check_drawn_sizes(Lint& lint);
// Every text field of a definition, with its path, through groups and inline clips.
void each_text(const std::vector<ElementDef>& children, const std::string& prefix,
               const std::function<void(const ElementDef&, const std::string&)>& visit);
// Every text with words in it has a translation into every language of the app.
void check_translations(Lint& lint);
// Every word the code writes itself (catalogue/code_words.h) is in the CodeWords layout, with
// words in English and in every other language of the app: none can come out empty.
void check_code_words(Lint& lint);
// Every text, in every language, fits its box as the app lays it out.
void check_text_fit(Lint& lint);
// Clips nested deeper than the app makes them (it leaves the deepest out).
void check_symbol_depth(Lint& lint);
// These two look at every file in depth: run by the command-line linter, not at the app's start
// (where each file is checked when it is opened).
void check_files_inside(Lint& lint);
void check_sound_lengths(Lint& lint);
// A sound's first and last samples are no further than this from zero (of full scale): one that
// starts or stops on a larger step is heard as a tick at a join between verses.
inline constexpr float kMaxEndLevel = 0.02f;
void check_sound_ends(Lint& lint);
// Every text field in its colour against the pictures drawn behind it (pixels: the command-line
// and build checks only).
void check_text_contrast(Lint& lint, PictureMemo& memo);

// The exit panel and what lives in it; the wait clip; run by the index screen's check, which
// places them.
void check_exit_panel(Lint& lint, const ClipDef& panel);
void check_wait_clip(Lint& lint, const ClipDef& wait, std::string_view where);

// Shared by the screen checks: the named control in `placed`, of the kind wanted. Reports
// "WHERE: no KIND NAME" (or the wrong kind) and returns nullptr when it is not there.
const Placed* need_control(Lint& lint, const std::vector<Placed>& placed, std::string_view name,
                           platform::NodeKind kind, std::string_view where);

// Buttons are for small fingers: reports a face smaller than 64 design units either way.
void check_touch_size(Lint& lint, const Placed& button, std::string_view where);

}  // namespace lumisa::lint
