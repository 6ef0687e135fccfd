#include "platform/audio/voice_decoder.h"

#include <algorithm>

namespace lumisa::platform {

namespace {

// Frames asked of a stream at once.
constexpr size_t kBlockFrames = 1024;

}  // namespace

VoiceFeed::VoiceFeed(std::unique_ptr<PcmStream> stream, size_t ring_frames)
    : stream_(std::move(stream)), ring_(ring_frames) {
  const auto channels = static_cast<size_t>(std::max(stream_->channels(), 1));
  pcm_.resize(kBlockFrames * channels);
  stereo_.resize(kBlockFrames * 2);
}

int64_t VoiceFeed::fill(size_t frames) {
  if (!stream_) return 0;
  const int channels = std::max(stream_->channels(), 1);
  int64_t total = 0;
  for (size_t left = std::min(frames, ring_.space()); left > 0;) {
    const auto want = static_cast<int64_t>(std::min(left, kBlockFrames));
    const int64_t got = std::clamp<int64_t>(stream_->read(pcm_.data(), want), 0, want);
    // Mono goes to both sides; of anything wider only the first two channels are heard. A sample
    // divided by 32768 is exact in a float, and the callback gets the same integer back.
    for (int64_t i = 0; i < got; ++i) {
      const int16_t* frame = pcm_.data() + i * channels;
      stereo_[2 * i] = frame[0] / 32768.0f;
      stereo_[2 * i + 1] = frame[channels > 1 ? 1 : 0] / 32768.0f;
    }
    ring_.write(stereo_.data(), static_cast<size_t>(got));
    total += got;
    left -= static_cast<size_t>(got);
    if (got < want) {
      damage_ = stream_->damage();
      stream_.reset();  // the file is closed here, off the audio thread
      ring_.finish();
      break;
    }
  }
  return total;
}

std::shared_ptr<VoiceFeed> VoiceDecoder::prepare(std::unique_ptr<PcmStream> stream) {
  if (!stream) return nullptr;
  auto feed = std::make_shared<VoiceFeed>(std::move(stream), kRingFrames);
  feed->fill(kPrefillFrames);
  std::lock_guard lock(feeds_mutex_);
  std::erase_if(feeds_, [](const std::weak_ptr<VoiceFeed>& f) { return f.expired(); });
  feeds_.push_back(feed);
  return feed;
}

int64_t VoiceDecoder::decode() {
  std::lock_guard one(decoding_);
  {
    std::lock_guard lock(feeds_mutex_);
    std::erase_if(feeds_, [this](const std::weak_ptr<VoiceFeed>& f) {
      auto feed = f.lock();
      // Released, let go, or decoded to its end.
      if (!feed || feed->let_go_.load(std::memory_order_relaxed) || feed->ring().finished())
        return true;
      walk_.push_back(std::move(feed));
      return false;
    });
  }
  int64_t total = 0;
  for (const auto& feed : walk_) total += feed->fill(kRingFrames);
  walk_.clear();  // a feed the mixer has let go meanwhile is released here
  return total;
}

}  // namespace lumisa::platform
