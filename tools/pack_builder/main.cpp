// lumisa_pack_builder: builds the asset pack folder. See docs/asset-pack.md.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "pack_builder.h"
#include "pack_linter.h"
#include "part_ranges.h"
#include "platform/storage/asset_pack.h"
#include "source_error.h"

namespace {

constexpr const char* kUsage =
    "usage: lumisa_pack_builder [--out DIR] [--assets DIR] [--recitations DIR] [--tafsir DIR]\n"
    "                           [--surahs N,N,...] [--jobs N] [--quiet]\n"
    "  --out DIR          the pack folder to build (default: pack)\n"
    "  --assets DIR       the source folder (default: assets)\n"
    "  --recitations DIR  import recordings named SSSVVV.mp3/.ogg/.opus/.wav/.flac\n"
    "  --tafsir DIR       import tafsir recordings named T_SSS_PP.mp3/.ogg/.opus/.wav/.flac\n"
    "  --surahs LIST      build only these surahs (for trying things out)\n"
    "  --jobs N           threads to use (default: one per hardware thread)\n"
    "  --quiet            print only the summary and errors\n"
    "Options take their value as the next argument or after '=' (--out=DIR).\n";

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

void print_list(const std::string& heading, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::cout << heading;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::cout << (i % 10 == 0 ? "\n  " : " ") << names[i];
  }
  std::cout << "\n";
}

void print_count(const char* what, const lumisa::pack::OutputCount& count) {
  std::printf("  %-15s %4d (%d built, %d up to date)\n", what, count.total(), count.built,
              count.up_to_date);
}

namespace fs = std::filesystem;

// The build runs in a folder beside the pack, OUT.building, seeded with hard links to the pack's
// files (every writer replaces a file by a rename, so the pack's own files are never written
// through a link). Only a build that passed takes the pack's place, in one exchange of the two
// folders; any failure removes the folder of the build and leaves the pack as it was.
class StagedBuild {
 public:
  explicit StagedBuild(const fs::path& out) : out_(out.lexically_normal()) {
    if (out_.filename().empty()) out_ = out_.parent_path();
    staging_ = out_;
    staging_ += ".building";
  }
  ~StagedBuild() {
    std::error_code ec;
    fs::remove_all(staging_, ec);
  }
  const fs::path& dir() const { return staging_; }
  bool had_index() const {
    std::error_code ec;
    return fs::is_regular_file(out_ / lumisa::platform::PackIndex::kFileName, ec);
  }

  // False with `error` when the folder of the build cannot be made.
  bool seed(std::string& error) {
    std::error_code ec;
    fs::remove_all(staging_, ec);  // what a build that was stopped left
    fs::create_directories(staging_, ec);
    if (ec) return fail(staging_, ec, error);
    if (!fs::is_directory(out_, ec)) return true;
    for (auto it = fs::recursive_directory_iterator(out_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      const fs::path to = staging_ / it->path().lexically_relative(out_);
      if (it->is_directory()) {
        fs::create_directories(to, ec);
      } else if (it->path().filename() != lumisa::platform::PackIndex::kFileName) {
        fs::create_hard_link(it->path(), to, ec);
        if (ec) fs::copy_file(it->path(), to, ec);
      }
      if (ec) return fail(to, ec, error);
    }
    if (ec) return fail(out_, ec, error);
    return true;
  }

  // The build takes the pack's place.
  bool commit(std::string& error) {
    std::error_code ec;
    if (!fs::exists(out_, ec)) {
      if (::rename(staging_.c_str(), out_.c_str()) != 0) return fail_errno(error);
    } else {
      if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, out_.c_str(), RENAME_EXCHANGE) != 0)
        return fail_errno(error);
      // The staging folder now holds the old pack, which the destructor removes.
    }
    return true;
  }

 private:
  static bool fail(const fs::path& where, const std::error_code& ec, std::string& error) {
    error = where.string() + ": " + ec.message();
    return false;
  }
  bool fail_errno(std::string& error) const {
    error = out_.string() + ": cannot be put in place: " + std::strerror(errno);
    return false;
  }

  fs::path out_;
  fs::path staging_;
};

}  // namespace

int main(int argc, char** argv) {
  lumisa::pack::BuildOptions options;
  options.out = "pack";
  options.assets = "assets";
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string inline_value;
    bool has_inline = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inline_value = std::string(arg.substr(eq + 1));
      has_inline = true;
      arg = arg.substr(0, eq);
    }
    const auto value = [&]() -> const char* {
      if (has_inline) return inline_value.c_str();
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    const char* v = nullptr;
    int n = 0;
    if ((arg == "--help" || arg == "-h") && !has_inline) {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--quiet" && !has_inline) {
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
  StagedBuild staged(options.out);
  const fs::path out = options.out;
  try {
    if (std::string error; !staged.seed(error)) {
      std::cerr << "lumisa_pack_builder: error: " << error << "\n";
      return 1;
    }
    lumisa::pack::BuildOptions in_staging = options;
    in_staging.out = staged.dir();
    report = lumisa::pack::build_pack(in_staging, &progress);
  } catch (const std::exception& e) {
    std::cerr << "lumisa_pack_builder: error: " << e.what() << "\n"
              << "lumisa_pack_builder: " << out.string() << " is left as it was\n";
    return 1;
  }

  // The whole pack is checked here, once, so that the app at start only holds it against the
  // index written last: a pack that fails the linter gets no index and the app refuses it. Such a
  // pack (a build of a few surahs, for trying things out) takes the place only of a folder that
  // had no index either: a good pack is never replaced by one the app would refuse.
  const std::vector<std::string> problems = lumisa::lint::lint_pack(staged.dir());
  if (!problems.empty()) {
    for (const std::string& line : problems) std::cerr << line << "\n";
    const bool keep_old = staged.had_index();
    std::string error;
    if (!keep_old && !staged.commit(error))
      std::cerr << "lumisa_pack_builder: error: " << error << "\n";
    std::cerr << "lumisa_pack_builder: error: the pack built for " << out.string()
              << " does not pass the linter (" << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << "); "
              << (keep_old ? "the pack there is left as it was\n" : "it has no index\n");
    return 1;
  }
  std::string error;
  if (!lumisa::platform::AssetPack::write_index(staged.dir(), error) || !staged.commit(error)) {
    std::cerr << "lumisa_pack_builder: error: " << error << "\n"
              << "lumisa_pack_builder: " << out.string() << " is left as it was\n";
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
  const auto missing = [](std::size_t n, const char* what, const fs::path& dir) {
    return std::to_string(n) + " " + what + " have no file in " + dir.string() +
           " (placeholder kept); files to add:";
  };
  const auto misnamed = [](std::size_t n, const fs::path& dir, const char* form) {
    return std::to_string(n) + " files in " + dir.string() + " match no name of the form " + form +
           ":";
  };
  if (options.recitations) {
    print_list(missing(report.missing_recitations.size(), "verses", *options.recitations),
               report.missing_recitations);
    print_list(misnamed(report.misnamed_recitations.size(), *options.recitations, "SSSVVV.mp3"),
               report.misnamed_recitations);
  }
  if (options.tafsir) {
    print_list(missing(report.missing_tafsir.size(), "tafsir parts", *options.tafsir),
               report.missing_tafsir);
    print_list(misnamed(report.misnamed_tafsir.size(), *options.tafsir, "T_SSS_PP.mp3"),
               report.misnamed_tafsir);
  }
  return 0;
}
