// The data-management control hosted in the authoring program: the control's library
// registered as an installation registers it, the program's main frame makes the
// data-management dialog with the control, the control opens the sample database, a report
// node made by an automatic report opens as a report of the program, a value edited in the
// control shows in the report's text field, and the datalink the database names is refused
// because its class is not registered as a datalink.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataDDV.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/com/InprocServer.h"
#include "platform/ctl/TreeView.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/RegValue.h"
#include "platform/store/Registry.h"
#include "platform/testkit/LibraryServer.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDlg.h"
#include "resources/DataManagerResources.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "tessark/TessarkClassIds.h"
#include "views/VTextField.h"

#ifdef TESSARK_LIBRARY_PATH

namespace shell::test {
namespace {

namespace fs = std::filesystem;
using plat::com::Variant;
using plat::store::Hive;

constexpr uint32_t kEnterTextDialog = 152;
constexpr const char* kEnterTextEdit = "1026";
// The control's Archive dialog and its "Remove all data files" box.
constexpr uint32_t kArchiveDialog = 24;
constexpr int32_t kRemoveDataBox = 530;

class DataManager : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The installation registers the control's library through its own export.
    ASSERT_EQ(plat::testkit::register_library_server(TESSARK_LIBRARY_PATH), "");
    // The sample database, copied: the control writes into its node files.
    database_ = home().path() + "/GaitLab";
    fs::copy(SampleDatabase(), database_, fs::copy_options::recursive);
    root_file_ = database_ + "/GaitLab.tnf";
  }

  // Starts the program; the control finds no database of its own yet and the person cancels
  // its Open Database dialog.
  VTessark& StartWithControl() {
    prompts().expect_dialog(kOpenDatabaseDialog).cancel();
    start_app();
    VTessark* control = app_->GetMainFrame()->GetTessarkControl();
    EXPECT_NE(control, nullptr);
    return *control;
  }

  VValdrinViewerDoc* ActiveReport() { return GetActiveFrameResource().GetActiveDocument(); }

