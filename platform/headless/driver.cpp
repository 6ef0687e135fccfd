/*
 * Feeds a script's commands one at a time to a running app and turns the outcome into a status and
 * a message. run() visits the commands and execute() dispatches them: waits go through tick(),
 * pointer and key commands through input(), and named targets are looked up in the screen as it
 * stands when their command runs. The helpers return false to stop the script. faulted_ and
 * restart_failed_ then tell run() why, and when neither is set the app has quit.
 */
#include "platform/headless/driver.h"

#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/headless/headless_backend.h"
#include "platform/scene/clip.h"
#include "platform/scene/text_field.h"
#include "platform/services/ads_fake.h"

namespace lumisa::platform {

namespace {

// What `dump` prints as an object's asset, and what a path step may name when no object has that
// name: the artwork, or for a clip the layout it was made from.
std::string asset_of(const Node& node) {
  if (!node.asset().empty()) return node.asset();
  if (const auto* clip = dynamic_cast<const Clip*>(&node); clip && !clip->symbol().empty())
    return clip->symbol();
  return {};
}

// Decides only which objects get a line of their own; dump() still walks through the other kinds,
// and their labels still become steps in the paths below them.
bool dumped_kind(NodeKind kind) {
  return kind == NodeKind::Picture || kind == NodeKind::Clip || kind == NodeKind::Button ||
         kind == NodeKind::Text;
}

// The whole tree is searched by name before the second pass tries assets, so a deeply nested name
// wins over an asset match right under `from`. `from` itself is never a match, and its own
// visibility is not tested.
const Node* find_step(const Node& from, std::string_view step) {
  for (const bool by_name : {true, false}) {
    std::deque<const Node*> queue{&from};
    while (!queue.empty()) {
      const Node* node = queue.front();
      queue.pop_front();
      for (const auto& child : node->children()) {
        // Hidden objects and everything inside them are not on the screen for a finger either.
        if (!child->visible()) continue;
        if (by_name ? child->name() == step : asset_of(*child) == step) return child.get();
        queue.push_back(child.get());
      }
    }
  }
  return nullptr;
}

std::string in_quotes(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Covers the five commands that reach resolve() or named(), which put the word in front of their
// faults. The other commands write their own prefix.
std::string_view command_word(CommandKind kind) {
  switch (kind) {
    case CommandKind::Tap:
      return "tap";
    case CommandKind::Press:
      return "press";
    case CommandKind::Release:
      return "release";
    case CommandKind::Text:
      return "text";
    case CommandKind::State:
      return "state";
    default:
      return "";
  }
}

bool on_stage(Point p) {
  return Rect{0, 0, kDesignWidth, kDesignHeight}.contains(p);
}

// An empty file is a success and leaves `out` empty.
bool read_bytes(const std::filesystem::path& file, std::vector<uint8_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// There is no backtracking. For "strip/play" the first match for "strip" is final, and if it holds
// no "play" the result is nullptr even when another "strip" does. On the last step `slash` is
// npos, so substr takes all that remains.
const Node* find_visible(const Node& from, std::string_view path) {
  const Node* node = &from;
  while (node) {
    const size_t slash = path.find('/');
    node = find_step(*node, path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return node;
}

Driver::Driver(Runtime& runtime, Backend& backend, Trace& trace, HeadlessBackend* headless)
    : runtime_(runtime), backend_(backend), trace_(trace), headless_(headless) {}

// Returning false from the visitor ends the script. `ended` stays empty when the app quit, so that
// case falls through to the checks after the loop and can still end in status 0.
DriverResult Driver::run(const Script& script) {
  std::optional<DriverResult> ended;
  script.each([&](const Command& command) {
    if (runtime_.quit_requested()) return false;
    const bool went_on = execute(command);
    // Tested before the command's own result, because the error line of a fault could not be
    // written to a broken trace either.
    if (trace_.failed()) {
      ended = DriverResult{1, "cannot write the trace (is the disk full?)"};
      return false;
    }
    if (!went_on) {
      if (faulted_) {
        // fail() knows only the message, so the line number is added here, once, before the text
        // goes to both the trace and the result.
        fault_ = "line " + std::to_string(command.line) + ": " + fault_;
        trace_.line("error " + fault_);
        ended = DriverResult{2, fault_};
      } else if (restart_failed_) {
        ended = DriverResult{1, "the app could not start again"};
      }
      return false;  // a fault, or the app quit
    }
    return true;
  });
  if (ended) return *ended;
  // The test inside the loop runs only after a command. This one also covers a script with no
  // commands and one stopped by the quit test.
  if (trace_.failed()) return DriverResult{1, "cannot write the trace (is the disk full?)"};
  if (const auto failure = runtime_.failure()) return DriverResult{1, *failure};
  return DriverResult{0, {}};
}

bool Driver::fail(std::string message) {
  faulted_ = true;
  fault_ = std::move(message);
  return false;
}

// False means that the app asked to quit, even if the tick itself took place in that same turn.
bool Driver::tick() {
  // The real backend may wake a little before the tick is due; turn until it has happened.
  const uint64_t before = runtime_.tick_count();
  while (runtime_.tick_count() == before) {
    backend_.wait_until(runtime_.next_tick_ms());
    runtime_.turn();
    if (runtime_.quit_requested()) return false;
  }
  return true;
}

bool Driver::ticks(int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (!tick()) return false;
  }
  return true;
}

// Ticks until the recitation now playing has ended, within a limit worked out from its length. The
// length comes from the pack's entry if there is one, else from the loaded sound, else it stays 0.
bool Driver::finish() {
  const Channel channel = runtime_.root().recitation_channel();
  if (channel.live()) {
    double length = 0;
    if (const SoundInfo* info = runtime_.services().pack.sound(channel.sound_name())) {
      length = info->ms;
    } else {
      std::string error;
      if (const SoundPtr sound = runtime_.audio().sound(channel.sound_name(), error))
        length = sound->length_ms;
    }
    const double remaining = std::max(0.0, length - channel.position());
    // The limit keeps a channel that never stops being live from holding the script for ever. With
    // two and a half ticks left it is ceil(2.5) + 1 = 4, and with an unknown length it is 1.
    const auto limit = static_cast<int64_t>(std::ceil(remaining / kTickMs)) + 1;
    for (int64_t i = 0; i < limit && channel.live(); ++i) {
      if (!tick()) return false;
    }
  }
  // Runs in every case, so `finish` takes one tick even when nothing was playing.
  return tick();
}

// Each event gets a loop turn of its own, so the app has handled a press before the script sends
// the release. Unlike tick(), this passes tick_when_due as false.
bool Driver::input(InputKind kind, Point p, Key key) {
  InputEvent event;
  event.kind = kind;
  event.point = p;
  event.key = key;
  backend_.inject(event);
  runtime_.turn(/*tick_when_due=*/false);
  return !runtime_.quit_requested();
}

// Looks the target up afresh for each command, so the pointer is used at once and not kept: a
// later turn may change the screen.
const Node* Driver::named(const Command& command) {
  const std::string word(command_word(command.kind));
  const Node* screen = runtime_.stage().screen();
  if (!screen) {
    fail(word + ": no screen is shown");
    return nullptr;
  }
  const Node* node = find_visible(*screen, command.target.name);
  if (!node)
    fail(word + ": no visible object " + in_quotes(command.target.name) + " on the screen");
  return node;
}

// Writes `out` only on success. Points given as numbers are taken as they are, while gifts and
// named objects must lie on the stage. A named object is touched at the middle of its stage
// bounds: x 10 and width 40 give 30.
bool Driver::resolve(const Command& command, Point& out) {
  const std::string word(command_word(command.kind));
  const Target& target = command.target;
  switch (target.kind) {
    case Target::Kind::Point:
      out = target.point;
      return true;
    case Target::Kind::Gift: {
      const auto point = runtime_.root().gift_point(target.gift);
      if (!point) return fail(word + ": there is no gift " + std::to_string(target.gift));
      if (!on_stage(*point))
        return fail(word + ": gift " + std::to_string(target.gift) + " is at " +
                    format_real(point->x) + " " + format_real(point->y) + ", outside the stage");
      out = *point;
      return true;
    }
    case Target::Kind::Name:
      break;
  }
  const Node* node = named(command);
  if (!node) return false;
  const Rect bounds = node->stage_bounds();
  // Empty bounds have no meaningful centre, so this must be ruled out before one is computed.
  if (bounds.empty())
    return fail(word + ": " + in_quotes(target.name) + " has no artwork to touch");
  const Point centre{bounds.x + bounds.w / 2, bounds.y + bounds.h / 2};
  // A child cannot touch what is off the screen: a script drags the strip first.
  if (!on_stage(centre))
    return fail(word + ": " + in_quotes(target.name) + " is at " + format_real(centre.x) + " " +
                format_real(centre.y) + ", outside the stage");
  out = centre;
  return true;
}

void Driver::dump() {
  const Node* screen = runtime_.stage().screen();
  if (!screen) return;
  // Pre-order is drawing order: a parent is drawn before its children, later children in front.
  // Unnamed objects without artwork leave no step in the paths below them, so that every printed
  // path resolves as a target again.
  const auto walk = [this](const auto& self, const Node& node, const std::string& prefix) -> void {
    for (const auto& child : node.children()) {
      // Skips the whole subtree, not just this object's line.
      if (!child->visible() || child->kind() == NodeKind::Marker) continue;
      const std::string asset = asset_of(*child);
      const std::string label = child->name().empty() ? asset : child->name();
      // Under the prefix "strip", a child labelled "play" gets the path "strip/play". A child with
      // no label passes "strip" on unchanged, although its own line shows "strip/-".
      const std::string path =
          label.empty() ? prefix : (prefix.empty() ? label : prefix + "/" + label);
      if (dumped_kind(child->kind())) {
        // The object's local origin carried through its transforms, which need not be the centre
        // that resolve() would touch.
        const Point at = child->world_transform().apply(Point{0, 0});
        const std::string shown = label.empty() ? (prefix.empty() ? "-" : prefix + "/-") : path;
        trace_.line("node " + shown + " " + std::string(kind_name(child->kind())) + " " +
                    (asset.empty() ? "-" : asset) + " " + format_real(at.x) + " " +
                    format_real(at.y));
      }
      self(self, *child, path);
    }
  };
  // The lambda is handed itself because it has no name to recurse by. The screen gets no line; its
  // children start with an empty prefix.
  walk(walk, *screen, "");
}

// True lets the script go on. False is a fault when fail() was called, a failed restart when
// restart_failed_ is set, and otherwise a quit.
bool Driver::execute(const Command& c) {
  switch (c.kind) {
    case CommandKind::Wait:
      return ticks(c.count);
    // 100 ms gives (3000 + 999) / 1000 = 3 ticks, 101 ms gives 4, and 0 gives none.
    case CommandKind::WaitMs:
      // As many ticks as cover N ms: ceil(N / (1000/30)), in integers.
      return ticks((c.count * 30 + 999) / 1000);
    case CommandKind::Finish:
      return finish();
    case CommandKind::Tap: {
      // As a finger does: press, release, and the platform's click, at one point, no moves.
      Point p;
      // The point is resolved once, so the release lands where the press did even if the press
      // moved the object. A quit during the press leaves the release unsent.
      return resolve(c, p) && input(InputKind::Press, p) && input(InputKind::Release, p);
    }
    case CommandKind::Press:
    case CommandKind::Release: {
      Point p;
      if (!resolve(c, p)) return false;
      return input(c.kind == CommandKind::Press ? InputKind::Press : InputKind::Release, p);
    }
    case CommandKind::Move:
      return input(InputKind::Move, c.from);
    case CommandKind::Drag: {
      if (!input(InputKind::Press, c.from)) return false;
      // Four moves from x 0 to 100 go to 25, 50, 75 and 100, so the last one is already at the end
      // point. With a count of 0 the loop is skipped, division included, and the drag is a press
      // at one end and a release at the other.
      for (int64_t i = 1; i <= c.count; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(c.count);
        const Point p{c.from.x + (c.to.x - c.from.x) * f, c.from.y + (c.to.y - c.from.y) * f};
        if (!input(InputKind::Move, p)) return false;
      }
      return input(InputKind::Release, c.to);
    }
    case CommandKind::Key:
      return input(InputKind::Key, Point{}, c.key);
    case CommandKind::Field: {
      const auto value = runtime_.root().field_value(c.text);
      if (!value) return fail("field: no field named " + in_quotes(c.text));
      trace_.line("field " + c.text + " " + *value);
      return true;
    }
    case CommandKind::Dump:
      dump();
      return true;
    case CommandKind::Text: {
      const Node* node = named(c);
      if (!node) return false;
      const auto* field = dynamic_cast<const TextField*>(node);
      if (!field) return fail("text: " + in_quotes(c.target.name) + " is not a text field");
      trace_.line("text " + c.target.name + " " + field->plain_text());
      return true;
    }
    case CommandKind::State: {
      const Node* node = named(c);
      if (!node) return false;
      const auto* clip = dynamic_cast<const Clip*>(node);
      if (!clip) return fail("state: " + in_quotes(c.target.name) + " is not a clip");
      const std::string label = clip->label_of(clip->current_state());
      trace_.line("state " + c.target.name + " " + std::to_string(clip->current_state()) + " " +
                  (label.empty() ? "-" : label));
      return true;
    }
    case CommandKind::AdsLoaded:
    case CommandKind::AdsDismiss:
    case CommandKind::AdsFail:
    case CommandKind::AdsUnfail: {
      // Null when the run has no fake ads, so this is tested before any of the four commands
      // touches them.
      FakeAds* ads = runtime_.fake_ads();
      if (!ads) return fail("ads: the run needs --ads test");
      if (c.kind == CommandKind::AdsLoaded)
        ads->finish_loads();
      else if (c.kind == CommandKind::AdsDismiss)
        ads->dismiss_interstitial();
      else if (c.kind == CommandKind::AdsFail)
        ads->failing.insert(c.text);
      else
        ads->failing.erase(c.text);
      return true;
    }
    case CommandKind::Screenshot: {
      if (headless_) {
        // Nothing is drawn headless; the same script still runs on both backends.
        runtime_.services().log.write("screenshot skipped on the headless backend");
        return true;
      }
      std::string error;
      if (!backend_.screenshot(runtime_.stage(), c.text, error))
        return fail("screenshot: " + error);
      return true;
    }
    case CommandKind::Restart:
      if (!runtime_.restart()) {
        // Without this flag run() would take the false for an ordinary quit.
        restart_failed_ = true;
        return false;
      }
      return true;
    case CommandKind::Drop: {
      // Does what input() does, but builds its own event because input() has no way to pass the
      // dropped paths.
      InputEvent event;
      event.kind = InputKind::Drop;
      event.dropped = c.dropped;
      backend_.inject(event);
      runtime_.turn(/*tick_when_due=*/false);
      return !runtime_.quit_requested();
    }
    case CommandKind::NetAnswer:
    case CommandKind::NetFail: {
      if (!headless_) {
        runtime_.services().log.write("net rule ignored on the real backend");
        return true;
      }
      if (c.kind == CommandKind::NetFail) {
        headless_->scripted_http().fail(c.text);
        return true;
      }
      std::vector<uint8_t> body;
      // The parser checked this file earlier, but it is read only now, so it can still fail here.
      if (!read_bytes(c.file, body)) return fail("net: cannot read " + c.file.string());
      headless_->scripted_http().answer(c.text, std::move(body));
      return true;
    }
  }
  return true;
}

}  // namespace lumisa::platform
