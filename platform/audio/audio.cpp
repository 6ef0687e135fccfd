#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/debug_log.h"
#include "platform/base/trace.h"

// Ordering rule: a channel leaves the live table the moment it is stopped or completes, and a
// completion is delivered only while its channel is still in the table, checked just before its
// handler runs. So a stop (or stop-all) made by any earlier handler in the same pass, or before
// the pass, drops completions that the device had already queued.
//
// A follow-on is held only while the completion of the channel it follows is being delivered: a
// stop-all in that handler leaves it running (the recitation stops everything before each verse),
// the matching play takes it over, and whatever else happens it is silenced when the handler
// returns. A stop of the channel before its completion was handled silences its follow-on too.

namespace lumisa::platform {

struct Channel::State {
  ChannelId id = 0;
  std::string name;
  SoundPtr sound;  // released once the play is over
  double length_ms = 0;
  bool live = true;
  double end_ms = 0;  // where it stopped or ended
  std::function<void()> on_complete;
  std::function<SoundPtr()> follow_on_request;  // asked at the next completion pass
  ChannelId follow_on_id = 0;                   // the device has it queued (or already running)
  SoundPtr follow_on;
  Audio* audio = nullptr;  // cleared when the play is over or the Audio goes away
};

namespace {

constexpr double kFramesPerMs = kMixRate / 1000.0;

class MemoryStream : public PcmStream {
 public:
  MemoryStream(std::shared_ptr<const Pcm> pcm, int64_t from)
      : pcm_(std::move(pcm)), pos_(std::clamp<int64_t>(from, 0, pcm_->frames())) {}
  int channels() const override { return pcm_->channels; }
  int64_t read(int16_t* out, int64_t frames) override {
    const int64_t n = std::clamp<int64_t>(pcm_->frames() - pos_, 0, std::max<int64_t>(frames, 0));
    const size_t ch = static_cast<size_t>(pcm_->channels);
    if (n > 0) {
      std::memcpy(out, pcm_->samples.data() + static_cast<size_t>(pos_) * ch,
                  static_cast<size_t>(n) * ch * sizeof(int16_t));
    }
    pos_ += n;
    return n;
  }

 private:
  std::shared_ptr<const Pcm> pcm_;
  int64_t pos_;
};

class MemorySource : public SoundSource {
 public:
  explicit MemorySource(std::shared_ptr<const Pcm> pcm) : pcm_(std::move(pcm)) {}
  std::unique_ptr<PcmStream> open(int64_t from_frame, std::string&) const override {
    return std::make_unique<MemoryStream>(pcm_, from_frame);
  }