  // The control's tree as a person sees it: rows by their text, clicked and typed at through
  // the desktop's input.
  std::string RowText(plat::Handle tree, uintptr_t item) {
    std::string text(256, '\0');
    plat::ctl::TreeItem record;
    record.mask = plat::ctl::tvif::kText;
    record.item = item;
    record.text = text.data();
    record.text_max = static_cast<int32_t>(text.size());
    plat::ui::send_message(tree, plat::ctl::tvm::kGetItem, 0,
                           reinterpret_cast<plat::ui::LParam>(&record));
    text.resize(text.find('\0'));
    return text;
  }
  uintptr_t NextRow(plat::Handle tree, uint32_t relation, uintptr_t item) {
    return static_cast<uintptr_t>(plat::ui::send_message(
        tree, plat::ctl::tvm::kGetNextItem, relation, static_cast<plat::ui::LParam>(item)));
  }
  // The control's tree: the one child of its window.
  plat::Handle TreeOf(VTessark& control) {
    for (plat::Handle child : plat::ui::children_of(control.GetWindow())) {
      if (plat::ui::window_class_name(child) == "SysTreeView32") return child;
    }
    return plat::kNullHandle;
  }
  // The report of the session's "Walks" node opened from the Data Manager (a click on its row,
  // then Enter), with nothing asked that the test did not expect: the report in front after it.
  VValdrinViewerDoc* OpenWalksFromItsNode(plat::Handle tree) {
    ClickRow(tree, ShowRow(tree, {"Ann", "Gait1", "Walks"}));
    Key(plat::ui::vk::kReturn);
    plat::ui::pump_pending();
    EXPECT_TRUE(prompts().verify());
    return ActiveReport();
  }
  // The shown row reached through the texts given from the top; 0 when a text is not shown.
  uintptr_t ShowRow(plat::Handle tree, const std::vector<std::string>& texts) {
    uintptr_t row = 0;
    for (const std::string& text : texts) {
      uintptr_t found = row == 0 ? NextRow(tree, plat::ctl::tvgn::kRoot, 0)
                                 : NextRow(tree, plat::ctl::tvgn::kChild, row);
      while (found != 0 && RowText(tree, found) != text)
        found = NextRow(tree, plat::ctl::tvgn::kNext, found);
      if (found == 0) return 0;
      row = found;
    }
    return row;
  }
  // The database's levels down to a node shown, as the node's being made active shows them.
  void Reveal(VTessark& control, const std::string& node_file) {
    const int32_t node = control.GetNodeIDFromPath(&node_file);
    ASSERT_NE(node, 0) << node_file;
    control.SetActiveNode(node);
    plat::ui::pump_pending();
  }
  // A point on the row's label, on the screen.
  plat::Point RowPoint(plat::Handle tree, uintptr_t row) {
    plat::ctl::TreeItemRect place;
    place.item = row;
    plat::ui::send_message(tree, plat::ctl::tvm::kGetItemRect, 1,
                           reinterpret_cast<plat::ui::LParam>(&place));
    return plat::ui::client_to_screen(tree, {place.rect.left + 4, place.rect.top + 3});
  }
  void ClickRow(plat::Handle tree, uintptr_t row) {
    clock().advance(2000);  // a click, not a double click
    plat::ui::inject_click(plat::ui::MouseButton::Left, RowPoint(tree, row));
    plat::ui::pump_pending();
  }
  void Key(uint32_t key, bool with_control = false) {
    if (with_control) plat::ui::inject_key_down(plat::ui::vk::kControl);
    plat::ui::inject_key_down(key);
    plat::ui::inject_key_up(key);
    if (with_control) plat::ui::inject_key_up(plat::ui::vk::kControl);
    plat::ui::pump_pending();
  }
  void Type(const std::string& text) {
    for (char c : text) plat::ui::inject_char(static_cast<unsigned char>(c));
    plat::ui::pump_pending();
  }
  // Walks' report opened from its node as a person opens it (a click on the node, No to a
  // template, Return) and saved; its folder.
  std::string OpenAndSaveWalksReport(VTessark& control, plat::Handle tree) {
    Reveal(control, database_ + "/Ann/Gait1/Walks.Report 1.tnf");
    const uintptr_t walks = ShowRow(tree, {"Ann", "Gait1", "Walks"});
    EXPECT_NE(walks, 0u);
    ClickRow(tree, walks);
    prompts()
        .expect_message_box(resources::ids::kAskBaseOnTemplate)
        .answer(plat::prompt::kAnswerNo);
    Key(plat::ui::vk::kReturn);
    plat::ui::pump_pending();
    const std::string report_folder = database_ + "/Ann/Gait1/Walks";
    EXPECT_NE(ActiveReport(), nullptr);
    if (ActiveReport() != nullptr) {
      EXPECT_EQ(ActiveReport()->GetReportFolder(), report_folder);
    }
    EXPECT_TRUE(choose(plat::fw::cmd::kFileSave));
    EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf"));
    return report_folder;
  }
  // The database as the shipped template makes it: a report node keeps its report in a folder
  // of its name beside the session's trials. Ann has a second session.
  void WithFolderlessReports() {
    std::string definitions;
    {
      std::ifstream in(database_ + "/GaitLab.tni");
      std::ostringstream all;
      all << in.rdbuf();
      definitions = all.str();
    }
    const std::string report = "STEREOTYPE=REPORT\n";
    const size_t at = definitions.find(report);
    ASSERT_NE(at, std::string::npos);
    definitions.insert(at + report.size(), "HASFOLDER=False\n");
    std::ofstream(database_ + "/GaitLab.tni", std::ios::trunc) << definitions;
    fs::create_directories(database_ + "/Ann/Gait2");
    std::ofstream(database_ + "/Ann/Gait2/Gait2.Session 2.tnf")
        << "[Node Information]\nPARENT=Patient 1\nNAME=Gait2\n";
    std::ofstream(database_ + "/Ann/Gait1/Walks.Report 1.tnf")
        << "[Node Information]\nPARENT=Session 1\nNAME=Walks\n";
  }

  std::string database_;
  std::string root_file_;
};

