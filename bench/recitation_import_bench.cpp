// The app's import of a whole reciter: 571 per-verse mp3s of about 50 minutes in all, made here,
// imported by the lumisa program on two cores (time and peak resident size), imported again
// under the same name, then the app's start with that reciter chosen against without.
//
//   recitation_import_bench [--seconds-per-verse S] [--runs N]
#include <sched.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "recitation_import/recording_names.h"

namespace fs = std::filesystem;
namespace ri = lumisa::recitation_import;

namespace {

// A voice-like test signal: a few harmonics under a slow syllable envelope, 44.1 kHz stereo mp3
// at about 64 kbit/s, as per-verse collections are.
bool write_verse(const fs::path& file, double seconds, int seed) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  double compression = 0.5;
  sf_command(f, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
  const auto frames = static_cast<long>(seconds * info.samplerate);
  std::vector<float> block(2 * 4410);
  const double f0 = 110 + seed % 7 * 10;
  for (long start = 0; start < frames; start += 4410) {
    const long n = std::min<long>(4410, frames - start);
    for (long i = 0; i < n; ++i) {
      const double t = static_cast<double>(start + i) / info.samplerate;
      const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.1 * t);
      double s = 0;
      for (int h = 1; h <= 6; ++h) s += std::sin(2 * std::numbers::pi * f0 * h * t) / h;
      block[static_cast<size_t>(2 * i)] = block[static_cast<size_t>(2 * i + 1)] =
          static_cast<float>(0.15 * envelope * s);
    }
    sf_writef_float(f, block.data(), n);
  }
  sf_close(f);
  return true;
}

struct Measured {
  int status = -1;
  double seconds = 0;
  long max_rss_kb = 0;
};

// Runs the program on CPUs 0 and 1, its output thrown away.
Measured run(const std::vector<std::string>& args, bool two_cores) {
  std::fflush(stdout);  // or the child's copy of the buffer is written again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (two_cores) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(0, &set);
      CPU_SET(1, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(LUMISA_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(LUMISA_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  m.max_rss_kb = usage.ru_maxrss;
  return m;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  double seconds_per_verse = 5.25;  // 571 verses: about 50 minutes
  int runs = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds-per-verse") == 0)
      seconds_per_verse = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const fs::path root =
      fs::temp_directory_path() / ("lumisa_import_bench_" + std::to_string(getpid()));
  const fs::path source = root / "Reciter";
  const fs::path data = root / "data";
  fs::create_directories(source);

  const std::vector<std::string> verses = ri::all_sound_names(ri::RecordingKind::kVerse);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  const auto made = std::chrono::steady_clock::now();
  std::vector<std::thread> makers;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) {
    makers.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < verses.size();) {
        // Lengths vary around the mean as verses do (0.5x to 1.5x).
        const double s = seconds_per_verse * (0.5 + static_cast<double>(i * 37 % 101) / 100);
        if (!write_verse(source / ri::file_name_for(verses[i], ri::RecordingKind::kVerse), s,
                         static_cast<int>(i)))
          failed = true;
      }
    });
  }
  for (std::thread& t : makers) t.join();
  if (failed) {
    std::fprintf(stderr, "could not write the recordings\n");
    return 1;
  }
  uintmax_t bytes = 0;
  for (const auto& e : fs::directory_iterator(source)) bytes += e.file_size();
  std::printf("recordings: %zu mp3 files, %.1f minutes, %.1f MB (made in %.0f s)\n", verses.size(),
              seconds_per_verse * static_cast<double>(verses.size()) / 60, bytes / 1e6,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());

  const std::vector<std::string> import{"--import-recitations", source.string(), "--data-dir",
                                        data.string()};
  const Measured first = run(import, true);
  std::printf(
      "import on 2 cores:          %6.1f s, peak RSS %6.1f MB (status %d; goal 30 s, 150 MB)\n",
      first.seconds, first.max_rss_kb / 1024.0, first.status);
  const Measured second = run(import, true);
  std::printf("again under the same name:  %6.1f s, peak RSS %6.1f MB (status %d)\n",
              second.seconds, second.max_rss_kb / 1024.0, second.status);
  uintmax_t reciter_bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(data / "reciters" / "Reciter"))
    if (e.is_regular_file()) reciter_bytes += e.file_size();
  std::printf("reciter: %.1f MB\n", reciter_bytes / 1e6);

  // Start-up: launch to the title and quit, with the reciter chosen (remembered in the data
  // folder, as a family's app starts) and without (a data folder of its own), on the headless
  // backend and on the real one (offscreen window, dummy sound card).
  const fs::path script = root / "start.lumisa";
  std::ofstream(script) << "wait 1\n";
  const fs::path plain = root / "plain";
  run({"--headless", "--script", script.string(), "--assets", LUMISA_BENCH_PACK, "--data-dir",
       data.string(), "--reciter", "Reciter"},
      false);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (const bool headless : {true, false}) {
    std::vector<std::string> start{"--script", script.string(), "--assets", LUMISA_BENCH_PACK};
    if (headless) start.insert(start.begin(), "--headless");
    auto with = start, without = start;
    with.insert(with.end(), {"--data-dir", data.string()});
    without.insert(without.end(), {"--data-dir", plain.string()});
    std::vector<double> t_with, t_without;
    long rss_with = 0, rss_without = 0;
    run(with, false);
    run(without, false);  // warm the caches alike
    for (int i = 0; i < runs; ++i) {
      const Measured a = run(without, false), b = run(with, false);
      t_without.push_back(a.seconds * 1000);
      t_with.push_back(b.seconds * 1000);
      rss_without = std::max(rss_without, a.max_rss_kb);
      rss_with = std::max(rss_with, b.max_rss_kb);
    }
    const double mw = median(t_with), mo = median(t_without);
    std::printf(
        "start-up, %s backend, median of %d: without %.1f ms, with the reciter %.1f ms "
        "(%+.1f%%; goal within 10%%); peak RSS %.1f / %.1f MB\n",
        headless ? "headless" : "real (offscreen)", runs, mo, mw, (mw - mo) / mo * 100,
        rss_without / 1024.0, rss_with / 1024.0);
  }
  fs::remove_all(root);
  return 0;
}
