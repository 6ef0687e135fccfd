// The parents' corner chooses the voice: each tap of its voice button moves from the app's own
// sounds to the next reciter imported, and back; the choice plays at once and is remembered.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/scene/text_field.h"
#include "platform/storage/reciters.h"
#include "recitation_import/importer.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumisa::testing {
namespace {

namespace fs = std::filesystem;

// Half a second of a tone, as a family's recording of one verse.
void write_verse(const fs::path& file) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(24000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

class CornerWithReciters : public AppFixture {
 public:
  explicit CornerWithReciters(const fs::path& data)
      : AppFixture({.seed = 3, .data_dir = data, .configure = {}}) {
    stage().deliver([&] { root().show_parents(); });
    turns(1);
    // Play the grown-up: the gate's right answer, typed on its keypad.
    type_on_gate(std::to_string(root().parents_gate().answer()));
  }
  std::string voice() {
    auto* label = dynamic_cast<platform::TextField*>(control("reciterLabel"));
    return label ? label->plain_text() : "(no voice button)";
  }
  double verse_ms() { return services().pack.sound("_112001")->ms; }
  std::string text_of(const char* name) {
    auto* field = dynamic_cast<platform::TextField*>(control(name));
    return field ? field->plain_text() : "(none)";
  }
};

TEST(CornerReciters, EachTapMovesToTheNextVoiceWhichPlaysAtOnceAndIsRemembered) {
  TempDir data;
  for (const char* family : {"Grandpa", "Mum"}) {
    write_verse(data.path() / family / "112001.wav");
    recitation_import::ImportRequest request;
    request.source = data.path() / family;
    request.data_dir = data.path();
    request.jobs = 1;
    ASSERT_TRUE(recitation_import::import_recordings(request, nullptr).error.empty()) << family;
  }

  CornerWithReciters app(data.path());
  ASSERT_NE(app.control("reciterButton"), nullptr) << "the corner is shown";
  const double own_ms = app.verse_ms();
  EXPECT_EQ(app.voice(), "Voice: the app's own");

  app.tap(app.centre("reciterButton"));
  EXPECT_EQ(app.voice(), "Voice: Grandpa");
  EXPECT_EQ(app.verse_ms(), 500) << "the recording's half second plays from now on";
  app.tap(app.centre("reciterButton"));
  EXPECT_EQ(app.voice(), "Voice: Mum");

  {
    CornerWithReciters next(data.path());
    EXPECT_EQ(next.voice(), "Voice: Mum") << "remembered for the next start";
  }
  app.tap(app.centre("reciterButton"));
  EXPECT_EQ(app.voice(), "Voice: the app's own");
  EXPECT_EQ(app.verse_ms(), own_ms);
}

// The corner says how much of the voice is real recordings, and how a reciter is added.
TEST(CornerReciters, TheCornerSaysHowMuchOfTheVoiceIsRealAndHowToAddOne) {
  TempDir data;
  for (const char* verse : {"112001.wav", "112002.wav", "078001.wav"})
    write_verse(data.path() / "Grandpa" / verse);
  recitation_import::ImportRequest request;
  request.source = data.path() / "Grandpa";
  request.data_dir = data.path();
  request.jobs = 1;
  ASSERT_TRUE(recitation_import::import_recordings(request, nullptr).error.empty());

  CornerWithReciters app(data.path());
  EXPECT_EQ(app.text_of("voiceReal"), "The app's own voice: every verse is a tone");
  app.tap(app.centre("reciterButton"));
  EXPECT_EQ(app.text_of("voiceReal"), "Grandpa: 3 of 571; the others are tones");
  app.tap(app.centre("addReciterButton"));
  EXPECT_EQ(app.text_of("parentsMessage"),
            "Drop a folder or a .zip of recordings onto this window.");
}

}  // namespace
}  // namespace lumisa::testing
