// "Export To" > "Excel" of the control's shortcut menu: the subtree below the selected node, one
// row per node in tree order, goes into a new workbook saved where the person says; a workbook
// that is there already is replaced only after the person agrees.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/office/XlsxWorkbook.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/OfficeSuite.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
using plat::office::to_text;

class ExcelExport : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
  }
  // Column 1 and 2 of every row up to the first empty one.
  static std::vector<std::string> Rows(const std::string& path) {
    std::vector<std::string> rows;
    auto book = plat::office::XlsxWorkbook::open(path);
    plat::office::Worksheet& sheet = *book->sheet(1);
    for (int32_t row = 1; !to_text(sheet.cell(row, 1)).empty(); ++row)
      rows.push_back(to_text(sheet.cell(row, 1)) + " " + to_text(sheet.cell(row, 2)));
    return rows;
  }
};

TEST_F(ExcelExport, ThePatientsSubtreeGoesIntoAWorkbookRowByRow) {
  Open();
  const Item ann = Open({"Ann"});
  ASSERT_NE(ann, 0u);
  EXPECT_TRUE(MenuOn(ann).can_choose(VTessarkCtrl::kCmdExportExcel));
  const std::string path = home().file("Ann.xlsx");
  prompts()
      .expect_file_save()
      .with_flags(plat::prompt::kFileOverwritePrompt)
      .with_filter("Excel Workbooks (*.xlsx)|*.xlsx||")
      .pick_file(path);
  Choose(ann, VTessarkCtrl::kCmdExportExcel);
  // The patient itself gets no row; the session's children are loaded for the walk.
  const std::vector<std::string> rows = Rows(path);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "SESSION " + tree().text(Children(ann)[0]));
  std::vector<std::string> kinds;
  for (const std::string& row : rows) kinds.push_back(row.substr(0, row.find(' ')));
  std::sort(kinds.begin() + 1, kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"SESSION", "REPORT", "TRIAL", "TRIAL"}));

  // Over the workbook there: kept when the person says No.
  std::ofstream(path, std::ios::trunc) << "the person's workbook";
  prompts().expect_file_save().pick_file(path);
  prompts().expect_message_box().with_text(path).answer(plat::prompt::kAnswerNo);
  Choose(ann, VTessarkCtrl::kCmdExportExcel);
  std::ifstream kept(path);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the person's workbook");

  // Kept when it is read-only, or open in the office suite, also after the person says Yes: the
  // export says why.
  for (const char* why : {"read-only", "open in another program"}) {
    SCOPED_TRACE(why);
    const std::string lock = home().file(".~lock.Ann.xlsx#");
    if (std::string(why) == "read-only")
      fs::permissions(path, fs::perms::owner_read);
    else
      std::ofstream(lock) << ",Ann Smith,lab-2,17.12.2026;";
    prompts().expect_file_save().pick_file(path);
    prompts().expect_message_box().with_text(path).answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_text(why).answer(plat::prompt::kAnswerOk);
    Choose(ann, VTessarkCtrl::kCmdExportExcel);
    EXPECT_TRUE(prompts().verify());
    std::ifstream again(path);
    std::getline(again, text);
    EXPECT_EQ(text, "the person's workbook");
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(lock);
  }
}

// The workbook read back as a person's spreadsheet program shows it: every cell of every row is
// the text its node file holds (numbers as written, not as a spreadsheet would read them, a
// node file's own code page, a note's first line), worked out here from the files' bytes.
TEST_F(ExcelExport, TheSpreadsheetProgramShowsEachValueAsTheNodeFileHoldsIt) {
  if (!plat::testkit::office_suite_installed()) GTEST_SKIP() << "no office suite";
  Write("db/Gait.tni",
        "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
        "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3\nINFORMATION=ROOM\n"
        "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
        "INFORMATION=CONDITION;SPEED\" m/s\";LEG;NOTES;CHILDFILES\n"
        "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\nSTATUSDESC=Raw,Processed\n"
        "[Discrete Data 1]\nSTEREOTYPE=SESSION_INFO\n"
        "[Discrete Data 2]\nSTEREOTYPE=ROOM\nPARENT=SESSION_INFO\n"
        "[Discrete Data 3]\nSTEREOTYPE=TRIAL_INFO\n"
        "[Discrete Data 4]\nSTEREOTYPE=CONDITION\nPARENT=TRIAL_INFO\n"
        "[Discrete Data 5]\nSTEREOTYPE=SPEED\nPARENT=TRIAL_INFO\n"
        "[Discrete Data 6]\nSTEREOTYPE=LEG\nPARENT=TRIAL_INFO\n"
        "[Discrete Data 7]\nSTEREOTYPE=NOTES\nPARENT=TRIAL_INFO\n");
  const std::map<std::string, std::string> trials = {
      {"Walk1", "CONDITION=Barefoot\r\nSPEED=1.50\r\nLEG=0.0072\r\nNOTES=first~@second\r\n"},
      // Windows-1252: u with two dots.
      {"Walk2",
       "CONDITION=M\xFC"
       "ller shoes\r\nSPEED=-3.2\r\nLEG=1e-3\r\nNOTES=  spaced  \r\n"},
      {"Walk3", "SPEED=007\r\nLEG=12345678901234567890\r\nNOTES=2024-01-02\r\n"},
  };
  Write("db/Ann/Gait1/Gait1.Session 1.tnf",
        "[Node Information]\r\nPARENT=Patient 1\r\n[SESSION_INFO]\r\nROOM=0.5\r\n");
  Write("db/Ann/Gait1/Summary.Report 1.tnf", "");
  fs::remove(folder_ + "Ann/Gait1/Summary.Report 1.tnf");
  fs::remove(folder_ + "Ann/Gait1/Walk1.c3d");
  int number = 0;
  for (const auto& [name, values] : trials) {
    Write("db/Ann/Gait1/" + name + ".Trial " + std::to_string(++number) + ".tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\n" + values);
  }
  Write("db/Ann/Gait1/Walk1.c3d", "c3d");
  Write("db/Ann/Gait1/Walk1.2.c3d", "c3d");
  Open();
  const Item ann = Open({"Ann"});
  const std::string path = home().file("Ann.xlsx");
  prompts().expect_file_save().pick_file(path);
  Choose(ann, VTessarkCtrl::kCmdExportExcel);

  // What each row should show, from the files' own text: the value after "KEY=", a note up to
  // its first line break, Windows-1252 as the characters it stands for.
  const auto value = [](const std::string& text, const std::string& key) {
    const size_t at = text.find(key + "=");
    if (at == std::string::npos) return std::string();
    std::string v = text.substr(at + key.size() + 1, text.find("\r\n", at) - at - key.size() - 1);
    if (const size_t start = v.find_first_not_of(' '); start != std::string::npos)
      v = v.substr(start, v.find_last_not_of(' ') - start + 1);
    if (const size_t br = v.find("~@"); br != std::string::npos) v = v.substr(0, br) + "...";
    if (const size_t u = v.find('\xFC'); u != std::string::npos) v.replace(u, 1, "\xC3\xBC");
    return v;
  };
  std::vector<std::string> expected = {"SESSION,Gait1,0.5"};
  for (const auto& [name, values] : trials) {
    std::string row = "TRIAL," + name + "," + value(values, "CONDITION") + ",";
    const std::string speed = value(values, "SPEED");
    // Only Walk1 has files: its capture and its capture of status 2. Empty cells end no row.
    row += speed + " m/s," + value(values, "LEG") + "," + value(values, "NOTES") + "," +
           (name == "Walk1" ? "c3d 2.c3d " : "");
    while (row.back() == ',') row.pop_back();
    expected.push_back(row);
  }
  std::map<std::string, std::string> sheets = plat::testkit::workbook_as_shown(path);
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<std::string> shown;
  const std::string& text = sheets.begin()->second;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (!line.empty() && line.back() == ',') line.pop_back();
    if (!line.empty()) shown.push_back(line);
  }
  EXPECT_EQ(shown, expected);
}

