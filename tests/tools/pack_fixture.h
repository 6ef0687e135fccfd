// A tiny asset source folder for builder tests: surah 112 only (4 verses,
// one part), so a whole build takes well under a second.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "pack_builder.h"

namespace lumisa::pack::testing {

namespace fs = std::filesystem;

// Stands in for the real text source. verse_count repeats the length of the verses array, 4, so a
// verse added or removed here changes both. The raw string ends at the first closing parenthesis
// followed by a quote, so no text inside may contain that pair.
inline constexpr const char* kSurah112 = R"({
  "source": {"package": "quran-json", "version": "3.1.2", "license": "CC BY-SA 4.0"},
  "surahs": [
    {"number": 112, "name_arabic": "الإخلاص", "name_transliteration": "Al-Ikhlas",
     "name_english": "The Sincerity", "verse_count": 4, "verses": [
      {"number": 1, "arabic": "قُلۡ هُوَ ٱللَّهُ أَحَدٌ", "transliteration": "Qul huwa Allahu ahadun", "english": "Say, He is Allah, [who is] One"},
      {"number": 2, "arabic": "ٱللَّهُ ٱلصَّمَدُ", "transliteration": "Allahu alssamadu", "english": "Allah, the Eternal Refuge"},
      {"number": 3, "arabic": "لَمۡ يَلِدۡ وَلَمۡ يُولَدۡ", "transliteration": "Lam yalid walam yooladu", "english": "He neither begets nor is born"},
      {"number": 4, "arabic": "وَلَمۡ يَكُن لَّهُۥ كُفُوًا أَحَدُۢ", "transliteration": "Walam yakun lahu kufuwan ahadun", "english": "Nor is there to Him any equivalent"}
    ]}
  ]
})";

// Makes the parent folders first, because an ofstream does not create them. The stream is a
// temporary, so the file is closed by the time this returns.
inline void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Copies the bytes unformatted, keeping whitespace. A file that cannot be opened gives an empty
// string, on which the parse in manifest() throws.
inline std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A recording as a real import would come: 44.1 kHz stereo, a tone.
inline void write_recording(const fs::path& file, int format, double seconds, double hz = 330) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  // A fatal assertion returns from this function only, which is why it returns void; the calling
  // test goes on.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // Fractions of a frame are dropped: 0.5 seconds gives 22050 frames.
  const auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
  // Two interleaved channels: frame i sits at 2i and 2i + 1, with the same value in both.
  std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
  for (sf_count_t i = 0; i < frames; ++i) {
    const float s = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * hz * i / 44100.0));
    samples[static_cast<std::size_t>(2 * i)] = s;
    samples[static_cast<std::size_t>(2 * i + 1)] = s;
  }
  // Counts frames, not floats, so the vector holds twice this number.
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
}

class PackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and a random number keep tests running at the same time out of each other's
    // folders.
    std::random_device random;
    root_ = fs::path(::testing::TempDir()) /
            ("lumisa_pack_" + std::to_string(getpid()) + "_" + std::to_string(random()));
    assets_ = root_ / "assets";
    out_ = root_ / "pack";
    write_text(assets_ / "text" / "surahs.json", kSurah112);
    write_text(assets_ / "text" / "NOTICE.md", "Text notice for the test.\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Returns a fresh value on each call, so a test can change its copy before building.
  BuildOptions options() const {
    BuildOptions o;
    o.out = out_;
    o.assets = assets_;
    o.surahs = {112};
    o.jobs = 2;
    return o;
  }

  nlohmann::json manifest() const {
    return nlohmann::json::parse(read_text(out_ / "manifest.json"));
  }

  fs::path root_, assets_, out_;
};

}  // namespace lumisa::pack::testing
