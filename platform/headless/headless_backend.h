#pragma once

// The backend of tests and scripted runs: no window, no sound card, no network. Time is fake and
// moves only in wait_until; input comes only from inject(); sounds play on fake time; downloads
// are answered by scripted rules; downloaded images are only measured.

#include <deque>
#include <map>
#include <string>

#include "platform/audio/sound_decoder.h"
#include "platform/headless/fake_audio_device.h"
#include "platform/headless/scripted_http.h"
#include "platform/scene/frame_gate.h"
#include "platform/services/backend.h"

namespace lumisa::platform {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(const AssetPack& pack, Trace& trace);

  bool poll_input(InputEvent& event) override;
  void inject(const InputEvent& event) override { input_.push_back(event); }
  double now_ms() const override { return clock_.now_ms; }
  // Moves fake time forward to `ms`; time never goes back.
  void wait_until(double ms) override;
  // Draws nothing, but counts the frames a real backend would present
  // (platform/scene/frame_gate.h).
  void present(const Stage& stage) override {
    if (gate_.due(stage)) gate_.drawn(stage);
  }
  uint64_t frames_presented() const { return gate_.frames(); }
  // Nothing is drawn here, so there is nothing to save: false with `error` set.
  bool screenshot(const Stage& stage, const std::filesystem::path& file,
                  std::string& error) override;
  AudioDevice& audio_device() override { return audio_; }
  SoundLoader& sound_loader() override { return sounds_; }
  HttpClient& http() override { return http_; }
  // Accepts a PNG or JPEG by its header; its size in pixels is its size in design units.
  bool register_image(const std::string& name, const std::vector<uint8_t>& bytes, double& w,
                      double& h) override;

  ScriptedHttp& scripted_http() { return http_; }
  FakeAudioDevice& fake_audio() { return audio_; }
  bool has_image(const std::string& name) const { return images_.count(name) != 0; }

 private:
  FakeClock clock_;
  std::deque<InputEvent> input_;
  FakeAudioDevice audio_{clock_};
  ManifestLengthSoundLoader sounds_;
  ScriptedHttp http_;
  std::map<std::string, std::pair<double, double>> images_;
  FrameGate gate_;
};

}  // namespace lumisa::platform
