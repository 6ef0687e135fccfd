#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "placeholder_tone.h"
#include "recitation_import/sound_file.h"

namespace lumisa::pack {
using namespace recitation_import;
namespace {

namespace fs = std::filesystem;

double rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
  double sum = 0;
  for (std::size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / count);
}

struct PlaceholderCase {
  const char* what;
  bool tafsir;
  int ms;
};

void PrintTo(const PlaceholderCase& c, std::ostream* os) {
  *os << c.what;
}

class PlaceholderSound : public ::testing::TestWithParam<PlaceholderCase> {};

// What the app relies on, checked on the decoded Opus file rather than on
// the synthesised samples: Opus's pre-skip and end trimming must not eat into
// the sound or add silence, and the length promised in the manifest is true.
TEST_P(PlaceholderSound, DecodesToItsLengthAndIsAudibleFromEndToEnd) {
  const PlaceholderCase c = GetParam();
  std::random_device random;
  const fs::path file =
      fs::path(::testing::TempDir()) /
      ("placeholder_" + std::to_string(getpid()) + "_" + std::to_string(random()) + ".opus");
  const std::vector<float> samples =
      c.tafsir ? tafsir_placeholder(c.ms, 7) : recitation_placeholder(c.ms, 78001);
  ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.ms) * 48);

  const WrittenSound written = write_opus(samples, file, kPlaceholderCompression);
  int rate = 0;
  const std::vector<float> decoded = read_mono(file, &rate);
  fs::remove(file);
  EXPECT_EQ(rate, 48000);
  EXPECT_NEAR(written.ms, c.ms, 5);
  EXPECT_EQ(static_cast<long>(decoded.size()), written.frames);

  // -40 dBFS over the first and last 5 ms: no leading or trailing silence.
  constexpr std::size_t k5ms = 240;
  constexpr double kAudible = 0.01;
  ASSERT_GT(decoded.size(), 2 * k5ms);
  EXPECT_GT(rms(decoded, 0, k5ms), kAudible) << "silent start";
  EXPECT_GT(rms(decoded, decoded.size() - k5ms, k5ms), kAudible) << "silent end";
  // Yet both ends stand on zero, made and decoded, so that a join or a cut there is no step.
  EXPECT_EQ(samples.front(), 0.0f);
  EXPECT_EQ(samples.back(), 0.0f);
  EXPECT_LE(std::fabs(decoded.front()), 0.02f);
  EXPECT_LE(std::fabs(decoded.back()), 0.02f);
  // Not silence anywhere in between either, and never clipping.
  constexpr std::size_t k50ms = 2400;
  for (std::size_t i = 0; i + k50ms <= decoded.size(); i += k50ms) {
    ASSERT_GT(rms(decoded, i, k50ms), kAudible) << "silent at " << i / 48 << " ms";
  }
  float peak = 0;
  for (float s : decoded) peak = std::max(peak, std::fabs(s));
  EXPECT_LT(peak, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Placeholders, PlaceholderSound,
                         ::testing::Values(PlaceholderCase{"shortest recitation", false, 1000},
                                           PlaceholderCase{"odd length", false, 3217},
                                           PlaceholderCase{"shortest tafsir", true, 20000}),
                         [](const ::testing::TestParamInfo<PlaceholderCase>& info) {
                           std::string name = info.param.what;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST(PlaceholderLength, GrowsWithTheTextWithinItsBounds) {
  int previous_recitation = 0;
  int previous_tafsir = 0;
  for (int letters = 0; letters <= 400; ++letters) {
    const int recitation = recitation_placeholder_ms(letters);
    const int tafsir = tafsir_placeholder_ms(letters);
    EXPECT_GE(recitation, previous_recitation);
    EXPECT_GE(tafsir, previous_tafsir);
    EXPECT_TRUE(recitation >= 1000 && recitation <= 8000) << letters;
    EXPECT_TRUE(tafsir >= 20000 && tafsir <= 90000) << letters;
    previous_recitation = recitation;
    previous_tafsir = tafsir;
  }
  // The longest verse (98:8, 84 letters) must sound clearly longer than the
  // shortest (6 letters), and the longest part than the shortest.
  EXPECT_GT(recitation_placeholder_ms(84), 3 * recitation_placeholder_ms(6));
  EXPECT_GT(tafsir_placeholder_ms(218), 2 * tafsir_placeholder_ms(43));
}

}  // namespace
}  // namespace lumisa::pack