TEST_F(DataManager, TheMainFrameHostsTheControlAndF2TogglesItsDialog) {
  VTessark& control = StartWithControl();
  VMainFrame& frame = *app_->GetMainFrame();
  VTessarkDlg* dialog = frame.GetDataManager();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(plat::ui::window_text(dialog->handle()), "Tessark Data Manager");
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(control.GetBuildNumber(), -10021);
  // The data model asks the hosted control.
  ASSERT_NE(IDataManagementControl::Get(), nullptr);
  EXPECT_EQ(IDataManagementControl::Get()->GetActiveNode(), 0);

  // "Data Manager" hides and shows it, checked while shown; F2 inside the dialog hides it.
  EXPECT_EQ(frame.query_state(VMainFrame::kCmdToggleDataManager).check(), 1);
  ASSERT_TRUE(choose(VMainFrame::kCmdToggleDataManager));
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(frame.query_state(VMainFrame::kCmdToggleDataManager).check(), 0);
  ASSERT_TRUE(choose(VMainFrame::kCmdToggleDataManager));
  EXPECT_TRUE(dialog->IsShown());
  plat::ui::Message key{control.GetWindow(), plat::ui::msg::kKeyDown, 0x71, 0, 0, {}};
  EXPECT_TRUE(app_->pre_translate_message(key));
  EXPECT_FALSE(dialog->IsShown());

  // A database that cannot be opened says so; the call reports that nothing is loaded.
  const std::string missing = database_ + "/Missing.tnf";
  prompts().expect_message_box();
  prompts().expect_dialog(kOpenDatabaseDialog).cancel();
  EXPECT_FALSE(control.OpenDatabaseFile(&missing));

  // The sample database: the New buttons name its node types, its root file its title.
  EXPECT_TRUE(control.OpenDatabaseFile(&root_file_));
  EXPECT_EQ(plat::ui::window_text(dialog->item(VTessarkDlg::kFirstNewButton)), "PATIENT");
  EXPECT_EQ(plat::ui::window_text(dialog->item(VTessarkDlg::kFirstNewButton + 3)), "REPORT");
  EXPECT_FALSE(plat::ui::is_window_visible(dialog->item(VTessarkDlg::kFirstNewButton + 4)));
  ASSERT_EQ(dialog->GetToolTips().size(), 4u);
  EXPECT_EQ(dialog->GetToolTips().front(), "New Patient");

  // The dialog's place is kept for the next start.
  plat::ui::move_window(dialog->handle(), {40, 50, 640, 450});
  stop_app();
  start_app();
  ASSERT_NE(app_->GetMainFrame()->GetDataManager(), nullptr);
  EXPECT_EQ(plat::ui::window_rect(app_->GetMainFrame()->GetDataManager()->handle()),
            (plat::Rect{40, 50, 640, 450}));
  EXPECT_NE(IDataManagementControl::Get(), nullptr);
  stop_app();
  EXPECT_EQ(IDataManagementControl::Get(), nullptr) << "the control goes with its dialog";
  EXPECT_EQ(plat::com::loaded_library_count(), 0u) << "and its library with it";
}

// Two authoring programs of one person: the place the Data Manager was given in the other
// program, stored while this one ran, stays when this one ends without having moved it.
TEST_F(DataManager, ThePlaceTheOtherProgramGaveTheDialogStaysWhenThisOneEnds) {
  StartWithControl();
  const plat::Rect here = plat::ui::window_rect(app_->GetMainFrame()->GetDataManager()->handle());
  const plat::Rect there{30, 40, 630, 540};
  ASSERT_NE(here, there);
  plat::store::AppProfile& profile = *app_->profile();
  profile.write_int(VTessarkDlg::kPositionSection, "Left", there.left);
  profile.write_int(VTessarkDlg::kPositionSection, "Right", there.right);
  profile.write_int(VTessarkDlg::kPositionSection, "Top", there.top);
  profile.write_int(VTessarkDlg::kPositionSection, "Bottom", there.bottom);
  stop_app();

  StartWithControl();
  EXPECT_EQ(plat::ui::window_rect(app_->GetMainFrame()->GetDataManager()->handle()), there);
}

