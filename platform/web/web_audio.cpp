/*
 * Plays the pack's sounds in the browser, which decodes them while the game goes on. The loader
 * sends checked file bytes to the page and hands out a Sound at once; the samples arrive later
 * through the exported callbacks, in a state shared by the loader and the sound's source. The
 * device holds back starts whose samples are still due and lets them into the mixer from
 * take_completions, which therefore has to be called regularly. The page pulls the mixed audio;
 * while it is not running, keep_time mixes unheard instead.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <iterator>

// slice copies the bytes out of the wasm heap, so the caller's buffer need only last for the call.
EM_JS(void, lumisa_web_decode_sound, (void* loader, int request, const void* bytes, int size),
      { Module["lumisa"].decodeSound(loader, request, HEAPU8.slice(bytes, bytes + size).buffer); });
EM_JS(void, lumisa_web_open_audio, (void* device), { Module["lumisa"].openAudio(device); });
EM_JS(int, lumisa_web_audio_running, (), { return Module["lumisa"].audioRunning(); });

extern "C" {
// frames comes as a double, JavaScript's own number type, which holds whole counts exactly up to
// 2^53.
EMSCRIPTEN_KEEPALIVE void lumisa_web_sound_decoded(void* loader, int request, int channels,
                                                   double frames, const int16_t* samples) {
  static_cast<lumisa::platform::web::WebSoundLoader*>(loader)->decoded(
      request, channels, static_cast<int64_t>(frames), samples);
}
EMSCRIPTEN_KEEPALIVE void lumisa_web_sound_failed(void* loader, int request, const char* why) {
  static_cast<lumisa::platform::web::WebSoundLoader*>(loader)->failed(request, why);
}
EMSCRIPTEN_KEEPALIVE void lumisa_web_mix(void* device, int16_t* out, int frames) {
  static_cast<lumisa::platform::web::WebAudioDevice*>(device)->mix(out, frames);
}
EMSCRIPTEN_KEEPALIVE void lumisa_web_decode_ahead(void* device) {
  static_cast<lumisa::platform::web::WebAudioDevice*>(device)->decode_ahead();
}
}

namespace lumisa::platform::web {

namespace {

// Keeps the loader's request and hands the mixer its samples once they are there.
class BrowserSource : public SoundSource {
 public:
  explicit BrowserSource(std::shared_ptr<BrowserDecoded> state) : state_(std::move(state)) {}
  // Once the samples are there, this passes on to their own source. Before that, or after a
  // failure, it gives null and says which of the two it was.
  std::unique_ptr<PcmStream> open(int64_t from_frame, std::string& error) const override {
    if (state_->decoded) return state_->decoded->source->open(from_frame, error);
    error = state_->error.empty() ? state_->name + ": not decoded yet" : state_->error;
    return nullptr;
  }
  const BrowserDecoded& state() const { return *state_; }

 private:
  std::shared_ptr<BrowserDecoded> state_;
};

// True when there is nothing to wait for, which includes no sound at all, a source of another kind
// and a request that is done.
bool ready(const SoundPtr& sound) {
  if (!sound || !sound->source) return true;
  const auto* browser = dynamic_cast<const BrowserSource*>(sound->source.get());
  return !browser || browser->state().done();
}

}  // namespace

// Gives the one state shared by all who ask for this name while sounds_ holds it. The pack must
// know the name, as info is used unchecked; the callers see to that. A file that fails the pack's
// checks keeps its entry and its error, and is not read again while that entry stays.
std::shared_ptr<BrowserDecoded> WebSoundLoader::request(const std::string& name) {
  if (auto it = sounds_.find(name); it != sounds_.end()) return it->second;
  auto state = std::make_shared<BrowserDecoded>();
  state->name = name;
  sounds_[name] = state;
  // Read whole and held against the pack's index before the browser decodes it.
  const SoundInfo* info = pack_.sound(name);
  std::string bytes;
  if (!pack_.check_file(info->file, state->error)) {
    state->error = info->file.string() + ": " + state->error;
    return state;
  }
  std::ifstream in(info->file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (!pack_.verify(info->file, bytes, state->error)) return state;
  const int id = next_request_++;
  // Entered before the page is called, so that the answer finds its request however soon it comes.
  in_flight_[id] = state;
  lumisa_web_decode_sound(this, id, bytes.data(), static_cast<int>(bytes.size()));
  return state;
}

SoundPtr WebSoundLoader::load(std::string_view name, std::string& error) {
  const SoundInfo* info = pack_.sound(name);
  if (!info) {
    error = "no sound " + std::string(name) + " in the pack";
    return nullptr;
  }
  const std::string group = kept(name) ? std::string() : groups_.group_of(name);
  if (!group.empty() && group != group_) {
    // A new group: the one before is let go (what still plays keeps its own samples), and every
    // sound of this one is decoded now, so that the ones after this one are ready when due.
    group_ = group;
    // A count of one means that sounds_ alone holds the state. One still being decoded is also in
    // in_flight_, and one handed out is held by its source, so both stay until a later change of
    // group.
    std::erase_if(sounds_, [this](const auto& entry) {
      return !kept(entry.first) && entry.second.use_count() == 1;
    });
    for (const std::string& other : pack_.sound_names())
      if (!kept(other) && groups_.group_of(other) == group) request(other);
  }
  auto state = request(std::string(name));
  auto sound = std::make_shared<Sound>();
  sound->name = std::string(name);
  sound->length_ms = info->ms;
  sound->source = std::make_shared<BrowserSource>(state);
  return sound;
}

void WebSoundLoader::decoded(int request, int channels, int64_t frames, const int16_t* samples) {
  const auto it = in_flight_.find(request);
  if (it == in_flight_.end()) return;
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = channels;
  // Samples are interleaved, so 480 stereo frames are 960 values. They are copied, as the page's
  // buffer is not kept.
  pcm->samples.assign(samples, samples + frames * channels);
  it->second->decoded = sound_from_pcm(it->second->name, std::move(pcm));
  in_flight_.erase(it);
}

void WebSoundLoader::failed(int request, const std::string& why) {
  const auto it = in_flight_.find(request);
  if (it == in_flight_.end()) return;
  it->second->error = it->second->name + ": " + why;
  // Asked for again later, it is read and decoded again.
  sounds_.erase(it->second->name);
  // This goes last: the name used above belongs to the state that this entry holds.
  in_flight_.erase(it);
}

WebSoundLoader::WebSoundLoader(const AssetPack& pack, DecodingGroups groups)
    : pack_(pack), groups_(std::move(groups)) {
  for (const std::string& name : groups_.kept)
    if (pack_.sound(name)) request(name);
}

bool WebSoundLoader::kept(std::string_view name) const {
  return std::find(groups_.kept.begin(), groups_.kept.end(), name) != groups_.kept.end();
}

size_t WebSoundLoader::decoded_sounds() const {
  return static_cast<size_t>(std::count_if(sounds_.begin(), sounds_.end(),
                                           [](const auto& e) { return e.second->decoded; }));
}

WebAudioDevice::WebAudioDevice(std::function<double()> now_ms) : now_ms_(std::move(now_ms)) {
  lumisa_web_open_audio(this);
}

bool WebAudioDevice::open_into_mixer(ChannelId id, const SoundPtr& sound, int64_t from) {
  std::string error;
  std::unique_ptr<PcmStream> stream =
      sound && sound->source ? sound->source->open(from, error) : nullptr;
  if (!stream) {
    completions_.emplace_back(id, error.empty() ? std::string() : "cannot be opened: " + error);
    return false;
  }
  mixer_.start(id, std::move(stream), from);
  return true;
}

void WebAudioDevice::start(ChannelId id, const SoundPtr& sound, int64_t from_frame) {
  if (ready(sound)) {
    open_into_mixer(id, sound, from_frame);
    mixer_.take_finished();
    return;
  }
  waiting_.push_back(Waiting{id, sound, from_frame, 0, nullptr});
}

bool WebAudioDevice::set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) {
  // A follow-on not decoded yet is left to its own play, which waits for it.
  if (!ready(sound) || !sound || !sound->source) return false;
  // The mixer has not been given a waiting channel yet, so the follow-on is parked beside it and
  // admit attaches it once the channel has started.
  for (Waiting& w : waiting_) {
    if (w.id == id) {
      w.next_id = next;
      w.next = sound;
      return true;
    }
  }
  std::string error;
  std::unique_ptr<PcmStream> stream = sound->source->open(0, error);
  if (!stream) return false;
  return mixer_.set_follow_on(id, next, std::move(stream));
}

void WebAudioDevice::stop(ChannelId id) {
  std::erase_if(waiting_, [id](const Waiting& w) { return w.id == id; });
  mixer_.stop_soon(id);
}

void WebAudioDevice::stop_all() {
  waiting_.clear();
  mixer_.stop_all_soon();
}

int64_t WebAudioDevice::position_frames(ChannelId id) const {
  for (const Waiting& w : waiting_)
    if (w.id == id) return w.from;
  return mixer_.position(id);
}

// Starts the waiting sounds that are ready, in the order they were asked for. Erasing moves the
// next one into place i, so i advances only past those left waiting. One that is done but cannot
// be opened ends as a completion with its error.
void WebAudioDevice::admit() {
  for (size_t i = 0; i < waiting_.size();) {
    if (!ready(waiting_[i].sound)) {
      ++i;
      continue;
    }
    Waiting w = std::move(waiting_[i]);
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
    if (open_into_mixer(w.id, w.sound, w.from) && w.next) {
      std::string error;
      if (auto stream = w.next->source->open(0, error))
        mixer_.set_follow_on(w.id, w.next_id, std::move(stream));
    }
  }
}

// The order matters: keep_time runs before admit, so that a sound let in now is not moved on by
// time that passed before it started, and decode_ahead follows, so that it is decoded in this same
// call.
std::vector<DeviceCompletion> WebAudioDevice::take_completions() {
  keep_time();
  admit();
  decode_ahead();
  mixer_.take_finished();
  std::vector<DeviceCompletion> out;
  out.swap(completions_);
  for (DeviceCompletion& c : mixer_.take_completions()) out.push_back(std::move(c));
  return out;
}

void WebAudioDevice::keep_time() {
  if (lumisa_web_audio_running()) {
    silent_to_ms_ = -1;
    return;
  }
  const double now = now_ms_();
  if (silent_to_ms_ < 0) silent_to_ms_ = now;
  // Whole frames, so that no time is lost between calls; at most a second at once (a page that
  // was hidden does not race through what it missed).
  const double frames = std::floor((now - silent_to_ms_) * kMixRate / 1000);
  if (frames <= 0) return;
  // Beyond a second the clock jumps to now and the rest is dropped, to match the cap in the loop
  // below.
  silent_to_ms_ = frames > kMixRate ? now : silent_to_ms_ + frames * 1000 / kMixRate;
  // In steps the rings hold, decoded on between them.
  constexpr int kStep = static_cast<int>(VoiceDecoder::kRingFrames / 2);
  unheard_.resize(static_cast<size_t>(kStep) * 2);
  for (int left = static_cast<int>(std::min<double>(frames, kMixRate)); left > 0; left -= kStep) {
    mixer_.decode();
    mixer_.mix(unheard_.data(), std::min(left, kStep));
  }
}

void WebAudioDevice::mix(int16_t* out, int frames) {
  mixer_.mix(out, frames);
}

}  // namespace lumisa::platform::web
