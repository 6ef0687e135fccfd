#include "platform/sound_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

void write_sound(const fs::path& file, int format, int rate, int channels,
                 const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  ASSERT_EQ(sf_writef_short(sf, samples.data(), static_cast<sf_count_t>(samples.size() / channels)),
            static_cast<sf_count_t>(samples.size() / channels));
  sf_close(sf);
}

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kOpus = SF_FORMAT_OGG | SF_FORMAT_OPUS;

std::vector<int16_t> ramp(int frames, int channels) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(static_cast<int16_t>((i * 3) % 30000 - 1000 + c * 7));
  return s;
}

std::vector<int16_t> sine(int frames, double hz, double amplitude) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i)
    s.push_back(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / kMixRate)));
  return s;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

class SoundDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lumisa-sound-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    fs::create_directories(dir_ / "sounds");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Adds a sound to the manifest written by open_pack().
  void add(const std::string& name, const std::string& file, double ms) {
    sounds_[name] = {{"file", file}, {"ms", ms}, {"placeholder", true}};
  }
  std::unique_ptr<AssetPack> open_pack() {
    nlohmann::json manifest = {{"format", 1},
                               {"images", nlohmann::json::object()},
                               {"sounds", sounds_},
                               {"layouts", nlohmann::json::object()}};
    std::ofstream(dir_ / "manifest.json") << manifest.dump();
    std::string error;
    auto pack = AssetPack::open(dir_, error);
    EXPECT_NE(pack, nullptr) << error;
    return pack;
  }

  fs::path dir_;
  nlohmann::json sounds_ = nlohmann::json::object();
};

TEST_F(SoundDecoderTest, WavDecodesExactlyMonoStaysMonoStereoStaysStereo) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const auto samples = ramp(4800, channels);
    write_sound(dir_ / "sounds/a.wav", kWav, kMixRate, channels, samples);
    Pcm pcm;
    std::string error;
    ASSERT_TRUE(decode_sound_file(dir_ / "sounds/a.wav", pcm, error)) << error;
    EXPECT_EQ(pcm.channels, channels);
    EXPECT_EQ(pcm.samples, samples);
    EXPECT_DOUBLE_EQ(pcm.length_ms(), 100);
  }
}

TEST_F(SoundDecoderTest, OtherRatesAreResampledLinearly) {
  // 24 kHz: every input frame lands on an even output frame, odd ones lie half-way between.
  const std::vector<int16_t> in = {0, 100, 300, -300, 1000};
  write_sound(dir_ / "sounds/low.wav", kWav, 24000, 1, in);
  Pcm pcm;
  std::string error;
  ASSERT_TRUE(decode_sound_file(dir_ / "sounds/low.wav", pcm, error)) << error;
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{0, 50, 100, 200, 300, 0, -300, 350, 1000, 1000}));

  // Stereo channels are resampled apart, and the length is kept.
  const auto stereo = ramp(44100, 2);
  const auto out = resample_linear(stereo, 2, 44100);
  ASSERT_EQ(out.size(), 2u * kMixRate);
  EXPECT_EQ(out[0], stereo[0]);
  EXPECT_EQ(out[1], stereo[1]);
  EXPECT_NEAR(out[2 * 24000], stereo[2 * 22050], 1);
  EXPECT_NEAR(out[2 * 24000 + 1], stereo[2 * 22050 + 1], 1);
}

TEST_F(SoundDecoderTest, OggOpusKeepsItsLengthAndLevel) {
  const auto samples = sine(24000, 440, 10000);  // half a second
  write_sound(dir_ / "sounds/v.opus", kOpus, kMixRate, 1, samples);
  Pcm pcm;
  std::string error;
  ASSERT_TRUE(decode_sound_file(dir_ / "sounds/v.opus", pcm, error)) << error;
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_EQ(pcm.frames(), 24000);  // pre-skip and end trimming: exact
  // Lossy, so compare the level away from the edges rather than samples.
  EXPECT_NEAR(rms(pcm.samples, 4000, 20000), rms(samples, 4000, 20000), 700);
}

