// The commands that take a discrete-data field of the data-management control hosted in the
// authoring program: "Insert From DB" puts a field of the control's active node into the active
// report's text, "Automatic Tessark Name..." makes a field the report's export naming rule (and
// clears it again), and a folder's "Tessark Description" takes one as its description. Each asks
// in the "Select field from" dialog, which lists the fields of the node and its ancestors. The
// dialog's buttons show the node types' symbols and tool tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualCache.h"
#include "fileio/VFileManager.h"
#include "platform/com/InprocServer.h"
#include "platform/ctl/ToolTip.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/office/Package.h"
#include "platform/office/XmlScan.h"
#include "platform/store/IniFile.h"
#include "platform/testkit/LibraryServer.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/host/VDlgDDVTree.h"
#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDlg.h"
#include "resources/OfficeExportResources.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VTextField.h"
#include "views/VViewText.h"
#include "views/VVisualiseData.h"

#ifdef TESSARK_LIBRARY_PATH

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ctl = plat::ctl;
using plat::dlg::DialogDriver;

// The text of a tree item of the dialog.
std::string ItemText(plat::Handle tree, uintptr_t item) {
  std::string text(256, '\0');
  ctl::TreeItem record;
  record.mask = ctl::tvif::kText;
  record.item = item;
  record.text = text.data();
  record.text_max = static_cast<int32_t>(text.size());
  plat::ui::send_message(tree, ctl::tvm::kGetItem, 0, reinterpret_cast<plat::ui::LParam>(&record));
  text.resize(text.find('\0'));
  return text;
}

uintptr_t Next(plat::Handle tree, uint32_t relation, uintptr_t item) {
  return static_cast<uintptr_t>(plat::ui::send_message(tree, ctl::tvm::kGetNextItem, relation,
                                                       static_cast<plat::ui::LParam>(item)));
}

// The first item of that text, depth first; 0 when none.
uintptr_t FindItem(plat::Handle tree, const std::string& text, uintptr_t below = 0) {
  for (uintptr_t item = below == 0 ? Next(tree, ctl::tvgn::kRoot, 0)
                                   : Next(tree, ctl::tvgn::kChild, below);
       item != 0; item = Next(tree, ctl::tvgn::kNext, item)) {
    if (ItemText(tree, item) == text) return item;
    if (const uintptr_t found = FindItem(tree, text, item)) return found;
  }
  return 0;
}

// The person picks the session's room in the field dialog; OK on the top item first does
// nothing.
void PickRoom(DialogDriver& dialog) {
  const plat::Handle tree = dialog.control(VDlgDDVTree::kTreeControl);
  const uintptr_t top = Next(tree, ctl::tvgn::kRoot, 0);
  ASSERT_NE(top, 0u) << "the node's fields are listed";
  ASSERT_TRUE(dialog.click_tree_item(VDlgDDVTree::kTreeControl, top));
  EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
  EXPECT_TRUE(dialog.is_open());
  const uintptr_t room = FindItem(tree, "ROOM");
  ASSERT_NE(room, 0u);
  EXPECT_EQ(ItemText(tree, Next(tree, ctl::tvgn::kParent, room)), "SESSION_INFO");
  ASSERT_TRUE(dialog.click_tree_item(VDlgDDVTree::kTreeControl, room));
  EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
}

// The person picks a node's field in the field dialog: the variable below the data type below
// the node type.
void PickField(DialogDriver& dialog, const std::string& node_type, const std::string& data_type,
               const std::string& variable) {
  const plat::Handle tree = dialog.control(VDlgDDVTree::kTreeControl);
  uintptr_t level = Next(tree, ctl::tvgn::kRoot, 0);
  while (level != 0 && ItemText(tree, level) != node_type)
    level = Next(tree, ctl::tvgn::kNext, level);
  ASSERT_NE(level, 0u) << node_type << " is listed";
  uintptr_t type = Next(tree, ctl::tvgn::kChild, level);
  while (type != 0 && ItemText(tree, type) != data_type) type = Next(tree, ctl::tvgn::kNext, type);
  ASSERT_NE(type, 0u) << node_type << " lists " << data_type;
  const uintptr_t field = FindItem(tree, variable, type);
  ASSERT_NE(field, 0u) << node_type << " > " << data_type << " lists " << variable;
  ASSERT_TRUE(dialog.click_tree_item(VDlgDDVTree::kTreeControl, field));
  EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
}

