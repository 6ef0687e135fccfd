/*
 * Turns the command line into an Options value, writes the help and version texts, and hands the
 * app's settings on to the runtime. Control runs from main into parse_options, which walks the
 * arguments once, fills a private copy and gives it out only when everything has passed. A refusal
 * leaves one message in `error`, which main prints before it exits with the bad-use status.
 * apply_settings comes later, on a run that starts the app, and carries the parsed choices into
 * platform::Settings. The language table is read both by the help text and by the check of --lang,
 * so the two agree on the codes.
 */
#include "app/options.h"

#include <charconv>
#include <string_view>

#include "catalogue/languages.h"
#include "platform/services/http.h"

namespace lumisa::app {

namespace {

// Accepts decimal digits only, and the whole text must be used up: "12x" stops at the x, so `end`
// falls short and it is refused. A minus or plus sign, a leading space and a number too large for
// 64 bits are refused too. With "12x" `out` has already been set to 12, so callers must not use it
// after a false return.
bool parse_seed(std::string_view text, uint64_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

// Gives back the words that the --ads branch of parse_options accepts; main passes the result on
// as the run's `ads` option. None leaves the switch by `break`, so a value outside the enumeration
// also ends as "none".
std::string_view ads_name(AdsKind kind) {
  switch (kind) {
    case AdsKind::Demo:
      return "demo";
    case AdsKind::Test:
      return "test";
    case AdsKind::None:
      break;
  }
  return "none";
}

namespace {
// The codes the app speaks, with each language's own name, from the table the app reads, two to a
// line under the option.
std::string language_lines() {
  std::string out;
  size_t on_line = 0;
  for (const catalogue::Language& l : catalogue::kLanguages) {
    if (on_line == 0) out += "                       ";
    out += " " + std::string(l.code) + " (" + std::string(l.english_name) + ")";
    // The third entry closes the row and resets the count, which makes the next entry start with
    // the indent again. Seven languages would give rows of three, three and one.
    if (++on_line == 3) out += "\n", on_line = 0;
  }
  // Closes a last row that is not full. When the count divides evenly the newline is already
  // there, and a second would leave a blank line in the help.
  if (on_line != 0) out += "\n";
  return out;
}
}  // namespace

// The option list is written by hand, apart from the language codes, so an option added to
// parse_options has to be added here as well. The exit statuses described at the end mirror the
// kExit constants in main.cpp.
std::string usage() {
  return "Usage: lumisa [OPTION]...\n"
         "Lumisa: the short surahs, verse by verse, for children.\n"
         "\n"
         "  --windowed            run in a window instead of full screen\n"
         "  --headless            no window and no sound card, fake time (needs --script)\n"
         "  --script FILE         drive the app by a script (its commands and the trace: the\n"
         "                        SCRIPTS and TRACE sections of 'man lumisa')\n"
         "  --trace FILE|-        write the trace of the run to FILE, or - for standard output\n"
         "  --seed N              seed of the app's random numbers (default 1)\n"
         "  --data-dir DIR        folder of the local store\n"
         "  --assets DIR          the asset pack (default: the pack of the build tree, or the\n"
         "                        installed one)\n"
         "  --promo-base URL      base address of the promotion server\n"
         "  --developer-page URL  the maker's page in the app store\n"
         "  --ads none|demo|test  advertising extension (default none)\n"
         "  --parental-gate on|off  a grown-up's sum before any link leaves the app (default on)\n"
         "  --repeat N            hear each verse N times (1 to 5) before the next; remembered\n"
         "  --lang CODE           language of the words around the verses, one of\n" +
         language_lines() +
         "                        (default: the system's, else English); remembered\n"
         "  --debug               write the debug log to standard error\n"
         "  --import-recitations FOLDER|ZIP [--reciter NAME]\n"
         "                        import recordings named SSSVVV.mp3 (.ogg .opus .wav .flac)\n"
         "                        as a reciter (default name: the folder's) and exit\n"
         "  --import-tafsir FOLDER|ZIP [--reciter NAME]\n"
         "                        the same for tafsir recordings named T_SSS_PP.mp3\n"
         "  --list-reciters       list the imported reciters and exit\n"
         "  --reciter NAME        play that reciter's recordings (remembered)\n"
         "  --no-effects          no interface sounds, in this run and the next ones\n"
         "  --effects             interface sounds again (the default)\n"
         "  --echo                listen and repeat: after each hearing, a silence as long as\n"
         "                        the verse to say it back; remembered (--no-echo: none)\n"
         "  --software-renderer   draw without the graphics card\n"
         "  -h, --help            show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Keys: Escape or Back, and Menu, open the exit panel on the index screen (it asks\n"
         "before quitting) and lead back to the title from the parents' corner; F11 or\n"
         "Alt+Return switches full screen; m turns all sound off and on; closing the window\n"
         "quits.\n"
         "\n"
         "Exit status: 0 when the app quit or the script ran to its end, 1 when the app could\n"
         "not start, 2 on a bad command line or a script fault.\n"
         "A second lumisa on a data folder already in use says so and exits with 0; a layout\n"
         "of the pack that cannot be used ends the app with 1 when it is first needed.\n";
}

std::string version_text(std::string_view version) {
  return "lumisa " + std::string(version) +
         "\n"
         "Copyright (c) 2026 The Lumisa developers\n"
         "The code is under the MIT licence and the artwork under CC BY-SA 4.0; the Arabic text\n"
         "of the verses (quran-json, CC BY-SA 4.0) and the Amiri Quran font (SIL Open Font\n"
         "License) are credited in the asset pack's NOTICE.\n";
}

// Expects the arguments without the program name; an empty list succeeds and yields the defaults.
// `out` is written only on success. Parsing goes on after --help or --version, so a bad option
// behind them still fails. An option given twice keeps its last value.
bool parse_options(std::span<const char* const> args, Options& out, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> inline_value;
    if (arg.starts_with("--")) {
      // Cuts at the first '=' only, so a value may hold more of them, as a web address with a
      // query does. From here on `arg` is the bare name, which the comparisons and the error
      // messages rely on: "--foo=1" is reported as unknown option --foo. Short options are not
      // split.
      if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
        inline_value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    // For options that are either there or not: "--debug=1" is refused rather than having its
    // value ignored.
    const auto flag = [&](bool& target) {
      if (inline_value) {
        error = std::string(arg) + " takes no value";
        return false;
      }
      target = true;
      return true;
    };
    std::string_view value;
    // Takes the part after '=' if there is one, else the next argument. In the second case it
    // moves `i` on, so that the loop does not read the value again as an option: with "--seed 7"
    // at 0 and 1, the loop continues at 2. It must therefore run at most once for each option. The
    // next argument is taken even if it begins with a dash, which lets "--trace -" through.
    const auto take_value = [&]() {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = std::string(arg) + " needs a value";
        return false;
      }
      // Catches both "--seed=" and an empty argument after the name, so the branches below can
      // count on at least one character.
      if (value.empty()) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      return true;
    };

    if (arg == "--windowed") {
      if (!flag(o.windowed)) return false;
    } else if (arg == "--headless") {
      if (!flag(o.headless)) return false;
    } else if (arg == "--debug") {
      if (!flag(o.debug)) return false;
    } else if (arg == "--software-renderer") {
      if (!flag(o.software_renderer)) return false;
    } else if (arg == "--help" || arg == "-h") {
      if (!flag(o.help)) return false;
    } else if (arg == "--version") {
      if (!flag(o.version)) return false;
    } else if (arg == "--script") {
      if (!take_value()) return false;
      o.script = std::filesystem::path(std::string(value));
    } else if (arg == "--trace") {
      if (!take_value()) return false;
      o.trace = std::string(value);
    } else if (arg == "--seed") {
      if (!take_value()) return false;
      if (!parse_seed(value, o.seed)) {
        error = "--seed: \"" + std::string(value) + "\" is not a whole number from 0";
        return false;
      }
    } else if (arg == "--data-dir") {
      if (!take_value()) return false;
      o.data_dir = std::filesystem::path(std::string(value));
    } else if (arg == "--assets") {
      if (!take_value()) return false;
      o.assets = std::filesystem::path(std::string(value));
    } else if (arg == "--promo-base" || arg == "--developer-page") {
      if (!take_value()) return false;
      // Checked before either field is set, so both addresses obey the same rule, and `arg` names
      // the option at fault in the message.
      if (!platform::is_web_address(value)) {
        error =
            std::string(arg) + ": \"" + std::string(value) + "\" is not an http or https address";
        return false;
      }
      if (arg == "--promo-base") {
        // Entries are named relative to the base, so it must end with '/'.
        o.promo_base = std::string(value);
        if (!o.promo_base->ends_with('/')) o.promo_base->push_back('/');
      } else {
        o.developer_page = std::string(value);
      }
    } else if (arg == "--repeat") {
      if (!take_value()) return false;
      // The length test comes first and refuses "10" and "03"; the one character left must lie
      // between '1' and '5'. Subtracting '0' then turns the digit into its number, '3' into 3.
      if (value.size() != 1 || value[0] < '1' || value[0] > '5') {
        error = "--repeat: \"" + std::string(value) + "\" is not a number from 1 to 5";
        return false;
      }
      o.repeat = value[0] - '0';
    } else if (arg == "--lang") {
      if (!take_value()) return false;
      if (!catalogue::find_language(value)) {
        std::string codes;
        for (const catalogue::Language& l : catalogue::kLanguages)
          codes += (codes.empty() ? "" : ", ") + std::string(l.code);
        error = "--lang: \"" + std::string(value) + "\" is not one of " + codes;
        return false;
      }
      o.language = std::string(value);
    } else if (arg == "--ads") {
      if (!take_value()) return false;
      if (value == "none") {
        o.ads = AdsKind::None;
      } else if (value == "demo") {
        o.ads = AdsKind::Demo;
      } else if (value == "test") {
        o.ads = AdsKind::Test;
      } else {
        error = "--ads: \"" + std::string(value) + "\" is not none, demo or test";
        return false;
      }
    } else if (arg == "--parental-gate") {
      if (!take_value()) return false;
      if (value != "on" && value != "off") {
        error = "--parental-gate: \"" + std::string(value) + "\" is not on or off";
        return false;
      }
      o.parental_gate = value == "on";
    } else if (arg == "--import-recitations" || arg == "--import-tafsir") {
      if (!take_value()) return false;
      (arg == "--import-tafsir" ? o.import_tafsir : o.import_recitations) =
          std::filesystem::path(std::string(value));
    } else if (arg == "--reciter") {
      if (!take_value()) return false;
      o.reciter = std::string(value);
    } else if (arg == "--list-reciters") {
      if (!flag(o.list_reciters)) return false;
    } else if (arg == "--no-effects" || arg == "--effects") {
      // `flag` needs a target, but here the name of the option carries the answer, so `given`
      // serves only to refuse a value such as "--effects=no". With both forms on one command line,
      // the later one wins.
      bool given = false;
      if (!flag(given)) return false;
      o.effects = arg == "--effects";
    } else if (arg == "--no-echo" || arg == "--echo") {
      bool given = false;
      if (!flag(given)) return false;
      o.echo = arg == "--echo";
    } else if (arg.starts_with("-")) {
      error = "unknown option " + std::string(arg);
      return false;
    } else {
      error = "unexpected argument \"" + std::string(arg) + "\"";
      return false;
    }
  }
  // These checks wait until the loop is over because options may come in any order: "--headless
  // --script FILE" and the reverse are equally good.
  const bool importing = o.import_recitations || o.import_tafsir;
  if ((o.import_recitations && o.import_tafsir) || (importing && (o.list_reciters || o.script))) {
    error = "--import-recitations, --import-tafsir and --list-reciters each run on their own";
    return false;
  }
  // A headless run is driven by its script, so it cannot go without one. --help and --version are
  // let through because main answers them and leaves before any backend is made.
  if (!o.help && !o.version && o.headless && !o.script) {
    error = "--headless needs --script FILE";
    return false;
  }
  out = std::move(o);
  return true;
}

// The two addresses are copied only when given, which leaves the defaults of `settings` standing
// otherwise. The other fields are copied every time, so whatever Options holds for an option that
// was not given replaces what `settings` had. main calls this before it fills in the data folder
// and the system's locale.
void apply_settings(const Options& options, platform::Settings& settings) {
  if (options.promo_base) settings.promo_base = *options.promo_base;
  if (options.developer_page) settings.developer_page = *options.developer_page;
  settings.parental_gate = options.parental_gate;
  settings.repeat = options.repeat;
  settings.language = options.language;
  settings.effects = options.effects;
  settings.echo = options.echo;
}

}  // namespace lumisa::app
