// The authoring program's dialogs that make data objects and averages: "Average..." puts chosen
// trials of the active report into an averaged node and keeps its switches in the preferences;
// the data bar's "Paste Special" turns text from the clipboard into a new time series, in the
// unit asked for; "Insert Web Page..." adds a web page to the report's multimedia files.

#include <gtest/gtest.h>

#include <string>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/rules/VDataBarPastedText.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "datamodel/VVector.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgAverageData.h"
#include "prefs/dialogs/VDlgNewDataObject.h"
#include "prefstore/VPreferences.h"
#include "resources/DataDialogs.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

namespace ids = resources::ids;
using plat::dlg::DialogDriver;
using AverageData = VDlgAverageData;
using NewObject = VDlgNewDataObject;

constexpr uint32_t kCmdAverage = 33004;
constexpr uint32_t kEnterTextDialog = 152;
constexpr const char* kEnterTextEdit = "1026";

void PutTextOnClipboard(const std::string& text) {
  ASSERT_TRUE(plat::ui::open_clipboard(plat::kNullHandle));
  plat::ui::empty_clipboard();
  plat::ui::set_clipboard_text(text);
  plat::ui::close_clipboard();
}

class DataObjectDialogsTest : public DataBarFixture {
 protected:
  VTreeNode* AddTrial(VValdrinViewerDoc& report, const std::string& name) {
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
    trial->SetName(name);
    report.GetRoot()->AddChild(trial.get(), true);
    Bar()->UpdateSource(&report, nullptr, true);
    return trial.get();
  }
  // Data > Import File... with the C3D sample picked in its dialog.
  void ImportTrial(const std::string& sample) {
    prompts().expect_file_open().pick_files({plat::testkit::test_data_path("c3d/" + sample)});
    Choose(VFileManager::kCommandImportFile);
  }
  // The person chooses the command in the folder's menu of the data bar.
  void ExpectChosen(uint32_t command) {
    prompts().expect_popup_menu().with_item(command).choose(command);
  }
  // A right click on the folder in the data bar's tree opens its menu.
  void OpenFolderMenu(VTreeNode* folder) {
    ASSERT_TRUE(ClickFolder(folder));
    RightClickBarSelection();
  }
};

