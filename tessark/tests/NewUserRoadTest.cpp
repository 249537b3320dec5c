// The road of a new user through the control hosted as the authoring program hosts it (the
// program's resources current, the control made through its class factory, every dialog
// answered through its template): a database made from nothing with the hierarchy template that
// ships beside the control's library, remembered for the next start; a patient, a session and
// trials; a loose capture imported; marks, copy and paste; a search with its results; the
// hierarchy exported to a workbook; a session archived and restored; a trial renamed, cut and
// pasted into another session; a session run by the protocol that ships with the control. The
// node files on disk are checked after each step that writes them, and all of them at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <vector>

#include "platform/dlg/DialogDriver.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VDlgProtocol.h"
#include "tessark/VTessarkSearch.h"
#include "tessark/tests/HostedControlFixture.h"

#ifdef TESSARK_LIBRARY_PATH

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::control_ids;
namespace msg = plat::ui::msg;
using plat::com::Variant;

class NewUserRoad : public HostedControlFixture {
 protected:
  void SetUp() override {
    LeaveControlResources();
    ControlFixture::SetUp();
    // A new user: no database known yet.
    VTessarkPreferences::Release();
    plat::store::AppProfile& profile = VTessarkPreferences::Profile();
    profile.registry().delete_tree(plat::store::Hive::CurrentUser, profile.key_path());
    // The templates that ship beside the control's library.
    VDlgNewDB::SetTemplatesFolder(fs::path(TESSARK_LIBRARY_PATH).parent_path().string());
    fs::create_directories(home().file("data"));
  }
  void TearDown() override {
    Unhost();
    VDlgNewDB::SetTemplatesFolder({});
    ControlFixture::TearDown();
  }

  void Host() {
    ASSERT_NO_FATAL_FAILURE(HostedControlFixture::Host());
    dispatch_ = plat::com::ComPtr<plat::com::Dispatch>(static_cast<plat::com::Dispatch*>(hosted_));
  }
  void Unhost() {
    if (!embedded_) return;
    dispatch_.reset();
    HostedControlFixture::Unhost();
    plat::ui::pump_pending();
  }
  Variant Call(int32_t id, std::vector<Variant> args = {}) {
    Variant result;
    EXPECT_EQ(dispatch_->invoke(id, plat::com::dispatch_flags::kMethod, args, &result), plat::kOk);
    return result;
  }
  // A click on the item's name, as a person selects it.
  void Select(VTessarkCtrl::Item item) {
    const auto at = plat::testkit::TreeItemPoint(hosted_->GetWindow(), item);
    ASSERT_TRUE(at.has_value());
    Input().click(hosted_->GetWindow(), *at);
  }
  // The command chosen from the shortcut menu a right click on the item opens.
  void Choose(VTessarkCtrl::Item item, uint32_t command,
              std::source_location where = std::source_location::current()) {
    ChooseOn(hosted_->GetWindow(), item, command, where);
    plat::ui::pump_pending();
  }
  std::string Key(const std::string& file, const char* section, const char* key) {
    return plat::store::IniFile(file).get_string(section, key, "");
  }
  // The names in a folder that begin with the text, sorted.
  static std::vector<std::string> Named(const std::string& folder, const std::string& start) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(start)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Sessions use protocols; the person goes on without one.
  void NoProtocol() { prompts().expect_dialog(VDlgSelectProtocol::kDialogId).cancel(); }

  plat::com::ComPtr<plat::com::Dispatch> dispatch_;
};

