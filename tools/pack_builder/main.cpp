// lumisa_pack_builder: builds the asset pack folder. See docs/asset-pack.md.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "pack_builder.h"
#include "pack_linter.h"
#include "part_ranges.h"
#include "platform/asset_pack.h"
#include "source_error.h"

namespace {

constexpr const char* kUsage =
    "usage: lumisa_pack_builder [--out DIR] [--assets DIR] [--recitations DIR] [--tafsir DIR]\n"
    "                           [--surahs N,N,...] [--jobs N] [--quiet]\n"
    "  --out DIR          the pack folder to build (default: pack)\n"
    "  --assets DIR       the source folder (default: assets)\n"
    "  --recitations DIR  import recordings named SSSVVV.mp3/.ogg/.opus/.wav\n"
    "  --tafsir DIR       import tafsir recordings named T_SSS_PP.mp3/.ogg/.opus/.wav\n"
    "  --surahs LIST      build only these surahs (for trying things out)\n"
    "  --jobs N           threads to use (default: one per hardware thread)\n"
    "  --quiet            print only the summary and errors\n";

bool parse_int(std::string_view text, int* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool parse_surahs(std::string_view list, std::vector<int>* surahs) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    int n = 0;
    if (!parse_int(list.substr(0, comma), &n) || lumisa::pack::find_surah_parts(n) == nullptr) {
      return false;
    }
    surahs->push_back(n);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return !surahs->empty();
}

void print_missing(const char* what, const std::filesystem::path& dir,
                   const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::cout << names.size() << " " << what << " not found in " << dir.string()
            << " (placeholder kept):";
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::cout << (i % 10 == 0 ? "\n  " : " ") << names[i];
  }
  std::cout << "\n";
}

void print_count(const char* what, const lumisa::pack::OutputCount& count) {
  std::printf("  %-15s %4d (%d built, %d up to date)\n", what, count.total(), count.built,
              count.up_to_date);
}

void drop_index(const std::filesystem::path& pack) {
  std::error_code ec;
  std::filesystem::remove(pack / lumisa::platform::PackIndex::kFileName, ec);
}

}  // namespace

int main(int argc, char** argv) {
  lumisa::pack::BuildOptions options;
  options.out = "pack";
  options.assets = "assets";
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> const char* {
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    const char* v = nullptr;
    int n = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--out" && (v = value())) {
      options.out = v;
    } else if (arg == "--assets" && (v = value())) {
      options.assets = v;
    } else if (arg == "--recitations" && (v = value())) {
      options.recitations = v;
    } else if (arg == "--tafsir" && (v = value())) {
      options.tafsir = v;
    } else if (arg == "--surahs" && (v = value()) && parse_surahs(v, &options.surahs)) {
    } else if (arg == "--jobs" && (v = value()) && parse_int(v, &n) && n > 0) {
      options.jobs = static_cast<unsigned>(n);
    } else {
      std::cerr << "lumisa_pack_builder: bad option " << arg << (v ? std::string(" ") + v : "")
                << "\n"
                << kUsage;
      return 2;
    }
  }

  const lumisa::pack::ProgressStyle style =
      quiet ? lumisa::pack::ProgressStyle::kQuiet : lumisa::pack::progress_style_for_stdout();
  lumisa::pack::Progress progress(std::cout, style);
  lumisa::pack::BuildReport report;
  try {
    report = lumisa::pack::build_pack(options, &progress);
  } catch (const lumisa::pack::SourceError& e) {
    drop_index(options.out);  // the pack may be half made
    std::cerr << "lumisa_pack_builder: error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    drop_index(options.out);
    std::cerr << "lumisa_pack_builder: error: " << e.what() << "\n";
    return 1;
  }

  // The whole pack is checked here, once, so that the app at start only holds it against the
  // index written last: a pack that fails the linter gets no index and the app refuses it. The
  // index of an earlier build stays until then (it is replaced in one rename), so that a build that
  // changed nothing never leaves the pack without one.
  const std::vector<std::string> problems = lumisa::lint::lint_pack(options.out);
  if (!problems.empty()) {
    drop_index(options.out);
    for (const std::string& line : problems) std::cerr << line << "\n";
    std::cerr << "lumisa_pack_builder: error: the pack at " << options.out.string()
              << " does not pass the linter (" << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << "); it has no index\n";
    return 1;
  }
  if (std::string error; !lumisa::platform::AssetPack::write_index(options.out, error)) {
    std::cerr << "lumisa_pack_builder: error: " << error << "\n";
    return 1;
  }

  std::cout << "pack: " << options.out.string() << "\n";
  print_count("verse pictures", report.verse_pictures);
  print_count("artwork", report.art_pictures);
  print_count("recitations", report.recitations);
  print_count("tafsir tracks", report.tafsir_tracks);
  print_count("interface sounds", report.effects);
  std::printf("  %-15s %4d\n", "layouts", report.layouts);
  std::printf("  imported: %d recitations, %d tafsir tracks\n", report.imported_recitations,
              report.imported_tafsir);
  if (!report.smallest_font_picture.empty()) {
    std::printf("  smallest verse font built: %.1f units (%s)\n", report.smallest_font,
                report.smallest_font_picture.c_str());
  }
  if (options.recitations)
    print_missing("recitations", *options.recitations, report.missing_recitations);
  if (options.tafsir) print_missing("tafsir tracks", *options.tafsir, report.missing_tafsir);
  return 0;
}
