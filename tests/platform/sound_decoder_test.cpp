/*
 * Checks decoding of sound files to 16-bit samples at kMixRate, both whole and as a stream, on
 * small WAV and Opus files written into a temporary folder. Whole decoding is held against known
 * samples, lengths and levels; the stream tests then take its result as their reference. The
 * loader tests go through a manifest that the fixture collects and open_pack() writes out. One
 * test also plays a damaged stream through the Mixer, to see where it ends and what follows.
 */
#include "platform/audio/sound_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/mixer.h"

namespace lumisa::platform {
namespace {

namespace fs = std::filesystem;

// Samples are interleaved, so the frame count libsndfile wants is their number divided by the
// channels. ASSERT_* returns from this helper only, so the calling test runs on after a failure
// here.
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

// Values climb by 3 a frame from -1000 and start over after 10000 frames, which keeps them within
// int16_t. Channels lie 7 apart, so a stereo ramp begins -1000, -993, -997, -990, and swapped or
// mixed channels show.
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
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a string of its own to
    // change.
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
  // Call it after the last add(), as the manifest holds only the sounds added so far. A failure is
  // an EXPECT because ASSERT_* cannot return from a function with a result, so callers check the
  // pointer themselves.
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
  // Output frame n stands at input n/2: frame 7 is (-300 + 1000) / 2 = 350. The last frame has no
  // right-hand neighbour to blend with, so 1000 is repeated and ten frames come out of five.
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{0, 50, 100, 200, 300, 0, -300, 350, 1000, 1000}));

  // Stereo channels are resampled apart, and the length is kept.
  const auto stereo = ramp(44100, 2);
  const auto out = resample_linear(stereo, 2, 44100);
  ASSERT_EQ(out.size(), 2u * kMixRate);
  EXPECT_EQ(out[0], stereo[0]);
  EXPECT_EQ(out[1], stereo[1]);
  // Output frame 24000 stands at 24000 * 44100 / 48000 = input frame 22050 exactly. The tolerance
  // of 1 allows for rounding but is less than the 7 between the channels, so a sample taken from
  // the wrong one fails.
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
  StreamingSoundLoader loader(*pack);

  std::string error;
  SoundPtr s = loader.load("_078001", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->name, "_078001");
  EXPECT_DOUBLE_EQ(s->length_ms, 10);
  ASSERT_TRUE(s->source);
  auto stream = s->source->open(0, error);
  ASSERT_TRUE(stream) << error;
  std::vector<int16_t> got(1000);
  EXPECT_EQ(stream->read(got.data(), 1000), 480);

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

// Reads a whole stream in chunks of the given sizes, round and round.
std::vector<int16_t> read_stream(PcmStream& stream, const std::vector<int64_t>& chunks,
                                 int64_t limit = INT64_MAX) {
  std::vector<int16_t> out;
  const auto ch = static_cast<size_t>(stream.channels());
  for (size_t i = 0;; ++i) {
    // Chunks and limit count frames, so the buffer needs channels times as many samples. A limit
    // of 1500 with chunks of 300 stops after five reads.
    const int64_t want = std::min(chunks[i % chunks.size()], limit);
    std::vector<int16_t> buf(static_cast<size_t>(want) * ch);
    const int64_t got = stream.read(buf.data(), want);
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(got * ch));
    limit -= got;
    // A read that gives less than asked is taken as the end, so a stream must fill each request
    // for as long as it has frames.
    if (got < want || limit == 0) break;
  }
  return out;
}

// rate and frames are the file's own, before resampling: low.wav has 5 frames at 24000 and decodes
// to 10.
struct StreamCase {
  const char* file;
  int format, rate, channels, frames;
};

// Files in each path the stream takes: as they are, first two channels of three, resampled.
const std::vector<StreamCase> kStreamCases = {
    {"mono.wav", kWav, kMixRate, 1, 20000},    {"stereo.wav", kWav, kMixRate, 2, 9000},
    {"three.wav", kWav, kMixRate, 3, 5000},    {"cd.wav", kWav, 44100, 1, 30011},
    {"cd-stereo.wav", kWav, 44100, 2, 7000},   {"low.wav", kWav, 24000, 1, 5},
    {"voice.opus", kOpus, kMixRate, 1, 96000},
};

TEST_F(SoundDecoderTest, StreamingGivesTheFramesOfWholeDecodingSampleForSample) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir_ / "sounds" / c.file;
    write_sound(file, c.format, c.rate, c.channels,
                c.format == kOpus ? sine(c.frames, 440, 9000) : ramp(c.frames, c.channels));
    Pcm whole;
    std::string error;
    ASSERT_TRUE(decode_sound_file(file, whole, error)) << error;
    // The stream is told what length to expect, in frames at kMixRate; damage() stays empty when
    // that many come out.
    auto stream = open_sound_stream(file, 0, whole.frames(), error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->channels(), whole.channels);
    // Odd chunk sizes cross the decoder's own blocks at every offset.
    EXPECT_EQ(read_stream(*stream, {1, 7, 511, 4096, 333}), whole.samples);
    EXPECT_EQ(stream->damage(), "");
    std::vector<int16_t> more(64);
    EXPECT_EQ(stream->read(more.data(), 16), 0);  // ended stays ended
  }
}

