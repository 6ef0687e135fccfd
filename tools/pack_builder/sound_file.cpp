/*
 * Decodes recordings to mono floats and encodes mono samples to Ogg Opus through libsndfile.
 * Reading goes through one shared block reader; recordings are then resampled to the pack rate,
 * while plain reads keep the file's own rate. Writing encodes to a temporary file, replaces the
 * stream's serial number, decodes the result again to check its rate and length, and only then
 * renames it into place.
 */
#include "sound_file.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "ogg_serial.h"
#include "placeholder_tone.h"
#include "resample.h"
#include "source_error.h"

namespace lumisa::pack {
namespace {

// Closes the handle on every way out of a scope, including a throw; unique_ptr does not call it
// for a null handle.
struct SndfileClose {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileClose>;

// Reads everything as mono; empty result with `error` set on failure.
std::vector<float> read_all_mono(const std::filesystem::path& file, int* rate, std::string* error) {
  SF_INFO info{};
  SndfilePtr f(sf_open(file.c_str(), SFM_READ, &info));
  if (!f) {
    *error = sf_strerror(nullptr);
    return {};
  }
  *rate = info.samplerate;
  const int channels = info.channels;
  std::vector<float> mono;
  // Only a hint for the allocation; the loop below decides how many frames there are.
  if (info.frames > 0) mono.reserve(static_cast<std::size_t>(info.frames));
  // Read in blocks until the end: an mp3's frame count is only an estimate.
  constexpr sf_count_t kBlock = 8192;
  std::vector<float> block(static_cast<std::size_t>(kBlock * channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(f.get(), block.data(), kBlock);
    for (sf_count_t i = 0; i < got; ++i) {
      double sum = 0;
      for (int c = 0; c < channels; ++c) sum += block[static_cast<std::size_t>(i * channels + c)];
      // Channels are averaged rather than added, so the mix cannot get louder than its loudest
      // channel: 0.5 and -0.1 give 0.2.
      mono.push_back(static_cast<float>(sum / channels));
    }
    // A short block means the end or an error. A recording of exactly 8192 frames takes a second
    // read that returns 0.
    if (got < kBlock) break;
  }
  // Tells a decoding error from a normal end, since both leave the loop the same way. Frames read
  // before the error are dropped.
  if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
    *error = sf_strerror(f.get());
    return {};
  }
  return mono;
}

// The stream's serial number, from the file's name: the same for every build of a sound, and
// different between sounds, should anyone ever chain two of them into one stream.
std::uint32_t serial_for(const std::filesystem::path& file) {
  // Only the last component of the path is hashed, so building into another directory gives the
  // same number. The multiplication wraps at 32 bits, which is well defined for unsigned values.
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : file.filename().string()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Rewrites the whole temporary file with the serial number in place. The number comes from the
// final name, not the temporary one, and on failure the temporary is removed before the throw.
void set_serial(const std::filesystem::path& tmp, const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  {
    // This scope closes the input before the same file is opened again and truncated.
    std::ifstream in(tmp, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) bytes.clear();
  }
  bool ok = set_ogg_serial(bytes, serial_for(file));
  if (ok) {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a write error while the stream can still be tested; the destructor
    // would swallow it.
    ok = static_cast<bool>(out.flush());
  }
  if (!ok) {
    std::filesystem::remove(tmp);
    throw std::runtime_error(file.string() + ": the encoder wrote no well-formed Ogg stream");
  }
}

}  // namespace

std::vector<float> decode_recording(const std::filesystem::path& file) {
  int rate = 0;
  std::string error;
  std::vector<float> mono = read_all_mono(file, &rate, &error);
  if (!error.empty()) throw SourceError(file, "cannot be decoded: " + error);
  // The rate must be positive because the resampler divides by it.
  if (mono.empty() || rate <= 0) throw SourceError(file, "holds no audio");
  return resample(mono, rate, kPackSampleRate);
}

std::vector<float> read_mono(const std::filesystem::path& file, int* sample_rate) {
  std::string error;
  std::vector<float> mono = read_all_mono(file, sample_rate, &error);
  if (!error.empty()) throw std::runtime_error(file.string() + ": " + error);
  return mono;
}

WrittenSound write_opus(std::span<const float> samples, const std::filesystem::path& file,
                        double compression) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The handle's scope ends before the serial number is set, because closing the encoder is what
    // completes the Ogg stream on disk.
    SF_INFO info{};
    info.samplerate = kPackSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SndfilePtr f(sf_open(tmp.c_str(), SFM_WRITE, &info));
    if (!f) throw std::runtime_error(file.string() + ": cannot write: " + sf_strerror(nullptr));
    sf_command(f.get(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_writef_float(f.get(), samples.data(), count) != count) {
      throw std::runtime_error(file.string() + ": cannot write: " + sf_strerror(f.get()));
    }
  }
  set_serial(tmp, file);

  int rate = 0;
  std::string error;
  const std::vector<float> decoded = read_all_mono(tmp, &rate, &error);
  const long written = static_cast<long>(samples.size());
  const long got = static_cast<long>(decoded.size());
  // 5 ms at 48 kHz is 240 frames, so 48000 written samples may decode to anything from 47760 to
  // 48240.
  constexpr long kTolerance = kPackSampleRate * 5 / 1000;
  if (!error.empty() || rate != kPackSampleRate || std::labs(got - written) > kTolerance) {
    std::filesystem::remove(tmp);
    throw std::runtime_error(file.string() + ": decodes to " + std::to_string(got) + " frames at " +
                             std::to_string(rate) + " Hz, " + std::to_string(written) +
                             " were written " + error);
  }
  std::filesystem::rename(tmp, file);
  WrittenSound result;
  result.frames = got;
  // Taken from the decoded length, not the written one: 72000 frames give 1500 ms.
  result.ms = static_cast<int>(std::lround(got * 1000.0 / kPackSampleRate));
  return result;
}

}  // namespace lumisa::pack
