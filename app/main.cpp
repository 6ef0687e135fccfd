// lumisa: reads the command line, opens the pack, chooses the backend and runs the app, by a
// person (the main loop) or by a script (the automation driver). The only code that knows both
// the platform and the backends.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_factory.h"
#include "app/app_icon.h"
#include "app/options.h"
#include "app/pack_location.h"
#include "catalogue/asset_names.h"
#include "catalogue/surah_catalogue.h"
#include "lumisa_settings_defaults.h"
#include "platform/base/debug_log.h"
#include "platform/headless/driver.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/services/runtime.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/reciters.h"
#include "platform/storage/store.h"
#if LUMISA_HAVE_IMPORT
#include "recitation_import/importer.h"
#include "recitation_import/in_app_import.h"
#include "recitation_import/verse_address.h"
#include "recitation_import/verse_download.h"
#endif
#if LUMISA_HAVE_SDL_BACKEND
#include "platform/sdl/curl_http_client.h"
#include "platform/sdl/sdl_backend.h"
#endif

namespace fs = std::filesystem;
using namespace lumisa;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitBadUse = 2;

bool has_manifest(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "manifest.json", ec);
}

fs::path this_program() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec);
}

// Where a pack is looked for when --assets is not given (app/pack_location.h).
std::vector<fs::path> pack_candidates() {
  app::PackSearch search;
  search.executable = this_program();
  search.build_pack = app::build_pack_beside(search.executable);
  search.installed_pack = LUMISA_INSTALLED_PACK_FROM_BINDIR;
  if (const char* xdg = std::getenv("XDG_DATA_DIRS")) search.xdg_data_dirs = xdg;
  return app::pack_candidates(search);
}

struct OpenedPack {
  std::unique_ptr<platform::AssetPack> pack;
  std::string error;  // the whole message, when there is no pack
};

// Opens the pack and checks it against its index (or, with `stats_later`, only reads the index: the
// caller runs check_files() itself); writes nothing, so that it can run beside the window being
// opened.
OpenedPack open_pack(const app::Options& options, bool stats_later = false) {
  OpenedPack out;
  std::string error;
  const auto open = [&](const fs::path& dir) {
    return stats_later ? platform::AssetPack::open_indexed(dir, error)
                       : platform::AssetPack::open_checked(dir, error);
  };
  if (options.assets) {
    out.pack = open(*options.assets);
    if (!out.pack) out.error = "lumisa: cannot open the asset pack: " + error;
    return out;
  }
  std::string tried;
  const std::vector<fs::path> dirs = pack_candidates();
  for (const fs::path& dir : dirs) {
    if (has_manifest(dir)) {
      out.pack = open(dir);
      if (!out.pack) out.error = "lumisa: cannot open the asset pack: " + error;
      return out;
    }
    tried += "\n  " + dir.string();
  }
  const bool in_build = !app::build_pack_beside(this_program()).empty();
  out.error = "lumisa: no asset pack found; looked in:" + tried +
              (in_build ? "\nBuild it (cmake --build)" : "\nInstall it again (cmake --install)") +
              " or give --assets DIR.";
  return out;
}

// nullopt with no --data-dir and no home folder: nothing is kept then, and nothing is read.
std::optional<fs::path> data_folder(const app::Options& options) {
  if (options.data_dir) return *options.data_dir;
  return platform::FolderStoreProvider::default_dir();
}