TEST_F(DataManager, AnAutomaticReportMakesAReportNodeThatOpensAsAReport) {
  // The database names a datalink whose ProgID leads to a registered class that is no
  // datalink: it is refused without being made (making it would ask about its missing
  // methods), and the values come from the node files.
  auto& registry = plat::store::Registry::current();
  ASSERT_TRUE(
      registry.set_value(Hive::ClassesRoot, "GaitLab.Records.1\\CLSID", "",
                         plat::store::RegValue::string(tessark_ids::kControlClass.to_string())));
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));

  const std::string session_file = database_ + "/Ann/Gait1/Gait1.Session 1.tnf";
  const int32_t session = control.GetNodeIDFromPath(&session_file);
  ASSERT_NE(session, 0);
  EXPECT_EQ(control.GetNodeType(session), "SESSION");
  const std::string section = "SESSION_INFO";
  const std::string room = "ROOM";
  EXPECT_EQ(control.GetDiscreteData(session, &section, nullptr, &room).text, "Lab 1");

  // Setting the template of a session's automatic report makes a report node in the session,
  // which the control hands to its host: the program. The template named does not exist and is
  // never read: the person makes the report without one, in the node's folder.
  prompts().expect_message_box(resources::ids::kAskBaseOnTemplate).answer(plat::prompt::kAnswerNo);
  const std::string variable = "VALDRINTEMPLATE";
  EXPECT_EQ(control.SetDiscreteData(session, &section, nullptr, &variable,
                                    Variant::from_text("C:\\Templates\\Gait Report.tpl")),
            0);
  plat::ui::pump_pending();
  const int32_t report_node = control.FindFirstChild(session, nullptr);
  ASSERT_NE(report_node, 0);
  int32_t node = report_node;
  while (node != 0 && control.GetNodeType(node) != "REPORT") {
    const std::string any;
    node = control.FindNextSibling(node, &any);
  }
  ASSERT_NE(node, 0);
  EXPECT_EQ(control.GetActiveNode(), node);
  const std::string node_path = control.GetNodePath(node);
  EXPECT_EQ(node_path, database_ + "/Ann/Gait1/Gait1 Gait Report/Gait1 Gait Report");
  EXPECT_EQ(plat::store::IniFile(control.GetTNFNodePath(node))
                .get_string("AutoReport", "VALDRINTEMPLATE", ""),
            "C:\\Templates\\Gait Report.tpl");

  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), database_ + "/Ann/Gait1/Gait1 Gait Report");
  EXPECT_EQ(report->GetTessarkNodeId(), node);

  // A text field of the report shows the session's room through the control.
  VRef<VDataDDV> value = MakeRef<VDataDDV>(section, room, "");
  std::ostringstream record;
  {
    VObjectStreamerIOStream out(record, nullptr, nullptr, 0, "");
    out.WriteByte(VTextField::kRecordVersion);
    out.WriteULong(7);
    out.WriteString("Room");
    out.WriteString("");
    out.WriteBool(true);   // the value only
    out.WriteBool(false);  // no unit
    out.WriteBool(true);   // its own data follows
    value->Write(out);
    out.WriteBool(false);
    out.WriteBool(true);
    out.WriteString("");
    out.Flush();
  }
  std::istringstream in(record.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  VTextField field(report, "Room");
  field.Load(stream);
  EXPECT_EQ(field.GetValueText(false), "Lab 1");

  // The person edits the room in the control (a double click on the session's Room cell); the
  // report's field shows the new value.
  prompts()
      .expect_dialog(kEnterTextDialog)
      .set_field(kEnterTextEdit, "Lab 2")
      .answer(plat::prompt::kDialogOk);
  app_->GetMainFrame()->GetDataManager()->OnEditData(session, room, "", "");
  EXPECT_EQ(field.GetValueText(false), "Lab 2");
  EXPECT_EQ(plat::store::IniFile(session_file).get_string("SESSION_INFO", "ROOM", ""), "Lab 2");
}

// A report node without a report: the person wants a template but cancels its choice. Nothing is
// made, and the program is left as it was: the data-management dialog still shows (rather than
// being hidden over an empty main window), and no node waits for the next report.
TEST_F(DataManager, CancellingTheTemplateOfANodesNewReportLeavesTheDataManagerShown) {
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  VTessarkDlg* dialog = app_->GetMainFrame()->GetDataManager();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsShown());
  const std::string session_file = database_ + "/Ann/Gait1/Gait1.Session 1.tnf";
  const int32_t session = control.GetNodeIDFromPath(&session_file);
  ASSERT_NE(session, 0);
  const std::string node_path = database_ + "/Ann/Gait1/Walks/Walks";

  prompts().expect_message_box(resources::ids::kAskBaseOnTemplate).answer(plat::prompt::kAnswerYes);
  prompts().expect_file_open().with_filter("Template Files (*.tpl)|*.tpl||").cancel();
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", node_path, session));
  plat::ui::pump_pending();
  EXPECT_EQ(ActiveReport(), nullptr);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(GetActiveFrameResource().GetPendingNodeId(), 0);
  EXPECT_FALSE(fs::exists(database_ + "/Ann/Gait1/Walks"));
}

