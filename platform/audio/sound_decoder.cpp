#include "platform/audio/sound_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lumisa::platform {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

}  // namespace

std::vector<int16_t> resample_linear(const std::vector<int16_t>& samples, int channels, int rate) {
  if (channels <= 0 || rate <= 0 || rate == kMixRate) return samples;
  const int64_t in_frames = static_cast<int64_t>(samples.size()) / channels;
  if (in_frames == 0) return {};
  const int64_t out_frames = (in_frames * kMixRate + rate / 2) / rate;
  std::vector<int16_t> out(static_cast<size_t>(out_frames * channels));
  const double step = static_cast<double>(rate) / kMixRate;
  for (int64_t i = 0; i < out_frames; ++i) {
    const double src = i * step;
    const int64_t a = std::min<int64_t>(static_cast<int64_t>(src), in_frames - 1);
    const int64_t b = std::min<int64_t>(a + 1, in_frames - 1);
    const double t = src - static_cast<double>(a);
    for (int c = 0; c < channels; ++c) {
      const double va = samples[a * channels + c];
      const double vb = samples[b * channels + c];
      out[i * channels + c] = static_cast<int16_t>(std::lround(va + (vb - va) * t));
    }
  }
  return out;
}

bool decode_sound_file(const std::filesystem::path& file, Pcm& out, std::string& error) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> sf(sf_open(file.c_str(), SFM_READ, &info));
  if (!sf) {
    error = file.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = file.string() + ": no audio channels";
    return false;
  }
  const int in_ch = info.channels;
  const int out_ch = in_ch == 1 ? 1 : 2;
  std::vector<int16_t> samples;
  if (info.frames > 0) samples.reserve(static_cast<size_t>(info.frames) * out_ch);
  // Read by blocks rather than trusting info.frames: some containers only estimate it.
  constexpr sf_count_t kBlock = 4096;
  std::vector<int16_t> block(static_cast<size_t>(kBlock * in_ch));
  for (;;) {
    const sf_count_t got = sf_readf_short(sf.get(), block.data(), kBlock);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < out_ch; ++c) samples.push_back(block[i * in_ch + c]);
    }
  }
  if (sf_error(sf.get()) != SF_ERR_NO_ERROR) {
    error = file.string() + ": " + sf_strerror(sf.get());
    return false;
  }
  out.channels = out_ch;
  out.samples = resample_linear(samples, out_ch, info.samplerate);
  return true;
}

namespace {

// Frames a stream may fall short of the pack's length and still count as whole: the manifest
// rounds the length to the millisecond.
constexpr int64_t kShortfallFrames = kMixRate / 1000;

// Reads a file in order as decode_sound_file would, block by block; the resampling is
// resample_linear's, worked out one output frame at a time from a small window of input frames.
class FileStream : public PcmStream {
 public:
  FileStream(std::unique_ptr<SNDFILE, SndfileCloser> sf, const SF_INFO& info, int64_t expected)
      : sf_(std::move(sf)),
        in_ch_(info.channels),
        out_ch_(info.channels == 1 ? 1 : 2),
        rate_(info.samplerate),
        step_(static_cast<double>(info.samplerate) / kMixRate),
        expected_(expected) {}

  // Stands the stream at output frame `frame`; false where the file cannot seek there.
  bool seek(int64_t frame) {
    if (frame <= 0) return true;
    const int64_t in_frame = rate_ == kMixRate ? frame : static_cast<int64_t>(frame * step_);
    // Opus lands on the frame asked for, but for a while after a jump its samples may be a step
    // off those of a play from the start; decoded on from a fifth of a second before, they are
    // the same. Kept short: the seek bar's new play is opened while the old one is silent.
    const int64_t from = std::max<int64_t>(0, in_frame - kSeekPrerollFrames);
    if (from > 0 && sf_seek(sf_.get(), from, SEEK_SET) != from) return false;
    for (int64_t left = in_frame - from; left > 0;) {
      block_.resize(static_cast<size_t>(kBlock * in_ch_));
      const sf_count_t got = sf_readf_short(sf_.get(), block_.data(), std::min(left, kBlock));
      if (got <= 0) return false;
      left -= got;
    }
    pos_ = frame;
    win_start_ = in_frame;
    return true;
  }

  int channels() const override { return out_ch_; }

  int64_t read(int16_t* out, int64_t frames) override {
    if (frames <= 0 || ended_) return 0;
    const int64_t got = rate_ == kMixRate ? read_direct(out, frames) : read_resampled(out, frames);
    pos_ += got;
    if (got < frames) end();
    return got;
  }

  std::string damage() const override { return damage_; }

 private:
  int64_t read_direct(int16_t* out, int64_t frames) {
    if (in_ch_ == out_ch_) return std::max<sf_count_t>(sf_readf_short(sf_.get(), out, frames), 0);
    int64_t done = 0;
    while (done < frames) {
      const sf_count_t want = std::min<sf_count_t>(frames - done, kBlock);
      block_.resize(static_cast<size_t>(want * in_ch_));
      const sf_count_t got = sf_readf_short(sf_.get(), block_.data(), want);
      for (sf_count_t i = 0; i < std::max<sf_count_t>(got, 0); ++i) {
        for (int c = 0; c < out_ch_; ++c) out[(done + i) * out_ch_ + c] = block_[i * in_ch_ + c];
      }
      if (got <= 0) break;
      done += got;
      if (got < want) break;
    }
    return done;
  }