// --import-recitations / --import-tafsir: the summary on standard output, progress on a terminal.
int import_recordings(const app::Options& options) {
#if !LUMISA_HAVE_IMPORT
  // The headless program for node (scripts/web.sh) has no decoders for recordings.
  (void)options;
  std::cerr << "lumisa: this build imports no recordings\n";
  return kExitCannotStart;
#else
  namespace ri = recitation_import;
  ri::ImportRequest request;
  request.kind = options.import_tafsir ? ri::RecordingKind::kTafsir : ri::RecordingKind::kVerse;
  request.source = options.import_tafsir ? *options.import_tafsir : *options.import_recitations;
  request.name = options.reciter;
  const std::optional<fs::path> data_dir = data_folder(options);
  if (!data_dir) {
    std::cerr << "lumisa: import: no home folder to import into; give --data-dir DIR\n";
    return kExitCannotStart;
  }
  request.data_dir = *data_dir;
  ri::TerminalProgress terminal(std::cerr);
  // From an address: the verses are fetched into a folder of their own, then imported as it.
  std::optional<ri::DownloadReport> fetched;
  fs::path fetched_into;
  if (!options.import_tafsir && ri::looks_like_web_address(request.source.string())) {
#if !LUMISA_HAVE_SDL_BACKEND
    std::cerr << "lumisa: this build fetches nothing from the web\n";
    return kExitCannotStart;
#else
    std::string why;
    const std::optional<ri::VerseAddress> address =
        ri::parse_verse_address(request.source.string(), why);
    if (!address) {
      std::cerr << "lumisa: import: " << request.source.string() << ": " << why << "\n";
      return kExitCannotStart;
    }
    if (!request.name) request.name = ri::name_from_address(*address);
    if (!platform::is_reciter_name(*request.name, why)) {
      std::cerr << "lumisa: import: \"" << *request.name << "\": " << why
                << " (give one with --reciter NAME)\n";
      return kExitCannotStart;
    }
    // A verse of the longest length at a high bit rate is far under this.
    platform::HttpLimits limits;
    limits.max_image_bytes = 16u << 20;
    limits.timeout_seconds = 120;
    platform::Trace quiet;
    platform::sdl::CurlHttpClient http(quiet, limits);
    fetched_into = ri::download_folder(*data_dir, *request.name);
    std::cerr << "lumisa: fetching the verses from " << address->host << "\n";
    fetched = ri::download_verses(http, *address, fetched_into, 4,
                                  ::isatty(STDERR_FILENO) ? &terminal : nullptr);
    request.source = fetched_into;
#endif
  }
  ri::TerminalProgress converting(std::cerr);
  ri::ImportReport report =
      ri::import_recordings(request, ::isatty(STDERR_FILENO) ? &converting : nullptr);
  if (fetched) {
    for (const ri::FileProblem& p : fetched->failed) report.refused.push_back(p);
    std::cout << "fetched " << fetched->fetched << " verses (" << fetched->already
              << " were there from before; " << fetched->absent.size()
              << " the server does not have)\n";
    // Kept until every verse is there, so that a run again fetches only what is still lacking.
    std::error_code ec;
    if (report.error.empty() && report.missing.empty()) fs::remove_all(fetched_into, ec);
  }
  std::cout << ri::describe(report, request.kind);
  if (!report.error.empty()) {
    std::cerr << "lumisa: import: " << report.error << "\n";
    return kExitCannotStart;
  }
  std::cout << "Start with it: lumisa --reciter '" << report.reciter << "'\n";
  return kExitOk;
#endif
}

int list_reciters(const app::Options& options) {
  const std::optional<fs::path> data_dir = data_folder(options);
  if (!data_dir) {
    // No home folder: no reciter was ever imported.
    std::cout << "no reciter imported yet; add one with lumisa --import-recitations FOLDER\n";
    return kExitOk;
  }
  const platform::ReciterLibrary library(*data_dir);
  const std::vector<platform::ReciterSummary> reciters = library.list();
  // Which of a reciter's recordings are tafsir tracks, by the catalogue's names.
  std::set<std::string, std::less<>> tafsir;
  for (const catalogue::SurahEntry& surah : catalogue::SurahCatalogue::surahs())
    for (int part = 1; part <= surah.part_count; ++part)
      tafsir.insert(catalogue::tafsir_track_name(surah.number, part));
  if (reciters.empty())
    std::cout << "no reciter imported yet; add one with lumisa --import-recitations FOLDER\n";
  for (const platform::ReciterSummary& r : reciters) {
    if (!r.problem.empty()) {
      std::cout << r.name << "  (damaged: " << r.problem << ")\n";
      continue;
    }
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(r.bytes) / 1e6);
    const auto tracks = std::count_if(r.sounds.begin(), r.sounds.end(),
                                      [&](const std::string& s) { return tafsir.count(s) > 0; });
    std::cout << r.name << "  " << static_cast<long>(r.sounds.size()) - tracks << " verses, "
              << tracks << " tafsir tracks, " << size << "\n";
  }
  return kExitOk;
}

// The reciter asked for, or the one remembered, plays in place of the pack's sounds. One whose
// files are not as they were imported is refused, with the file named, and the pack plays.
void use_reciter(const app::Options& options, platform::AssetPack& pack,
                 platform::StoreProvider& stores) {
  const std::optional<fs::path> data_dir = data_folder(options);
  if (!data_dir) return;  // no home folder (said at start): the pack plays
  const platform::ReciterLibrary library(*data_dir);
  platform::LocalStore& store = stores.open(platform::kReciterStore);
  const std::optional<std::string> name =
      options.reciter ? options.reciter : library.remembered(store);
  if (!name) return;
  if (options.reciter) {
    // A name mistyped is no reciter to mend: say which there are.
    const std::vector<platform::ReciterSummary> all = library.list();
    const bool there = std::any_of(
        all.begin(), all.end(), [&](const platform::ReciterSummary& r) { return r.name == *name; });
    if (!there) {
      std::cerr << "lumisa: there is no reciter \"" << *name << "\"";
      if (all.empty()) {
        std::cerr << "; none has been imported (lumisa --import-recitations FOLDER --reciter NAME)";
      } else {
        std::cerr << "; the reciters there are:";
        for (size_t i = 0; i < all.size(); ++i)
          std::cerr << (i == 0 ? " \"" : ", \"") << all[i].name << "\"";
      }
      std::cerr << "\nlumisa: playing the pack's own sounds\n";
      return;
    }
  }
  std::string error;
  const std::optional<platform::ReciterSounds> reciter = library.open(*name, error);
  if (!reciter) {
    std::cerr
        << "lumisa: the reciter \"" << *name << "\" is not used: " << error
        << "\nlumisa: playing the pack's own sounds; import the recordings again to mend it\n";
    return;
  }
  pack.use_sounds(reciter->dir, reciter->sounds);
  if (options.reciter) platform::ReciterLibrary::remember(store, *name);
}