TEST_F(SoundDecoderTest, StreamOpenedAtAFrameStandsExactlyThere) {
  for (const StreamCase& c : kStreamCases) {
    // low.wav decodes to 10 frames, so the start at frame 479 below would lie past its end.
    if (c.frames < 1000) continue;
    SCOPED_TRACE(c.file);
    const fs::path file = dir_ / "sounds" / c.file;
    write_sound(file, c.format, c.rate, c.channels,
                c.format == kOpus ? sine(c.frames, 440, 9000) : ramp(c.frames, c.channels));
    Pcm whole;
    std::string error;
    ASSERT_TRUE(decode_sound_file(file, whole, error)) << error;
    const auto ch = static_cast<size_t>(whole.channels);
    for (int64_t from : {int64_t{1}, int64_t{479}, whole.frames() / 2 + 3, whole.frames() - 1}) {
      SCOPED_TRACE(from);
      auto stream = open_sound_stream(file, from, whole.frames(), error);
      ASSERT_TRUE(stream) << error;
      const std::vector<int16_t> got = read_stream(*stream, {300}, 1500);
      // Up to 1500 frames, clipped at the end of the sound. Opus output depends on what was
      // decoded before it, so for voice.opus this asks more than the right position: the samples
      // too must come out as in one run from the start.
      const std::vector<int16_t> want(
          whole.samples.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(from) * ch),
          whole.samples.begin() +
              static_cast<ptrdiff_t>(
                  std::min<size_t>(whole.samples.size(), static_cast<size_t>(from + 1500) * ch)));
      EXPECT_EQ(got, want);
    }
  }
}

// A file cut short ends where its frames run out, and says so; a whole one says nothing.
TEST_F(SoundDecoderTest, DamagedStreamEndsWhereItsFramesRunOut) {
  const fs::path file = dir_ / "sounds/whole.opus";
  write_sound(file, kOpus, kMixRate, 1, sine(8 * kMixRate, 330, 9000));
  const auto size = fs::file_size(file);
  const fs::path cut = dir_ / "sounds/cut.opus";
  {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    std::ofstream(cut, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(size / 2));
  }
  std::string error;
  // The full length is passed for the cut file, which is how the stream can tell that it fell
  // short: 8 * 48000 frames are the 8000 ms in the message.
  auto stream = open_sound_stream(cut, 0, 8 * kMixRate, error);
  ASSERT_TRUE(stream) << error;
  const auto got = static_cast<int64_t>(read_stream(*stream, {512}).size());
  // Half the bytes need not hold exactly half the sound, so anything between 2 and 6 of the 8
  // seconds will do.
  EXPECT_GT(got, 2 * kMixRate);
  EXPECT_LT(got, 6 * kMixRate);
  EXPECT_NE(stream->damage().find("of 8000 ms"), std::string::npos) << stream->damage();

  auto intact = open_sound_stream(file, 0, 8 * kMixRate, error);
  ASSERT_TRUE(intact) << error;
  EXPECT_EQ(static_cast<int64_t>(read_stream(*intact, {512}).size()), 8 * kMixRate);
  EXPECT_EQ(intact->damage(), "");

  // Played, it ends where its frames run out, saying why, and what follows it goes on from there.
  Mixer mixer;
  mixer.start(1, open_sound_stream(cut, 0, 8 * kMixRate, error), 0);
  auto tone = std::make_shared<Pcm>();
  tone->samples.assign(1000, 777);
  ASSERT_TRUE(mixer.set_follow_on(1, 2, sound_from_pcm("next", tone)->source->open(0, error)));
  std::vector<int16_t> out(2 * 4800);
  std::vector<DeviceCompletion> ended;
  int64_t mixed = 0;
  // The second condition ends the loop after 8 seconds of output if no completion comes. Each
  // round overwrites out, so afterwards it holds the block in which sound 1 ended.
  while (ended.empty() && mixed < 8 * kMixRate) {
    mixer.decode();
    mixer.mix(out.data(), 4800);
    ended = mixer.take_completions();
    mixed += 4800;
  }
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended[0].id, 1u);
  EXPECT_NE(ended[0].damage.find("of 8000 ms"), std::string::npos) << ended[0].damage;
  // mixed - 4800 is what was played before the last block. With got at 190000, say, sound 1 ends
  // in block 40, at 190000 - 187200 = frame 2800. Output is stereo, so that frame's left sample is
  // out[5600], the first 777, and out[5598] is the last left sample of the damaged sound.
  const int64_t end_in_buffer = got - (mixed - 4800);
  ASSERT_GT(end_in_buffer, 0);
  ASSERT_LT(end_in_buffer, 4800);
  EXPECT_EQ(out[static_cast<size_t>(2 * end_in_buffer)], 777);
  EXPECT_NE(out[static_cast<size_t>(2 * end_in_buffer - 2)], 777);

  EXPECT_EQ(open_sound_stream(dir_ / "sounds/none.opus", 0, 0, error), nullptr);
  EXPECT_NE(error.find("none.opus"), std::string::npos) << error;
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
  // A sound from this loader has a length but no source, unlike one from StreamingSoundLoader, so
  // it must not be opened for reading.
  EXPECT_EQ(s->source, nullptr);
  EXPECT_EQ(loader.load("nope", error), nullptr);
  EXPECT_NE(error.find("nope"), std::string::npos);
}

}  // namespace
}  // namespace lumisa::platform
