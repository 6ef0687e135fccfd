/*
 * Turns the source folder into a pack folder: pictures, Opus sounds, checked layouts, a manifest
 * and a credits notice. The sources are read first and become a list of jobs, each holding an
 * output path, a key hashed from its inputs and a function that makes the output. A job whose
 * output exists with a stamp of the same key is skipped and its manifest entry is taken from the
 * stamp; the rest run on a pool of threads, each with its own context. Afterwards one thread
 * gathers the results in job order into the manifest and the report, and removes files that no job
 * or layout accounts for.
 */
#include "pack_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <thread>

#include "art_picture.h"
#include "build_stamp.h"
#include "placeholder_tone.h"
#include "recitation_import/recording_names.h"
#include "recitation_import/sound_file.h"
#include "recitation_import/work_pool.h"
#include "source_error.h"
#include "surah_text.h"
#include "verse_picture.h"

namespace lumisa::pack {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using recitation_import::kPlaceholderCompression;
using recitation_import::kRecordingCompression;
using recitation_import::NameMatch;
using recitation_import::RecordingKind;
using recitation_import::write_opus;
using recitation_import::WrittenSound;

// Bump one of these when the way that kind of output is made changes, so
// that existing packs rebuild it.
constexpr int kVersePictureRecipe = 3;
constexpr int kArtPictureRecipe = 4;   // 4: one picture each, at 2 px per unit
constexpr int kPlaceholderRecipe = 8;  // 8: both ends on zero
constexpr int kRecordingRecipe = 7;    // 3: resampled by libsoxr; 7: the encoder drained

// The kind decides which counter of the report a finished job goes to and whether its entry lands
// under "images" or "sounds" in the manifest.
enum class Kind { kVersePicture, kArtPicture, kRecitation, kTafsir, kEffect };

// What a job hands back. Only `entry` is saved in the stamp, so a result restored from a stamp has
// font_size 0.
struct Result {
  json entry;
  double font_size = 0;  // verse pictures only
};

// State a worker keeps from one job to the next. The painter stays empty until a verse picture
// needs it, so a worker that meets only sounds or artwork never sets one up.
struct WorkerContext {
  std::optional<VersePainter> painter;
};

// One output of the pack. The name serves as the file stem, the key in the manifest and the name
// of the stamp, so it has to be unique across pictures and sounds.
struct Job {
  std::string name;
  Kind kind;
  fs::path output;
  // Has to cover whatever affects the output's bytes or its manifest entry: an input left out of
  // it could change without the output being made again.
  std::string key;
  // Runs later on a worker thread, so it owns copies of what it needs from the loop that made it.
  // It must replace the output by a rename and not write into an existing file: main seeds the
  // folder with hard links to the current pack, and writing through one would change that pack
  // too.
  std::function<Result(WorkerContext&)> make;
};

// Pads with zeros to at least three digits: 7 gives "007", 114 gives "114". Fixed widths keep
// joined numbers unambiguous, as in "_002255" for surah 2, verse 255.
std::string three(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

std::string two(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Sound name -> file of an import folder. Other files are ignored (a per-verse folder usually holds
// the whole Quran), but files that look meant as recordings and are named otherwise are listed, and
// a folder with no recording at all stops the build before anything is touched: it would turn
// every real recording of the pack back into a tone.
std::map<std::string, fs::path> scan_imports(const fs::path& dir, RecordingKind kind,
                                             std::vector<std::string>& misnamed) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw SourceError(dir, "is not a folder");
  // For each sound name, the best file so far with its preference number; a lower number wins.
  std::map<std::string, std::pair<int, fs::path>> best;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const NameMatch match =
        recitation_import::match_recording_name(e.path().filename().string(), kind);
    // Both results are reported to the user but give no file: the test below lets only a proper
    // recording through.
    if (match.result == NameMatch::Result::kMisnamed ||
        match.result == NameMatch::Result::kWrongFormat) {
      misnamed.push_back(e.path().filename().string());
    }
    if (match.result != NameMatch::Result::kRecording) continue;
    // The same sound may be there in several formats. A later file replaces an earlier one only
    // when its number is strictly lower.
    auto it = best.find(match.asset);
    if (it == best.end() || match.preference < it->second.first)
      best[match.asset] = {match.preference, e.path()};
  }
  if (best.empty()) {
    throw SourceError(dir, "holds no recording named " + recitation_import::expected_form(kind));
  }
  std::map<std::string, fs::path> files;
  for (auto& [asset, ranked] : best) files.emplace(asset, ranked.second);
  // A folder is listed in no particular order; sorting makes the report the same from run to run.
  std::sort(misnamed.begin(), misnamed.end());
  return files;
}

// Guards names that become file names and manifest keys: "tap_1" passes, "tap 1" and "tap.1" do
// not. The empty name needs its own test because all_of is true for an empty range.
bool is_asset_name(const std::string& name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Binary mode keeps the bytes as they are, which the layouts rely on when the source is compared
// with the copy in the pack.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SourceError(file, "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whole numbers as JSON integers: most sizes are, and 760 reads better than 760.0.
json design_units(double value) {
  const double whole = std::round(value);
  // The tolerance absorbs rounding noise from the divisions, so 759.9999999999 becomes 760 while
  // 12.5 stays a fraction. The bound on the size keeps the cast within the range of long long.
  if (std::fabs(value - whole) < 1e-9 && std::fabs(whole) < 1e9) {
    return static_cast<long long>(whole);
  }
  return value;
}

// All four numbers are in design units, not pixels; rx and ry place the registration point from
// the top-left corner.
json image_entry(const std::string& name, double w, double h, double rx, double ry) {
  return json{{"file", "images/" + name + ".png"},
              {"w", design_units(w)},
              {"h", design_units(h)},
              {"rx", design_units(rx)},
              {"ry", design_units(ry)}};
}

// The placeholder flag is what the credits notice refers to when it tells readers which sounds are
// only tones.
json sound_entry(const std::string& name, int ms, bool placeholder) {
  return json{{"file", "sounds/" + name + ".opus"}, {"ms", ms}, {"placeholder", placeholder}};
}

// A placeholder made from its length and seed; its key changes when either, or how placeholders
// are made, changes.
void use_placeholder(Job& job, const char* kind, const std::string& settings, int ms,
                     std::uint32_t seed, std::vector<float> (*make)(int, std::uint32_t),
                     const std::string& stem) {
  // `kind` is hashed so that a verse tone and a tafsir tone of equal length and seed still get
  // different keys.
  job.key = KeyHasher().add(kind).add(settings).add(ms).add(static_cast<int>(seed)).hex();
  // Copies job.output, so the caller has to set the output before calling this. The entry records
  // the length the writer reports, not the one asked for.
  job.make = [ms, seed, make, out = job.output, stem](WorkerContext&) {
    const WrittenSound w = write_opus(make(ms, seed), out, kPlaceholderCompression);
    return Result{sound_entry(stem, w.ms, true)};
  };
}

// A real recording takes the place of a placeholder: decoded, then written again as Opus. Its key
// follows the recording's bytes, so a new recording under the same name is picked up.
void use_recording(Job& job, const fs::path& source, const std::string& stem, RecordingKind kind) {
  // Hashes the contents and not the path: moving the import folder or renaming the source rebuilds
  // nothing. The whole file is read here, while jobs are being listed, so an unreadable recording
  // stops the build before any job runs.
  job.key = KeyHasher()
                .add("recording")
                .add(kRecordingRecipe)
                .add(kRecordingCompression)
                .add_file(source)
                .hex();
  // Like the placeholder's function, this copies job.output, which has to be set already.
  job.make = [source, out = job.output, stem, kind](WorkerContext&) {
    try {
      const WrittenSound w =
          recitation_import::convert_recording(source, out, recitation_import::max_seconds(kind));
      return Result{sound_entry(stem, w.ms, false)};
    } catch (const recitation_import::RecordingError& e) {
      // Rethrown as a SourceError so that the message names the recording at fault.
      throw SourceError(source, e.what());
    }
  };
}

// Removes what an earlier build left that this one no longer makes, so the
// folder holds exactly what the manifest lists.
void remove_stale(const fs::path& dir, const std::set<fs::path>& keep) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  // Collected first and removed afterwards, because deleting entries while a directory_iterator
  // walks the folder may or may not affect what it still returns.
  std::vector<fs::path> stale;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    // Compares whole paths, so `keep` has to be built from the same `dir` prefix. A subfolder that
    // is not in `keep` goes too, with its contents.
    if (!keep.contains(e.path())) stale.push_back(e.path());
  }
  for (const fs::path& p : stale) fs::remove_all(p, ec);
}

// The text depends on names used elsewhere here, the P prefix of verse pictures and the
// "placeholder" field of sound entries, so it has to change along with them.
std::string notice_text(const std::string& text_notice) {
  return "Credits for the Lumisa asset pack\n"
         "=================================\n\n"
         "Verse text: the Arabic text (from quranenc.com, The Noble Qur'an Encyclopedia),\n"
         "via the quran-json package 3.1.2, licensed under CC BY-SA 4.0\n"
         "(https://creativecommons.org/licenses/by-sa/4.0/). The verse pictures in\n"
         "images/P*.png are drawn from that text and are shared under the same licence.\n\n"
         "Font: the verse pictures are set in Amiri Quran, part of the Amiri fonts\n"
         "(https://www.amirifont.org), copyright 2010-2017 Khaled Hosny, licensed under\n"
         "the SIL Open Font License 1.1 (https://openfontlicense.org).\n\n"
         "Sounds marked \"placeholder\" in manifest.json are tones made by the pack\n"
         "builder; they stand in for recordings that are not yet part of the pack.\n\n"
         "The notice that comes with the text data follows.\n\n"
         "---\n\n" +
         text_notice;
}

}  // namespace