int run(const app::Options& options) {
  // The trace first: a script fault goes to it.
  std::ofstream trace_file;
  platform::Trace trace;
  if (options.trace) {
    if (*options.trace == "-") {
      trace.set_output(&std::cout);
    } else {
      trace_file.open(*options.trace, std::ios::out | std::ios::trunc);
      if (!trace_file) {
        std::cerr << "lumisa: cannot write the trace to " << *options.trace << "\n";
        return kExitCannotStart;
      }
      trace.set_output(&trace_file);
    }
  }

  // The whole script is read before anything runs, so a mistake in it costs nothing.
  std::optional<platform::Script> script;
  if (options.script) {
    platform::ScriptFault fault;
    script = platform::load_script(*options.script, fault);
    if (!script) {
      trace.line("error " + fault.describe());
      std::cerr << "lumisa: script " << options.script->string() << ": " << fault.describe()
                << "\n";
      return kExitBadUse;
    }
  }

  // One app per data folder, before any window opens: a second launch (a child tapping the
  // launcher twice) says so and leaves. Headless runs without --data-dir keep their store in
  // memory and lock nothing. A lock that cannot be had at all (a link in its place, a file
  // system without locks) is said, and the app does not start: two apps must never write one
  // folder's stores.
  std::optional<fs::path> data_dir = options.data_dir;
  if (!data_dir && !options.headless) data_dir = platform::FolderStoreProvider::default_dir();
  std::optional<platform::DataFolderLock> folder_lock;
  if (data_dir) {
    folder_lock.emplace(*data_dir);
    if (folder_lock->outcome() == platform::DataFolderLock::Outcome::Taken) {
      std::cerr << "lumisa: Lumisa is already running on the data folder " << data_dir->string()
                << "\n";
      return kExitOk;
    }
    if (folder_lock->outcome() == platform::DataFolderLock::Outcome::Failed) {
      std::cerr << "lumisa: the data folder " << data_dir->string()
                << " cannot be locked: " << folder_lock->error()
                << "\nlumisa: not starting, so that two apps never write to one folder\n";
      return kExitCannotStart;
    }
    // What an import that was stopped left (up to a whole reciter) goes now, not at the next
    // import.
    platform::ReciterLibrary(*data_dir).remove_stale_imports();
  }

  std::unique_ptr<platform::AssetPack> pack;
  std::string files_error;
  std::future<bool> files_checked;  // the pack's stats, on the real backend (ends before those two)
  std::string text_error;
  std::future<bool> text_checked;  // whether text can be drawn, on the real backend
  std::unique_ptr<platform::Backend> backend;
  platform::HeadlessBackend* headless = nullptr;
#if LUMISA_HAVE_SDL_BACKEND
  platform::SdlBackend* sdl_backend = nullptr;
#endif
  if (options.headless) {
    OpenedPack opened = open_pack(options);
    if (!opened.pack) {
      std::cerr << opened.error << "\n";
      return kExitCannotStart;
    }
    pack = std::move(opened.pack);
    auto made = std::make_unique<platform::HeadlessBackend>(*pack, trace);
    headless = made.get();
    backend = std::move(made);
  } else {
#if LUMISA_HAVE_SDL_BACKEND
    // The window and its first frame need nothing of the pack: they come first, while the pack is
    // checked against its index on a thread of its own, started once SDL's video is set up (a
    // thread running beside that set-up makes libX11 read its tables under locks, slowly).
    std::future<OpenedPack> checking;
    platform::SdlOptions sdl;
    sdl.windowed = options.windowed;
    sdl.software_renderer = options.software_renderer;
    sdl.icon_png = app::app_icon_png();
    sdl.on_video_ready = [&checking, &options] {
      checking = std::async(std::launch::async, [&options] { return open_pack(options, true); });
    };
    std::string error;
    auto window = platform::SdlBackend::open_window(sdl, trace, error);
    if (!window) {
      if (checking.valid()) checking.wait();
      std::cerr << "lumisa: " << error << "\n";
      return kExitCannotStart;
    }
    OpenedPack opened = checking.get();
    if (!opened.pack) {
      std::cerr << opened.error << "\n";
      return kExitCannotStart;
    }
    pack = std::move(opened.pack);
    // The stat of every file runs while the first screen is made and its pictures decoded; nothing
    // of it is shown before they have passed.
    files_checked = std::async(std::launch::async,
                               [&pack, &files_error] { return pack->check_files(files_error); });
    window->use_pack(*pack);
    // Nothing draws text without Pango; it is opened now, beside the first screen, so that a
    // missing one stops the start rather than the first help page.
    text_checked = std::async(std::launch::async, [&text_error] {
      return platform::sdl::TextRenderer::available(text_error);
    });
    sdl_backend = window.get();
    backend = std::move(window);
#else
    // The headless program for node (scripts/web.sh) has no window to open.
    std::cerr << "lumisa: this build has no real backend; run with --headless --script FILE\n";
    return kExitCannotStart;
#endif
  }

  std::unique_ptr<platform::StoreProvider> stores;
  if (data_dir) {
    stores = std::make_unique<platform::FolderStoreProvider>(*data_dir, trace);
  } else if (options.headless) {
    stores = std::make_unique<platform::MemoryStoreProvider>(trace);
  } else {
    const std::string text =
        "no home folder to save in; this run's settings and progress are kept until it ends";
    std::cerr << "lumisa: " << text << "\n";
    platform::DebugLog(trace).write(text);
    stores = std::make_unique<platform::MemoryStoreProvider>(trace);
  }
  use_reciter(options, *pack, *stores);

  platform::RunOptions run_options;
  run_options.debug = options.debug;
  run_options.seed = options.seed;
  run_options.ads = std::string(app::ads_name(options.ads));
  // A scripted run never starts a browser; its links are traced as `url` lines.
  run_options.open_links = !options.script;
  app::apply_settings(options, run_options.settings);
  run_options.settings.data_dir = data_dir;
  // A person's run follows the desktop's language; a scripted one stays as its script expects.
  if (!options.script) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value && *value) {
        run_options.settings.system_locale = value;
        break;
      }
    }
  }
