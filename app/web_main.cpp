// lumisa in a browser: the page's main(). Opens the pack preloaded into the page's file system,
// makes the browser backend and the store in IndexedDB, and turns the runtime in the page's
// animation frames while something is due (PageLoop). The page passes its query as options
// (platform/web/index.html), one argument each: --seed=N, --debug, --trace=- to write every trace
// line to the console as "trace: LINE", and --script=FILE for a script the page fetched from beside
// itself: it runs on real time first (each wait gives the page back to the browser, which draws and
// plays meanwhile), then the page goes on as a person's run.

#include <emscripten.h>

#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_factory.h"
#include "app/options.h"
#include "catalogue/asset_names.h"
#include "catalogue/languages.h"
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

bool parse(const std::vector<std::string>& args, app::Options& options, std::string& error) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return app::parse_options(argv, options, error);
}

void warn(const std::string& text) {
  emscripten_log(EM_LOG_CONSOLE | EM_LOG_WARN, "%s", text.c_str());
}

// The page's options come from its address, which anyone may type or a link may carry: one the
// parser refuses is left out with a warning, and the app starts with the others, rather than
// leaving a child a black page. A language is then read as a browser's tag ("en-US" -> en).
app::Options page_options(std::span<const char* const> given) {
  std::vector<std::string> kept;
  app::Options options;
  std::string error;
  for (const std::string arg : given) {
    std::vector<std::string> tried = kept;
    tried.push_back(arg);
    if (parse(tried, options, error)) {
      kept = std::move(tried);
      continue;
    }
    if (arg.starts_with("--lang=")) {
      std::string tag = arg.substr(7);
      std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) {
        return c == '-' ? '_' : static_cast<char>(std::tolower(c));
      });
      if (const catalogue::Language* nearest = catalogue::language_of_locale(tag)) {
        warn("lumisa: " + error + "; taking " + std::string(nearest->code));
        kept.push_back("--lang=" + std::string(nearest->code));
        continue;
      }
    }
    warn("lumisa: " + error + "; starting without it");
  }
  options = {};
  if (!parse(kept, options, error)) warn("lumisa: " + error + "; starting without options");
  return options;
}

// The page's loop: a turn in an animation frame whenever one is due, and no frame asked for while
// nothing is, so that a still page costs what an empty one does. As on the desktop's loop
// (Runtime::run_loop), what is due is the runtime's next wake (pending events, a tick with work,
// a download to poll), which a timer waits for; input and the canvas's size wake it at once
// (WebBackend). A sound's end is not signalled here, and a sound started is handed to the output
// by the turns after it: while a channel plays, the loop turns every frame.
class PageLoop {
 public:
  explicit PageLoop(Page& page) : page_(page) {}

  // `at_once` for what the runtime cannot see before its turn: input waiting in the backend.
  void wake(bool at_once = false) {
    if (frame_asked_ || page_.runtime->quit_requested()) return;
    platform::Runtime& runtime = *page_.runtime;
    const double now = page_.backend->now_ms();
    double due = at_once ? now : runtime.next_wake_ms();
    if (runtime.running() && runtime.audio().live_channels() > 0) due = std::min(due, now);
    if (due - now <= kFrameMs) {
      cancel_timer();
      frame_asked_ = true;
      emscripten_request_animation_frame(on_frame, this);
      return;
    }
    if (!std::isfinite(due)) {
      cancel_timer();
      return;
    }
    if (timer_ && timer_due_ <= due) return;
    cancel_timer();
    timer_due_ = due;
    // A frame early: the turn runs in the frame before the one it is due in.
    timer_ = emscripten_set_timeout(on_timer, due - now - kFrameMs, this);
  }

 private:
  static constexpr double kFrameMs = 1000.0 / 60.0;

  static EM_BOOL on_frame(double, void* self) {
    auto* loop = static_cast<PageLoop*>(self);
    loop->frame_asked_ = false;
    loop->page_.runtime->count_idle_ticks();
    loop->page_.runtime->turn();
    loop->wake();
    return EM_FALSE;
  }

  static void on_timer(void* self) {
    auto* loop = static_cast<PageLoop*>(self);
    loop->timer_ = 0;
    loop->wake();
  }

  void cancel_timer() {
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
  }

  Page& page_;
  bool frame_asked_ = false;
  long timer_ = 0;
  double timer_due_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const app::Options options =
      page_options(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  std::string error;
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
  // The page lives as long as the browser's page does; main() returns and the runtime stays (the
  // loop runs in the browser's callbacks).
  Page* kept = page.release();
  auto* loop = new PageLoop(*kept);
  kept->backend->set_on_wake([loop] { loop->wake(true); });
  loop->wake();
  return 0;
}