class DataFieldDialogs : public ShellTest {
 protected:
  VTreeNode* TextPaneAndDatabaseWalk(VValdrinViewerDoc& report);
  void SetUp() override {
    ShellTest::SetUp();
    // The installation registers the control's library through its own export.
    ASSERT_EQ(plat::testkit::register_library_server(TESSARK_LIBRARY_PATH), "");
    database_ = home().path() + "/GaitLab";
    fs::copy(SampleDatabase(), database_, fs::copy_options::recursive);
    // The database names its node symbols: eight pictures of 12 pixels.
    const std::string symbols = database_ + "/Symbols.bmp";
    write_bitmap(symbols, 96, 12);
    ASSERT_TRUE(plat::store::IniFile(database_ + "/GaitLab.tni")
                    .write_string("File Names", "Node Symbols File", symbols));
    prompts().expect_dialog(kOpenDatabaseDialog).cancel();
    start_app();
    control_ = app_->GetMainFrame()->GetTessarkControl();
    ASSERT_NE(control_, nullptr);
    const std::string root_file = database_ + "/GaitLab.tnf";
    ASSERT_TRUE(control_->OpenDatabaseFile(&root_file));
    session_file_ = database_ + "/Ann/Gait1/Gait1.Session 1.tnf";
    session_ = control_->GetNodeIDFromPath(&session_file_);
    ASSERT_NE(session_, 0);
    control_->SetActiveNode(session_);
  }

  VValdrinViewerDoc& NewReport(const std::string& name) {
    fs::create_directories(home().path() + "/reports");
    expect_folder_dialog(home().path() + "/reports/" + name, "New Report", true);
    EXPECT_TRUE(choose(plat::fw::cmd::kFileNew));
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    EXPECT_NE(report, nullptr);
    return *report;
  }

  VTessark* control_ = nullptr;
  std::string database_;
  std::string session_file_;
  int32_t session_ = 0;
};

TEST_F(DataFieldDialogs, TheDataManagersButtonsShowSymbolsAndTips) {
  VTessarkDlg* dialog = app_->GetMainFrame()->GetDataManager();
  ASSERT_NE(dialog, nullptr);
  // Search and Archive show the pictures of bitmap 217, the New buttons their types' symbols.
  EXPECT_EQ(dialog->GetButtonImage(VTessarkDlg::kSearchButton), 0);
  EXPECT_EQ(dialog->GetButtonImage(VTessarkDlg::kArchiveButton), 1);
  EXPECT_GE(dialog->GetButtonImage(VTessarkDlg::kFirstNewButton), 0);
  // One tool tip per shown New button, and Search and Archive.
  const plat::Handle tips = dialog->GetToolTipControl();
  ASSERT_NE(tips, plat::kNullHandle);
  EXPECT_EQ(plat::ui::send_message(tips, ctl::ttm::kGetToolCount, 0, 0),
            static_cast<plat::ui::LResult>(dialog->GetToolTips().size() + 2));
}

TEST_F(DataFieldDialogs, InsertFromDBPutsTheChosenFieldIntoTheReportsText) {
  VMainFrame& frame = *app_->GetMainFrame();
  EXPECT_TRUE(frame.query_state(VMainFrame::kCmdInsertFromDB).enabled());
  VValdrinViewerDoc& report = NewReport("Fields");
  prompts()
      .expect_dialog(VDlgDDVTree::kTemplateId)
      .with_caption("Select field from")
      .drive(PickRoom);
  ASSERT_TRUE(choose(VMainFrame::kCmdInsertFromDB));
  EXPECT_NE(report.VDataSource::GetModified(), 0);
}

// The dialog offers the person's fields only (and each node's name): none of the keys, sections
// and stamps the control keeps for itself in each node file.
TEST_F(DataFieldDialogs, InsertFromDBListsThePersonsFieldsOnly) {
  NewReport("Listing");
  std::vector<std::string> listed;
  prompts()
      .expect_dialog(VDlgDDVTree::kTemplateId)
      .drive([&](DialogDriver& dialog) {
        const plat::Handle tree = dialog.control(VDlgDDVTree::kTreeControl);
        const auto walk = [&](auto& self, uintptr_t first) -> void {
          for (uintptr_t item = first; item != 0; item = Next(tree, ctl::tvgn::kNext, item)) {
            listed.push_back(ItemText(tree, item));
            self(self, Next(tree, ctl::tvgn::kChild, item));
          }
        };
        walk(walk, Next(tree, ctl::tvgn::kRoot, 0));
      })
      .cancel();
  choose(VMainFrame::kCmdInsertFromDB);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "ROOM"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "NAME"), listed.end()) << "a node's name";
  for (const char* internal :
       {"PARENT", "HASCHILD", "Child Count", "LOCK_INFO", "NODEDATE", "NODETIME"})
    EXPECT_EQ(std::find(listed.begin(), listed.end(), internal), listed.end()) << internal;
}

