#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumisa::platform {

Mixer::Mixer() {
  voices_.reserve(2 * kMaxVoices);
  acc_.resize(static_cast<size_t>(kChunkFrames) * 2);
  finished_.reserve(2 * kMaxVoices);
}

void Mixer::put_aside(std::shared_ptr<VoiceFeed>&& feed) {
  if (!feed) return;
  feed->let_go();
  finished_.push_back(std::move(feed));
}

void Mixer::retire(Voice& v) {
  put_aside(std::move(v.feed));
  put_aside(std::move(v.next));
}

void Mixer::collect() {
  HandedBack back;
  while (back_.pop(back)) {
    if (back.ended) completions_.emplace_back(back.id, back.feed ? back.feed->damage() : "");
    put_aside(std::move(back.feed));
  }
}

bool Mixer::hand_back(ChannelId id, bool ended, std::shared_ptr<VoiceFeed>& feed) {
  HandedBack back{id, ended, std::move(feed)};
  if (back_.push(back)) return true;
  feed = std::move(back.feed);  // no room (it always has some): tried again next buffer
  return false;
}

void Mixer::start(ChannelId id, std::shared_ptr<VoiceFeed> feed, int64_t from_frame) {
  collect();
  size_t playing = 0;
  for (auto& v : voices_) {
    if (v.id == id) begin_fade_out(v);
    if (!v.stopping) ++playing;
  }
  if (playing >= kMaxVoices) {
    completions_.emplace_back(id);
    put_aside(std::move(feed));
    return;
  }
  if (voices_.size() >= 2 * kMaxVoices) {
    // More cuts than there is room for fading, with no buffer mixed between them: the oldest
    // fade ends at once.
    const auto oldest =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.stopping; });
    retire(*oldest);
    voices_.erase(oldest);
  }
  Voice v;
  v.id = id;
  v.feed = std::move(feed);
  v.pos = std::max<int64_t>(from_frame, 0);
  // Started inside its sound, it would start on whatever sample stands there.
  v.fade_in = v.pos > 0 ? kFadeFrames : 0;
  voices_.push_back(std::move(v));
  counted();
}

bool Mixer::set_follow_on(ChannelId id, ChannelId next_id, std::shared_ptr<VoiceFeed> next) {
  collect();
  for (auto& v : voices_) {
    if (v.id != id || v.stopping || !v.feed) continue;
    put_aside(std::move(v.next));
    v.next_id = next_id;
    v.next = std::move(next);
    return true;
  }
  put_aside(std::move(next));
  return false;
}

void Mixer::stop(ChannelId id) {
  std::erase_if(voices_, [&](Voice& v) {
    if (v.id != id) return false;
    retire(v);
    return true;
  });
  counted();
}

void Mixer::stop_all() {
  for (auto& v : voices_) retire(v);
  voices_.clear();
  counted();
}

void Mixer::begin_fade_out(Voice& v) {
  if (v.stopping) return;  // already fading: it goes on from where it is
  v.stopping = true;
  v.fade_out = kFadeFrames;
}

void Mixer::stop_soon(ChannelId id) {
  for (auto& v : voices_) {
    if (v.id == id) begin_fade_out(v);
  }
}

void Mixer::stop_all_soon() {
  for (auto& v : voices_) begin_fade_out(v);
}

int64_t Mixer::position(ChannelId id) const {
  for (const auto& v : voices_) {
    if (v.id == id && !v.stopping) return v.pos;
  }
  return -1;
}

bool Mixer::wants_decoding() const {
  const auto low = [](const std::shared_ptr<VoiceFeed>& feed) {
    if (!feed) return false;
    SampleRing& ring = feed->ring();
    return !ring.finished() && ring.available() <= ring.capacity() / 2;
  };
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return !v.silent && (low(v.feed) || low(v.next)); });
}

std::vector<DeviceCompletion> Mixer::take_completions() {
  collect();
  std::vector<DeviceCompletion> out;
  out.swap(completions_);
  return out;
}

std::vector<std::shared_ptr<VoiceFeed>> Mixer::take_finished() {
  collect();
  std::vector<std::shared_ptr<VoiceFeed>> out;
  out.swap(finished_);
  return out;
}

