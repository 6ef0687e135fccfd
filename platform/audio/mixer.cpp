#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumisa::platform {

Mixer::Mixer() {
  voices_.reserve(kMaxVoices);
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
  drop_stopping();
  const int64_t pos = std::max<int64_t>(from_frame, 0);
  for (auto& v : voices_) {
    if (v.id == id) {
      retire(v);
      v = Voice{id, std::move(feed), pos, 0, nullptr};
      return;
    }
  }
  if (voices_.size() >= kMaxVoices) {
    completions_.emplace_back(id);
    put_aside(std::move(feed));
    return;
  }
  voices_.push_back(Voice{id, std::move(feed), pos, 0, nullptr});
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

void Mixer::stop_soon(ChannelId id) {
  for (auto& v : voices_) {
    if (v.id == id) v.stopping = true;
  }
}

void Mixer::stop_all_soon() {
  for (auto& v : voices_) v.stopping = true;
}

void Mixer::drop_stopping() {
  std::erase_if(voices_, [&](Voice& v) {
    if (!v.stopping) return false;
    retire(v);
    return true;
  });
  counted();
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
  // Stopped voices have now been heard to the end of this buffer.
  for (auto& v : voices_) {
    if (!v.stopping) continue;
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
      SampleRing& ring = v.feed->ring();
      // Seen before the read: once finished, what the read finds is all there is.
      const bool finished = ring.finished();
      int32_t* dst = acc + 2 * done;
      const auto n = static_cast<int64_t>(
          ring.read(static_cast<size_t>(frames - done), [&dst](const float* src, size_t count) {
            for (size_t i = 0; i < 2 * count; ++i)
              dst[i] += static_cast<int32_t>(src[i] * 32768.0f);
            dst += 2 * count;
          }));
      v.pos += n;
      done += n;
      if (done == frames) break;  // more may follow
      if (!finished) {
        if (ring.finished()) continue;  // it ended as it was read: the next read tells
        // The decoder is behind: silence for the rest of this buffer, the voice standing where
        // it ran dry.
        short_of_samples_ = true;
        underrun_frames_.fetch_add(static_cast<uint64_t>(frames - done), std::memory_order_relaxed);
        break;
      }
      if (v.stopping) break;  // stopped: it never completes, and nothing follows it
      // The stream has ended here; its follow-on, if any, goes on from the next frame.
      if (!hand_back(v.id, true, v.feed)) break;
      ++ended;
      if (!v.next) break;
      v.id = v.next_id;
      v.feed = std::move(v.next);
      v.pos = 0;
      v.next_id = 0;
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

void Mixer::set_gain(double gain) {
  gain_.store(std::clamp(gain, 0.0, 1.0), std::memory_order_relaxed);
}

}  // namespace lumisa::platform