// With the trial active, each level's NAME shows that node's own name; the fields, side by side
// from the text's start, are drawn again whole when an import brings them up to date. The text
// has the focus again after each pick, and after a pick given up.
TEST_F(DataFieldDialogs, InsertFromDBShowsTheChosenNodesFieldAndRedrawsItWhole) {
  const std::string trial_file = database_ + "/Ann/Gait1/Walk1.Trial 1.tnf";
  const int32_t trial = control_->GetNodeIDFromPath(&trial_file);
  ASSERT_NE(trial, 0);
  control_->SetActiveNode(trial);
  VValdrinViewerDoc& report = NewReport("Names");
  VViewText* text = nullptr;
  for (plat::fw::View* view : report.views()) {
    if (text == nullptr) text = dynamic_cast<VViewText*>(view);
  }
  ASSERT_NE(text, nullptr);
  const plat::Handle edit = text->GetRichEditCtrl2()->handle();
  plat::ui::set_focus(edit);

  const struct {
    const char* node_type;
    const char* name;
  } levels[] = {{"TRIAL", "Walk1"}, {"SESSION", "Gait1"}, {"PATIENT", "Ann"}};
  for (const auto& level : levels) {
    SCOPED_TRACE(level.node_type);
    prompts().expect_dialog(VDlgDDVTree::kTemplateId).drive([&](DialogDriver& dialog) {
      PickField(dialog, level.node_type, "Node Information", "NAME");
    });
    ASSERT_TRUE(choose(VMainFrame::kCmdInsertFromDB));
    plat::ui::pump_pending();
    std::map<uint32_t, std::string> fields;
    report.GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.rbegin()->second, level.name);
    EXPECT_EQ(plat::ui::focus_window(), edit) << "the text has the focus again";
  }
  prompts().expect_dialog(VDlgDDVTree::kTemplateId).cancel();
  ASSERT_TRUE(choose(VMainFrame::kCmdInsertFromDB));
  plat::ui::pump_pending();
  EXPECT_EQ(plat::ui::focus_window(), edit) << "the text has the focus again";
  // The first field does not start the text: a blank goes before it.
  EXPECT_EQ(plat::ui::window_text(edit), " Walk1Gait1Ann");

  // An import brings the fields up to date: each is drawn once, whole.
  const std::string walk = database_ + "/Ann/Gait1/Walk1.c3d";
  fs::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), walk,
                fs::copy_options::overwrite_existing);
  ASSERT_NE(import_trial(walk), nullptr);
  plat::ui::pump_pending();
  EXPECT_EQ(plat::ui::window_text(edit), " Walk1Gait1Ann");
}