  // Makes input frame `frame` available unless the file ends first.
  void fill_to(int64_t frame) {
    while (!eof_ && win_start_ + win_frames() <= frame) {
      block_.resize(static_cast<size_t>(kBlock * in_ch_));
      const sf_count_t got = sf_readf_short(sf_.get(), block_.data(), kBlock);
      for (sf_count_t i = 0; i < std::max<sf_count_t>(got, 0); ++i) {
        for (int c = 0; c < out_ch_; ++c) window_.push_back(block_[i * in_ch_ + c]);
      }
      if (got < kBlock) eof_ = true;
    }
  }
  int64_t win_frames() const { return static_cast<int64_t>(window_.size()) / out_ch_; }

  int64_t read_resampled(int16_t* out, int64_t frames) {
    int64_t done = 0;
    for (; done < frames; ++done) {
      const int64_t i = pos_ + done;
      const double src = static_cast<double>(i) * step_;
      const int64_t a0 = static_cast<int64_t>(src);
      fill_to(a0 + 1);
      const int64_t avail_end = win_start_ + win_frames();
      int64_t a = a0, b = a0 + 1;
      if (eof_) {
        const int64_t in_frames = avail_end;
        const int64_t out_frames = (in_frames * kMixRate + rate_ / 2) / rate_;
        if (i >= out_frames || in_frames == 0 || avail_end <= win_start_) break;
        a = std::min(a0, in_frames - 1);
        b = std::min(a + 1, in_frames - 1);
      }
      // Frames before the one in use are not needed again.
      const int64_t drop = std::min(a, avail_end - 1) - win_start_;
      if (drop > 0) {
        window_.erase(window_.begin(), window_.begin() + drop * out_ch_);
        win_start_ += drop;
      }
      const double t = src - static_cast<double>(a);
      for (int c = 0; c < out_ch_; ++c) {
        const double va = window_[static_cast<size_t>((a - win_start_) * out_ch_ + c)];
        const double vb = window_[static_cast<size_t>((b - win_start_) * out_ch_ + c)];
        out[done * out_ch_ + c] = static_cast<int16_t>(std::lround(va + (vb - va) * t));
      }
    }
    return done;
  }

  void end() {
    ended_ = true;
    if (sf_error(sf_.get()) != SF_ERR_NO_ERROR) {
      damage_ = std::string("the decoder stopped at frame ") + std::to_string(pos_) + ": " +
                sf_strerror(sf_.get());
    } else if (expected_ > 0 && pos_ < expected_ - kShortfallFrames) {
      damage_ = "its frames end at " + std::to_string(pos_ * 1000 / kMixRate) + " ms of " +
                std::to_string(expected_ * 1000 / kMixRate) + " ms";
    }
  }

  static constexpr sf_count_t kBlock = 4096;
  static constexpr int64_t kSeekPrerollFrames = kMixRate / 5;
  std::unique_ptr<SNDFILE, SndfileCloser> sf_;
  int in_ch_, out_ch_, rate_;
  double step_;
  int64_t expected_;
  int64_t pos_ = 0;  // output frames from the start of the file
  bool ended_ = false;
  std::string damage_;
  std::vector<int16_t> block_;
  // Resampling: input frames from win_start_ on, out_ch_ samples each.
  std::vector<int16_t> window_;
  int64_t win_start_ = 0;
  bool eof_ = false;
};

bool open_file(const std::filesystem::path& file, std::unique_ptr<SNDFILE, SndfileCloser>& sf,
               SF_INFO& info, std::string& error) {
  info = SF_INFO{};
  sf.reset(sf_open(file.c_str(), SFM_READ, &info));
  if (!sf) {
    error = file.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = file.string() + ": no audio channels";
    return false;
  }
  return true;
}

class FileSource : public SoundSource {
 public:
  FileSource(std::filesystem::path file, int64_t expected)
      : file_(std::move(file)), expected_(expected) {}
  std::unique_ptr<PcmStream> open(int64_t from_frame, std::string& error) const override {
    return open_sound_stream(file_, from_frame, expected_, error);
  }

 private:
  std::filesystem::path file_;
  int64_t expected_;
};

}  // namespace

std::unique_ptr<PcmStream> open_sound_stream(const std::filesystem::path& file, int64_t from_frame,
                                             int64_t expected_frames, std::string& error) {
  std::unique_ptr<SNDFILE, SndfileCloser> sf;
  SF_INFO info;
  if (!open_file(file, sf, info, error)) return nullptr;
  auto stream = std::make_unique<FileStream>(std::move(sf), info, expected_frames);
  if (!stream->seek(from_frame)) {
    error = file.string() + ": cannot seek to frame " + std::to_string(from_frame);
    return nullptr;
  }
  return stream;
}

SoundPtr StreamingSoundLoader::load(std::string_view name, std::string& error) {
  const SoundInfo* info = pack_.sound(name);
  if (!info) {
    error = "no sound named " + std::string(name) + " in the asset pack";
    return nullptr;
  }
  // A FIFO in its place would block the app; a link out of the pack would play anything.
  if (std::string why; !pack_.check_file(info->file, why)) {
    error = info->file.string() + ": " + why;
    return nullptr;
  }
  std::unique_ptr<SNDFILE, SndfileCloser> sf;
  SF_INFO header;
  if (!open_file(info->file, sf, header, error)) return nullptr;
  auto sound = std::make_shared<Sound>();
  sound->name = std::string(name);
  sound->length_ms = info->ms;
  sound->source =
      std::make_shared<FileSource>(info->file, std::llround(info->ms * kMixRate / 1000.0));
  return sound;
}

SoundPtr ManifestLengthSoundLoader::load(std::string_view name, std::string& error) {
  const SoundInfo* info = pack_.sound(name);
  if (!info) {
    error = "no sound named " + std::string(name) + " in the asset pack";
    return nullptr;
  }
  auto sound = std::make_shared<Sound>();
  sound->name = std::string(name);
  sound->length_ms = info->ms;
  return sound;
}

}  // namespace lumisa::platform
