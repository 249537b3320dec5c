// Gait-cycle (GCD) files imported into reports as a person imports them: Data > Import File...
// with the file picked, the mapping file that ships beside the program, and the curves and values
// checked against the numbers written in the file, after a save and reopen in the authoring
// program and in the viewer too.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/tests/BothProgramsFixture.h"

namespace gcd_report_test {
namespace {

namespace fs = std::filesystem;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Curves are held in single precision.
constexpr double kSingle = 1e-5;

// The numbers of a value text as a person reads them: separated by blanks, tabs or line ends.
std::vector<double> NumbersIn(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream words(text);
  std::string word;
  while (words >> word) numbers.push_back(std::strtod(word.c_str(), nullptr));
  return numbers;
}

class GcdReportTest : public shell::test::BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    fs::copy_file(plat::testkit::test_data_dir() + "/../resources/data/GCDMap.txt",
                  home().path() + "/program/GCDMap.txt");
  }
  std::string WriteGcd(const std::string& name, const std::string& bytes) {
    const std::string path = home().path() + "/trials/" + name;
    fs::create_directories(home().path() + "/trials");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
};

// A curve of 51 pairs (value and deviation) as an export writes it: one pair a line.
std::string Curve(double start, double step, const char* separator, const char* line_end,
                  const char* format) {
  std::string text;
  for (int i = 0; i <= 50; ++i) {
    char value[32];
    char deviation[32];
    std::snprintf(value, sizeof value, format, start + step * i);
    std::snprintf(deviation, sizeof deviation, format, 0.5 + 0.01 * i);
    text += std::string(value) + separator + deviation + line_end;
  }
  return text;
}

// The curve's values and deviations as the file holds them, in degrees.
void ExpectCurve(VData* data, const std::string& text, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_NE(data, nullptr);
  const std::vector<double> numbers = NumbersIn(text);
  ASSERT_EQ(numbers.size() % 2, 0u);
  ASSERT_EQ(data->GetValueCount(), static_cast<int32_t>(numbers.size() / 2));
  for (size_t i = 0; i < numbers.size() / 2; ++i) {
    EXPECT_NEAR(data->GetValueAt(static_cast<int32_t>(i)).AsDouble(), numbers[2 * i] * kDegree,
                kSingle)
        << "value " << i;
    EXPECT_NEAR(data->GetDeviationAt(static_cast<int32_t>(i)).AsDouble(),
                numbers[2 * i + 1] * kDegree, kSingle)
        << "deviation " << i;
  }
  EXPECT_EQ(data->GetPopulationValue(), 51);
}

// Exports write a gait cycle file's separators and numbers in more than one way: tabs between a
// variable's name and count or between its numbers, CR LF line ends, blanks at line ends, and
// exponents written "e" or "E". Each gives the numbers the file holds, where tabs lost the
// variable or its numbers and an "e" exponent lost the curve from that number on.
TEST_F(GcdReportTest, EveryWayOfWritingTheNumbersGivesTheFilesNumbers) {
  struct Case {
    const char* what;
    const char* separator;
    const char* line_end;
    const char* header_blank;
    const char* format;
  };
  const Case cases[] = {
      {"blanks, LF", " ", "\n", " ", "%.4f"},
      {"blanks, CR LF", " ", "\r\n", " ", "%.4f"},
      {"tabs between the numbers", "\t", "\n", " ", "%.4f"},
      {"a tab after the name", " ", "\n", "\t", "%.4f"},
      {"blanks at the line ends", "  ", "   \n", " ", "%.4f"},
      {"lower-case exponents", " ", "\n", " ", "%.3e"},
      {"upper-case exponents", " ", "\n", " ", "%.3E"},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string left = Curve(-10.0, 0.75, c.separator, c.line_end, c.format);
    const std::string right = Curve(5.0, -0.25, c.separator, c.line_end, c.format);
    const std::string name = "Walk" + std::to_string(++n);
    const std::string file = WriteGcd(
        name + ".gcd", std::string("#!DST 1.0") + c.line_end + "!LeftKneeFlexExt" + c.header_blank +
                           "51" + c.line_end + left + "!RightKneeFlexExt" + c.header_blank + "51" +
                           c.line_end + right + "$LeftCadence" + c.line_end + "112.5" + c.line_end);
    StartAuthoring();
    ASSERT_NE(OpenReport(home().path() + "/reports/" + name), nullptr);
    VTreeNode* trial = ImportTrialAt(file);
    ASSERT_NE(trial, nullptr);
    EXPECT_TRUE(prompts().verify());
    ExpectCurve(trial->FindData("LKneeFlexExt", false, true), left, "left");
    ExpectCurve(trial->FindData("RKneeFlexExt", false, true), right, "right");
    StopProgram();
  }
}

// A number a gait cycle file holds in a form no export writes (a decimal comma) is said with the
// variable's name and the text that is no number, where the message showed all the rest of the
// curve's text, hundreds of numbers, without saying which variable it was.
TEST_F(GcdReportTest, AnUnreadableNumberIsSaidWithItsVariable) {
  const std::string curve = Curve(1.0, 0.5, " ", "\n", "%.4f");
  const std::string file = WriteGcd("Walk01.gcd", "#!DST 1.0\n!LeftKneeFlexExt 51\n" + curve +
                                                      "!RightKneeFlexExt 51\n1,5 0.5\n" + curve);
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  prompts().expect_file_open().pick_files({file});
  prompts()
      .expect_message_box()
      .with_text("Cannot decode: !RightKneeFlexExt: ,5")
      .answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  VTreeNode* trial = shell::testing::ImportedTrial(file, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  EXPECT_TRUE(prompts().verify());
  ExpectCurve(trial->FindData("LKneeFlexExt", false, true), curve, "the curve before it");
}

// One file imported into two reports reads as the file holds it in each, after they are saved
// and opened again, and in the viewer; the file changed since, Yes to "Reload?" reads its new
// curve, which the report then saves.
TEST_F(GcdReportTest, CurvesReadAsTheFileHoldsThemInBothProgramsAndAfterAReload) {
  const std::string left = Curve(-10.0, 0.75, " ", "\r\n", "%.4f");
  const std::string right = Curve(5.0, -0.25, " ", "\r\n", "%.4f");
  const std::string file =
      WriteGcd("Walk01.gcd", "#!DST 1.0\r\n!LeftKneeFlexExt 51\r\n" + left +
                                 "!RightKneeFlexExt 51\r\n" + right + "$LeftCadence\r\n112.5\r\n");
  const std::string first = home().path() + "/reports/First";
  const std::string second = home().path() + "/reports/Second";
  auto expect_trial = [&](VValdrinViewerDoc* report, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_NE(report, nullptr);
    VTreeNode* trial = report->GetRoot()->FindNode("Walk01.gcd", true);
    ASSERT_NE(trial, nullptr);
    ExpectCurve(trial->FindData("LKneeFlexExt", false, true), left, "left");
    ExpectCurve(trial->FindData("RKneeFlexExt", false, true), right, "right");
    VData* cadence = trial->FindData("LCadence", false, true);
    ASSERT_NE(cadence, nullptr);
    // Held as strides a second: two steps a stride.
    EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(), 112.5 / 120.0, 1e-9);
  };
  StartAuthoring();
  VValdrinViewerDoc* one = OpenReport(first);
  ASSERT_NE(ImportTrialAt(file), nullptr);
  VValdrinViewerDoc* two = OpenReport(second);
  ASSERT_NE(ImportTrialAt(file), nullptr);
  expect_trial(one, "first, imported");
  expect_trial(two, "second, imported");
  ASSERT_TRUE(one->OnSaveDocument(std::string()));
  ASSERT_TRUE(two->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  expect_trial(OpenReport(first), "first, reopened");
  expect_trial(OpenReport(second), "second, reopened");
  StopProgram();
  StartViewer(first);
  expect_trial(ActiveReport(), "viewer");
  StopProgram();
  const std::string changed = Curve(1.0, 0.5, " ", "\n", "%.4f");
  WriteGcd("Walk01.gcd", "#!DST 1.0\n!LeftKneeFlexExt 51\n" + changed + "!RightKneeFlexExt 51\n" +
                             right + "$LeftCadence\n112.5\n");
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(1));
  StartAuthoring();
  prompts()
      .expect_message_box()
      .with_text("File has been modified! Reload?")
      .answer(plat::prompt::kAnswerYes);
  VValdrinViewerDoc* reread = OpenReport(first);
  EXPECT_TRUE(prompts().verify());
  ASSERT_NE(reread, nullptr);
  VTreeNode* trial = reread->GetRoot()->FindNode("Walk01.gcd", true);
  ASSERT_NE(trial, nullptr);
  ExpectCurve(trial->FindData("LKneeFlexExt", false, true), changed, "reloaded");
  ASSERT_TRUE(reread->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  reread = OpenReport(first);
  EXPECT_TRUE(prompts().verify());
  ASSERT_NE(reread, nullptr);
  trial = reread->GetRoot()->FindNode("Walk01.gcd", true);
  ASSERT_NE(trial, nullptr);
  ExpectCurve(trial->FindData("LKneeFlexExt", false, true), changed, "reloaded, saved");
}

}  // namespace
}  // namespace gcd_report_test