int Mixer::mix(int16_t* out, int frames) {
  int ended = 0;
  short_of_samples_ = false;
  for (int at = 0; at < frames; at += kChunkFrames)
    ended += mix_chunk(out + 2 * static_cast<ptrdiff_t>(at), std::min(kChunkFrames, frames - at));
  // Stopped voices whose fade is over (or whose sound ran out during it) are done with.
  for (auto& v : voices_) {
    if (!v.stopping || v.fade_out > 0) continue;
    v.silent = true;
    if (v.feed) hand_back(v.id, false, v.feed);
    if (v.next) hand_back(v.id, false, v.next);
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.feed && !v.next; });
  counted();
  if (short_of_samples_) underrun_buffers_.fetch_add(1, std::memory_order_relaxed);
  return ended;
}

int Mixer::mix_chunk(int16_t* out, int frames) {
  int ended = 0;
  std::fill_n(acc_.begin(), static_cast<size_t>(frames) * 2, 0);
  int32_t* acc = acc_.data();
  for (auto& v : voices_) {
    if (v.silent) continue;
    int64_t done = 0;
    while (v.feed && done < frames) {
      if (v.stopping && v.fade_out == 0) break;  // faded out
      SampleRing& ring = v.feed->ring();
      // Seen before the read: once finished, what the read finds is all there is.
      const bool finished = ring.finished();
      int32_t* dst = acc + 2 * done;
      int64_t n = 0;
      if (v.stopping || v.fade_in > 0) {
        n = read_fading(v, dst, frames - done);
      } else {
        n = static_cast<int64_t>(
            ring.read(static_cast<size_t>(frames - done), [&dst](const float* src, size_t count) {
              for (size_t i = 0; i < 2 * count; ++i)
                dst[i] += static_cast<int32_t>(src[i] * 32768.0f);
              dst += 2 * count;
            }));
      }
      v.pos += n;
      done += n;
      if (done == frames) break;  // more may follow
      if (v.stopping && v.fade_out == 0) break;
      if (!finished) {
        if (ring.finished()) continue;  // it ended as it was read: the next read tells
        // The decoder is behind: silence for the rest of this buffer, the voice standing where
        // it ran dry.
        short_of_samples_ = true;
        underrun_frames_.fetch_add(static_cast<uint64_t>(frames - done), std::memory_order_relaxed);
        break;
      }
      if (v.stopping) {  // stopped: it never completes, and nothing follows it
        v.fade_out = 0;
        break;
      }
      // The stream has ended here; its follow-on, if any, goes on from the next frame.
      if (!hand_back(v.id, true, v.feed)) break;
      ++ended;
      if (!v.next) break;
      v.id = v.next_id;
      v.feed = std::move(v.next);
      v.pos = 0;
      v.next_id = 0;
      v.fade_in = 0;  // a join is heard exactly as recorded
    }
  }
  constexpr int32_t lo = std::numeric_limits<int16_t>::min();
  constexpr int32_t hi = std::numeric_limits<int16_t>::max();
  // The sound level in 1/1024ths, so that the loop stays in whole numbers; 1024 leaves the mix
  // exactly as it was.
  const auto gain = static_cast<int32_t>(std::lround(gain_.load(std::memory_order_relaxed) * 1024));
  for (size_t i = 0, n = static_cast<size_t>(frames) * 2; i < n; ++i) {
    const int32_t level =
        gain == 1024 ? acc[i] : static_cast<int32_t>((int64_t{acc[i]} * gain) / 1024);
    out[i] = static_cast<int16_t>(std::clamp(level, lo, hi));
  }
  return ended;
}

int64_t Mixer::read_fading(Voice& v, int32_t* dst, int64_t frames) {
  const int64_t limit = v.stopping ? std::min<int64_t>(frames, v.fade_out) : frames;
  constexpr int64_t kSteps = kFadeFrames;
  // In whole numbers, so that a level falls by exactly 1/kFadeFrames of itself each frame: the
  // first frame after a stop at (kFadeFrames - 1) / kFadeFrames, the last at 0; a fade-in from
  // 1 / kFadeFrames up to the full level.
  return static_cast<int64_t>(
      v.feed->ring().read(static_cast<size_t>(limit), [&](const float* src, size_t count) {
        for (size_t f = 0; f < count; ++f, dst += 2) {
          int64_t num = kSteps, den = kSteps;
          if (v.fade_in > 0) num = kSteps - v.fade_in-- + 1;
          if (v.stopping) {
            num *= --v.fade_out;
            den *= kSteps;
          }
          for (size_t c = 0; c < 2; ++c) {
            const auto sample = static_cast<int64_t>(src[2 * f + c] * 32768.0f);
            dst[c] += static_cast<int32_t>(sample * num / den);
          }
        }
      }));
}

void Mixer::set_gain(double gain) {
  gain_.store(std::clamp(gain, 0.0, 1.0), std::memory_order_relaxed);
}

}  // namespace lumisa::platform
