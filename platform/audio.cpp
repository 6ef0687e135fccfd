#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/trace.h"

// Ordering rule: a channel leaves the live table the moment it is stopped or completes, and a
// completion is delivered only while its channel is still in the table, checked just before its
// handler runs. So a stop (or stop-all) made by any earlier handler in the same pass, or before
// the pass, drops completions that the device had already queued.

namespace lumisa::platform {

struct Channel::State {
  ChannelId id = 0;
  std::string name;
  SoundPtr sound;  // released once the play is over
  double length_ms = 0;
  bool live = true;
  double end_ms = 0;  // where it stopped or ended
  std::function<void()> on_complete;
  Audio* audio = nullptr;  // cleared when the play is over or the Audio goes away
};

namespace {

constexpr double kFramesPerMs = kMixRate / 1000.0;

}  // namespace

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

const std::string& Channel::sound_name() const {
  static const std::string kNone;
  return state_ ? state_->name : kNone;
}

Audio::Audio(AudioDevice& device, SoundLoader& loader, Trace& trace)
    : device_(device), loader_(loader), trace_(trace) {}

Audio::~Audio() {
  for (auto& [id, state] : live_) {
    const double at = live_position_ms(*state);
    device_.stop(id);
    finish(*state, at);
  }
}

SoundPtr Audio::sound(std::string_view name, std::string& error) {
  return loader_.load(name, error);
}

Channel Audio::play(const SoundPtr& sound, double from_ms) {
  if (!sound) return Channel();
  if (!std::isfinite(from_ms) || from_ms < 0) from_ms = 0;
  auto state = std::make_shared<Channel::State>();
  state->id = next_id_++;
  state->name = sound->name;
  state->sound = sound;
  state->length_ms = sound->length_ms;
  state->audio = this;
  live_.emplace(state->id, state);
  trace_.line("sound-play " + sound->name + " " + format_real(from_ms));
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
  // The handler may hold a copy of its own channel; dropping it breaks that cycle.
  state.on_complete = nullptr;
}

void Audio::stop(ChannelId id) {
  const auto state = find_live(id);
  if (!state) return;
  const double at = live_position_ms(*state);
  device_.stop(id);
  live_.erase(id);
  std::erase(immediate_, id);
  finish(*state, at);
  trace_.line("sound-stop " + state->name);
}

void Audio::stop_all() {
  for (auto& [id, state] : live_) finish(*state, live_position_ms(*state));
  device_.stop_all();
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

void Audio::dispatch_completions(const std::function<void(const std::function<void()>&)>& deliver) {
  // Plays started at their end by the handlers run below complete at the next pass, not this one.
  std::vector<ChannelId> ended;
  ended.swap(immediate_);
  for (ChannelId id : device_.take_completions()) ended.push_back(id);
  for (ChannelId id : ended) {
    const auto state = find_live(id);
    if (!state) continue;  // stopped after the device queued it
    live_.erase(id);
    auto handler = std::move(state->on_complete);
    finish(*state, state->length_ms);
    deliver([&] {
      trace_.line("sound-complete " + state->name);
      if (handler) handler();
    });
  }
}

}  // namespace lumisa::platform
