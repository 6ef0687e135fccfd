#pragma once

// The command line of `lumisa`. Reading it never touches the pack, the display or the store: it
// only says what was asked for, or what is wrong with what was given.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/settings.h"

namespace lumisa::app {

enum class AdsKind { None, Demo, Test };

struct Options {
  bool windowed = false;
  bool headless = false;
  bool debug = false;
  bool software_renderer = false;
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::string> trace;  // a file, or "-" for standard output
  uint64_t seed = 1;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::filesystem::path> assets;
  std::optional<std::string> promo_base;
  std::optional<std::string> developer_page;
  AdsKind ads = AdsKind::None;
  bool parental_gate = true;            // --parental-gate on|off
  std::optional<int> repeat;            // 1..5
  std::optional<std::string> language;  // a code of catalogue/languages.h
  // Recordings into the data folder (recitation_import/importer.h), then exit.
  std::optional<std::filesystem::path> import_recitations;
  std::optional<std::filesystem::path> import_tafsir;
  std::optional<std::string> reciter;  // the import's name, or the reciter to play (remembered)
  bool list_reciters = false;
  // --no-effects / --effects: interface sounds off or on from now on (kept in the store).
  std::optional<bool> effects;
  // --echo / --no-echo: listen and repeat, a silence after each hearing (kept in the store).
  std::optional<bool> echo;
};

// `args` without the program name. False with `error` set (one line, no program name) when an
// option is unknown, lacks its value or has a bad one, or when options do not go together.
bool parse_options(std::span<const char* const> args, Options& out, std::string& error);

// What the options say of the app's settings, on the desktop and in the browser alike: the
// promotion server, the developer page, the gate, the repeat, the language and the effects.
void apply_settings(const Options& options, platform::Settings& settings);

std::string usage();
// What --version prints: the version, the copyright and the licences.
std::string version_text(std::string_view version);
std::string_view ads_name(AdsKind kind);

}  // namespace lumisa::app
