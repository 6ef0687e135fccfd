/*
 * Runs the parents' corner: a tap on a control changes a preference, the voice or the progress,
 * and the method that made the change then redraws the labels it affects. setup wires the controls
 * and draws all of them once from the stored values. Controls are looked up by name at each use,
 * and one that is absent is passed over. The chosen voice lives in three places that must agree:
 * reciter_, the reciter store and the sounds the pack uses. Leaving the corner and changing the
 * language go through c_.flow, which replaces this screen.
 */
#include "shell/parents_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/code_words.h"
#include "catalogue/screen_controls.h"
#include "platform/scene/layout.h"
#include "platform/scene/text_field.h"
#include "platform/storage/reciters.h"
#include "state/code_words.h"
#include "state/preferences.h"

namespace lumisa::shell {

namespace {
using platform::EventType;
using platform::PointerEvent;
namespace cat = catalogue;

std::string numbered(std::string_view prefix, int k) {
  return std::string(prefix) + std::to_string(k);
}
}  // namespace

platform::ClipPtr ParentsScreen::make_clip() {
  platform::ClipPtr corner = c_.services.layouts.make_clip(cat::kParentsScreen);
  // Root::show takes a null clip as a failure and ends the app with the layout's last error.
  if (!corner) return nullptr;
  // Set before the setup can run: the show methods it calls find their fields through control,
  // which gives null while clip_ is empty.
  clip_ = corner;
  state::attach_traced_setup(*corner, c_.services.trace, cat::kParentsScreen, cat::kParentsState,
                             [this](platform::Clip& clip) { setup(clip); });
  return corner;
}

int ParentsScreen::first_state(const platform::Clip& clip) const {
  return state::state_or_first(clip, cat::kParentsState);
}

// Null when the clip is gone or has no such node, so callers test the result. The lock ends with
// this call; the pointer stays good only while someone else holds the clip.
platform::Node* ParentsScreen::control(std::string_view name) const {
  auto clip = clip_.lock();
  return clip ? clip->find(name) : nullptr;
}

void ParentsScreen::setup(platform::Clip& corner) {
  corner.stop();
  // The back key leads nowhere here but the way the return button does.
  c_.state.back_key_ignored = 0;
  // A button missing from the layout is skipped. `corner` is held by reference for the calls
  // within setup only; the click handler keeps its own copy of `handler`.
  auto on_click = [&corner](std::string_view name, std::string key, auto handler) {
    if (platform::Node* node = corner.find(name))
      node->on(EventType::Click, std::move(key), [handler](const PointerEvent&) { handler(); });
  };
  for (int k = state::kMinRepeat; k <= state::kMaxRepeat; ++k)
    on_click(numbered(cat::kRepeatButtonPrefix, k), "chooseRepeat",
             [this, k] { choose_repeat(k); });
  // Buttons are numbered from 1 and the table from 0, so the button ending in 1 chooses
  // kLanguages[0].
  for (size_t k = 0; k < cat::kLanguages.size(); ++k)
    on_click(numbered(cat::kLanguageButtonPrefix, static_cast<int>(k + 1)), "chooseLanguage",
             [this, code = cat::kLanguages[k].code] { c_.flow.choose_language(code); });
  on_click(cat::kReciterButton, "nextReciter", [this] { next_reciter(); });
  on_click(cat::kAddReciterButton, "addReciter", [this] { add_reciter(); });
  on_click(cat::kSoundLevelButton, "nextSoundLevel", [this] { next_sound_level(); });
  on_click(cat::kEffectsButton, "switchEffects", [this] { switch_effects(); });
  on_click(cat::kResetButton, "askReset", [this] { ask_reset(); });
  on_click(cat::kResetYesButton, "resetYes", [this] { answer_reset(true); });
  on_click(cat::kResetNoButton, "resetNo", [this] { answer_reset(false); });
  on_click(cat::kParentsReturnButton, "parentsReturn", [this] { c_.flow.show_title_startup(); });
  // Without a data folder there are no reciters, and reciter_ stays empty, which stands for the
  // app's own sounds.
  if (const auto& dir = c_.services.settings.data_dir) {
    const platform::ReciterLibrary library(*dir);
    reciter_ = library.remembered(c_.services.stores.open(platform::kReciterStore)).value_or("");
  }
  show_language();
  show_repeat();
  show_reciter();
  show_sound_level();
  show_effects();
  // An empty key clears the message and hides the two answers, so the corner opens with no
  // question pending.
  show_question({}, false);
}

platform::TextField* ParentsScreen::words_field(std::string_view name) const {
  // The cast gives null both for a missing control and for one that is not a text field.
  auto* field = dynamic_cast<platform::TextField*>(control(name));
  if (!field) return nullptr;
  const platform::LayoutLibrary& layouts = c_.services.layouts;
  field->set_right_to_left(layouts.right_to_left());
  field->set_font(layouts.text_font());
  return field;
}

void ParentsScreen::switch_effects() {
  c_.preferences.set_effects(!c_.preferences.effects());
  show_effects();
}

// The two labels get opposite visibility, so one of them shows at a time.
void ParentsScreen::show_effects() {
  const bool on = c_.preferences.effects();
  if (platform::Node* label = control(cat::kEffectsOnLabel)) label->set_visible(on);
  if (platform::Node* label = control(cat::kEffectsOffLabel)) label->set_visible(!on);
}

void ParentsScreen::next_sound_level() {
  const int now = c_.preferences.volume();
  // Steps of 25 starting at 100 give 75, 50, 25 and 100 again. A volume between steps works too:
  // 60, 35, 10, then 100. A tap never reaches 0.
  c_.preferences.set_volume(now <= 25 ? 100 : now - 25);
  // The new volume is stored before the gain is asked for, because the gain comes from the
  // preferences.
  c_.services.audio.set_gain(c_.preferences.gain());
  show_sound_level();
}

void ParentsScreen::show_sound_level() {
  platform::TextField* label = words_field(cat::kSoundLevelLabel);
  if (!label) return;
  const std::string format = state::code_words(c_.services.layouts, cat::kSoundLevelWords);
  char words[64];
  std::snprintf(words, sizeof words, format.c_str(), c_.preferences.volume());
  label->set_text(words);
}

void ParentsScreen::next_reciter() {
  const auto& dir = c_.services.settings.data_dir;
  if (!dir) return;
  const platform::ReciterLibrary library(*dir);
  // The empty name at the front is the app's own voice. Reciters with a problem are left out, so
  // tapping passes over them.
  std::vector<std::string> voices{""};
  for (const platform::ReciterSummary& r : library.list())
    if (r.problem.empty()) voices.push_back(r.name);
  auto at = std::find(voices.begin(), voices.end(), reciter_);
  // With "", "A" and "B", "A" leads to "B" and "B" back to "". A current reciter no longer in the
  // list also leads to "".
  const std::string next = at == voices.end() || at + 1 == voices.end() ? "" : *(at + 1);
  if (next.empty()) {
    c_.services.pack.use_sounds({}, {});
  } else {
    std::string error;
    const auto sounds = library.open(next, error);
    if (!sounds) {
      // Returns before the pack, reciter_ or the store has changed, so the voice chosen before
      // stays in use and named.
      show_question(cat::kReciterRefusedWords, false);
      return;
    }
    c_.services.pack.use_sounds(sounds->dir, sounds->sounds);
  }
  reciter_ = next;
  platform::ReciterLibrary::remember(c_.services.stores.open(platform::kReciterStore), reciter_);
  show_reciter();
}

void ParentsScreen::add_reciter() {
  // On the desktop the recordings come by a drop onto the window (Root::dropped), or from the
  // desktop's folder chooser where it has one.
  show_question(cat::kAddReciterHintWords, false);
  // The callback holds the flow and not `this`, because this screen may be gone by the time the
  // folders are chosen.
  c_.services.imports.choose(
      [flow = &c_.flow](std::vector<std::filesystem::path> paths) { flow->add_recordings(paths); });
}

void ParentsScreen::show_voice_real() {
  platform::TextField* label = words_field(cat::kVoiceRealLabel);
  if (!label) return;
  platform::LayoutLibrary& layouts = c_.services.layouts;
  int verses = 0, real = 0;
  for (const std::string& name : c_.services.pack.sound_names()) {
    // Names that begin with an underscore are counted as the verses; other sounds are left out of
    // both numbers.
    if (!name.starts_with('_')) continue;
    ++verses;
    if (const platform::SoundInfo* info = c_.services.pack.sound(name); info && !info->placeholder)
      ++real;
  }
  // Only the app's own voice gets these words. An imported reciter is always described by name and
  // numbers, such as 4 of 10.
  if (reciter_.empty() && real == 0) {
    label->set_text(state::code_words(layouts, cat::kOwnVoiceTonesWords));
    return;
  }
  const std::string name =
      reciter_.empty() ? state::code_words(layouts, cat::kOwnVoiceNameWords) : reciter_;
  const std::string_view words =
      real == verses ? cat::kVoiceAllRealWords : cat::kVoicePartlyRealWords;
  label->set_text(fill_words(
      state::code_words(layouts, words),
      {{"name", name}, {"verses", std::to_string(real)}, {"total", std::to_string(verses)}}));
}

void ParentsScreen::show_reciter() {
  // The app's own sounds have the layout's words; a reciter is named as the family named it.
  platform::TextField* label = words_field(cat::kReciterLabel);
  if (!label) return;
  // Read once, before the label is first overwritten; later it may hold a reciter's name. A change
  // of language makes a new screen, so the kept words do not go stale.
  if (own_voice_words_.empty()) own_voice_words_ = label->plain_text();
  label->set_text(reciter_.empty()
                      ? own_voice_words_
                      : state::code_words(c_.services.layouts, cat::kVoicePrefixWords) + reciter_);
  show_voice_real();
}

// Reads the choice back from the store, so the caller must have remembered the new reciter first,
// as Root::import_ended does.
void ParentsScreen::reciter_changed() {
  if (const auto& dir = c_.services.settings.data_dir) {
    const platform::ReciterLibrary library(*dir);
    reciter_ = library.remembered(c_.services.stores.open(platform::kReciterStore)).value_or("");
  }
  show_reciter();
}

void ParentsScreen::show_language() {
  const std::string& now = c_.services.layouts.language();
  for (size_t k = 0; k < cat::kLanguages.size(); ++k)
    if (platform::Node* lit = control(numbered(cat::kLanguageLitPrefix, static_cast<int>(k + 1))))
      lit->set_visible(cat::kLanguages[k].code == now);
}

void ParentsScreen::back_key() {
  c_.flow.show_title_startup();
}

void ParentsScreen::choose_repeat(int times) {
  c_.preferences.set_repeat(times);
  show_repeat();
}

void ParentsScreen::show_repeat() {
  const int chosen = c_.preferences.repeat();
  // Each light is set, not just the chosen one, so that the light of the former choice goes out.
  for (int k = state::kMinRepeat; k <= state::kMaxRepeat; ++k)
    if (platform::Node* lit = control(numbered(cat::kRepeatLitPrefix, k)))
      lit->set_visible(k == chosen);
}

void ParentsScreen::ask_reset() {
  // Asking anew starts the count over, so a confirmation given to an earlier question never counts
  // towards this one.
  reset_confirmations_ = 0;
  show_question(cat::kResetAskFirstWords, true);
}

void ParentsScreen::answer_reset(bool yes) {
  if (!yes) {
    reset_confirmations_ = 0;
    show_question({}, false);
    return;
  }
  // The first yes makes the count 1 and asks again; the second makes it 2 and goes on to the
  // reset. A no at either step sets it back to 0.
  if (++reset_confirmations_ < 2) {
    show_question(cat::kResetAskAgainWords, true);
    return;
  }
  reset_confirmations_ = 0;
  c_.progress.reset();
  show_question(cat::kResetDoneWords, false);
}

void ParentsScreen::show_question(std::string_view key, bool answers) {
  if (platform::TextField* message = words_field(cat::kParentsMessage))
    message->set_text(key.empty() ? std::string() : state::code_words(c_.services.layouts, key));
  for (std::string_view name : {cat::kResetYes, cat::kResetNo})
    if (platform::Node* node = control(name)) node->set_visible(answers);
  // The sound controls give way while the answers show and come back with any message that needs
  // no answer.
  for (std::string_view name : {cat::kSoundLevel, cat::kEffectsSwitch})
    if (platform::Node* node = control(name)) node->set_visible(!answers);
}

}  // namespace lumisa::shell