 private:
  std::shared_ptr<const Pcm> pcm_;
};

}  // namespace

SoundPtr sound_from_pcm(std::string name, std::shared_ptr<const Pcm> pcm) {
  auto sound = std::make_shared<Sound>();
  sound->name = std::move(name);
  sound->length_ms = pcm ? pcm->length_ms() : 0;
  if (pcm && pcm->channels > 0) sound->source = std::make_shared<MemorySource>(std::move(pcm));
  return sound;
}

ChannelId Channel::id() const {
  return state_ ? state_->id : 0;
}

double Channel::position() const {
  if (!state_) return 0;
  if (state_->live && state_->audio) return state_->audio->live_position_ms(*state_);
  return state_->end_ms;
}

bool Channel::live() const {
  return state_ && state_->live;
}

void Channel::stop() const {
  if (state_ && state_->live && state_->audio) state_->audio->stop(state_->id);
}

void Channel::on_complete(std::function<void()> handler) const {
  // An idle or finished channel never completes, so there is nothing to keep the handler for.
  if (state_ && state_->live) state_->on_complete = std::move(handler);
}

void Channel::set_follow_on(std::function<SoundPtr()> next) const {
  if (!state_ || !state_->live || !state_->audio) return;
  state_->follow_on_request = std::move(next);
  state_->audio->follow_on_asks_.push_back(state_);
}

const std::string& Channel::sound_name() const {
  static const std::string kNone;
  return state_ ? state_->name : kNone;
}

Audio::Audio(AudioDevice& device, SoundLoader& loader, Trace& trace, DebugLog* log)
    : device_(device), loader_(loader), trace_(trace), log_(log) {}

Audio::~Audio() {
  for (auto& [id, state] : live_) {
    const double at = live_position_ms(*state);
    silence(*state);
    finish(*state, at);
  }
  if (held_) device_.stop(held_->id);
  silence_effect();
}

SoundPtr Audio::sound(std::string_view name, std::string& error) {
  return loader_.load(name, error);
}

Channel Audio::play(const SoundPtr& sound, double from_ms) {
  if (!sound) return Channel();
  if (!std::isfinite(from_ms) || from_ms < 0) from_ms = 0;
  auto state = std::make_shared<Channel::State>();
  state->name = sound->name;
  state->sound = sound;
  state->length_ms = sound->length_ms;
  state->audio = this;
  const bool adopt = held_ && from_ms == 0 && held_->sound->name == sound->name;
  if (adopt) {
    // The voice has been playing since the last one's final frame; this play is that voice.
    state->id = held_->id;
    held_.reset();
  } else {
    drop_held();
    state->id = next_id_++;
  }
  silence_effect();
  live_.emplace(state->id, state);
  trace_.line("sound-play " + sound->name + " " + format_real(from_ms));
  if (adopt) return Channel(state);
  if (from_ms >= sound->length_ms) {
    // Nothing left to play: it ends at once, but its completion still arrives through the
    // completion pass like any other, never inside play().
    state->end_ms = sound->length_ms;
    immediate_.push_back(state->id);
  } else {
    device_.start(state->id, sound, std::llround(from_ms * kFramesPerMs));
  }
  return Channel(state);
}

bool Audio::play_effect(const SoundPtr& sound) {
  if (!sound || !live_.empty() || held_) return false;
  silence_effect();
  effect_id_ = next_id_++;
  device_.start(effect_id_, sound, 0);
  trace_.line("effect " + sound->name);
  return true;
}

void Audio::silence_effect() {
  // Its completion, if the device queued one, finds no live channel and is dropped.
  if (effect_id_ != 0) device_.stop(effect_id_);
  effect_id_ = 0;
}

std::shared_ptr<Channel::State> Audio::find_live(ChannelId id) const {
  const auto it = live_.find(id);
  return it == live_.end() ? nullptr : it->second;
}

double Audio::live_position_ms(const Channel::State& state) const {
  if (std::find(immediate_.begin(), immediate_.end(), state.id) != immediate_.end())
    return state.end_ms;
  const int64_t frames = device_.position_frames(state.id);
  // The device forgets a voice once it has played out; until its completion is handled here the
  // channel stands at its end.
  if (frames < 0) return state.length_ms;
  return std::min(frames / kFramesPerMs, state.length_ms);
}

void Audio::finish(Channel::State& state, double position_ms) {
  state.live = false;
  state.end_ms = position_ms;
  state.audio = nullptr;
  state.sound.reset();
  // The handlers may hold a copy of their own channel; dropping them breaks that cycle.
  state.on_complete = nullptr;
  state.follow_on_request = nullptr;
  state.follow_on_id = 0;
  state.follow_on.reset();
}

void Audio::silence(const Channel::State& state) {
  device_.stop(state.id);
  // The channel may have ended in the device already, its follow-on running in its place.
  if (state.follow_on_id != 0) device_.stop(state.follow_on_id);
}

void Audio::drop_held() {
  if (!held_) return;
  device_.stop(held_->id);
  held_.reset();
}

void Audio::stop(ChannelId id) {
  const auto state = find_live(id);
  if (!state) return;
  const double at = live_position_ms(*state);
  silence(*state);
  live_.erase(id);
  std::erase(immediate_, id);
  finish(*state, at);
  trace_.line("sound-stop " + state->name);
}

void Audio::stop_all() {
  if (held_) {
    // The held follow-on is spared: the play that comes next may take it over.
    for (auto& [id, state] : live_) silence(*state);
  } else {
    device_.stop_all();
  }
  for (auto& [id, state] : live_) finish(*state, live_position_ms(*state));
  live_.clear();
  immediate_.clear();
  trace_.line("sound-stop-all");
}

double Audio::position_ms(ChannelId id) const {
  const auto state = find_live(id);
  return state ? live_position_ms(*state) : 0;
}

void Audio::set_on_complete(ChannelId id, std::function<void()> handler) {
  if (const auto state = find_live(id)) state->on_complete = std::move(handler);
}

const std::string& Audio::sound_name(ChannelId id) const {
  const auto it = live_.find(id);
  return it == live_.end() ? no_name_ : it->second->name;
}

void Audio::ask_follow_ons() {
  std::vector<std::weak_ptr<Channel::State>> asks;
  asks.swap(follow_on_asks_);
  for (const auto& weak : asks) {
    const auto state = weak.lock();
    if (!state || !state->live || !state->follow_on_request) continue;
    auto request = std::move(state->follow_on_request);
    state->follow_on_request = nullptr;
    SoundPtr next = request();
    // Asking may have stopped it; one that starts at its end is never in the device.
    if (!next || !state->live || live_.count(state->id) == 0) continue;
    if (std::find(immediate_.begin(), immediate_.end(), state->id) != immediate_.end()) continue;
    const ChannelId next_id = next_id_++;
    if (device_.set_follow_on(state->id, next_id, next)) {
      state->follow_on_id = next_id;
      state->follow_on = std::move(next);
    }
  }
}

void Audio::dispatch_completions(const std::function<void(const std::function<void()>&)>& deliver) {
  ask_follow_ons();
  // Plays started at their end by the handlers run below complete at the next pass, not this one.
  std::vector<DeviceCompletion> ended;
  for (ChannelId id : immediate_) ended.emplace_back(id);
  immediate_.clear();
  for (DeviceCompletion& c : device_.take_completions()) ended.push_back(std::move(c));
  for (const DeviceCompletion& c : ended) {
    const auto state = find_live(c.id);
    if (!state) continue;  // stopped after the device queued it
    live_.erase(c.id);
    if (!c.damage.empty() && log_) log_->write("sound " + state->name + " is damaged: " + c.damage);
    if (state->follow_on_id != 0) held_ = Held{state->follow_on_id, state->follow_on};
    auto handler = std::move(state->on_complete);
    finish(*state, state->length_ms);
    deliver([&] {
      trace_.line("sound-complete " + state->name);
      if (handler) handler();
    });
    drop_held();
  }
}

}  // namespace lumisa::platform