TEST_F(DataObjectDialogsTest, AverageNeedsTwoTrialsAndPutsTheChosenOnesIntoANewAveragedNode) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  ImportTrial("Eb015pi.c3d");
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 1);
  // One trial cannot be averaged: the dialog says so and closes before it is shown.
  prompts().expect_message_box(ids::kAverageNotEnoughData);
  Choose(kCmdAverage);
  EXPECT_EQ(report->GetRoot()->FindNode("Mean", true), nullptr);

  ImportTrial("Eb015si.c3d");
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 2);
  VPreferences::Instance().average_sample_points = 101;
  prompts()
      .expect_dialog(AverageData::kTemplateId)
      .with_caption("Average Data")
      .drive([](DialogDriver& dialog) {
        EXPECT_EQ(dialog.item_count(AverageData::kAvailableList), 2);
        EXPECT_EQ(dialog.text(AverageData::kSamplePointsControl), "101");
        // Without an average node nothing moves.
        ASSERT_TRUE(dialog.select(AverageData::kAvailableList, 0));
        EXPECT_TRUE(dialog.click(AverageData::kAddButton));
        EXPECT_EQ(dialog.item_count(AverageData::kChosenList), 0);
        EXPECT_TRUE(dialog.click(AverageData::kCreateButton));
        EXPECT_EQ(dialog.text(AverageData::kAverageNodeCombo), "Mean");
        for (int i = 0; i < 2; ++i) {
          ASSERT_TRUE(dialog.select(AverageData::kAvailableList, 0));
          EXPECT_TRUE(dialog.click(AverageData::kAddButton));
        }
        EXPECT_EQ(dialog.item_count(AverageData::kChosenList), 2);
        EXPECT_EQ(dialog.item_count(AverageData::kAvailableList), 0);
        EXPECT_TRUE(dialog.set_text(AverageData::kSamplePointsControl, "51"));
        EXPECT_TRUE(dialog.set_check(AverageData::kKindControls[0], true));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  prompts().expect_message_box(ids::kAverageNoSelectedNode);
  prompts()
      .expect_dialog(kEnterTextDialog)
      .with_caption("Enter Average Node Name")
      .set_field(kEnterTextEdit, "Mean")
      .answer(plat::prompt::kDialogOk);
  Choose(kCmdAverage);

  auto* mean = dynamic_cast<VTreeNodeAveraged*>(report->GetRoot()->FindNode("Mean", true));
  ASSERT_NE(mean, nullptr);
  EXPECT_EQ(mean->GetParent(), report->GetRoot());
  EXPECT_EQ(mean->GetSourceTrials().size(), 2u);
  EXPECT_EQ(mean->GetPointCount(), 51u);
  EXPECT_TRUE(mean->IsKindAveraged(3));
  // The switches are the preferences' from now on.
  EXPECT_EQ(VPreferences::Instance().average_sample_points, 51);
  EXPECT_EQ(VPreferences::Instance().IsKindAveraged(3), 1);

  // Opened again, the node shows its sources and settings; one trial is not enough.
  prompts()
      .expect_dialog(AverageData::kTemplateId)
      .drive([](DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(AverageData::kAverageNodeCombo), "Mean");
        ASSERT_EQ(dialog.item_count(AverageData::kChosenList), 2);
        EXPECT_EQ(dialog.text(AverageData::kSamplePointsControl), "51");
        ASSERT_TRUE(dialog.select(AverageData::kChosenList, 0));
        EXPECT_TRUE(dialog.click(AverageData::kRemoveButton));
        EXPECT_EQ(dialog.item_count(AverageData::kAvailableList), 1);
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.is_open());
      })
      .answer(plat::dlg::kIdCancel);
  prompts().expect_message_box(ids::kAverageSelectTwoFiles);
  Choose(kCmdAverage);
  EXPECT_EQ(mean->GetSourceTrials().size(), 2u);
}

TEST(PastedText, LinesGiveNumbersOrVectors) {
  struct Case {
    const char* text;
    bool vectors;
    size_t count;
    double first;
  };
  const Case cases[] = {
      {"1\t2\t3\n4\n", true, 1, 1.0},         // a single number in a vector series is skipped
      {"1.5\n2 3 4\n", false, 2, 1.5},        // the first line decides: numbers
      {"1 2\n3\n", false, 2, 1.0},            // one more number is not a vector
      {" 7 8 9\n", false, 1, 7.0},            // a leading blank: one number
      {"1\r\n2\r\nend\n3\n", false, 2, 1.0},  // a line without digits ends the reading
      {"", false, 0, 0.0},
  };
  for (const Case& c : cases) {
    const VDataBarPastedText pasted = VDataBarPastedText::Parse(c.text);
    EXPECT_EQ(pasted.vectors, c.vectors) << c.text;
    ASSERT_EQ(pasted.values.size(), c.count) << c.text;
    if (c.count > 0) {
      EXPECT_DOUBLE_EQ(pasted.values[0][0], c.first) << c.text;
    }
  }
}