TEST_F(NewUserRoad, FromNothingToAMarkedCopiedSearchedAndExportedHierarchy) {
  const std::string data = home().file("data");
  const std::string db = data + "/Gait Lab/";
  // 1. The first start asks for a database; the person makes one from the shipped template.
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .drive([](plat::dlg::DialogDriver& open) { EXPECT_EQ(open.item_count(509), 0); })
      .answer(VDlgBrowseDB::kNew);
  prompts()
      .expect_dialog(VDlgNewDB::kDialogId)
      .drive([&](plat::dlg::DialogDriver& create) {
        EXPECT_TRUE(create.select_text(514, "GaitLaboratory.tni"));
        EXPECT_TRUE(create.set_text(511, data));
        EXPECT_TRUE(create.set_text(515, "Gait Lab"));
        EXPECT_TRUE(create.set_text(516, "Children's gait"));
      })
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(VDlgBrowseDB::kDialogId)
      .drive([&](plat::dlg::DialogDriver& open) {
        EXPECT_EQ(open.item_count(509), 1);
        EXPECT_EQ(open.get("509").value_or(""), "Gait Lab");
      })
      .answer(plat::prompt::kDialogOk);
  Host();
  EXPECT_EQ(Key(db + "Gait Lab.tnf", "DATABASE", "TNIFILE"), "GaitLaboratory.tni");
  ASSERT_TRUE(fs::exists(db + "GaitLaboratory.tni"));

  // 2. A patient, a session under it and a trial under that, as the host's New buttons make them.
  const auto create = [&](int32_t parent, const char* type, const char* name) {
    return Call(VTessarkCtrl::kDispCreateNode, {Variant::from_int(parent), Variant::from_text(type),
                                                Variant::from_text(name), Variant::from_int(1)})
        .to_int()
        .value_or(0);
  };
  const int32_t ann = create(0, "PATIENT", "Ann");
  ASSERT_NE(ann, 0);
  NoProtocol();
  const int32_t gait1 = create(ann, "SESSION", "Gait1");
  ASSERT_NE(gait1, 0);
  ASSERT_NE(create(gait1, "TRIAL", "Walk1"), 0);
  const std::string session_file = db + "Ann/Gait1/Gait1.Session 1.tnf";
  ASSERT_TRUE(fs::exists(session_file));
  EXPECT_EQ(Key(db + "Ann/Gait1/Walk1.Trial01.tnf", "Node Information", "PARENT"), "Session 1");
  // A trial's condition is picked from the template's three.
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetDiscreteDataValues, {Variant::from_text("CONDITION")}).text,
            "Barefoot;Shoes;Orthosis");

  // 3. A capture copied into the session's folder is imported by Auto Import as a trial.
  std::ofstream(db + "Ann/Gait1/Walk2.c3d") << "c3d";
  const auto ann_item = HostedChild(ctl::tvi::kRoot, "Ann");
  ASSERT_NE(ann_item, 0u);
  hosted_->ExpandItem(ann_item);
  const auto gait1_item = HostedChild(ann_item, "Gait1");
  ASSERT_NE(gait1_item, 0u);
  Choose(gait1_item, VTessarkCtrl::kCmdAutoImport);
  hosted_->ExpandItem(gait1_item);
  EXPECT_NE(HostedChild(gait1_item, "Walk2"), 0u);

  // 4. Space marks the session and its trials; the node files hold the control's lock.
  Select(gait1_item);
  Input().key(plat::ui::vk::kSpace);
  EXPECT_FALSE(Key(session_file, "LOCK_INFO", "CURR_USER").empty());
  EXPECT_FALSE(Key(db + "Ann/Gait1/Walk1.Trial01.tnf", "LOCK_INFO", "CURR_USER").empty());
  Choose(gait1_item, VTessarkCtrl::kCmdClearMarks);
  EXPECT_EQ(Key(session_file, "LOCK_INFO", "CURR_USER"), "");

  // 5. Copy the trial Walk1 and paste it into a second session.
  NoProtocol();
  const int32_t gait2 = create(ann, "SESSION", "Gait2");
  ASSERT_NE(gait2, 0);
  const auto walk1 = HostedChild(gait1_item, "Walk1");
  ASSERT_NE(walk1, 0u);
  Choose(walk1, VTessarkCtrl::kCmdCopy);
  const auto gait2_item = HostedChild(ann_item, "Gait2");
  ASSERT_NE(gait2_item, 0u);
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);
  Choose(gait2_item, VTessarkCtrl::kCmdPaste);
  hosted_->ExpandItem(gait2_item);
  EXPECT_NE(HostedChild(gait2_item, "Walk1"), 0u);

  // 6. A search for the trials named Walk*: the results list them and the picked one is active.
  prompts()
      .expect_dialog(VTessarkSearch::kSearchPage)
      .set_field("515", "Walk*")
      .set_field("536", "1")
      .set_field("531", "Trial")
      .answer(VTessarkSearch::kNewSearch);
  prompts()
      .expect_dialog(VTessarkSearch::kResultsPage)
      .with_caption("Total matches: 3")
      .drive([](plat::dlg::DialogDriver& results) { EXPECT_TRUE(results.select(541, 0)); })
      .answer(plat::prompt::kDialogOk);
  Call(VTessarkCtrl::kDispSearch);
  ASSERT_NE(hosted_->GetActiveItem(), 0u);
  EXPECT_EQ(HostedTree().text(hosted_->GetActiveItem()), "Walk1");

  // 7. Export To > Excel writes a workbook of the hierarchy.
  const std::string workbook = data + "/Ann.xlsx";
  prompts().expect_file_save().pick_file(workbook);
  Choose(ann_item, VTessarkCtrl::kCmdExportExcel);
  EXPECT_TRUE(fs::exists(workbook));

  // 8. The session Gait1 is archived to a store and restored from it.
  const std::string store = data + "/store";
  fs::create_directories(store);
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(gait1)});
  prompts()
      .expect_dialog(VDlgArchive::kDialogId)
      .drive([&](plat::dlg::DialogDriver& archive) {
        EXPECT_NE(archive.text(528).find("Gait1"), std::string::npos);
        EXPECT_TRUE(archive.set_text(526, store));
      })
      .answer(plat::prompt::kDialogOk);
  Call(VTessarkCtrl::kDispArchive);
  EXPECT_TRUE(fs::exists(store + "/Gait1/Walk2.c3d"));
  EXPECT_FALSE(fs::exists(db + "Ann/Gait1/Walk2.c3d")) << "the data files went to the store";
  EXPECT_EQ(Key(session_file, "Node Information", "ARCHIVE"), store);
  const auto archived = HostedChild(HostedChild(ctl::tvi::kRoot, "Ann"), "Gait1");
  ASSERT_NE(archived, 0u);
  Choose(archived, VTessarkCtrl::kCmdRestore);
  EXPECT_TRUE(fs::exists(db + "Ann/Gait1/Walk2.c3d"));
  EXPECT_EQ(Key(session_file, "Node Information", "ARCHIVE"), "");
  // The restored session shows its trials again.
  const auto restored = HostedChild(HostedChild(ctl::tvi::kRoot, "Ann"), "Gait1");
  ASSERT_NE(restored, 0u);
  hosted_->ExpandItem(restored);
  EXPECT_NE(HostedChild(restored, "Walk1"), 0u);
  const auto walk2 = HostedChild(restored, "Walk2");
  ASSERT_NE(walk2, 0u);

  // 9. Rename: Walk2 becomes Run1; its node file and its capture take the name.
  Choose(walk2, VTessarkCtrl::kCmdRename);
  ASSERT_NE(HostedTree().edit_window(), plat::kNullHandle) << "Rename edits the item's label";
  plat::ui::set_window_text(HostedTree().edit_window(), "Run1");
  HostedTree().end_edit(false);
  EXPECT_EQ(HostedTree().text(walk2), "Run1");
  EXPECT_EQ(Named(db + "Ann/Gait1", "Walk2."), std::vector<std::string>{});
  const std::vector<std::string> run1 = Named(db + "Ann/Gait1", "Run1.");
  ASSERT_EQ(run1.size(), 2u) << ::testing::PrintToString(run1);
  EXPECT_EQ(run1[1], "Run1.c3d");
  const std::string run1_node = run1[0];
  EXPECT_EQ(Key(db + "Ann/Gait1/" + run1_node, "Node Information", "NAME"), "Run1");
  EXPECT_EQ(Key(db + "Ann/Gait1/" + run1_node, "Node Information", "PARENT"), "Session 1");

  // 10. Cut Run1 and paste it into Gait2: its files move there and name their new parent.
  Choose(walk2, VTessarkCtrl::kCmdCut);
  const auto gait2_again = HostedChild(HostedChild(ctl::tvi::kRoot, "Ann"), "Gait2");
  ASSERT_NE(gait2_again, 0u);
  prompts()
      .expect_message_box(ids::kConfirmPasteMove)
      .with_text("Move 1 nodes of type Trial")
      .answer(plat::prompt::kAnswerYes);
  Choose(gait2_again, VTessarkCtrl::kCmdPaste);
  EXPECT_EQ(Named(db + "Ann/Gait1", "Run1."), std::vector<std::string>{});
  EXPECT_EQ(Named(db + "Ann/Gait2", "Run1."), (std::vector<std::string>{run1_node, "Run1.c3d"}));
  EXPECT_EQ(Key(db + "Ann/Gait2/" + run1_node, "Node Information", "PARENT"), "Session 1");
  EXPECT_EQ(Key(db + "Ann/Gait2/Gait2.Session 1.tnf", "Node Information", "HASCHILD"), "TRUE");
  hosted_->ExpandItem(gait2_again);
  EXPECT_NE(HostedChild(gait2_again, "Run1"), 0u);

  // 11. A session run by the protocol that ships with the control: it takes the protocol's
  //     name, the step list follows, and each step the host reports done (or not) brings the
  //     list back until the person leaves it.
  prompts()
      .expect_dialog(VDlgSelectProtocol::kDialogId)
      .set_field("561", "Gait Study")
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(VDlgProtocolSelection::kDialogId)
      .answer(VDlgProtocolSelection::kChooseStep);
  // The restore loaded the hierarchy again: Ann's node has a new id.
  const auto ann_now =
      static_cast<int32_t>(hosted_->NodeIdOfItem(HostedChild(ctl::tvi::kRoot, "Ann")));
  const int32_t study = create(ann_now, "SESSION", "");
  ASSERT_NE(study, 0);
  plat::ui::pump_pending();
  EXPECT_EQ(hosted_->GetProtocolNode(), static_cast<uint32_t>(study));
  EXPECT_EQ(hosted_->GetCurrentStep(), 0);
  const std::vector<std::string> study_files = Named(db + "Ann/Gait Study", "Gait Study.");
  ASSERT_EQ(study_files.size(), 1u) << ::testing::PrintToString(study_files);
  EXPECT_EQ(Key(db + "Ann/Gait Study/" + study_files[0], "Node Information", "PARENT"),
            "Patient 1");
  prompts().expect_dialog(VDlgProceedProtocol::kDialogId).cancel();
  prompts()
      .expect_dialog(VDlgProtocolSelection::kDialogId)
      .answer(VDlgProtocolSelection::kChooseStep);
  Call(VTessarkCtrl::kDispAdvanceProtocol);
  plat::ui::pump_pending();
  EXPECT_EQ(hosted_->GetCurrentStep(), 0) << "a step not done stays current";
  prompts().expect_dialog(VDlgProceedProtocol::kDialogId).cancel();
  prompts()
      .expect_dialog(VDlgProtocolSelection::kDialogId)
      .answer(VDlgProtocolSelection::kExitProtocol);
  prompts().expect_message_box(ids::kProtocolNotCompleted).answer(plat::prompt::kAnswerYes);
  Call(VTessarkCtrl::kDispAdvanceProtocol);
  plat::ui::pump_pending();
  EXPECT_EQ(hosted_->GetCurrentStep(), -1) << "the person left the protocol";

  // The next start opens the same database without asking.
  Unhost();
  // On disk: the imported trial and the pasted copy are nodes of their sessions, and a session
  // opened in the tree counts its trials.
  std::vector<std::string> nodes;
  for (const auto& e : fs::recursive_directory_iterator(db))
    if (e.path().extension() == ".tnf") nodes.push_back(fs::relative(e.path(), db).string());
  std::sort(nodes.begin(), nodes.end());
  ASSERT_EQ(nodes.size(), 8u) << ::testing::PrintToString(nodes);
  for (const std::string& node : nodes) {
    if (node == "Gait Lab.tnf") continue;
    SCOPED_TRACE(node);
    const std::string parent = Key(db + node, "Node Information", "PARENT");
    if (node.starts_with("Ann/Gait1/Walk")) {
      EXPECT_EQ(parent, "Session 1");
    }
    if (node.starts_with("Ann/Gait2/Walk") || node.starts_with("Ann/Gait2/Run")) {
      EXPECT_NE(parent.find("Session"), std::string::npos);
    }
    EXPECT_EQ(Key(db + node, "LOCK_INFO", "CURR_USER"), "") << "no mark is left behind";
  }
  EXPECT_EQ(Key(db + "Ann/Gait2/Gait2.Session 1.tnf", "Child Count", "TRIAL"), "2");
  VTessarkPreferences::Release();
  EXPECT_EQ(VTessarkPreferences::Profile().get_string(VTessarkPreferences::kSection,
                                                      "Tessark Node Path 0"),
            db + "Gait Lab.tnf");
  Host();
  EXPECT_NE(HostedChild(ctl::tvi::kRoot, "Ann"), 0u);
}

}  // namespace

#endif