TEST_F(DataManager, AClickOnTheMainFrameWithAReportOpenLeavesTheDataManagerShown) {
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  VMainFrame& frame = *app_->GetMainFrame();
  VTessarkDlg* dialog = frame.GetDataManager();
  ASSERT_NE(dialog, nullptr);
  const std::string session_file = database_ + "/Ann/Gait1/Gait1.Session 1.tnf";
  const int32_t session = control.GetNodeIDFromPath(&session_file);
  ASSERT_NE(session, 0);
  prompts().expect_message_box(resources::ids::kAskBaseOnTemplate).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(app_->OpenReportOfNode("REPORT", database_ + "/Ann/Gait1/Walks/Walks", session));
  plat::ui::pump_pending();
  ASSERT_NE(ActiveReport(), nullptr);
  dialog->Show(true);
  plat::ui::set_focus(frame.handle());
  plat::ui::send_message(frame.handle(), plat::ui::msg::kSetFocus, 0, 0);
  plat::ui::pump_pending();
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(frame.query_state(VMainFrame::kCmdToggleDataManager).check(), 1);
}

// A report open from its node is saved into the node's report folder: while it is open, neither
// a cut and paste of the node nor a rename of the session above it takes that folder away.
TEST_F(DataManager, TheFolderOfAnOpenReportStaysWhereTheReportIsSaved) {
  WithFolderlessReports();
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  const plat::Handle tree = TreeOf(control);
  Reveal(control, database_ + "/Ann/Gait2/Gait2.Session 2.tnf");
  const std::string report_folder = OpenAndSaveWalksReport(control, tree);
  ASSERT_FALSE(HasFailure());

  // Ctrl+X on the node, Ctrl+V on the other session: refused, naming the open report's folder.
  ClickRow(tree, ShowRow(tree, {"Ann", "Gait1", "Walks"}));
  Key('X', true);
  const uintptr_t gait2 = ShowRow(tree, {"Ann", "Gait2"});
  ASSERT_NE(gait2, 0u);
  ClickRow(tree, gait2);
  prompts().expect_message_box().with_text(report_folder).answer(plat::prompt::kAnswerOk);
  Key('V', true);
  EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf"));
  EXPECT_FALSE(fs::exists(database_ + "/Ann/Gait2/Walks"));
  EXPECT_TRUE(fs::exists(database_ + "/Ann/Gait1/Walks.Report 1.tnf"));

  // F2 on the session above it, a new name, Enter: refused too; the session keeps its name.
  ClickRow(tree, ShowRow(tree, {"Ann", "Gait1"}));
  Key(plat::ui::vk::kF1 + 1);
  Type("Baseline");
  prompts().expect_message_box().with_text(report_folder).answer(plat::prompt::kAnswerOk);
  Key(plat::ui::vk::kReturn);
  EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf"));
  EXPECT_TRUE(fs::exists(database_ + "/Ann/Gait1/Gait1.Session 1.tnf"));
  EXPECT_NE(ShowRow(tree, {"Ann", "Gait1"}), 0u);

  // The report saves where it was, and once it is closed the node moves with its report.
  ActiveReport()->SetModified(1);
  EXPECT_TRUE(choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  ClickRow(tree, ShowRow(tree, {"Ann", "Gait1", "Walks"}));
  Key('X', true);
  ClickRow(tree, ShowRow(tree, {"Ann", "Gait2"}));
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);  // the paste's question
  Key('V', true);
  EXPECT_TRUE(fs::exists(database_ + "/Ann/Gait2/Walks/Walks.vrf"));
  EXPECT_FALSE(fs::exists(report_folder));
}