// "Export To Word..." of a text holding fields from the control: a field kept in the text is
// written once, where it stands; a field the person erases from the exported text is written
// once, after its paragraph. Read back as written and as the office suite reads it.
TEST_F(DataFieldDialogs, ExportToWordWritesEachFieldOnce) {
  const std::string trial_file = database_ + "/Ann/Gait1/Walk1.Trial 1.tnf";
  const int32_t trial = control_->GetNodeIDFromPath(&trial_file);
  ASSERT_NE(trial, 0);
  control_->SetActiveNode(trial);
  VValdrinViewerDoc& report = NewReport("Exported");
  VMainFrame& frame = *app_->GetMainFrame();
  for (const char* node_type : {"TRIAL", "SESSION"}) {
    prompts().expect_dialog(VDlgDDVTree::kTemplateId).drive([node_type](DialogDriver& dialog) {
      PickField(dialog, node_type, "Node Information", "NAME");
    });
    ASSERT_TRUE(choose(VMainFrame::kCmdInsertFromDB));
    plat::ui::pump_pending();
  }
  std::map<uint32_t, std::string> fields;
  report.GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
  ASSERT_EQ(fields.size(), 2u);
  for (const auto& [id, text] : fields) {
    auto* field = dynamic_cast<VTextField*>(report.GetHyperlinkRegister()->FindInTextById(id));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->GetExportToWord()) << "a new field is exported";
    if (text == "Gait1") field->SetEraseOnExport(true);
  }

  const std::string path = home().path() + "/Exported.docx";
  frame.query_state(VValdrinViewerDoc::kCmdExportToWord);
  prompts().expect_dialog(resources::ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().pick_file(path);
  ASSERT_TRUE(choose(VValdrinViewerDoc::kCmdExportToWord));
  plat::ui::pump_pending();
  ASSERT_TRUE(fs::exists(path));

  namespace xml = plat::office::xml;
  const std::string body = *plat::office::Package::read(path).find("word/document.xml");
  std::vector<std::string> paragraphs;
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.name == "w:p" && tag.kind != xml::Tag::Close) paragraphs.emplace_back();
    if (tag.name == "w:t" && tag.kind == xml::Tag::Open && !paragraphs.empty())
      paragraphs.back() += xml::decode_text(
          std::string_view(body).substr(tag.end, body.find("</w:t>", tag.end) - tag.end));
  }
  EXPECT_EQ(paragraphs, (std::vector<std::string>{" Walk1", "Gait1"}));

  if (plat::testkit::office_suite_installed()) {
    const std::optional<std::string> text = plat::testkit::document_as_text(path);
    ASSERT_TRUE(text.has_value());
    for (const std::string name : {"Walk1", "Gait1"}) {
      const size_t first = text->find(name);
      EXPECT_NE(first, std::string::npos) << *text;
      EXPECT_EQ(text->find(name, first + 1), std::string::npos) << name << " twice in " << *text;
    }
  }
}

TEST_F(DataFieldDialogs, AutomaticTessarkNameSetsAndClearsTheReportsNamingRule) {
  VValdrinViewerDoc& report = NewReport("Named");
  VMainFrame& frame = *app_->GetMainFrame();
  EXPECT_EQ(frame.query_state(VValdrinViewerDoc::kCmdAutomaticTessarkName).check(), 0);
  prompts().expect_dialog(VDlgDDVTree::kTemplateId).drive(PickRoom);
  ASSERT_TRUE(choose(VValdrinViewerDoc::kCmdAutomaticTessarkName));
  EXPECT_EQ(report.GetExportSettings().naming_part1, "SESSION_INFO");
  EXPECT_EQ(report.GetExportSettings().naming_part2, "ROOM");
  EXPECT_EQ(frame.query_state(VValdrinViewerDoc::kCmdAutomaticTessarkName).check(), 1);
  // With the report's node in the session, the export folder is named by the room.
  report.SetTessarkNodeId(session_);
  EXPECT_EQ(report.GetAutomaticReportName(), "Lab 1");

  // Chosen again, the rule goes without a question.
  ASSERT_TRUE(choose(VValdrinViewerDoc::kCmdAutomaticTessarkName));
  EXPECT_TRUE(report.GetExportSettings().naming_part1.empty());
  EXPECT_TRUE(report.GetExportSettings().naming_part2.empty());
}

// The report's frame with a text pane added, and the sample walk copied into the database beside
// its node file as Ann's Walk1 and imported: the trial, or null.
VTreeNode* DataFieldDialogs::TextPaneAndDatabaseWalk(VValdrinViewerDoc& report) {
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr) return nullptr;
  plat::fw::View* made = frame->CreateView(VViewText::kClass);
  if (made == nullptr || !frame->AddView(made)) return nullptr;
  const std::string walk = database_ + "/Ann/Gait1/Walk1.c3d";
  fs::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), walk,
                fs::copy_options::overwrite_existing);
  return import_trial(walk);
}