TEST_F(DataObjectDialogsTest, PasteSpecialMakesASeriesInTheUnitAskedForAndRemembersTheAnswers) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = AddTrial(*report, "Walk01");

  PutTextOnClipboard("1000\t2000\t3000\n4000 5000 6000\n7\n");
  ExpectChosen(VTreeDialogbar::kCmdPasteSpecial);
  prompts()
      .expect_dialog(NewObject::kTemplateId)
      .with_caption("Paste to New Data Object")
      .drive([](DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(NewObject::kStartControl), "0.0");
        EXPECT_EQ(dialog.text(NewObject::kStopControl), "1.0");
        EXPECT_EQ(dialog.text(NewObject::kUnitControl), "deg");
        // OK waits for a name, plain times with the stop after the start, and a known unit.
        EXPECT_FALSE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.set_text(NewObject::kNameControl, "Pasted"));
        EXPECT_TRUE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.set_text(NewObject::kStartControl, "-1"));
        EXPECT_FALSE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.set_text(NewObject::kStartControl, "0.0"));
        EXPECT_TRUE(dialog.set_text(NewObject::kStopControl, "0.0"));
        EXPECT_FALSE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.set_text(NewObject::kStopControl, "2.0"));
        EXPECT_TRUE(dialog.set_text(NewObject::kUnitControl, "furlongs"));
        EXPECT_FALSE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.set_text(NewObject::kUnitControl, "mm"));
        EXPECT_TRUE(dialog.is_enabled(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  OpenFolderMenu(trial);
  auto* vectors = dynamic_cast<VDataTimeVectors*>(trial->FindData("Pasted", false, false));
  ASSERT_NE(vectors, nullptr);
  ASSERT_EQ(vectors->GetValueCount(), 2);
  const auto* first = dynamic_cast<const VVector*>(&vectors->GetValueAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->x, 1.0);  // millimetres stored as metres
  EXPECT_DOUBLE_EQ(first->z, 3.0);

  // The next paste starts from the last answers; one number a line makes a scalar series.
  PutTextOnClipboard("5\n6\n");
  ExpectChosen(VTreeDialogbar::kCmdPasteSpecial);
  prompts().expect_dialog(NewObject::kTemplateId).drive([](DialogDriver& dialog) {
    EXPECT_EQ(dialog.text(NewObject::kNameControl), "Pasted");
    EXPECT_EQ(dialog.text(NewObject::kStopControl), "2.0");
    EXPECT_EQ(dialog.text(NewObject::kUnitControl), "mm");
    EXPECT_TRUE(dialog.set_text(NewObject::kNameControl, "Scalars"));
    EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
  });
  OpenFolderMenu(trial);
  auto* doubles = dynamic_cast<VDataTimeDoubles*>(trial->FindData("Scalars", false, false));
  ASSERT_NE(doubles, nullptr);
  EXPECT_EQ(doubles->GetValueCount(), 2);
}

TEST_F(DataObjectDialogsTest, InsertWebPageAddsThePageToTheMultimediaFiles) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  prompts()
      .expect_dialog(kEnterTextDialog)
      .with_caption("Enter Web Page URL")
      .set_field(kEnterTextEdit, "http://localhost/gait.html")
      .answer(plat::prompt::kDialogOk);
  Choose(VTreeDialogbar::kCmdInsertWebPage);
  VTreeNode* media = report->GetRoot()->FindNodeOfType(element_type::kMultimediaFiles);
  ASSERT_NE(media, nullptr);
  EXPECT_NE(dynamic_cast<VDataHTML*>(media->FindData("http://localhost/gait.html", false, false)),
            nullptr);
}

// A page inserted by a "file:" address is shown from the file it names and takes that file's
// path as its name: its row in the value list reads the name it has, not the address typed, and
// follows it when the report is saved.
TEST_F(DataObjectDialogsTest, AWebPageInsertedByAFileAddressIsListedByItsNewName) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Gait");
  ASSERT_NE(report, nullptr);
  const std::string page =
      home().write_file("pages/notes page.html", "<html><body><p>Cadence</p></body></html>");
  const std::string address = "file://" + home().path() + "/pages/notes%20page.html";
  prompts()
      .expect_dialog(kEnterTextDialog)
      .with_caption("Enter Web Page URL")
      .set_field(kEnterTextEdit, address)
      .answer(plat::prompt::kDialogOk);
  Choose(VTreeDialogbar::kCmdInsertWebPage);
  Pump();
  VTreeNode* media = report->GetRoot()->FindNodeOfType(element_type::kMultimediaFiles);
  ASSERT_NE(media, nullptr);
  ASSERT_EQ(media->GetDataCount(), 1);
  EXPECT_EQ(media->GetData(0)->GetDisplayName(), page);
  VListCtrl* list = Bar()->GetValueList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 0), page);
  // Saved, the page goes by its name in the report; so does its row.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  Pump();
  EXPECT_EQ(list->GetItemText(0, 0), media->GetData(0)->GetDisplayName());
}

}  // namespace
}  // namespace databar::test
