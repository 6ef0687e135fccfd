#include "platform/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumisa::platform {

// The widest stream the mixer reads: the sound decoders keep at most two channels, but a stream
// made some other way may say more, and only its first two are heard.
constexpr size_t kMaxStreamChannels = 8;

Mixer::Mixer() {
  voices_.reserve(kMaxVoices);
  acc_.resize(static_cast<size_t>(kChunkFrames) * 2);
  scratch_.resize(static_cast<size_t>(kChunkFrames) * kMaxStreamChannels);
  finished_.reserve(2 * kMaxVoices);
}

void Mixer::retire(Voice& v) {
  if (v.stream) finished_.push_back(std::move(v.stream));
  if (v.next) finished_.push_back(std::move(v.next));
}

void Mixer::collect() {
  HandedBack back;
  while (back_.pop(back)) {
    if (back.ended) completions_.emplace_back(back.id, back.stream ? back.stream->damage() : "");
    if (back.stream) finished_.push_back(std::move(back.stream));
  }
}

bool Mixer::hand_back(ChannelId id, bool ended, std::unique_ptr<PcmStream>& stream) {
  HandedBack back{id, ended, std::move(stream)};
  if (back_.push(back)) return true;
  stream = std::move(back.stream);  // no room (it always has some): tried again next buffer
  return false;
}

void Mixer::start(ChannelId id, std::unique_ptr<PcmStream> stream, int64_t from_frame) {
  collect();
  drop_stopping();
  const int64_t pos = std::max<int64_t>(from_frame, 0);
  for (auto& v : voices_) {
    if (v.id == id) {
      retire(v);
      v = Voice{id, std::move(stream), pos, 0, nullptr};
      return;
    }
  }
  if (voices_.size() >= kMaxVoices) {
    completions_.emplace_back(id);
    if (stream) finished_.push_back(std::move(stream));
    return;
  }
  voices_.push_back(Voice{id, std::move(stream), pos, 0, nullptr});
  counted();
}

bool Mixer::set_follow_on(ChannelId id, ChannelId next_id, std::unique_ptr<PcmStream> next) {
  collect();
  for (auto& v : voices_) {
    if (v.id != id || v.stopping || !v.stream) continue;
    if (v.next) finished_.push_back(std::move(v.next));
    v.next_id = next_id;
    v.next = std::move(next);
    return true;
  }
  if (next) finished_.push_back(std::move(next));
  return false;
}

void Mixer::stop(ChannelId id) {
  std::erase_if(voices_, [&](Voice& v) {
    if (v.id != id) return false;
    // Retired inside the predicate, while the voice still exists, so that both feeds reach
    // finished_ before the erase.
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
    // A stopping voice already counts as gone, though it may still be heard.
    if (v.id == id && !v.stopping) return v.pos;
  }
  return -1;
}

std::vector<DeviceCompletion> Mixer::take_completions() {
  collect();
  std::vector<DeviceCompletion> out;
  out.swap(completions_);
  return out;
}

std::vector<std::unique_ptr<PcmStream>> Mixer::take_finished() {
  collect();
  std::vector<std::unique_ptr<PcmStream>> out;
  out.swap(finished_);
  return out;
}

int Mixer::mix(int16_t* out, int frames) {
  int ended = 0;
  for (int at = 0; at < frames; at += kChunkFrames)
    ended += mix_chunk(out + 2 * static_cast<ptrdiff_t>(at), std::min(kChunkFrames, frames - at));
  // Stopped voices have now been heard to the end of this buffer.
  for (auto& v : voices_) {
    if (!v.stopping) continue;
    v.silent = true;
    if (v.stream) hand_back(v.id, false, v.stream);
    if (v.next) hand_back(v.id, false, v.next);
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.stream && !v.next; });
  counted();
  return ended;
}

int Mixer::mix_chunk(int16_t* out, int frames) {
  int ended = 0;
  std::fill_n(acc_.begin(), static_cast<size_t>(frames) * 2, 0);
  int32_t* acc = acc_.data();
  for (auto& v : voices_) {
    if (v.silent) continue;
    int64_t done = 0;
    while (v.stream && done < frames) {
      const int ch = std::max(v.stream->channels(), 1);
      const int64_t room = static_cast<int64_t>(scratch_.size()) / ch;
      if (room == 0) break;  // no sound has that many channels
      const int64_t want = std::min<int64_t>(frames - done, room);
      const int64_t n = std::clamp<int64_t>(v.stream->read(scratch_.data(), want), 0, want);
      const int16_t* src = scratch_.data();
      int32_t* dst = acc + 2 * done;
      if (ch == 1) {
        for (int64_t i = 0; i < n; ++i) {
          dst[2 * i] += src[i];
          dst[2 * i + 1] += src[i];
        }
      } else {
        // Stereo (and, should one arrive, the first two channels of anything wider).
        for (int64_t i = 0; i < n; ++i) {
          dst[2 * i] += src[i * ch];
          dst[2 * i + 1] += src[i * ch + 1];
        }
      }
      v.pos += n;
      done += n;
      if (n == want) continue;  // more may follow
      if (v.stopping) break;    // stopped: it never completes, and nothing follows it
      // The stream has ended here; its follow-on, if any, goes on from the next frame.
      if (!hand_back(v.id, true, v.stream)) break;
      ++ended;
      if (!v.next) break;
      v.id = v.next_id;
      v.stream = std::move(v.next);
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
