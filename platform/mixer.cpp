#include "platform/mixer.h"

#include <algorithm>
#include <limits>

namespace lumisa::platform {

void Mixer::retire(Voice& v) {
  if (v.stream) finished_.push_back(std::move(v.stream));
  if (v.next) finished_.push_back(std::move(v.next));
}

void Mixer::start(ChannelId id, std::unique_ptr<PcmStream> stream, int64_t from_frame) {
  drop_stopping();
  const int64_t pos = std::max<int64_t>(from_frame, 0);
  for (auto& v : voices_) {
    if (v.id == id) {
      retire(v);
      v = Voice{id, std::move(stream), pos, 0, nullptr};
      return;
    }
  }
  voices_.push_back(Voice{id, std::move(stream), pos, 0, nullptr});
}

bool Mixer::set_follow_on(ChannelId id, ChannelId next_id, std::unique_ptr<PcmStream> next) {
  for (auto& v : voices_) {
    if (v.id != id || v.stopping) continue;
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
    retire(v);
    return true;
  });
}

void Mixer::stop_all() {
  for (auto& v : voices_) retire(v);
  voices_.clear();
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
}

int64_t Mixer::position(ChannelId id) const {
  for (const auto& v : voices_) {
    if (v.id == id && !v.stopping) return v.pos;
  }
  return -1;
}

std::vector<std::unique_ptr<PcmStream>> Mixer::take_finished() {
  std::vector<std::unique_ptr<PcmStream>> out;
  out.swap(finished_);
  return out;
}

std::vector<DeviceCompletion> Mixer::mix(int16_t* out, int frames) {
  std::vector<DeviceCompletion> ended;
  if (frames < 0) frames = 0;
  acc_.assign(static_cast<size_t>(frames) * 2, 0);
  int32_t* acc = acc_.data();
  for (auto& v : voices_) {
    int64_t done = 0;
    while (v.stream && done < frames) {
      const int64_t want = frames - done;
      const int ch = std::max(v.stream->channels(), 1);
      scratch_.resize(static_cast<size_t>(want) * static_cast<size_t>(ch));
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
      if (n == want) break;   // more may follow in the next buffer
      if (v.stopping) break;  // stopped: it never completes, and nothing follows it
      // The stream has ended here; its follow-on, if any, goes on from the next frame.
      ended.emplace_back(v.id, v.stream->damage());
      finished_.push_back(std::move(v.stream));
      if (!v.next) break;
      v.id = v.next_id;
      v.stream = std::move(v.next);
      v.pos = 0;
      v.next_id = 0;
    }
  }
  for (auto& v : voices_) {
    if (v.stopping) retire(v);
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.stream; });
  constexpr int32_t lo = std::numeric_limits<int16_t>::min();
  constexpr int32_t hi = std::numeric_limits<int16_t>::max();
  for (size_t i = 0, n = acc_.size(); i < n; ++i)
    out[i] = static_cast<int16_t>(std::clamp(acc[i], lo, hi));
  return ended;
}

}  // namespace lumisa::platform
