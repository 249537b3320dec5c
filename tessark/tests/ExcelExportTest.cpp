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