TEST_F(SoundDecoderTest, LoaderGivesNamedSoundsAndClearErrors) {
  write_sound(dir_ / "sounds/_078001.wav", kWav, kMixRate, 1, ramp(480, 1));
  add("_078001", "sounds/_078001.wav", 10);
  add("_078002", "sounds/_078002.opus", 10);  // listed, but its file is missing
  std::ofstream(dir_ / "sounds/bad.opus") << "not a sound file";
  add("_078003", "sounds/bad.opus", 10);
  auto pack = open_pack();
  ASSERT_TRUE(pack);
  DecodingSoundLoader loader(*pack);

  std::string error;
  SoundPtr s = loader.load("_078001", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->name, "_078001");
  EXPECT_DOUBLE_EQ(s->length_ms, 10);
  ASSERT_TRUE(s->pcm);
  EXPECT_EQ(s->pcm->frames(), 480);

  for (const char* name : {"_078002", "_078003"}) {
    error.clear();
    EXPECT_EQ(loader.load(name, error), nullptr) << name;
    EXPECT_NE(error.find(name == std::string("_078002") ? "_078002.opus" : "bad.opus"),
              std::string::npos)
        << error;
  }
  error.clear();
  EXPECT_EQ(loader.load("_999999", error), nullptr);
  EXPECT_NE(error.find("_999999"), std::string::npos) << error;
}

TEST_F(SoundDecoderTest, CacheStaysWithinItsBoundAndDropsTheLeastRecentlyUsed) {
  // Four sounds of 4800 frames (9600 bytes each); room for two.
  for (const char* n : {"a", "b", "c", "huge"}) {
    write_sound(dir_ / "sounds" / (std::string(n) + ".wav"), kWav, kMixRate, 1,
                ramp(n == std::string("huge") ? 48000 : 4800, 1));
    add(n, std::string("sounds/") + n + ".wav", 100);
  }
  auto pack = open_pack();
  ASSERT_TRUE(pack);
  DecodingSoundLoader loader(*pack, 2 * 9600);
  std::string error;
  const SoundPtr a = loader.load("a", error);
  loader.load("b", error);
  EXPECT_EQ(loader.load("a", error), a);  // a hit, and now the most recent
  loader.load("c", error);
  EXPECT_TRUE(loader.cached("a"));
  EXPECT_FALSE(loader.cached("b"));
  EXPECT_TRUE(loader.cached("c"));
  EXPECT_EQ(loader.cached_bytes(), 2u * 9600);

  // Bigger than the whole cache: given out, but not kept, and nothing else is thrown out for it.
  const SoundPtr huge = loader.load("huge", error);
  ASSERT_TRUE(huge);
  EXPECT_FALSE(loader.cached("huge"));
  EXPECT_EQ(loader.cached_sounds(), 2u);

  // Throughout a long run the cache never holds more than its bound.
  for (int round = 0; round < 20; ++round) {
    for (const char* n : {"a", "b", "c"}) {
      ASSERT_TRUE(loader.load(n, error));
      EXPECT_LE(loader.cached_bytes(), 2u * 9600);
    }
  }
  // A sound still playing keeps its samples though the cache let go of it.
  EXPECT_EQ(a->pcm->frames(), 4800);
}

TEST_F(SoundDecoderTest, LengthOnlyLoaderReadsTheManifestAndDecodesNothing) {
  add("_078001", "sounds/_078001.opus", 4321.5);  // no such file: nothing is read
  auto pack = open_pack();
  ASSERT_TRUE(pack);
  ManifestLengthSoundLoader loader(*pack);
  std::string error;
  SoundPtr s = loader.load("_078001", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->name, "_078001");
  EXPECT_DOUBLE_EQ(s->length_ms, 4321.5);
  EXPECT_EQ(s->pcm, nullptr);
  EXPECT_EQ(loader.load("nope", error), nullptr);
  EXPECT_NE(error.find("nope"), std::string::npos);
}

}  // namespace
}  // namespace lumisa::platform