// Delete on the session above an open report is refused before anything goes to the trash: the
// report's saved files stay where its next save goes. Once the report is closed the session goes.
TEST_F(DataManager, ASessionHoldingAnOpenReportIsNotDeleted) {
  WithFolderlessReports();
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  const plat::Handle tree = TreeOf(control);
  const std::string report_folder = OpenAndSaveWalksReport(control, tree);
  ASSERT_FALSE(HasFailure());

  // Delete on the session, and on the report's own node: each refused, naming the folder.
  for (const std::vector<std::string>& row : {std::vector<std::string>{"Ann", "Gait1"},
                                              std::vector<std::string>{"Ann", "Gait1", "Walks"}}) {
    ClickRow(tree, ShowRow(tree, row));
    prompts().expect_message_box().with_text(report_folder).answer(plat::prompt::kAnswerOk);
    Key(plat::ui::vk::kDelete);
    EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf")) << row.back();
    EXPECT_TRUE(fs::exists(database_ + "/Ann/Gait1/Gait1.Session 1.tnf")) << row.back();
    EXPECT_NE(ShowRow(tree, row), 0u) << row.back();
  }
  ActiveReport()->SetModified(1);
  EXPECT_TRUE(choose(plat::fw::cmd::kFileSave));

  // Closed, the session goes after the question.
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  ClickRow(tree, ShowRow(tree, {"Ann", "Gait1"}));
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);
  Key(plat::ui::vk::kDelete);
  EXPECT_FALSE(fs::exists(database_ + "/Ann/Gait1"));
  EXPECT_EQ(ShowRow(tree, {"Ann", "Gait1"}), 0u);
}

