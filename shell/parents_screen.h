#pragma once

// The parents' corner, made for one showing: the language of the words around the verses, how
// many times each verse is heard before the next (the chosen one lit), the voice that recites, the
// sound level, the interface sounds on or off, and resetting the progress, asked twice because it
// cannot be undone. It is reached only past the parental gate (shell/root.cpp), whatever the build
// says of links.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/languages.h"
#include "platform/scene/clip.h"
#include "platform/scene/text_field.h"
#include "state/app_context.h"
#include "state/screen.h"

namespace lumisa::shell {

// `words` with each "{mark}" replaced by its value, so that each language puts the marks where
// its sentence wants them.
std::string fill_words(std::string_view words,
                       std::initializer_list<std::pair<std::string_view, std::string>> values);

class ParentsScreen : public state::Screen {
 public:
  explicit ParentsScreen(state::AppContext& context) : c_(context) {}
  ParentsScreen(const ParentsScreen&) = delete;
  ParentsScreen& operator=(const ParentsScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;
  void back_key() override;
  // A reciter was imported while the corner is shown: it is the chosen voice now.
  void reciter_changed();

 private:
  void setup(platform::Clip& corner);
  void choose_repeat(int times);
  void show_repeat();
  void show_language();
  // The next voice: the app's own sounds, then each reciter imported, then the app's own again.
  void next_reciter();
  // The next sound level down, from the quietest back to the loudest.
  void next_sound_level();
  void show_sound_level();
  void show_reciter();
  // How much of the voice chosen now is real recordings.
  void show_voice_real();
  void add_reciter();
  void switch_effects();
  void show_effects();
  // A field the code writes into: in the language's direction and face.
  platform::TextField* words_field(std::string_view name) const;
  void ask_reset();
  void answer_reset(bool yes);
  // The question and its two answers shown, or all taken away.
  // The words of `key` (catalogue/code_words.h) in the message line, or none for an empty key.
  void show_question(std::string_view key, bool answers);
  platform::Node* control(std::string_view name) const;

  state::AppContext& c_;
  std::weak_ptr<platform::Clip> clip_;
  // How many times the reset was confirmed so far (0: not asked).
  int reset_confirmations_ = 0;
  // The reciter playing now; empty for the app's own sounds.
  std::string reciter_;
  std::string own_voice_words_;
};

}  // namespace lumisa::shell