#if LUMISA_HAVE_IMPORT
  // A scripted run's import moves one step a loop turn, so that its waits count the same on
  // every machine.
  run_options.make_imports = [in_step = options.script.has_value()] {
    return std::make_unique<recitation_import::BackgroundImports>(in_step);
  };
#endif
  // A person sees the title answer at once; scripts keep the tick grid their waits count on.
  run_options.first_tick_at_launch = !options.script;
  run_options.tick_at_once_when_input_wakes = !options.script;

  platform::Runtime runtime(*backend, run_options, app::make_app_factory(), *stores, trace, *pack);
  if (!runtime.start()) {
    std::cerr << "lumisa: the app could not start\n";
    return kExitCannotStart;
  }
#if LUMISA_HAVE_SDL_BACKEND
  if (sdl_backend) {
    sdl_backend->prefetch(runtime.stage());
    if (!files_checked.get()) {
      std::cerr << "lumisa: cannot open the asset pack: " << files_error << "\n";
      return kExitCannotStart;
    }
    if (!text_checked.get()) {
      std::cerr << "lumisa: cannot draw text: " << text_error << "\n";
      return kExitCannotStart;
    }
  }
#endif
  if (!script) {
    runtime.run_loop();
    if (const auto failure = runtime.failure()) {
      std::cerr << "lumisa: " << *failure << "\n";
      return kExitCannotStart;
    }
    if (trace.failed()) {
      std::cerr << "lumisa: cannot write the trace to " << *options.trace << "\n";
      return kExitCannotStart;
    }
    return kExitOk;
  }
  platform::Driver driver(runtime, *backend, trace, headless);
  const platform::DriverResult result = driver.run(*script);
  if (const auto failure = runtime.failure()) {
    std::cerr << "lumisa: " << *failure << "\n";
    return kExitCannotStart;
  }
  if (result.status != kExitOk)
    std::cerr << "lumisa: script " << options.script->string() << ": " << result.error << "\n";
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::parse_options(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), options,
                          error)) {
    std::cerr << "lumisa: " << error << "\nTry 'lumisa --help' for the options.\n";
    return kExitBadUse;
  }
  if (options.help) {
    std::cout << app::usage();
    return kExitOk;
  }
  if (options.version) {
    std::cout << app::version_text(LUMISA_VERSION);
    return kExitOk;
  }
  try {
    if (options.import_recitations || options.import_tafsir) return import_recordings(options);
    if (options.list_reciters) return list_reciters(options);
    return run(options);
  } catch (const std::exception& e) {
    std::cerr << "lumisa: " << e.what() << "\n";
    return kExitCannotStart;
  }
}