// `progress` may be null. Bad input is reported by exception, and nothing here undoes what was
// already written to options.out, which is why main passes a staging folder and swaps it in only
// after success.
BuildReport build_pack(const BuildOptions& options, Progress* progress) {
  BuildReport report;
  const fs::path text_file = options.assets / "text" / "surahs.json";
  const fs::path text_notice = options.assets / "text" / "NOTICE.md";
  // Jobs are made only for the surahs loaded here. With a limited list, the outputs of the other
  // surahs count as stale at the end and are removed from options.out.
  const std::vector<SurahText> surahs = load_surah_text(text_file, options.surahs);
  const std::string notice = notice_text(read_file(text_notice));

  std::map<std::string, fs::path> recitation_files;
  std::map<std::string, fs::path> tafsir_files;
  if (options.recitations)
    recitation_files =
        scan_imports(*options.recitations, RecordingKind::kVerse, report.misnamed_recitations);
  if (options.tafsir)
    tafsir_files = scan_imports(*options.tafsir, RecordingKind::kTafsir, report.misnamed_tafsir);

  const fs::path images = options.out / "images";
  const fs::path sounds = options.out / "sounds";
  const fs::path layouts = options.out / "layouts";
  const fs::path stamps = options.out / ".stamps";
  // The first change to options.out. The verse text, the notice and the import folders have been
  // read by now, so an error in any of them leaves the folder untouched.
  for (const fs::path& dir : {images, sounds, layouts, stamps}) fs::create_directories(dir);

  std::vector<Job> jobs;
  // Pictures and sounds share one set of names because their stamps share one folder: star.svg and
  // star.wav would both use .stamps/star.json. It also catches two SVGs of the same name in
  // different art folders, which would overwrite each other's picture.
  std::set<std::string> names;
  const auto add_name = [&](const std::string& name, const fs::path& source) {
    if (!names.insert(name).second) {
      throw SourceError(source, "makes \"" + name + "\", which another source makes too");
    }
  };

  // Tafsir tracks and recitations first: they are the longest jobs, and
  // starting them early keeps every thread busy to the end.
  const std::string placeholder_settings =
      KeyHasher().add(kPlaceholderRecipe).add(kPlaceholderCompression).hex();
  for (const SurahText& surah : surahs) {
    // The ranges count verses from 1 and include both ends.
    const std::span<const PartRange> ranges = part_ranges(*surah.parts);
    for (std::size_t p = 0; p < ranges.size(); ++p) {
      const PartRange range = ranges[p];
      const int part = static_cast<int>(p) + 1;
      const std::string stem = "T_" + three(surah.number) + "_" + two(part);
      Job job{stem, Kind::kTafsir, sounds / (stem + ".opus"), {}, {}};
      add_name(stem, text_file);
      if (auto it = tafsir_files.find(stem); it != tafsir_files.end()) {
        use_recording(job, it->second, stem, RecordingKind::kTafsir);
        ++report.imported_tafsir;
      } else {
        int letters = 0;
        // The placeholder's length follows the text of the part. A range of 1 to 7 adds up
        // verses[0] to verses[6], so the verses have to be stored in order from verse 1.
        for (int v = range.first; v <= range.last; ++v) {
          letters += surah.verses[static_cast<std::size_t>(v - 1)].letters;
        }
        const int ms = tafsir_placeholder_ms(letters);
        // Gives each part its own seed, which is the same in every build: surah 2, part 3 gives
        // 203. A seed that varied would change the key and remake the tone each time.
        const auto seed = static_cast<std::uint32_t>(surah.number * 100 + part);
        use_placeholder(job, "tafsir", placeholder_settings, ms, seed, tafsir_placeholder, stem);
        // Missing files are listed only when an import folder was given; without one, placeholders
        // are what was asked for.
        if (options.tafsir)
          report.missing_tafsir.push_back(
              recitation_import::file_name_for(stem, RecordingKind::kTafsir));
      }
      jobs.push_back(std::move(job));
    }
  }

  for (const SurahText& surah : surahs) {
    for (const VerseText& verse : surah.verses) {
      const std::string digits = three(surah.number) + three(verse.number);
      const std::string stem = "_" + digits;
      add_name(stem, text_file);
      Job job{stem, Kind::kRecitation, sounds / (stem + ".opus"), {}, {}};
      if (auto it = recitation_files.find(stem); it != recitation_files.end()) {
        use_recording(job, it->second, stem, RecordingKind::kVerse);
        ++report.imported_recitations;
      } else {
        const int ms = recitation_placeholder_ms(verse.letters);
        // Surah 2, verse 255 gives 2255. The factor 1000 leaves room for three digits of verse
        // number, so no two verses share a seed.
        const auto seed = static_cast<std::uint32_t>(surah.number * 1000 + verse.number);
        use_placeholder(job, "recitation", placeholder_settings, ms, seed, recitation_placeholder,
                        stem);
        if (options.recitations)
          report.missing_recitations.push_back(
              recitation_import::file_name_for(stem, RecordingKind::kVerse));
      }
      jobs.push_back(std::move(job));
    }
  }

  // Interface sounds: every assets/sounds/*.wav, named by its file name, made Opus as a
  // recording is.
  const fs::path sound_sources = options.assets / "sounds";
  std::error_code sounds_ec;
  // The folder is optional: when it does not exist the pack simply gets no interface sounds.
  if (fs::is_directory(sound_sources, sounds_ec)) {
    std::vector<fs::path> wavs;
    for (const fs::directory_entry& e : fs::directory_iterator(sound_sources)) {
      if (e.is_regular_file() && lower(e.path().extension().string()) == ".wav")
        wavs.push_back(e.path());
    }
    // Fixes the order of the jobs, and which source is named when several are bad, whatever order
    // the file system lists them in.
    std::sort(wavs.begin(), wavs.end());
    for (const fs::path& wav : wavs) {
      const std::string stem = wav.stem().string();
      if (!is_asset_name(stem)) {
        throw SourceError(wav, "an asset name takes only letters, digits, '_' and '-'");
      }
      add_name(stem, wav);
      Job job{stem, Kind::kEffect, sounds / (stem + ".opus"), {}, {}};
      use_recording(job, wav, stem, RecordingKind::kVerse);  // well under a verse's longest
      jobs.push_back(std::move(job));
    }
  }

  // The picture jobs hold a reference to this object, so it has to outlive the parallel run below.
  const VersePictureStyle style;
  const fs::path font = find_verse_font_file();
  // Hashed once and reused for each verse, so the font file is read a single time here. A new
  // style field that affects the drawing has to be added to this list, or existing pictures would
  // still count as up to date.
  const std::string picture_settings = KeyHasher()
                                           .add(kVersePictureRecipe)
                                           .add(style.width)
                                           .add(style.height)
                                           .add(style.margin)
                                           .add(style.max_font)
                                           .add(style.min_font)
                                           .add(style.font_step)
                                           .add(style.px_per_unit)
                                           .add(style.red)
                                           .add(style.green)
                                           .add(style.blue)
                                           .add(font.string())
                                           .add_file(font)
                                           .hex();
  for (const SurahText& surah : surahs) {
    for (const VerseText& verse : surah.verses) {
      const std::string stem = "P" + three(surah.number) + three(verse.number);
      add_name(stem, text_file);
      Job job{stem, Kind::kVersePicture, images / (stem + ".png"), {}, {}};
      job.key = KeyHasher().add("verse").add(picture_settings).add(verse.arabic).hex();
      job.make = [&style, text = verse.arabic, out = job.output, stem](WorkerContext& context) {
        // Made on a worker's first verse picture and kept for its later ones, so no painter is
        // shared between threads.
        if (!context.painter) context.painter.emplace(style);
        const VersePictureResult r = context.painter->paint(text, out, stem);
        const double u = style.px_per_unit;
        // Turns pixels back into design units, with the registration point at the centre. At 2 px
        // per unit a picture 1520 px wide gets w 760 and rx 380.
        Result result{image_entry(stem, r.width_px / u, r.height_px / u, r.width_px / u / 2,
                                  r.height_px / u / 2)};
        result.font_size = r.font_size;
        return result;
      };
      jobs.push_back(std::move(job));
    }
  }

  // Artwork: every assets/art/**/*.svg, named by its file name.
  const fs::path art = options.assets / "art";
  std::error_code ec;
  if (fs::is_directory(art, ec)) {
    std::vector<fs::path> svgs;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(art)) {
      if (e.is_regular_file() && lower(e.path().extension().string()) == ".svg") {
        svgs.push_back(e.path());
      }
    }
    std::sort(svgs.begin(), svgs.end());
    // Artwork takes its scale from the verse pictures' style, so both kinds keep the same number
    // of pixels per design unit.
    constexpr double kArtScale = VersePictureStyle{}.px_per_unit;
    for (const fs::path& svg : svgs) {
      const std::string stem = svg.stem().string();
      if (!is_asset_name(stem)) {
        throw SourceError(svg, "an asset name takes only letters, digits, '_' and '-'");
      }
      add_name(stem, svg);
      // For star.svg this is star.reg.json in the same folder.
      const fs::path sidecar = svg.parent_path() / (stem + ".reg.json");
      KeyHasher key;
      key.add("art").add(kArtPictureRecipe).add(kArtScale).add_file(svg);
      // Hashed only when it exists, so adding, editing or deleting the sidecar each changes the
      // key and makes the entry again with the right registration point.
      if (fs::exists(sidecar, ec)) key.add_file(sidecar);
      Job job{stem, Kind::kArtPicture, images / (stem + ".png"), key.hex(), {}};
      job.make = [svg, sidecar, out = job.output, stem, kArtScale](WorkerContext&) {
        const ArtPictureResult r = render_svg(svg, out, kArtScale);
        // The size comes from the SVG and not from the pixel count, so rounding to whole pixels
        // does not reach the manifest.
        const Registration reg = read_registration(sidecar, r.width, r.height);
        return Result{image_entry(stem, r.width, r.height, reg.rx, reg.ry)};
      };
      jobs.push_back(std::move(job));
    }
  }

  // Layouts are small: check and copy them here, before any long work.
  json manifest_layouts = json::object();
  // Layouts have no job, stamp or entry in `names`: they live in their own folder, so a layout may
  // share its name with a picture or a sound.
  std::set<fs::path> keep_layouts;
  const fs::path layout_sources = options.assets / "layouts";
  if (fs::is_directory(layout_sources, ec)) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(layout_sources)) {
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string stem = file.stem().string();
      if (!is_asset_name(stem)) {
        throw SourceError(file, "a layout name takes only letters, digits, '_' and '-'");
      }
      const std::string text = read_file(file);
      // With exceptions turned off, the parser returns a discarded value for bad input, which lets
      // the error name the file. Only the syntax is checked here.
      if (json::parse(text, nullptr, false).is_discarded()) {
        throw SourceError(file, "is not valid JSON");
      }
      const fs::path out = layouts / (stem + ".json");
      std::string existing;
      if (fs::exists(out, ec)) existing = read_file(out);
      // An unchanged layout is not written again. A missing copy reads as empty text, which always
      // differs, since an empty source has already failed the JSON check.
      if (existing != text) write_text_file(out, text);
      manifest_layouts[stem] = json{{"file", "layouts/" + stem + ".json"}};
      keep_layouts.insert(out);
      ++report.layouts;
    }
  }

  // Split into what is up to date and what must be made.
  std::vector<std::optional<Result>> results(jobs.size());
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    if (fs::exists(job.output, ec)) {
      // Both conditions are needed: a stamp alone does not prove that the output is still there,
      // and an output alone does not show what it was made from.
      if (auto entry = read_stamp(stamps / (job.name + ".json"), job.key)) {
        results[i] = Result{*entry};
        continue;
      }
    }
    todo.push_back(i);
  }

  unsigned threads = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  // The request is capped at the hardware's thread count: 64 jobs on 8 threads gives 8.
  // hardware_concurrency may return 0 when the count is unknown; the inner max then makes both
  // bounds 1, so the build runs on one thread.
  threads = std::clamp(threads, 1u, std::max(1u, std::thread::hardware_concurrency()));
  if (progress != nullptr) progress->start(todo.size());
  try {
    recitation_import::run_in_parallel<WorkerContext>(
        todo.size(), threads, [&](WorkerContext& context, std::size_t t) {
          const Job& job = jobs[todo[t]];
          Result result = job.make(context);
          // Written only after the output has been made. In the other order, a job that failed
          // halfway could leave a stamp that passes an old output off as current.
          write_stamp(stamps / (job.name + ".json"), job.key, result.entry);
          // No lock is needed: the vector already has its full size and each job writes only its
          // own element.
          results[todo[t]] = std::move(result);
          if (progress != nullptr) progress->step(job.name);
        });
  } catch (...) {
    // The progress display is closed on failure too, before the error goes on to the caller.
    if (progress != nullptr) progress->finish();
    throw;
  }
  if (progress != nullptr) progress->finish();

  std::vector<bool> built(jobs.size(), false);
  for (std::size_t i : todo) built[i] = true;

  json manifest_images = json::object();
  json manifest_sounds = json::object();
  std::set<fs::path> keep_images, keep_sounds, keep_stamps;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    // Relies on each job having a result by now, from its stamp or from the pool; a failed run has
    // already left through the catch above.
    const Result& result = *results[i];
    OutputCount* count = nullptr;
    switch (job.kind) {
      case Kind::kVersePicture:
        count = &report.verse_pictures;
        // Limited to pictures made in this run, because the stamps do not keep the font size and a
        // restored 0 would win as the smallest. A smallest_font of 0 means none has been seen yet.
        if (built[i] && (report.smallest_font == 0 || result.font_size < report.smallest_font)) {
          report.smallest_font = result.font_size;
          report.smallest_font_picture = job.name;
        }
        [[fallthrough]];
      case Kind::kArtPicture:
        // A verse picture falling through from the case above already has its counter; only
        // artwork arrives here with none.
        if (count == nullptr) count = &report.art_pictures;
        manifest_images[job.name] = result.entry;
        keep_images.insert(job.output);
        break;
      case Kind::kRecitation:
      case Kind::kTafsir:
      case Kind::kEffect:
        count = job.kind == Kind::kRecitation ? &report.recitations
                : job.kind == Kind::kTafsir   ? &report.tafsir_tracks
                                              : &report.effects;
        manifest_sounds[job.name] = result.entry;
        keep_sounds.insert(job.output);
        break;
    }
    // The conditional picks one of the two counters itself, not a copy, so the increment lands in
    // the report.
    ++(built[i] ? count->built : count->up_to_date);
    keep_stamps.insert(stamps / (job.name + ".json"));
  }

  const json manifest{{"format", 1},
                      {"images", manifest_images},
                      {"sounds", manifest_sounds},
                      {"layouts", manifest_layouts}};
  // Comes before the removal of stale files, so the manifest in the folder has stopped listing
  // them by the time they go.
  write_text_file(options.out / "manifest.json", manifest.dump(1) + "\n");
  write_text_file(options.out / "NOTICE", notice);
  // What is not kept goes, the folder of 1 px per unit copies that packs built before held too:
  // the app scales the one picture down as it decodes it.
  remove_stale(images, keep_images);
  remove_stale(sounds, keep_sounds);
  remove_stale(layouts, keep_layouts);
  // Stamps go along with their outputs. A surah left out of this build therefore has to be made
  // anew by a later full build that starts from this folder.
  remove_stale(stamps, keep_stamps);
  return report;
}

}  // namespace lumisa::pack