TEST_F(DataFieldDialogs, InsertDbFieldsPutsAFieldOfTheTrialOrItsSessionIntoTheText) {
  VValdrinViewerDoc& report = NewReport("TrialFields");
  // The trial's file lies beside its node file in the database, which names its fields.
  VTreeNode* trial = TextPaneAndDatabaseWalk(report);
  ASSERT_NE(trial, nullptr);
  ASSERT_EQ(trial->FindNodeFile(), database_ + "/Ann/Gait1/Walk1.Trial 1.tnf");

  // The trial's condition and its session's room, each read from its own node file while the
  // control's active node is the session.
  const struct {
    const char* node_type;
    const char* data_type;
    const char* variable;
    const char* value;
  } picks[] = {{"TRIAL", "TRIAL_INFO", "CONDITION", "Barefoot"},
               {"SESSION", "SESSION_INFO", "ROOM", "Lab 1"}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.variable);
    prompts().expect_dialog(VDlgDDVTree::kTemplateId).drive([&](DialogDriver& dialog) {
      PickField(dialog, pick.node_type, pick.data_type, pick.variable);
    });
    VVisualiseDataText().Visualise(VVisualiseDataText::kInsertDbFields, {trial});
    std::map<uint32_t, std::string> fields;
    report.GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.rbegin()->second, pick.value);
  }
  std::map<uint32_t, std::string> fields;
  report.GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
  ASSERT_EQ(fields.size(), 2u);

  // Without a node file nothing is asked and nothing is inserted.
  VVisualiseDataText().Visualise(VVisualiseDataText::kInsertDbFields, {report.GetRoot()});
  fields.clear();
  report.GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
  EXPECT_EQ(fields.size(), 2u);
}

TEST_F(DataFieldDialogs, APageTitlesDataFieldWithoutAFieldAsksForOne) {
  // The page title's brackets name a data field but no field yet: the person picks one.
  VVisualCache* page = new VVisualCache(VVisualCache::kGridCacheName);
  page->SetName("Gait");
  page->SetTitleBrackets("<TESSARK DATA FIELD>");
  prompts().expect_dialog(VDlgDDVTree::kTemplateId).drive(PickRoom);
  page->FormatTitle();
  EXPECT_EQ(page->GetTitleBrackets(), "<TESSARK DATA FIELD>SESSION_INFO/ROOM");
  // Nothing picked: the brackets hold nothing from then on.
  page->SetTitleBrackets("<TESSARK DATA FIELD>");
  prompts().expect_dialog(VDlgDDVTree::kTemplateId).cancel();
  EXPECT_EQ(page->FormatTitle(), "Gait");
  EXPECT_EQ(page->GetTitleBrackets(), "<EMPTY>");
  page->Release();
}

// A field of a trial whose node is gone from the database (deleted in the Data Manager) while
// another trial of the session is the control's active node: the report opens with the trial's
// own value, the one it was saved with, never the active trial's.
TEST_F(DataFieldDialogs, AFieldOfATrialWhoseNodeIsGoneKeepsItsValue) {
  VValdrinViewerDoc* report = &NewReport("Gone");
  const std::string folder = report->GetReportFolder();
  VTreeNode* trial = TextPaneAndDatabaseWalk(*report);
  ASSERT_NE(trial, nullptr);
  prompts().expect_dialog(VDlgDDVTree::kTemplateId).drive([&](DialogDriver& dialog) {
    PickField(dialog, "TRIAL", "TRIAL_INFO", "CONDITION");
  });
  VVisualiseDataText().Visualise(VVisualiseDataText::kInsertDbFields, {trial});
  const auto field_texts = [](VValdrinViewerDoc& of) {
    std::map<uint32_t, std::string> fields;
    of.GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
    std::vector<std::string> texts;
    for (const auto& [id, text] : fields) texts.push_back(text);
    return texts;
  };
  ASSERT_EQ(field_texts(*report), std::vector<std::string>{"Barefoot"});
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();

  // Walk1's node and files are gone; Walk2, on shoes, is the active node.
  fs::remove(database_ + "/Ann/Gait1/Walk1.Trial 1.tnf");
  fs::remove(database_ + "/Ann/Gait1/Walk1.c3d");
  fs::remove(database_ + "/Ann/Gait1/Walk1.2.c3d");
  std::ofstream(database_ + "/Ann/Gait1/Walk2.Trial 2.tnf")
      << "[Node Information]\nPARENT=Session 1\nNAME=Walk2\n[TRIAL_INFO]\nCONDITION=Shod\n";
  const std::string root_file = database_ + "/GaitLab.tnf";
  ASSERT_TRUE(control_->OpenDatabaseFile(&root_file));
  const std::string walk2 = database_ + "/Ann/Gait1/Walk2.Trial 2.tnf";
  const int32_t active = control_->GetNodeIDFromPath(&walk2);
  ASSERT_NE(active, 0);
  control_->SetActiveNode(active);
  plat::ui::pump_pending();

  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  report = GetActiveFrameResource().GetActiveDocument();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(field_texts(*report), std::vector<std::string>{"Barefoot"});
}

}  // namespace
}  // namespace shell::test

#endif