// The Data Manager's Archive button on the session above an open report, asked to remove the
// data files it copies: refused, the report's files stay and nothing is copied. Asked to keep
// them, the session is archived.
TEST_F(DataManager, ArchivingASessionKeepsTheFilesOfAnOpenReport) {
  WithFolderlessReports();
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  VTessarkDlg* dialog = app_->GetMainFrame()->GetDataManager();
  ASSERT_NE(dialog, nullptr);
  dialog->Show(true);
  plat::ui::pump_pending();
  const plat::Handle tree = TreeOf(control);
  const std::string report_folder = OpenAndSaveWalksReport(control, tree);
  ASSERT_FALSE(HasFailure());

  const std::string store = home().path() + "/store";
  fs::create_directories(store);
  const auto archive = [&](bool remove_data) {
    ClickRow(tree, ShowRow(tree, {"Ann", "Gait1"}));
    prompts()
        .expect_dialog(kArchiveDialog)
        .set_field("526", store)
        .set_field("529", remove_data ? "0" : "1")
        .set_field("530", remove_data ? "1" : "0")
        .drive([remove_data](plat::dlg::DialogDriver& box) {
          EXPECT_EQ(box.check_state(kRemoveDataBox), remove_data ? 1 : 0);
        })
        .answer(plat::prompt::kDialogOk);
    if (remove_data) {
      prompts()
          .expect_message_box()
          .with_text(report_folder + "\nis open")
          .answer(plat::prompt::kAnswerOk);
    }
    const plat::Handle button =
        plat::ui::child_by_id(dialog->handle(), VTessarkDlg::kArchiveButton);
    ASSERT_NE(button, plat::kNullHandle);
    const plat::Rect place = plat::ui::window_rect(button);
    clock().advance(2000);
    plat::ui::inject_click(plat::ui::MouseButton::Left,
                           {(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    plat::ui::pump_pending();
  };

  archive(true);
  EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf"));
  EXPECT_TRUE(fs::exists(report_folder + "/Walks.dat"));
  EXPECT_FALSE(fs::exists(store + "/Gait1"));
  ActiveReport()->SetModified(1);
  EXPECT_TRUE(choose(plat::fw::cmd::kFileSave));
  EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf"));

  archive(false);
  EXPECT_TRUE(fs::exists(store + "/Gait1/Walks/Walks.vrf"));
  EXPECT_TRUE(fs::exists(report_folder + "/Walks.vrf"));
}

// A capture copied into a session's folder shows as a trial, and Open > Capture hands its whole
// path to the program, which imports it.
TEST_F(DataManager, ATrialPutIntoASessionFolderOpensItsCapture) {
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  const plat::Handle tree = TreeOf(control);
  Reveal(control, database_ + "/Ann/Gait1/Walk1.Trial 1.tnf");
  ASSERT_NE(ShowRow(tree, {"Ann", "Gait1", "Walk1"}), 0u);
  expect_folder_dialog(home().path() + "/reports/Run", "New Report", true);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
  ASSERT_NE(ActiveReport(), nullptr);

  fs::copy_file(SampleC3D(), database_ + "/Ann/Gait1/Run9.c3d");
  uintptr_t run9 = 0;
  for (int look = 0; look < 500 && run9 == 0; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    plat::ui::pump_pending();
    run9 = ShowRow(tree, {"Ann", "Gait1", "Run9"});
  }
  ASSERT_NE(run9, 0u) << "the new capture shows as a node";
  ClickRow(tree, run9);
  // A right click on it, Open > Capture: the first entry of the Open menu. Nothing is said.
  constexpr uint32_t kOpenCapture = 10100 + 1;
  prompts().expect_popup_menu().with_item(kOpenCapture).choose(kOpenCapture);
  const plat::Point at = RowPoint(tree, run9);
  plat::ui::inject_mouse_down(plat::ui::MouseButton::Right, at);
  plat::ui::inject_mouse_up(plat::ui::MouseButton::Right, at);
  plat::ui::pump_pending();
  std::vector<VTreeNode*> trials;
  ActiveReport()->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  EXPECT_EQ(trials[0]->GetName(false), "Run9.c3d");
  EXPECT_GT(trials[0]->GetChildCount(), 0);
}

// A trial of the session, opened into the node's report with Open > Capture, then renamed and
// deleted in the Data Manager while the report, modified, is open: neither is refused, since the
// report holds the trial's data itself. The report's save keeps the trial whole, and its next
// open from the node shows it as saved, its frames as its file's header gave them.
TEST_F(DataManager, ATrialRenamedAndDeletedUnderAnOpenReportStaysInTheReport) {
  WithFolderlessReports();
  const std::string capture = database_ + "/Ann/Gait1/Walk1.c3d";
  fs::copy_file(SampleC3D(), capture, fs::copy_options::overwrite_existing);
  std::string header(24, '\0');
  std::ifstream(capture, std::ios::binary).read(header.data(), 24);
  uint16_t first_frame = 0;
  uint16_t last_frame = 0;
  float rate = 0;
  std::memcpy(&first_frame, header.data() + 6, 2);
  std::memcpy(&last_frame, header.data() + 8, 2);
  std::memcpy(&rate, header.data() + 20, 4);
  ASSERT_GT(rate, 0.0f);
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  const plat::Handle tree = TreeOf(control);
  const std::string report_folder = OpenAndSaveWalksReport(control, tree);
  ASSERT_FALSE(HasFailure());
  VValdrinViewerDoc* report = ActiveReport();

  // Open > Capture on Walk1: the trial comes into the report.
  const uintptr_t walk1 = ShowRow(tree, {"Ann", "Gait1", "Walk1"});
  ASSERT_NE(walk1, 0u);
  ClickRow(tree, walk1);
  constexpr uint32_t kOpenCapture = 10100 + 1;
  prompts().expect_popup_menu().with_item(kOpenCapture).choose(kOpenCapture);
  const plat::Point at = RowPoint(tree, walk1);
  plat::ui::inject_mouse_down(plat::ui::MouseButton::Right, at);
  plat::ui::inject_mouse_up(plat::ui::MouseButton::Right, at);
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  std::vector<VTreeNode*> trials;
  report->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  const int32_t markers = trials[0]->FindNodeOfType(element_type::kTrajectories)->GetDataCount();
  ASSERT_GT(markers, 0);
  EXPECT_NE(report->GetModified(), 0);

  // F2 on it, a new name, Enter; then Delete, Yes.
  Key(plat::ui::vk::kF1 + 1);
  Type("Walk9");
  Key(plat::ui::vk::kReturn);
  EXPECT_FALSE(fs::exists(capture));
  const uintptr_t walk9 = ShowRow(tree, {"Ann", "Gait1", "Walk9"});
  ASSERT_NE(walk9, 0u);
  ClickRow(tree, walk9);
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);
  Key(plat::ui::vk::kDelete);
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(ShowRow(tree, {"Ann", "Gait1", "Walk9"}), 0u);
  EXPECT_FALSE(fs::exists(database_ + "/Ann/Gait1/Walk9.c3d"));
  ASSERT_EQ(ActiveReport(), report);

  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  EXPECT_EQ(report->GetModified(), 0);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  ASSERT_EQ(ActiveReport(), nullptr);

  // The node opens its report again, with nothing asked.
  report = OpenWalksFromItsNode(tree);
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), report_folder);
  trials.clear();
  report->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  EXPECT_EQ(trials[0]->GetName(false), "Walk1.c3d");
  VTreeNode* kept = trials[0]->FindNodeOfType(element_type::kTrajectories);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetDataCount(), markers);
  auto* marker = dynamic_cast<VDataTimeSeries*>(kept->GetData(0));
  ASSERT_NE(marker, nullptr);
  EXPECT_NEAR(marker->GetRange().GetMinimum(), (first_frame - 1) / rate, 1e-4);
  EXPECT_NEAR(marker->GetRange().GetMaximum(), (last_frame - 1) / rate, 1e-4);
  EXPECT_EQ(report->GetModified(), 0);
}