TEST(ExcelExportSummary, FileSummariesNameTheirTypesAndStatuses) {
  const std::map<int32_t, std::string> names{{2, "c3d"}, {3, "avi"}};
  auto pair = [](int32_t number, int32_t mask) {
    return std::string{static_cast<char>(number + 128), static_cast<char>(mask + 128)};
  };
  struct Case {
    std::string pairs;
    std::string text;
  } cases[] = {
      {pair(2, 0b1011), "c3d 1.c3d 3.c3d "},            // bit 0 adds nothing
      {pair(2, 0) + pair(3, 0b100), "c3d avi 2.avi "},  // two types
      {pair(9, 0b10), ""},                              // a type the definition lacks
      {pair(2, 0b10) + "\x81", "c3d 1.c3d "},           // half a pair at the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(VTessarkCtrl::DescribeFileSummary(c.pairs, names), c.text) << c.text;
}

}  // namespace

// A session not opened yet whose node file counts fewer trials than its folder holds (trials
// captured since it was last counted): its row in the workbook counts the trials listed below it.
TEST_F(ExcelExport, ACollapsedSessionsRowCountsTheTrialsListedBelowIt) {
  Write("db/Gait.tni",
        "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
        "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
        "INFORMATION=CHILDCOUNT(TRIAL)\n"
        "[NODE 3]\nTYPE=Trial;Trials\nSTEREOTYPE=TRIAL\nHASFOLDER=False\n"
        "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n");
  Write("db/Ann/Gait1/Gait1.Session 1.tnf",
        "[Node Information]\r\nPARENT=Patient 1\r\nHASCHILD=TRUE\r\n[Child Count]\r\nTRIAL=1\r\n");
  Write("db/Ann/Gait1/Walk3.Trial 3.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  int32_t trials = 0;
  for (const auto& entry : fs::directory_iterator(folder_ + "Ann/Gait1"))
    trials += entry.path().filename().string().find(".Trial ") != std::string::npos ? 1 : 0;
  ASSERT_EQ(trials, 3);
  Open();
  const Item ann = Open({"Ann"});
  const std::string path = home().file("Ann.xlsx");
  prompts().expect_file_save().pick_file(path);
  Choose(ann, VTessarkCtrl::kCmdExportExcel);
  auto book = plat::office::XlsxWorkbook::open(path);
  plat::office::Worksheet& sheet = *book->sheet(1);
  EXPECT_EQ(to_text(sheet.cell(1, 2)), "Gait1");
  EXPECT_EQ(to_text(sheet.cell(1, 3)), std::to_string(trials) + " Trials");
  int32_t listed = 0;
  for (int32_t row = 2; !to_text(sheet.cell(row, 1)).empty(); ++row)
    listed += to_text(sheet.cell(row, 1)) == "TRIAL" ? 1 : 0;
  EXPECT_EQ(listed, trials);
  // The spreadsheet program shows the same count.
  if (plat::testkit::office_suite_installed()) {
    const std::map<std::string, std::string> sheets = plat::testkit::workbook_as_shown(path);
    ASSERT_EQ(sheets.size(), 1u);
    const std::string& shown = sheets.begin()->second;
    EXPECT_EQ(shown.substr(0, shown.find('\n')),
              "SESSION,Gait1," + std::to_string(trials) + " Trials");
  }
}
