/*
 * Checks the script parser from both sides: malformed text must give a fault with its line and
 * exact wording, and well-formed text must give its commands in order with their fields filled in.
 * The faults are a table run through one parameterized test, while the accepted forms are read
 * back from a single mixed script. Further tests bound the heap a long script takes, place a NUL
 * byte inside the text, and hand load_script paths it has to refuse. Commands are only parsed and
 * compared here, not carried out. Scratch folders carry the process id, so test processes running
 * side by side do not share one.
 */
#include "platform/headless/script.h"
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#if !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>

namespace lumisa::platform {
namespace {

// The script is a C string and so ends at its first NUL; the fault for a NUL byte therefore has
// its own test below, which passes an explicit length.
struct FaultCase {
  const char* script;
  int line;
  // Compared with the bare message field; the "line N: " in front is added by describe().
  const char* message;
};

class ScriptFaultTest : public ::testing::TestWithParam<FaultCase> {};

// The base folder is ".", but the one case that names an answer file gives an absolute path, so
// the result does not depend on where the test was started.
TEST_P(ScriptFaultTest, IsReportedWithItsLineBeforeAnythingRuns) {
  const FaultCase& c = GetParam();
  ScriptFault fault;
  EXPECT_FALSE(parse_script(c.script, ".", fault).has_value());
  EXPECT_EQ(fault.line, c.line);
  EXPECT_EQ(fault.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptFaultTest,
    ::testing::Values(
        FaultCase{"jump 3\n", 1, "unknown command \"jump\""},
        FaultCase{"wait 1\n\n# fine so far\nWAIT 2\n", 4, "unknown command \"WAIT\""},
        FaultCase{"wait\n", 1, "wait: missing N"},
        FaultCase{"wait 1 2\n", 1, "wait: too many arguments (expected N)"},
        FaultCase{"wait -1\n", 1, "wait: \"-1\" is not a whole number"},
        FaultCase{"wait 1.5\n", 1, "wait: \"1.5\" is not a whole number"},
        FaultCase{"wait 3x\n", 1, "wait: \"3x\" is not a whole number"},
        FaultCase{"wait 99999999999999999999\n", 1,
                  "wait: \"99999999999999999999\" is not a whole number"},
        FaultCase{"wait 1000001\n", 1, "wait: \"1000001\" is more than 1000000"},
        FaultCase{"wait-ms ten\n", 1, "wait-ms: \"ten\" is not a whole number"},
        FaultCase{"finish now\n", 1, "finish: too many arguments (expected no arguments)"},
        FaultCase{"tap\n", 1, "tap: missing target (X Y, a name, or gift N)"},
        FaultCase{"tap 10\n", 1, "tap: a point needs both X and Y"},
        FaultCase{"tap 10 y\n", 1, "tap: \"y\" is not a number"},
        FaultCase{"tap 10 nan\n", 1, "tap: \"nan\" is not a number"},
        FaultCase{"tap 1 2 3\n", 1, "tap: too many arguments (expected X Y, a name, or gift N)"},
        FaultCase{"tap gift -2\n", 1, "tap: \"-2\" is not a whole number"},
        FaultCase{"press a//b\n", 1, "press: \"a//b\" is not a name or a path of names"},
        FaultCase{"release /a\n", 1, "release: \"/a\" is not a name or a path of names"},
        FaultCase{"move 3\n", 1, "move: missing X Y"},
        FaultCase{"drag 1 2 3 4\n", 1, "drag: missing X1 Y1 X2 Y2 N"},
        FaultCase{"drag 1 2 3 4 2.5\n", 1, "drag: \"2.5\" is not a whole number"},
        FaultCase{"key home\n", 1, "key: \"home\" is not back, menu or other"},
        FaultCase{"field\n", 1, "field: missing NAME"},
        FaultCase{"screenshot\n", 1, "screenshot: missing FILE"},
        FaultCase{"net drive/1.txt\n", 1, "net: missing PATH FILE or PATH fail"},
        FaultCase{"net drive/1.txt /nonexistent/answer.txt\n", 1,
                  "net: no such file: /nonexistent/answer.txt"},
        FaultCase{"wait 1\nwait \xff\n", 2, "not UTF-8 text"},
        FaultCase{"wait 1\nfield \xc0\xaf\n", 2, "not UTF-8 text"}));

TEST(ScriptTest, ReadsEveryCommandWithCommentsBlankLinesAndCrlf) {
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("script_test_answers_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Removed however the test ends.
  const std::shared_ptr<void> remove_dir(nullptr, [&dir](void*) {
    // A shared_ptr runs its deleter even when it holds a null pointer, which is what makes this a
    // scope guard. A deleter must not throw, hence the overload that puts an error in `ec`, where
    // it is ignored.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  // The temporary stream is closed at the end of this statement, so the file is on disk before
  // parse_script looks for it; a missing answer file is a fault.
  std::ofstream(dir / "1.txt") << "hello";
  const char* text =
      "\xef\xbb\xbf# a journey\r\n"
      "wait 3\r\n"
      "\n"
      "   wait-ms 100   # a comment after a command\n"
      "finish\n"
      "tap button_Start\n"
      "tap 12.5 -3\n"
      "press gift 2\n"
      "move 1 2\n"
      "release mainBtn1/btn1sub2\n"
      "drag 10 20 110 20 4\n"
      "key back\n"
      "key menu\n"
      "field AlAeh\n"
      "dump\n"
      "screenshot shot.png\n"
      "restart\n"
      "net drive/1.txt 1.txt\n"
      "net drive/2.jpg fail\n";
  ScriptFault fault;
  const auto script = parse_script(text, dir, fault);
  ASSERT_TRUE(script) << fault.describe();
  const auto c = script->commands();
  // Stops the test here on a wrong count, because the checks below index up to c[16].
  ASSERT_EQ(c.size(), 17u);

  EXPECT_EQ(c[0].kind, CommandKind::Wait);
  EXPECT_EQ(c[0].count, 3);
  EXPECT_EQ(c[0].line, 2);
  EXPECT_EQ(c[1].kind, CommandKind::WaitMs);
  EXPECT_EQ(c[1].count, 100);
  EXPECT_EQ(c[1].line, 4);
  EXPECT_EQ(c[2].kind, CommandKind::Finish);
  EXPECT_EQ(c[3].target.kind, Target::Kind::Name);
  EXPECT_EQ(c[3].target.name, "button_Start");
  // The same command takes a name or a point. Coordinates may be negative or fractional, unlike
  // counts, where "-1" and "1.5" are faults.
  EXPECT_EQ(c[4].target.kind, Target::Kind::Point);
  EXPECT_DOUBLE_EQ(c[4].target.point.x, 12.5);
  EXPECT_DOUBLE_EQ(c[4].target.point.y, -3);
  EXPECT_EQ(c[5].kind, CommandKind::Press);
  EXPECT_EQ(c[5].target.kind, Target::Kind::Gift);
  EXPECT_EQ(c[5].target.gift, 2);
  EXPECT_EQ(c[6].kind, CommandKind::Move);
  // A single point given to `move` is stored in `from`; `drag` also fills `to` and keeps its N in
  // `count`.
  EXPECT_DOUBLE_EQ(c[6].from.y, 2);
  EXPECT_EQ(c[7].kind, CommandKind::Release);
  EXPECT_EQ(c[7].target.name, "mainBtn1/btn1sub2");
  EXPECT_EQ(c[8].kind, CommandKind::Drag);
  EXPECT_DOUBLE_EQ(c[8].to.x, 110);
  EXPECT_EQ(c[8].count, 4);
  EXPECT_EQ(c[9].key, Key::Back);
  EXPECT_EQ(c[10].key, Key::Menu);
  EXPECT_EQ(c[11].kind, CommandKind::Field);
  EXPECT_EQ(c[11].text, "AlAeh");
  EXPECT_EQ(c[12].kind, CommandKind::Dump);
  EXPECT_EQ(c[13].text, "shot.png");
  EXPECT_EQ(c[14].kind, CommandKind::Restart);
  EXPECT_EQ(c[15].kind, CommandKind::NetAnswer);
  EXPECT_EQ(c[15].text, "drive/1.txt");
  // Answer files are found beside the script, wherever the run was started from.
  EXPECT_EQ(c[15].file, dir / "1.txt");
  EXPECT_EQ(c[16].kind, CommandKind::NetFail);
  EXPECT_EQ(c[16].text, "drive/2.jpg");
}

// Bytes the heap holds for the program now (the sanitizer's own count under AddressSanitizer,
// whose quarantine keeps freed blocks resident).
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // uordblks covers the blocks in use inside the arenas and hblkhd those mapped on their own.
  // Large buffers are usually mapped, so without the second term a copy of the text could go
  // uncounted.
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// A long script is held as its text, not as a Command a line: 300,000 `wait 0` lines (2.1 MB)
// once took some 100 MB. What the parsed script holds is kept to 64 bytes a command, and every
// command still comes out, in order, with its line.
TEST(ScriptTest, ALongScriptTakesLittleMoreThanItsText) {
  constexpr size_t kLines = 300'000;
  std::string text;
  for (size_t i = 0; i < kLines; ++i) text += "wait 0\n";
  text += "finish\n";
  // Taken once the text is built, so that only what parse_script keeps is measured and not the
  // caller's own copy.
  const size_t before = heap_in_use();
  ScriptFault fault;
  const auto script = parse_script(text, ".", fault);
  ASSERT_TRUE(script) << fault.describe();
  // The sizes are unsigned: subtracting the smaller of the two readings gives 0 rather than a huge
  // number if the heap has shrunk.
  const size_t grown = heap_in_use() - std::min(before, heap_in_use());
  // The bound is 64 * 300,000 = 19.2 MB. The text itself is 7 bytes a line, so a kept copy of it
  // uses about a ninth of that.
  EXPECT_LT(grown, 64 * kLines) << grown / kLines << " bytes a command";
  ASSERT_EQ(script->size(), kLines + 1);
  size_t seen = 0;
  script->each([&](const Command& c) {
    EXPECT_EQ(c.line, static_cast<int>(seen + 1));
    EXPECT_EQ(c.kind, seen < kLines ? CommandKind::Wait : CommandKind::Finish);
    ++seen;
    // `seen` has just been incremented, so it equals the line number of a correct command.
    // Returning false ends the walk, which keeps one early mistake from printing hundreds of
    // thousands of failures.
    return c.line == static_cast<int>(seen);  // stops at the first wrong one
  });
  EXPECT_EQ(seen, kLines + 1);
}

TEST(ScriptTest, ANulByteIsAFaultThatNamesIt) {
  ScriptFault fault;
  // The length keeps the bytes after the NUL: 7 for the first line and 8 for the second, without
  // its newline. The NUL follows the five characters of `tap 1`, so it is byte 6 counted from 1.
  EXPECT_FALSE(parse_script(std::string("wait 1\ntap 1\0 2\n", 15), ".", fault));
  EXPECT_EQ(fault.describe(), "line 2: holds a NUL byte (at byte 6 of the line)");
}

// Only a regular file is a script: a folder used to read as an empty script that ran to its end,
// a FIFO waited for a writer for ever.
TEST(ScriptTest, AScriptThatIsNoRegularFileIsAFault) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("script_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo.lumisa").c_str(), 0600), 0);
  const struct {
    std::filesystem::path file;
    std::string message;
  } cases[] = {
      {"/nonexistent/journey.lumisa",
       "cannot read the script /nonexistent/journey.lumisa: No such file or directory"},
      {dir, "cannot read the script " + dir.string() + ": it is a folder, not a file"},
      {dir / "fifo.lumisa", "cannot read the script " + (dir / "fifo.lumisa").string() +
                                ": it is not a regular file (a FIFO)"},
  };
  for (const auto& c : cases) {
    ScriptFault fault;
    // EXPECT rather than ASSERT, so that a failing case still lets the others run and the folder
    // be removed.
    EXPECT_FALSE(load_script(c.file, fault));
    // A fault about the file as a whole is described without a "line N: " prefix.
    EXPECT_EQ(fault.describe(), c.message);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumisa::platform
