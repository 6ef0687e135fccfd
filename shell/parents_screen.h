#pragma once

// The parents' corner, made for one showing: how many times each verse is heard before the next
// (the chosen number lit), and resetting the progress, asked twice because it cannot be undone.
// It is reached only past the parental gate (shell/root.cpp), whatever the build says of links.

#include <memory>
#include <string_view>

#include "platform/clip.h"
#include "state/app_context.h"
#include "state/screen.h"

namespace lumisa::shell {

inline constexpr const char* kResetAskFirst =
    "Forget every finished part? The stars on the index go too.";
inline constexpr const char* kResetAskAgain = "Are you sure? This cannot be undone.";
inline constexpr const char* kResetDone = "Progress reset: every part is new again.";

class ParentsScreen : public state::Screen {
 public:
  explicit ParentsScreen(state::AppContext& context) : c_(context) {}
  ParentsScreen(const ParentsScreen&) = delete;
  ParentsScreen& operator=(const ParentsScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;
  void back_key() override;

 private:
  void setup(platform::Clip& corner);
  void choose_repeat(int times);
  void show_repeat();
  void ask_reset();
  void answer_reset(bool yes);
  // The question and its two answers shown, or all taken away.
  void show_question(const char* text, bool answers);
  platform::Node* control(std::string_view name) const;

  state::AppContext& c_;
  std::weak_ptr<platform::Clip> clip_;
  // How many times the reset was confirmed so far (0: not asked).
  int reset_confirmations_ = 0;
};

}  // namespace lumisa::shell