// Space on a session marks it and every node below it, its report node among them. A report made
// for the marks, from the rules' template for as many trials as are marked, takes the session's
// two trials into its two placeholders, and no mark is left: the session's mark, taken first, took
// the trials' marks with it, so that nothing was imported (after a refused import of a capture the
// session does not have), and the session and the report node counted as trials for the rules.
TEST_F(DataManager, ATrialsSessionMarkedBringsItsTrialsIntoTheNodesNewReport) {
  WithFolderlessReports();
  fs::copy_file(SampleC3D(), database_ + "/Ann/Gait1/Walk1.c3d",
                fs::copy_options::overwrite_existing);
  fs::copy_file(SampleC3D(), database_ + "/Ann/Gait1/Walk2.c3d");
  std::ofstream(database_ + "/Ann/Gait1/Walk2.Trial 2.tnf")
      << "[Node Information]\nPARENT=Session 1\nNAME=Walk2\n";
  VTessark& control = StartWithControl();
  ASSERT_TRUE(control.OpenDatabaseFile(&root_file_));
  // The lab's rules: a template of two placeholders for two trials, one of four for four.
  std::string rules;
  for (const int32_t count : {2, 4}) {
    const std::string name = "Model" + std::to_string(count);
    expect_folder_dialog(home().path() + "/reports/" + name, "New Report", true);
    ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* model = ActiveReport();
    ASSERT_NE(model, nullptr);
    for (int32_t i = 0; i < count; ++i) {
      VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
      trial->SetName("Walk");
      trial->SetPlaceholder(1, true);
      model->GetRoot()->AddChild(trial.get(), true);
    }
    model->GetReportTextData();
    const std::string path = home().path() + "/" + name + ".tpl";
    ASSERT_TRUE(model->WriteTemplate(path));
    prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerNo);
    ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
    plat::ui::pump_pending();
    rules += std::to_string(count) + " " + path + "\n";
  }
  std::ofstream(program_folder() + "/ValdrinAutoTemplateSetup.ini") << rules;

  const plat::Handle tree = TreeOf(control);
  Reveal(control, database_ + "/Ann/Gait1/Walks.Report 1.tnf");
  ClickRow(tree, ShowRow(tree, {"Ann", "Gait1"}));
  Key(plat::ui::vk::kSpace);
  const std::string walks_file = database_ + "/Ann/Gait1/Walks.Report 1.tnf";
  ASSERT_TRUE(control.IsMarked(control.GetNodeIDFromPath(&walks_file)));
  VValdrinViewerDoc* report = OpenWalksFromItsNode(tree);
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), database_ + "/Ann/Gait1/Walks");
  const auto trial_names = [](VValdrinViewerDoc* shown) {
    std::vector<std::string> names;
    std::vector<VTreeNode*> trials;
    shown->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
    for (VTreeNode* trial : trials)
      names.push_back(trial->GetName(false) + (trial->GetChildCount() > 0 ? "" : " (empty)"));
    return names;
  };
  EXPECT_EQ(trial_names(report), (std::vector<std::string>{"Walk1.c3d", "Walk2.c3d"}));
  EXPECT_EQ(control.FindNextMarked(0), 0);

  // Saved, closed and opened again from the node: the two trials are the report's.
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  report = OpenWalksFromItsNode(tree);
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(trial_names(report), (std::vector<std::string>{"Walk1.c3d", "Walk2.c3d"}));
  EXPECT_EQ(report->GetModified(), 0);
}

}  // namespace
}  // namespace shell::test

#endif
