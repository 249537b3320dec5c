// "Send To Excel" from the data bar's tree in the running authoring program: the selected
// trial's temporal parameters go into a workbook made from the gait report template the
// program ships (the default of "Excel Template File"), whose layout, styles and other sheets
// stay as they were; a damaged template is said once and leaves no file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "office/VExcelExport.h"
#include "platform/ctl/TreeView.h"
#include "platform/office/Package.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace databar::test {
namespace {

namespace fs = std::filesystem;
using plat::office::XlsxWorkbook;

// The template the program ships, where a build puts it: beside the program.
std::string ShippedTemplate() {
  return (fs::path(plat::testkit::test_data_dir()) / ".." / "resources" / "data" /
          "ValdrinGaitReport.xlsx")
      .lexically_normal()
      .string();
}

class SendToExcelTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    fs::copy_file(ShippedTemplate(), home().path() + "/program/ValdrinGaitReport.xlsx");
    StartAuthoring();
    ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
    trial_ = ImportSample();
    ASSERT_NE(trial_, nullptr);
    // The trial's temporal parameters, in a folder of their own.
    VRef<VTreeNode> folder = MakeRef<VTreeNode>("Temporal Parameters", 5);
    trial_->AddChild(folder.get(), true);
    temporal_ = folder.get();
    Add("Cadence", 112.0, "steps/min");
    Add("Left Walking Speed", 1.25, "m/s");
    Add("Left Step Length", 0.64, "m");
    Bar()->UpdateSource(ActiveReport(), temporal_, false);
  }

  // A value as the program shows it in the unit (values are held in base units).
  void Add(const char* name, double value, const char* unit) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    VUnit* shown = VUnitManager::Instance().FindUnit(unit);
    data->SetValueAt(0, std::make_unique<VDouble>(shown->ToBase(value), shown), nullptr);
    temporal_->AddData(data.get());
  }

  // "Send To Excel" from the menu a right click on the trial opens (the trial's folders' menus
  // do not offer it).
  void SendSelected() {
    ASSERT_TRUE(ClickFolder(trial_));
    BarCommand(VTreeNode::kCommandSendToExcel);
  }

  VTreeNode* trial_ = nullptr;
  VTreeNode* temporal_ = nullptr;
};

TEST_F(SendToExcelTest, TheTemporalParametersGoIntoTheShippedTemplate) {
  EXPECT_EQ(VPreferences::Instance().excel_template_file,
            home().path() + "/program/ValdrinGaitReport.xlsx");
  const std::string path = home().path() + "/Walk temporal.xlsx";
  VPreferences::Instance().excel_export_folder = home().path();
  prompts()
      .expect_file_save()
      .with_flags(plat::prompt::kFileOverwritePrompt)
      .with_filter("Excel Workbooks (*.xlsx)|*.xlsx||")
      .pick_file(path);
  SendSelected();

  std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(path);
  plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
  ASSERT_NE(data, nullptr);
  // Names along row 2 (the overall cadence, then each parameter left and right); units in row 4;
  // values in row 5, in their units.
  struct Expected {
    int32_t column;
    double value;
  } cases[] = {{1, 112.0}, {20, 0.64}, {22, 1.25}};
  for (const Expected& c : cases) {
    EXPECT_NEAR(plat::office::to_double(data->cell(5, c.column)), c.value, 1e-9) << c.column;
    EXPECT_FALSE(plat::office::is_empty(data->cell(4, c.column))) << c.column;
  }
  EXPECT_TRUE(plat::office::is_empty(data->cell(5, 2)));  // no left cadence in the folder

  // The layout, the normative sheet and the styles are the template's own.
  const plat::office::Package shipped = plat::office::Package::read(ShippedTemplate());
  const plat::office::Package written = plat::office::Package::read(path);
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/styles.xml"})
    EXPECT_EQ(*written.find(part), *shipped.find(part)) << part;
  EXPECT_NE(
      written.find("xl/worksheets/sheet2.xml")->find("s=\"1\" t=\"inlineStr\"><is><t>Cadence"),
      std::string::npos);
}

TEST_F(SendToExcelTest, ADamagedTemplateIsSaidOnceAndLeavesNoWorkbook) {
  const std::string damaged = home().path() + "/program/Damaged.xlsx";
  home().write_file("program/Damaged.xlsx", "PK\x03\x04 not a workbook");
  VPreferences::Instance().excel_template_file = damaged;
  const std::string path = home().path() + "/Walk temporal.xlsx";
  prompts().expect_file_save().pick_file(path);
  prompts()
      .expect_message_box()
      .with_text("Could not open Excel template: " + damaged)
      .answer(plat::prompt::kAnswerOk);
  SendSelected();
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace databar::test
