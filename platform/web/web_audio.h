#pragma once

// Sound in the browser. The page decodes each sound file of the preloaded pack with
// decodeAudioData (Ogg Opus included) into 48 kHz PCM, a group at a time as the app groups them
// (the verses of a surah): asking for one sound starts the decoding of every sound of its group,
// and the PCM of the group before goes once nothing plays it (a sound of no group is decoded when
// asked for; the kept ones, such as the opening verse of every part, at start, and never go). The
// output is a Web Audio graph fed by our own Mixer from a script processor on the page's one
// thread, so the mixing, the positions and the gapless follow-on are the desktop's. The page has no
// threads for a decoder of its own: the mixer's rings are topped up on the page's thread outside
// the script processor's callback (each completion pass, and after each buffer it hands over), and
// the callback only mixes what is in them, as the desktop's does. Browsers start audio only after a
// gesture: the page resumes it on the first touch, click or key.
//
// A play asked for before its sound is decoded waits, standing at its start position, and goes
// into the mixer as soon as the PCM is there; a sound that cannot be read or decoded ends at
// once and says why, as an unreadable file does on the desktop.
//
// Until the page's audio runs (before the first gesture, or where the browser gives none), the
// mixer is moved on by the clock instead, unheard: sounds still take their real time and complete,
// as on a desktop with no sound card.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/storage/asset_pack.h"

namespace lumisa::platform::web {

// Which sounds belong together, which the app knows and the platform does not.
struct DecodingGroups {
  // The group of a sound, empty for none.
  std::function<std::string(std::string_view sound)> group_of;
  std::vector<std::string> kept;
};

// What the page has made of one sound file so far.
struct BrowserDecoded {
  std::string name;
  SoundPtr decoded;   // in memory once decoded
  std::string error;  // when it could not be
  bool done() const { return decoded || !error.empty(); }
};

class WebSoundLoader : public SoundLoader {
 public:
  // Starts decoding the kept sounds.
  WebSoundLoader(const AssetPack& pack, DecodingGroups groups);
  // A sound whose length is the manifest's; its samples follow when the page has decoded them.
  SoundPtr load(std::string_view name, std::string& error) override;
  // The page's answers (platform/web/page.js).
  void decoded(int request, int channels, int64_t frames, const int16_t* samples);
  void failed(int request, const std::string& why);
  size_t decoded_sounds() const;

 private:
  std::shared_ptr<BrowserDecoded> request(const std::string& name);
  bool kept(std::string_view name) const;
  const AssetPack& pack_;
  DecodingGroups groups_;
  std::map<std::string, std::shared_ptr<BrowserDecoded>, std::less<>> sounds_;
  std::map<int, std::shared_ptr<BrowserDecoded>> in_flight_;
  std::string group_;  // the group whose sounds are held
  int next_request_ = 1;
};

class WebAudioDevice : public AudioDevice {
 public:
  // `now_ms` is the page's clock, for the time the mixer keeps while the page's audio is silent.
  explicit WebAudioDevice(std::function<double()> now_ms);
  void start(ChannelId id, const SoundPtr& sound, int64_t from_frame) override;
  bool set_follow_on(ChannelId id, ChannelId next, const SoundPtr& sound) override;
  void stop(ChannelId id) override;
  void stop_all() override;
  void set_gain(double gain) override { mixer_.set_gain(gain); }
  int64_t position_frames(ChannelId id) const override;
  std::vector<DeviceCompletion> take_completions() override;
  // The page's script processor asks for `frames` stereo frames: only the mix, nothing opened or
  // decoded.
  void mix(int16_t* out, int frames);
  // Tops up the mixer's rings: after each buffer the page hands over, and each completion pass.
  void decode_ahead() { mixer_.decode(); }

 private:
  struct Waiting {
    ChannelId id = 0;
    SoundPtr sound;
    int64_t from = 0;
    ChannelId next_id = 0;
    SoundPtr next;
  };
  // Plays whose sounds are ready go into the mixer; those that failed end.
  void admit();
  bool open_into_mixer(ChannelId id, const SoundPtr& sound, int64_t from);
  // While the page's audio does not run: mixes, unheard, what the time since the last call covers.
  void keep_time();

  Mixer mixer_;
  std::function<double()> now_ms_;
  double silent_to_ms_ = -1;  // where keep_time() has mixed to
  std::vector<int16_t> unheard_;
  std::vector<Waiting> waiting_;
  std::vector<DeviceCompletion> completions_;
};

}  // namespace lumisa::platform::web
