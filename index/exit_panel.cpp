/*
 * Runs the panel that asks whether to leave the app and fills its promotion slots from a server.
 * The constructor only registers setup, which wires the buttons and starts a text and a picture
 * download for each slot. A slot's text field then serves as the link that a tap on its box opens,
 * and its picture is laid over that box. The download callbacks refer to the panel and its slots,
 * so left drops the transfers. Apart from the class, bind_exit_hints makes two hint clips drive
 * each other through the panel found on the current screen.
 */
#include "index/exit_panel.h"

#include <string_view>

#include "catalogue/screen_controls.h"
#include "platform/scene/layout.h"
#include "platform/scene/stage.h"

namespace lumisa::index {

namespace {
using platform::Clip;
using platform::EventType;
using platform::Node;
using platform::PointerEvent;
namespace cat = catalogue;

// The plain text of a slot is its address; the blank around it is how text files end, not part
// of the address.
std::string trimmed(const std::string& s) {
  // Blanks inside the text stay: " a b\r\n" has first 1 and last 3 and gives "a b". Text that is
  // all blank gives an empty string, which open_slot_address takes as no link.
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

Node* find_on_screen(platform::Stage& stage, std::string_view name) {
  Node* screen = stage.screen();
  return screen ? screen->find(name) : nullptr;
}
}  // namespace

// Whole kilobytes, rounded down: 1536 of 4095 bytes reads as 1 KB of 3 KB.
std::string loading_text(uint64_t received, uint64_t total) {
  return "Loading: " + std::to_string(received / 1024) + " KB of " + std::to_string(total / 1024) +
         " KB.";
}

// The path is appended as it is, so the base has to end with its own slash. A base that is no web
// address gives an empty string.
std::string promo_address(const std::string& base, const std::string& path) {
  if (!platform::is_web_address(base)) return {};
  return base + path;
}

ExitPanel::ExitPanel(state::AppContext& context, Clip& panel) : Panel(panel), c_(context) {
  // Slot k sits at index k - 1, and its k goes into the control names, handler names and server
  // paths, so it must be set before setup runs.
  for (int k = 1; k <= cat::kPromoSlots; ++k) slots_[static_cast<size_t>(k - 1)].k = k;
  panel.set_setup(cat::kExitPanelSetupState, [this](Clip& clip) { setup(clip); });
}

// Null when the panel's clip is gone or has no such control. The typed lookups below also give
// null for a control of another kind, so callers need a single test.
Node* ExitPanel::control(std::string_view name) const {
  Clip* panel = clip();
  return panel ? panel->find(name) : nullptr;
}

platform::TextField* ExitPanel::text_control(std::string_view name) const {
  return dynamic_cast<platform::TextField*>(control(name));
}

Clip* ExitPanel::clip_control(std::string_view name) const {
  return dynamic_cast<Clip*>(control(name));
}

void ExitPanel::set_info(const std::string& text) {
  if (auto* info = text_control(cat::kInfoBox)) info->set_text(text);
}

void ExitPanel::setup(Clip& panel) {
  if (Node* apps = panel.find(cat::kPanelOurAppsButton))
    apps->on(EventType::Release, "fl_GoogolePlayButtonm2",
             [this](const PointerEvent&) { open_developer_page(); });
  panel.stop();
  start_closed();
  if (Clip* hand = clip_control(cat::kPlayHand)) hand->stop();
  if (Node* yes = panel.find(cat::kYesButton))
    yes->on(EventType::Press, "fl_CloseWindoww1", [this](const PointerEvent&) { quit_app(); });
  if (Node* no = panel.find(cat::kNoButton))
    no->on(EventType::Press, "fl_CloseWindowwn1", [this](const PointerEvent&) { keep_playing(); });
  const std::string& base = c_.services.settings.promo_base;
  for (Slot& slot : slots_) {
    slot.text_address = promo_address(base, "drive/" + std::to_string(slot.k) + ".txt");
    platform::HttpCallbacks text;
    // The captured reference is to the element of slots_, not to the loop variable, so it stays
    // valid after the loop for as long as the panel does.
    text.on_complete = [this, &slot](std::vector<uint8_t> body) { on_slot_text(slot, body); };
    slot.text_download = c_.services.http.get_text(slot.text_address, std::move(text));
  }
  for (Slot& slot : slots_) {
    if (Node* box =
            panel.find(cat::promo_slot_control(cat::kSlotBoxPrefix, slot.k, cat::kSlotBoxSuffix)))
      box->on(EventType::Release, "fl_ClickToGoToWebPage" + std::to_string(slot.k),
              [this, &slot](const PointerEvent&) { open_slot_address(slot); });
  }
  for (Slot& slot : slots_) {
    // The flag means that the slot still waits for its picture. It is cleared when the picture is
    // in place or the panel is left, and from then on a tap on the arrow does nothing.
    slot.loader = true;
    start_image(slot);
    if (Node* arrow =
            panel.find(cat::promo_slot_control(cat::kSlotArrowPrefix, slot.k, cat::kSlotBoxSuffix)))
      arrow->on(EventType::Click, "doLoad" + std::to_string(slot.k) + "Ax",
                [this, &slot](const PointerEvent&) { load_slot_image(slot); });
    set_info(kClickToLoadText);
  }
  // Without a promotion server the slots could never fill: no boxes, arrows or status at all.
  if (!platform::is_web_address(base)) {
    for (Slot& slot : slots_)
      for (const std::string& name :
           {cat::promo_slot_control(cat::kSlotBoxPrefix, slot.k, cat::kSlotBoxSuffix),
            cat::promo_slot_control(cat::kSlotArrowPrefix, slot.k, cat::kSlotBoxSuffix),
            cat::promo_slot_control(cat::kSlotTextPrefix, slot.k)})
        if (Node* n = panel.find(name)) n->set_visible(false);
    if (Node* info = panel.find(cat::kInfoBox)) info->set_visible(false);
  }
}

// A new download of the slot's image replaces one still running (destroying a transfer cancels
// it); the loader's handlers stay the same.
void ExitPanel::start_image(Slot& slot) {
  platform::HttpCallbacks image;
  image.on_progress = [this](uint64_t received, uint64_t total) {
    on_image_progress(received, total);
  };
  image.on_failure = [this](std::string) { on_image_failed(); };
  image.on_complete = [this, &slot](std::vector<uint8_t> body) { on_image_loaded(slot, body); };
  slot.loader_transfer = c_.services.http.get_image(
      promo_address(c_.services.settings.promo_base, "drive/" + std::to_string(slot.k) + ".jpg"),
      std::move(image));
}

void ExitPanel::open() {
  // Sounds are stopped before the base class opens the panel; afterwards, the call would also cut
  // off any sound that the opening itself starts.
  c_.services.audio.stop_all();
  Panel::open();
}

void ExitPanel::opened(Clip&) {
  if (Clip* hand = clip_control(cat::kPlayHand)) hand->play();
  if (Clip* boy = clip_control(cat::kBoyMovie)) boy->play();
  c_.adverts.hide_banner();
}

// The callbacks of both transfers hold this panel and the slot, so they are cancelled here, and
// the cleared flag keeps a later arrow tap from starting a new one.
void ExitPanel::left() {
  for (Slot& slot : slots_) {
    slot.text_download.reset();
    slot.loader_transfer.reset();
    slot.loader = false;
  }
}

void ExitPanel::quit_app() {
  c_.services.application.quit();
}

// The banner stays hidden: the index shows it again only at its next showing.
void ExitPanel::keep_playing() {
  close();
}

// Both clips go back to state 1, so that opened plays them from the beginning next time.
void ExitPanel::closed() {
  if (Clip* hand = clip_control(cat::kPlayHand)) hand->goto_and_stop(1);
  if (Clip* boy = clip_control(cat::kBoyMovie)) boy->goto_and_stop(1);
}

void ExitPanel::open_developer_page() {
  c_.links.open(c_.services.settings.developer_page);
}

void ExitPanel::on_slot_text(Slot& slot, const std::vector<uint8_t>& body) {
  // The field's own parser keeps only the safe subset of markup and makes the text valid UTF-8.
  if (auto* field = text_control(cat::promo_slot_control(cat::kSlotTextPrefix, slot.k)))
    field->set_html(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

// The address is read from the field at the moment of the tap, and no other copy is kept. Using
// the plain text means that markup sent for display does not get into the address.
void ExitPanel::open_slot_address(Slot& slot) {
  auto* field = text_control(cat::promo_slot_control(cat::kSlotTextPrefix, slot.k));
  if (!field) return;
  const std::string address = trimmed(field->plain_text());
  if (address.empty()) return;
  c_.links.open(address);
}

// Restarts the picture's download, once per setup: the arrow is then hidden and its handler
// removed. The event and handler name given to off must match those that setup gave to on.
void ExitPanel::load_slot_image(Slot& slot) {
  if (!slot.loader) return;
  start_image(slot);
  set_info(kLoadingStartsText);
  if (Node* arrow =
          control(cat::promo_slot_control(cat::kSlotArrowPrefix, slot.k, cat::kSlotBoxSuffix))) {
    arrow->off(EventType::Click, "doLoad" + std::to_string(slot.k) + "Ax");
    arrow->set_visible(false);
  }
}

// The slots share one status line, so with several downloads running it shows whichever reported
// last.
void ExitPanel::on_image_progress(uint64_t received, uint64_t total) {
  set_info(loading_text(received, total));
}

// The slot's loader flag stays set, so an arrow that has not been used yet can still start the
// download again.
void ExitPanel::on_image_failed() {
  set_info(kLoadErrorText);
}

void ExitPanel::on_image_loaded(Slot& slot, const std::vector<uint8_t>& body) {
  Clip* panel = clip();
  Node* box = control(cat::promo_slot_control(cat::kSlotBoxPrefix, slot.k, cat::kSlotBoxSuffix));
  if (!panel || !box) return;
  // Bytes that are no image, or too large a picture, are a failed download like any other.
  auto image = c_.services.images.make_picture(
      "promo_image_" + std::to_string(slot.k), body,
      cat::promo_slot_control(cat::kSlotImagePrefix, slot.k, cat::kSlotBoxSuffix));
  if (!image) {
    on_image_failed();
    return;
  }
  c_.objects.put_inside(*panel, image);
  // Lays the picture exactly over the box, taking the box's position as relative to the panel. A
  // box at (100, 50) with scale 0.5 and bounds of -20, -10, 40 x 20 puts the picture at (90, 45)
  // with a size of 20 x 10. The box's rotation is not taken over.
  const platform::Rect b = box->own_bounds();
  const double s = box->scale();
  image->set_position(box->x() + b.x * s, box->y() + b.y * s);
  image->set_own_bounds(platform::Rect{0, 0, b.w * s, b.h * s});
  // Touches pass through the picture to the slot's box, whose release opens the slot's link.
  image->set_touchable(false);
  c_.objects.trace_add(*image);
  slot.image = image;
  slot.loader = false;
  if (auto* info = text_control(cat::kInfoBox)) {
    info->set_text("");
    info->set_visible(false);
  }
  // This runs inside that transfer's completion callback, so it is released last, after the final
  // use of the body and the slot.
  slot.loader_transfer.reset();
}

// The handlers keep a reference to the stage, which must outlive them. They look the panel up each
// time they run, because the current screen may have changed or may have no exit panel.
void bind_exit_hints(platform::LayoutLibrary& layouts, platform::Stage& stage) {
  layouts.bind_symbol(std::string(cat::kLeadHint), [&stage](Clip& hint) {
    hint.set_setup(cat::kLeadHintRestState, [&stage](Clip& clip) {
      Node* panel = find_on_screen(stage, cat::kExitPanel);
      if (panel) {
        // First half of the exchange: when the lead hint comes to rest, the follow-up hint starts
        // and the bubble disappears. The follow-up's own bubble state, bound below, shows the
        // bubble again.
        if (auto* follow = dynamic_cast<Clip*>(panel->find(cat::kFollowUpHint))) {
          follow->goto_and_play(cat::kFollowUpHintStartState);
          if (Node* bubble = panel->find(cat::kPanelHint)) bubble->set_visible(false);
        }
      }
      clip.stop();
    });
    hint.set_setup(cat::kLeadHintHomeState, [](Clip& clip) { clip.goto_and_stop(1); });
  });
  layouts.bind_symbol(std::string(cat::kFollowUpHintSymbol), [&stage](Clip& hint) {
    // State 1 is the follow-up's resting place, where it stays until the lead hint sends it to its
    // start state.
    hint.set_setup(1, [](Clip& clip) { clip.stop(); });
    hint.set_setup(cat::kFollowUpHintBubbleState, [&stage](Clip&) {
      Node* panel = find_on_screen(stage, cat::kExitPanel);
      if (Node* bubble = panel ? panel->find(cat::kPanelHint) : nullptr) bubble->set_visible(true);
    });
  });
}

}  // namespace lumisa::index
