/*
 * Runs a fixed sequence of checks over one pack and gathers what they find as lines of text. One
 * Lint object is built per run and handed to each check in turn, so the checks share its state and
 * an earlier one can leave results for a later one. Both public entries end in that sequence; the
 * one given a directory opens the pack first and also asks for the last three checks.
 */
#include "pack_linter.h"

#include <exception>
#include <memory>

#include "checks.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::lint {

namespace {

// A check that fails in a way of its own (memory, the file system) is one problem line; the
// linter goes on with the next and never aborts.
void run(Lint& lint, const char* name, void (*check)(Lint&)) {
  try {
    check(lint);
  } catch (const std::exception& e) {
    // Lines the check reported before it threw stay in the list; this one is added to them.
    lint.problem(std::string("the check of ") + name + " stopped: " + e.what());
  }
}

std::vector<std::string> lint(const platform::AssetPack& pack, bool in_depth) {
  Lint lint(pack);
  run(lint, "the pack's files", check_pack_files);
  run(lint, "the catalogue's assets", check_catalogue_assets);
  run(lint, "the layouts", load_layouts);
  run(lint, "the layouts' references", check_layout_references);
  run(lint, "the layouts' directions", check_directions);
  run(lint, "the animations", check_animations);
  run(lint, "the seek bar", check_seek_bar);
  run(lint, "the title screen", check_title_screen);
  run(lint, "the index screen", check_index_screen);
  run(lint, "the surah screen", check_surah_screen);
  run(lint, "the help screen", check_help_screen);
  run(lint, "the banners", check_banners);
  run(lint, "the drawn sizes", check_drawn_sizes);
  run(lint, "the translations", check_translations);
  run(lint, "the code's words", check_code_words);
  run(lint, "the texts' fit", check_text_fit);
  run(lint, "the clips' depth", check_symbol_depth);
  if (in_depth) {
    run(lint, "the files' places", check_files_inside);
    run(lint, "the sounds' lengths", check_sound_lengths);
    run(lint, "the sounds' ends", check_sound_ends);
  }
  // The vector is a member of a local, so a plain return would copy it.
  return std::move(lint.problems);
}

}  // namespace

std::vector<std::string> lint_pack(const std::filesystem::path& pack_dir) {
  std::string error;
  const std::unique_ptr<platform::AssetPack> pack = platform::AssetPack::open(pack_dir, error);
  // A failed open yields exactly one line, which main relies on when it counts the problems.
  if (!pack) return {error};
  return lint(*pack, true);
}

std::vector<std::string> lint_pack(const platform::AssetPack& pack) {
  return lint(pack, false);
}

}  // namespace lumisa::lint
