/*
 * Tests the buffer behind the debug output stream, the filter that holds back MFC leak dumps, and
 * the path and command line built for the crash reporter. The buffer tests hand over a sink that
 * keeps each piece of text separately, so they can check where output was split as well as what it
 * said. The leak filter carries state from one line to the next, while the crash reporter checks
 * are independent calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/VCrashReporterCommandLine.h"
#include "foundation/VDebugOutputBuffer.h"
#include "foundation/VMFCMemoryLeakDetector.h"

namespace {

// The sink captures this object by address, so a Collected has to be declared before the buffer
// that uses it and must not be moved.
struct Collected {
  std::vector<std::string> texts;
  VDebugOutputBuffer::Sink sink() {
    return [this](const char* text) { texts.emplace_back(text); };
  }
};

TEST(VDebugOutputBufferTest, SendsFullAreasInOnePieceAndTheRestOnFlush) {
  Collected out;
  VDebugOutputBuffer buffer(out.sink());
  std::ostream stream(&buffer);
  // The buffer holds 512 characters: 600 written send one full area at once, and the remaining 88
  // wait for the flush.
  stream << std::string(600, 'x');
  ASSERT_EQ(out.texts.size(), 1u);
  EXPECT_EQ(out.texts[0], std::string(512, 'x'));
  stream << std::flush;
  ASSERT_EQ(out.texts.size(), 2u);
  EXPECT_EQ(out.texts[1], std::string(88, 'x'));
  stream << "line" << std::endl;
  ASSERT_EQ(out.texts.size(), 3u);
  EXPECT_EQ(out.texts[2], "line\n");
}

TEST(VDebugOutputBufferTest, ExactlyOneAreaWaitsForTheNextCharacterOrFlush) {
  Collected out;
  VDebugOutputBuffer buffer(out.sink());
  std::ostream stream(&buffer);
  stream << std::string(512, 'a');
  // A full area is not sent until one more character needs room, and that character then stays
  // behind in the buffer.
  EXPECT_TRUE(out.texts.empty());
  stream << 'b';
  ASSERT_EQ(out.texts.size(), 1u);
  EXPECT_EQ(out.texts[0].size(), 512u);
}

TEST(VDebugOutputBufferTest, UnflushedTextIsDroppedAndInputIsEmpty) {
  Collected out;
  {
    // The inner scope destroys the buffer before the check, which shows that destruction does not
    // flush.
    VDebugOutputBuffer buffer(out.sink());
    std::ostream stream(&buffer);
    stream << "never sent";
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
  }
  EXPECT_TRUE(out.texts.empty());
}

TEST(VDebugOutputBufferTest, ProgramWideStreamWritesToStandardError) {
  testing::internal::CaptureStderr();
  VDebugStream() << "diagnostic " << 42 << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "diagnostic 42\n");
}

TEST(VMFCMemoryLeakDetectorTest, SuppressesTheDumpUpToTheClosingLine) {
  UtilsWindows::VMFCMemoryLeakDetector filter;
  // Row order matters, because one filter sees them all: the same "Dumping objects" line passes
  // before the leak header and is held back after it. The closing line itself passes.
  const struct {
    const char* line;
    bool suppressed;
  } cases[] = {
      {"Dumping objects ->\n", false},
      {"Detected memory leaks!\n", true},
      {"Dumping objects ->\n", true},
      {"{42} normal block at 0x00300000, 16 bytes long.\n", true},
      {"Object dump complete.\n", false},
      {"after the dump\n", false},
      {"Object dump complete.\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(filter.Filter(c.line), c.suppressed) << c.line;
  EXPECT_FALSE(filter.IsSuppressing());
}

TEST(VCrashReporterCommandLineTest, ReporterSitsInTheProgramsFolder) {
  EXPECT_EQ(VCrashReporterPath("/opt/korvath/bin/korvath", kCrashReporterProgram),
            "/opt/korvath/bin/VuxErrorReporting.exe");
  EXPECT_EQ(VCrashReporterPath("C:\\A\\prog.exe", "VuxErrorReporting.exe"),
            "C:\\A\\VuxErrorReporting.exe");
  EXPECT_EQ(VCrashReporterPath("korvath", "reporter"), "reporter");
}

TEST(VCrashReporterCommandLineTest, FormatsPathProcessAddressThreadAndValue) {
  const VCrashReport report{1234, 0xFFFFFFFF8012ABCDull, 77, 1};
  EXPECT_EQ(VCrashReporterCommandLine("/opt/k/reporter", report),
            "\"/opt/k/reporter\" 1234 0xFFFFFFFF8012ABCD 77 1");
  EXPECT_EQ(VCrashReporterArguments("/opt/k/reporter", report),
            (std::vector<std::string>{"/opt/k/reporter", "1234", "0xFFFFFFFF8012ABCD", "77", "1"}));
  const std::string long_path(300, 'p');
  // The single command line is cut to 259 characters, while the argument list keeps the
  // 300-character path whole.
  EXPECT_EQ(VCrashReporterCommandLine(long_path, report).size(), 259u);
  EXPECT_EQ(VCrashReporterArguments(long_path, report)[0], long_path);
}

}  // namespace
