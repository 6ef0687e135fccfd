// Runs one journey: one or more scripts through the lumisa binary on the headless backend, one
// process each, all sharing one data folder, and checks each trace against its expected lines.
//
//   journey_check LUMISA PACK WORK_DIR SCRIPT EXPECT [SCRIPT EXPECT ...]
//
// A script may give its run further options in comment lines "# options: ..." (before its first
// command), for instance "# options: --ads test".
//
// Expected lines, one a line, must appear in the trace in that order (the trace's tick numbers
// are left out of the comparison); other trace lines may come between them. A line is compared
// exactly, trailing spaces included, except:
//   - a line ending in " ..." matches any trace line that starts with what comes before it;
//   - a line starting with "!" must not appear between the expected line before it and the one
//     after it (or the end of the trace);
//   - blank lines and lines starting with "#" are ignored.

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Expected {
  std::string text;
  bool prefix = false;
  bool absent = false;
  int line = 0;  // in the expect file
  bool matches(const std::string& trace_line) const {
    return prefix ? trace_line.rfind(text, 0) == 0 : trace_line == text;
  }
};

bool read_lines(const fs::path& file, std::vector<std::string>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return true;
}

std::vector<Expected> parse_expect(const std::vector<std::string>& lines) {
  std::vector<Expected> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text = lines[i];
    if (text.empty() || text[0] == '#') continue;
    Expected e;
    e.line = static_cast<int>(i + 1);
    if (text[0] == '!') {
      e.absent = true;
      text.erase(0, 1);
    }
    constexpr std::string_view kEllipsis = " ...";
    if (text.size() >= kEllipsis.size() &&
        text.compare(text.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0) {
      e.prefix = true;
      text.resize(text.size() - kEllipsis.size() + 1);  // keeps the space before the dots
    }
    e.text = text;
    out.push_back(e);
  }
  return out;
}

// "12 enter IndexScreen index" -> "enter IndexScreen index".
std::string without_tick(const std::string& line) {
  const auto space = line.find(' ');
  return space == std::string::npos ? line : line.substr(space + 1);
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    std::cerr << "cannot start " << args[0] << ": " << std::strerror(rc) << "\n";
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Empty when the trace holds the expected lines; else what is wrong.
std::string check(const std::vector<std::string>& trace, const std::vector<Expected>& expected) {
  size_t from = 0;  // first trace line not yet consumed
  std::vector<const Expected*> absent;
  const auto check_absent = [&](size_t to) -> std::string {
    for (const Expected* e : absent)
      for (size_t i = from; i < to; ++i)
        if (e->matches(without_tick(trace[i])))
          return "line " + std::to_string(e->line) + ": \"" + e->text +
                 "\" must not appear, but trace line " + std::to_string(i + 1) + " is \"" +
                 trace[i] + "\"";
    absent.clear();
    return {};
  };
  for (const Expected& e : expected) {
    if (e.absent) {
      absent.push_back(&e);
      continue;
    }
    size_t i = from;
    while (i < trace.size() && !e.matches(without_tick(trace[i]))) ++i;
    if (i == trace.size())
      return "line " + std::to_string(e.line) + ": \"" + e.text + "\"" +
             (e.prefix ? " (as a prefix)" : "") + " not found after trace line " +
             std::to_string(from);
    if (std::string why = check_absent(i); !why.empty()) return why;
    from = i + 1;
  }
  return check_absent(trace.size());
}

// The words of every "# options:" line of the script.
std::vector<std::string> script_options(const fs::path& script) {
  std::vector<std::string> lines, out;
  read_lines(script, lines);
  constexpr std::string_view kOptions = "# options:";
  for (const std::string& line : lines) {
    if (line.rfind(kOptions, 0) != 0) continue;
    std::string word;
    for (char c : line.substr(kOptions.size()) + " ") {
      if (c == ' ' || c == '\t') {
        if (!word.empty()) out.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 4) % 2 != 0) {
    std::cerr << "usage: journey_check LUMISA PACK WORK_DIR SCRIPT EXPECT [SCRIPT EXPECT ...]\n";
    return 2;
  }
  const std::string lumisa = argv[1];
  const std::string pack = argv[2];
  const fs::path work = argv[3];
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "data", ec);
  if (ec) {
    std::cerr << "cannot make " << work << ": " << ec.message() << "\n";
    return 2;
  }
  int failures = 0;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string script = argv[i];
    const fs::path trace_file = work / ("trace-" + std::to_string((i - 4) / 2 + 1) + ".txt");
    std::vector<std::string> expect_lines;
    if (!read_lines(argv[i + 1], expect_lines)) {
      std::cerr << "cannot read " << argv[i + 1] << "\n";
      return 2;
    }
    std::vector<std::string> args{lumisa,       "--headless",
                                  "--script",   script,
                                  "--trace",    trace_file.string(),
                                  "--seed",     "1",
                                  "--data-dir", (work / "data").string(),
                                  "--assets",   pack};
    for (std::string& option : script_options(script)) args.push_back(std::move(option));
    const int status = run(args);
    std::vector<std::string> trace;
    read_lines(trace_file, trace);
    std::string why;
    if (status != 0) why = "lumisa ended with status " + std::to_string(status);
    if (why.empty()) why = check(trace, parse_expect(expect_lines));
    if (!why.empty()) {
      ++failures;
      std::cerr << script << ": " << why << "\n  trace: " << trace_file.string() << " ("
                << trace.size() << " lines)\n";
    }
  }
  return failures == 0 ? 0 : 1;
}
