// lumisa in a browser: the page's main(). Opens the pack preloaded into the page's file system,
// makes the browser backend and the store in IndexedDB, and hands the loop to the page's
// requestAnimationFrame. The page passes its query as options (platform/web/index.html):
// --seed N, --debug, --trace - to write every trace line to the console as "trace: LINE", and
// --script FILE for a script the page fetched from beside itself: it runs on real time first
// (each wait gives the page back to the browser, which draws and plays meanwhile), then the page
// goes on as a person's run.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/app_factory.h"
#include "app/options.h"
#include "catalogue/asset_names.h"
#include "catalogue/surah_catalogue.h"
#include "platform/headless/driver.h"
#include "platform/headless/script.h"
#include "platform/services/runtime.h"
#include "platform/storage/store.h"
#include "platform/web/web_backend.h"

using namespace lumisa;

// The browser's language as a locale name ("ar-EG" -> "ar_EG"), malloc'd.
EM_JS(char*, lumisa_web_locale, (),
      { return allocateUTF8(String(navigator.language || "").replace("-", "_")); });

namespace {

constexpr const char* kPackDir = "/pack";
constexpr const char* kDataDir = "/data";  // IndexedDB, mounted by the page before main()

// Writes each whole line to the console with the prefix that the page's tests look for.
class ConsoleLines : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == '\n') {
      std::printf("trace: %s\n", line_.c_str());
      std::fflush(stdout);
      line_.clear();
    } else if (c != traits_type::eof()) {
      line_ += static_cast<char>(c);
    }
    return c;
  }

 private:
  std::string line_;
};

// The browser decodes a surah's verses together, as the child hears them one after the other; the
// opening verse starts every part and is kept. Tafsir tracks and effects belong to no group.
platform::web::DecodingGroups recitation_groups() {
  auto surah_of = std::make_shared<std::map<std::string, std::string, std::less<>>>();
  for (const catalogue::SurahEntry& surah : catalogue::SurahCatalogue::surahs())
    for (int verse = 1; verse <= surah.verse_count; ++verse)
      (*surah_of)[catalogue::recitation_name(surah.number, verse)] = std::to_string(surah.number);
  platform::web::DecodingGroups groups;
  groups.kept = {catalogue::recitation_name(1, 1)};
  groups.group_of = [surah_of](std::string_view sound) {
    const auto it = surah_of->find(sound);
    return it == surah_of->end() ? std::string() : it->second;
  };
  return groups;
}

// Everything one page runs; it lives as long as the page (the loop holds it).
struct Page {
  ConsoleLines console_lines;
  std::ostream console{&console_lines};
  platform::Trace trace;
  std::unique_ptr<platform::AssetPack> pack;
  std::unique_ptr<platform::web::WebBackend> backend;
  std::unique_ptr<platform::StoreProvider> stores;
  std::unique_ptr<platform::Runtime> runtime;
};

void turn(void* data) {
  auto* page = static_cast<Page*>(data);
  page->runtime->turn();
  if (page->runtime->quit_requested()) emscripten_cancel_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::parse_options(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), options,
                          error)) {
    std::cerr << "lumisa: " << error << "\n";
    return 2;
  }
  auto page = std::make_unique<Page>();
  if (options.trace || options.script) page->trace.set_output(&page->console);
  std::optional<platform::Script> script;
  if (options.script) {
    platform::ScriptFault fault;
    script = platform::load_script(*options.script, fault);
    if (!script) {
      page->trace.line("error " + fault.describe());
      return 2;
    }
  }
  page->pack = platform::AssetPack::open_checked(kPackDir, error);
  if (!page->pack) {
    std::cerr << "lumisa: cannot open the asset pack: " << error << "\n";
    return 1;
  }
  page->backend =
      platform::web::WebBackend::create(*page->pack, recitation_groups(), page->trace, error);
  if (!page->backend) {
    std::cerr << "lumisa: " << error << "\n";
    return 1;
  }
  page->stores = std::make_unique<platform::FolderStoreProvider>(kDataDir, page->trace);

  platform::RunOptions run;
  run.debug = options.debug;
  run.seed = options.seed;
  app::apply_settings(options, run.settings);
  run.settings.data_dir = kDataDir;
  // A person's run follows the browser's language; a scripted one stays as its script expects.
  if (!script) {
    char* locale = lumisa_web_locale();
    run.settings.system_locale = locale;
    std::free(locale);
  }
  run.first_tick_at_launch = !script;
  // A scripted run never opens a window of the browser; its links are traced as `url` lines.
  run.open_links = !script;
  page->runtime = std::make_unique<platform::Runtime>(*page->backend, run, app::make_app_factory(),
                                                      *page->stores, page->trace, *page->pack);
  if (!page->runtime->start()) {
    std::cerr << "lumisa: the app could not start\n";
    return 1;
  }
  if (script) {
    page->backend->set_waits_yield(true);
    platform::Driver driver(*page->runtime, *page->backend, page->trace, nullptr);
    const platform::DriverResult result = driver.run(*script);
    page->backend->set_waits_yield(false);
    std::printf("lumisa: the script ended with status %d%s%s\n", result.status,
                result.error.empty() ? "" : ": ", result.error.c_str());
    if (page->runtime->quit_requested()) return result.status;
  }
  // 0 frames a second: the browser's own frame rate, through requestAnimationFrame.
  emscripten_set_main_loop_arg(turn, page.release(), 0, 0);
  return 0;
}
