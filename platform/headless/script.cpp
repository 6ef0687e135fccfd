/*
 * Turns the text of an automation script into Commands. parse_script reads the text through once
 * to find the first fault, then keeps the text and not the commands; Script::each parses it again,
 * one command at a time, as its visitor goes along. Both use CommandReader, which cuts and numbers
 * the lines and drops comments, and parse_line, which checks a command's arguments with a
 * LineParser. Words are views into the script's text until a Command copies them, so that text
 * must outlive the reader.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <cmath>

#include "platform/base/file_read.h"
#include "platform/base/real_number.h"

namespace lumisa::platform {

namespace {

// Limits that catch a typo (an extra zero or two) before it turns into an hours-long run.
constexpr int64_t kMaxWaitTicks = 1'000'000;
// Ten hours.
constexpr int64_t kMaxWaitMs = 36'000'000;
// The driver gives each move a loop turn of its own.
constexpr int64_t kMaxDragMoves = 10'000;
// Also keeps the number within an int, to which target() casts it.
constexpr int64_t kMaxGift = 1'000'000;
constexpr size_t kMaxScriptBytes = 64u * 1024 * 1024;

// Refuses bad input outright, where next_code_point in text_clean.cpp would replace it: a script
// with a damaged name should fail at its line, not look for another name.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1, cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2, cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence is at i + extra and must lie inside the text. A two-byte lead
    // at index 4 of 5 bytes gives 5 >= 5 and is refused.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the number of continuation bytes: E0 80 80 has two and decodes to 0,
    // below 0x800, so it is overlong.
    if (cp < kMin[extra] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return false;
    i += extra + 1;
  }
  return true;
}

// '\r' counts as space, so a script saved with CRLF line ends reads the same.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// There is no quoting, so no argument can hold a space. The words are never empty, which target()
// relies on when it calls front() and back().
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    // Trailing space leaves `i` at the end with nothing after `start`, and no word is added.
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string in_quotes(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Parses one line's arguments; `fail` records the first fault.
class LineParser {
 public:
  LineParser(std::string_view command, std::vector<std::string_view> args)
      : command_(command), args_(std::move(args)) {}

  // The message doubles as the flag. fail() stores at least the command and a colon, so it is
  // never empty after a fault.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  size_t count() const { return args_.size(); }
  std::string_view arg(size_t i) const { return args_[i]; }

  void fail(std::string message) {
    // Later faults are often consequences of the first, so they are dropped.
    if (error_.empty()) error_ = std::string(command_) + ": " + std::move(message);
  }
  bool expect_count(size_t n, std::string_view what) {
    if (args_.size() < n) {
      fail("missing " + std::string(what));
      return false;
    }
    if (args_.size() > n) {
      fail("too many arguments (expected " + std::string(what) + ")");
      return false;
    }
    return true;
  }
  // The word must be used up entirely: "12x" stops at the x and is refused. A number too large for
  // int64_t sets `ec` and is reported as not whole, not as over the limit. `out` changes only on
  // success.
  bool whole(std::string_view word, int64_t max, int64_t& out) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < 0) {
      fail(in_quotes(word) + " is not a whole number");
      return false;
    }
    if (v > max) {
      fail(in_quotes(word) + " is more than " + std::to_string(max));
      return false;
    }
    out = v;
    return true;
  }
  bool real(std::string_view word, double& out) {
    double v = 0;
    // A word may parse and still not be finite; such a value would spoil later arithmetic on
    // coordinates.
    if (!parse_real(word, v) || !std::isfinite(v)) {
      fail(in_quotes(word) + " is not a number");
      return false;
    }
    out = v;
    return true;
  }
  // Does not check that both words exist; callers test the count first.
  bool point(size_t first, Point& out) {
    return real(args_[first], out.x) && real(args_[first + 1], out.y);
  }
  // The number of words decides the kind. Two are a gift if the first is "gift", otherwise a
  // point; one is a name or path.
  bool target(Target& out) {
    static constexpr std::string_view kWhat = "X Y, a name, or gift N";
    if (args_.empty()) {
      fail(std::string("missing target (") + std::string(kWhat) + ")");
      return false;
    }
    if (args_.size() > 2) {
      fail(std::string("too many arguments (expected ") + std::string(kWhat) + ")");
      return false;
    }
    if (args_.size() == 2) {
      if (args_[0] == "gift") {
        int64_t n = 0;
        if (!whole(args_[1], kMaxGift, n)) return false;
        out.kind = Target::Kind::Gift;
        out.gift = static_cast<int>(n);
        return true;
      }
      out.kind = Target::Kind::Point;
      return point(0, out.point);
    }
    const std::string_view name = args_[0];
    double ignored = 0;
    // A lone number is taken for half a point, so an object whose name reads as a number cannot be
    // targeted by it.
    if (parse_real(name, ignored)) {
      fail("a point needs both X and Y");
      return false;
    }
    // "/a", "a/" and "a//b" would each give find_visible an empty step, and an empty step equals
    // the name of any unnamed object.
    if (name.front() == '/' || name.back() == '/' || name.find("//") != std::string_view::npos) {
      fail(in_quotes(name) + " is not a name or a path of names");
      return false;
    }
    out.kind = Target::Kind::Name;
    out.name = std::string(name);
    return true;
  }

 private:
  std::string_view command_;
  std::vector<std::string_view> args_;
  std::string error_;
};

// `check_files` false: a net answer file is not looked for (a second reading of a checked
// script; the driver says so if the file has gone meanwhile).
std::optional<Command> parse_line(std::string_view command, std::vector<std::string_view> args,
                                  const std::filesystem::path& base_dir, bool check_files,
                                  std::string& error) {
  // The views in `args` are moved in, so from here on the arguments are reached through `p`.
  LineParser p(command, std::move(args));
  Command c;
  if (command == "wait") {
    c.kind = CommandKind::Wait;
    if (p.expect_count(1, "N")) p.whole(p.arg(0), kMaxWaitTicks, c.count);
  } else if (command == "wait-ms") {
    c.kind = CommandKind::WaitMs;
    if (p.expect_count(1, "N")) p.whole(p.arg(0), kMaxWaitMs, c.count);
  } else if (command == "finish" || command == "dump" || command == "restart") {
    c.kind = command == "finish" ? CommandKind::Finish
             : command == "dump" ? CommandKind::Dump
                                 : CommandKind::Restart;
    p.expect_count(0, "no arguments");
  } else if (command == "tap" || command == "press" || command == "release") {
    c.kind = command == "tap"     ? CommandKind::Tap
             : command == "press" ? CommandKind::Press
                                  : CommandKind::Release;
    p.target(c.target);
  } else if (command == "move") {
    c.kind = CommandKind::Move;
    if (p.expect_count(2, "X Y")) p.point(0, c.from);
  } else if (command == "drag") {
    c.kind = CommandKind::Drag;
    // The count is checked first and the && chain stops at the first fault, so the indices 0 to 4
    // used here exist.
    if (p.expect_count(5, "X1 Y1 X2 Y2 N") && p.point(0, c.from) && p.point(2, c.to))
      p.whole(p.arg(4), kMaxDragMoves, c.count);
  } else if (command == "key") {
    c.kind = CommandKind::Key;
    if (p.expect_count(1, "back, menu or other")) {
      if (p.arg(0) == "back")
        c.key = Key::Back;
      else if (p.arg(0) == "menu")
        c.key = Key::Menu;
      else if (p.arg(0) == "other")
        c.key = Key::Other;
      else
        p.fail(in_quotes(p.arg(0)) + " is not back, menu or other");
    }
  } else if (command == "field") {
    c.kind = CommandKind::Field;
    if (p.expect_count(1, "NAME")) c.text = std::string(p.arg(0));
  } else if (command == "text" || command == "state") {
    c.kind = command == "text" ? CommandKind::Text : CommandKind::State;
    // target() also accepts points and gifts, so `text 10 20` gets through it and has to be
    // refused afterwards.
    p.target(c.target);
    if (!p.failed() && c.target.kind != Target::Kind::Name)
      p.fail("needs the name of an object on the screen");
  } else if (command == "ads") {
    if (p.count() == 0) {
      p.fail("missing loaded, dismiss, fail CALL or unfail CALL");
    } else if (p.arg(0) == "loaded" || p.arg(0) == "dismiss") {
      c.kind = p.arg(0) == "loaded" ? CommandKind::AdsLoaded : CommandKind::AdsDismiss;
      if (p.count() > 1) p.fail("too many arguments (expected " + std::string(p.arg(0)) + ")");
    } else if (p.arg(0) == "fail" || p.arg(0) == "unfail") {
      c.kind = p.arg(0) == "fail" ? CommandKind::AdsFail : CommandKind::AdsUnfail;
      if (p.count() != 2)
        p.fail(std::string(p.arg(0)) + " needs one CALL");
      else
        c.text = std::string(p.arg(1));
    } else {
      p.fail(in_quotes(p.arg(0)) + " is not loaded, dismiss, fail or unfail");
    }
  } else if (command == "drop") {
    // Not looked for: a drop of what is not there is for the import to report.
    c.kind = CommandKind::Drop;
    if (p.count() == 0) p.fail("missing PATH");
    for (size_t i = 0; i < p.count(); ++i) {
      std::filesystem::path path{std::string(p.arg(i))};
      // Relative paths count from base_dir, and the tidying is purely textual: "../a.zip" under
      // /s/t becomes /s/a.zip.
      if (path.is_relative()) path = (base_dir / path).lexically_normal();
      c.dropped.push_back(std::move(path));
    }
  } else if (command == "screenshot") {
    c.kind = CommandKind::Screenshot;
    // Kept as written, not joined to base_dir as the paths of `drop` and `net` are.
    if (p.expect_count(1, "FILE")) c.text = std::string(p.arg(0));
  } else if (command == "net") {
    if (p.expect_count(2, "PATH FILE or PATH fail")) {
      c.text = std::string(p.arg(0));
      // The bare word is taken as the rule, so an answer file of that name has to be written
      // "./fail".
      if (p.arg(1) == "fail") {
        c.kind = CommandKind::NetFail;
      } else {
        c.kind = CommandKind::NetAnswer;
        c.file = std::filesystem::path(std::string(p.arg(1)));
        if (c.file.is_relative()) c.file = (base_dir / c.file).lexically_normal();
        // With an error_code the test returns false on a file system error instead of throwing,
        // and the line gets an ordinary fault.
        std::error_code ec;
        if (check_files && !std::filesystem::is_regular_file(c.file, ec))
          p.fail("no such file: " + c.file.string());
      }
    }
  } else {
    error = "unknown command " + in_quotes(command);
    return std::nullopt;
  }
  // Most branches ignore what their helpers return, because any fault is held in `p` and caught
  // here. A half-filled Command therefore never leaves this function.
  if (p.failed()) {
    error = p.error();
    return std::nullopt;
  }
  return c;
}

// Reads a script's commands one at a time.
class CommandReader {
 public:
  CommandReader(std::string_view text, const std::filesystem::path& base_dir, bool check_files)
      : text_(text), base_dir_(base_dir), check_files_(check_files) {}

  // The next command into `out`; false at the end, or on a fault (then `fault` is set).
  bool next(Command& out, ScriptFault& fault) {
    // <= lets an empty text, or the nothing after a final newline, pass as one last blank line.
    // pos_ then goes past the end, which stops the loop on the next call.
    while (pos_ <= text_.size()) {
      size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      ++line_no_;
      // A NUL would cut the command short wherever the line is shown (the trace, a terminal).
      if (const size_t nul = line.find('\0'); nul != std::string_view::npos) {
        fault = {line_no_,
                 "holds a NUL byte (at byte " + std::to_string(nul + 1) + " of the line)"};
        return false;
      }
      // Comes before the comment is cut off, so bad bytes after a # are a fault too.
      if (!valid_utf8(line)) {
        fault = {line_no_, "not UTF-8 text"};
        return false;
      }
      // A # starts a comment anywhere, even inside a word: `tap a#b` targets "a".
      if (const size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
      auto words = split_words(line);
      if (words.empty()) continue;
      const std::string_view command = words.front();
      words.erase(words.begin());
      std::string error;
      auto parsed = parse_line(command, std::move(words), base_dir_, check_files_, error);
      if (!parsed) {
        fault = {line_no_, error};
        return false;
      }
      // The driver puts this number in front of its own faults.
      parsed->line = line_no_;
      out = std::move(*parsed);
      return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  // A reference, like the view above it: the directory and the text must both stay alive and
  // unmoved while the reader is in use.
  const std::filesystem::path& base_dir_;
  bool check_files_;
  size_t pos_ = 0;
  int line_no_ = 0;
};

}  // namespace

std::string ScriptFault::describe() const {
  return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

// Commands in built_ come before those in the text, and a visitor that returns false among them
// stops the text from being read at all.
void Script::each(const std::function<bool(const Command&)>& visit) const {
  for (const Command& c : built_)
    if (!visit(c)) return;
  CommandReader reader(text_, base_dir_, false);
  Command c;
  // Not passed on: parse_script stores the text only after reading it without a fault, and this
  // pass skips the file check, whose answer could have changed.
  ScriptFault fault;
  while (reader.next(c, fault))
    if (!visit(c)) return;
}

// Copies all commands into memory at once; for a long script each() is the lighter way.
std::vector<Command> Script::commands() const {
  std::vector<Command> out;
  each([&out](const Command& c) {
    out.push_back(c);
    return true;
  });
  return out;
}

std::optional<Script> parse_script(std::string text, const std::filesystem::path& base_dir,
                                   ScriptFault& fault) {
  // A byte order mark is no command.
  if (text.starts_with("\xef\xbb\xbf")) text.erase(0, 3);
  Script script;
  script.base_dir_ = base_dir;
  CommandReader reader(text, script.base_dir_, true);
  Command c;
  // Cleared so that an empty message after the loop can only mean that the end was reached.
  fault = {};
  while (reader.next(c, fault)) ++script.text_commands_;
  if (!fault.message.empty()) return std::nullopt;
  // Moved only now, because the reader holds a view of `text` and the move could leave it
  // dangling.
  script.text_ = std::move(text);
  return script;
}

std::optional<Script> load_script(const std::filesystem::path& file, ScriptFault& fault) {
  // Only a regular file: a folder would read as an empty script, a FIFO would wait for ever.
  std::string text, why;
  if (read_regular_file(file, kMaxScriptBytes, text, why) != FileRead::Ok) {
    constexpr std::string_view kUnreadable = "cannot be read: ";
    // Avoids saying the same thing twice: "cannot be read: X" is cut to "X", while any other
    // reason follows "it".
    fault = {0, "cannot read the script " + file.string() + ": " +
                    (why.starts_with(kUnreadable) ? why.substr(kUnreadable.size()) : "it " + why)};
    return std::nullopt;
  }
  // The script's own folder is the base for relative paths, whatever the working directory.
  return parse_script(std::move(text), file.parent_path(), fault);
}

}  // namespace lumisa::platform
