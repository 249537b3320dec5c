// A node's file and data actions: the entries of the Open, Edit, Set Status and Delete File
// submenus, opening a file in the host, editing a data section, copying a file to a status,
// sending files to the trash, the messages for a file that cannot be made, and handing a node
// to its host program through the root file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/sys/Process.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VEditData.h"
#include "tessark/VEditNode.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ids = resources::control_ids;
namespace fs = std::filesystem;

constexpr const char* kFileDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
    "DATA=TRIAL_INFO;FORCES\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nLAUNCH=Valdrin\n"
    "[FILE 1]\nTYPE=c3d\nDESCRIPTION=Capture\nIMAGEINDEX=2\nPOSITIONINDEX=1\n"
    "STATUSDESC=Raw,Processed\n"
    "[FILE 2]\nTYPE=avi\nDESCRIPTION=Movie\nIMAGEINDEX=3\nPOSITIONINDEX=2\n"
    "[Discrete Data 1]\nTYPE=Trial Details\nSTEREOTYPE=TRIAL_INFO\nDESCRIPTION=Trial Details\n"
    "[Discrete Data 2]\nTYPE=Plates\nSTEREOTYPE=FORCES\nDESCRIPTION=Force Plate\n";

class NodeFiles : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    Write("db/Gait.tni", kFileDefinitions);
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\nSPEED=fast\r\n"
          "[FORCES 1]\r\nFP=L\r\n[FORCES 2]\r\nFP=R\r\n");
    Write("db/Ann/Gait1/Walk1.2.c3d", "processed");
    Write("db/Ann/Gait1/Walk1.1.avi", "take 1");
    Write("db/Ann/Gait1/Walk1.2.avi", "take 2");
    Open();
    walk1_ = Open({"Ann", "Gait1", "Walk1"});
    ASSERT_NE(walk1_, 0u);
    tree().select(walk1_, plat::ctl::tvc::kUnknown);
    node_ = ctrl().NodeOfItem(walk1_);
  }
  std::string Gait(const std::string& name) const { return folder_ + "Ann/Gait1/" + name; }
  // The trial's item as the tree shows it now: a file that goes from the session's folder has
  // the control read the session's level again, which makes the trial an item of its own.
  Item Walk1() { return Open({"Ann", "Gait1", "Walk1"}); }

  Item walk1_ = 0;
  SItemInfo* node_ = nullptr;
};

TEST_F(NodeFiles, FileEntriesNameTheMainFilesAndTheStatusesThatExist) {
  plat::menu::Menu menu;
  VEditNode files(db(), node_);
  // The movie's takes carry no status of their type: they count as its main file.
  ASSERT_EQ(files.Fill(&menu, VTessarkCtrl::kCmdOpenFileBase), 3);
  EXPECT_EQ(VEditNode::Suffixes(), (std::vector<std::string>{".c3d", ".2.c3d", ".avi"}));
  ASSERT_EQ(menu.count(), 3);
  EXPECT_EQ(menu.text(0, plat::menu::kByPosition).value_or(""), "Capture");
  EXPECT_EQ(menu.text(1, plat::menu::kByPosition).value_or(""), "Processed");
  EXPECT_EQ(menu.item_id(0), VTessarkCtrl::kCmdOpenFileBase + 1);
  EXPECT_EQ(VEditNode::StatusNames(), (std::vector<std::string>{"Raw", "Processed"}));

  // Open file 2 hands the processed capture to the host.
  sink_->events.clear();
  Choose(walk1_, VTessarkCtrl::kCmdOpenFileBase + 2);
  ASSERT_EQ(sink_->Ids(), std::vector<int32_t>{VTessarkCtrl::kEventEditFile});
  EXPECT_EQ(sink_->events[0].args[0].to_text(), "TRIAL");
  EXPECT_EQ(sink_->events[0].args[2].to_text(), Gait("Walk1.2.c3d"));
}

TEST_F(NodeFiles, TheShortcutMenuOffersTheNodesFilesDataAndStatuses) {
  const plat::menu::MenuSnapshot menu = MenuOn(walk1_);
  const auto popup = [&](const char* text) -> const plat::menu::MenuSnapshotItem* {
    const plat::menu::MenuSnapshotItem* item = menu.find_text(text);
    return item != nullptr && item->is_popup() ? item : nullptr;
  };
  for (const char* text : {"Open", "Edit", "Delete File", "Set Status"}) {
    const plat::menu::MenuSnapshotItem* sub = popup(text);
    ASSERT_NE(sub, nullptr) << text;
    EXPECT_FALSE(sub->children.empty()) << text;
  }
  EXPECT_EQ(popup("Open")->children[0].id, VTessarkCtrl::kCmdOpenFileBase + 1);
  EXPECT_EQ(popup("Edit")->children[0].id, VTessarkCtrl::kCmdEditDataBase);
  EXPECT_EQ(popup("Set Status")->children.size(), 2u);
  EXPECT_EQ(popup("Delete File")->children[0].id, VTessarkCtrl::kCmdDeleteFileBase + 1);
}

// The shortcut menu's Edit and Delete File items stand in the menu of every node, as submenus of
// its entries where the node's type names data sections, and greyed where it names none; the
// status entries keep their place after them.
TEST_F(NodeFiles, ANodeWithoutDataSectionsShowsEditAndDeleteFileGreyed) {
  const plat::menu::MenuSnapshot menu = MenuOn(Open({"Ann"}));  // a patient: no data sections
  for (const char* text : {"Edit", "Delete File"}) {
    const plat::menu::MenuSnapshotItem* item = menu.find_text(text);
    ASSERT_NE(item, nullptr) << text << "\n" << menu.to_string();
    EXPECT_TRUE(item->is_greyed()) << text;
    EXPECT_TRUE(item->children.empty()) << text;
  }
  ASSERT_GE(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[2].text, "Edit");
  EXPECT_EQ(menu.items[3].text, "Delete File");
}

TEST_F(NodeFiles, DataEntriesEditTheSectionsOfTheDefinitionsTheTypeNames) {
  plat::menu::Menu menu;
  VEditData data(db(), node_);
  ASSERT_EQ(data.Fill(&menu, VTessarkCtrl::kCmdEditDataBase), 3);
  EXPECT_EQ(data.Entries(),
            (std::vector<std::string>{"Trial Details", "Force Plate 1", "Force Plate 2"}));
  VEditData::Entry entry;
  ASSERT_TRUE(data.GetEntry(2, entry));
  EXPECT_EQ(entry.sectionType, "Plates");
  EXPECT_EQ(entry.attribute, "2");
  EXPECT_EQ(entry.keyType, "");
  EXPECT_FALSE(data.GetEntry(3, entry));

  sink_->events.clear();
  Choose(walk1_, VTessarkCtrl::kCmdEditDataBase + 0);
  ASSERT_EQ(sink_->Ids(), std::vector<int32_t>{VTessarkCtrl::kEventEditData});
  EXPECT_EQ(sink_->events[0].args[1].to_text(), "Trial Details");
}

TEST_F(NodeFiles, SetStatusCopiesTheMainFileAskingBeforeReplacing) {
  Write("db/Ann/Gait1/Walk1.c3d", "capture");
  Choose(walk1_, VTessarkCtrl::kCmdStatusBase + 0);
  EXPECT_EQ(ReadBytes(Gait("Walk1.1.c3d")), "capture");

  // Processed exists: the person is asked, and No keeps it.
  prompts().expect_message_box(ids::kConfirmReplaceStatus).answer(plat::prompt::kAnswerNo);
  Choose(walk1_, VTessarkCtrl::kCmdStatusBase + 1);
  EXPECT_EQ(ReadBytes(Gait("Walk1.2.c3d")), "processed");
  prompts().expect_message_box(ids::kConfirmReplaceStatus).answer(plat::prompt::kAnswerYes);
  Choose(walk1_, VTessarkCtrl::kCmdStatusBase + 1);
  EXPECT_EQ(ReadBytes(Gait("Walk1.2.c3d")), "capture");
}

TEST_F(NodeFiles, DeleteFileOfAStatusTrashesThatFileOnly) {
  Write("db/Ann/Gait1/Walk1.c3d", "capture");
  // Entries: Capture (1), Raw is missing, Processed (2), the movie (3).
  VEditNode(db(), node_).Fill(nullptr, VTessarkCtrl::kCmdDeleteFileBase);
  ASSERT_EQ(VEditNode::Suffix(2), ".2.c3d");
  EXPECT_EQ(ctrl().FilesOfEntry(node_, 2), std::vector<std::string>{Gait("Walk1.2.c3d")});

  prompts()
      .expect_message_box(ids::kConfirmTrashFile)
      .with_text("Walk1.2.c3d")
      .answer(plat::prompt::kAnswerYes);
  Choose(walk1_, VTessarkCtrl::kCmdDeleteFileBase + 2);
  EXPECT_FALSE(Exists(Gait("Walk1.2.c3d")));
  EXPECT_TRUE(Exists(Gait("Walk1.c3d"))) << "the main file is not the processed one";

  // A movie entry offers every take at once; No keeps them.
  prompts()
      .expect_message_box()
      .with_text(plat::res::load_string(ids::kConfirmTrashFiles) +
                 "\n     Walk1.1.avi\n     Walk1.2.avi")
      .answer(plat::prompt::kAnswerNo);
  VEditNode(db(), ctrl().NodeOfItem(Walk1())).Fill(nullptr, VTessarkCtrl::kCmdDeleteFileBase);
  ASSERT_EQ(VEditNode::Suffix(2), ".avi");
  Choose(Walk1(), VTessarkCtrl::kCmdDeleteFileBase + 2);
  EXPECT_TRUE(Exists(Gait("Walk1.1.avi")));

  // The main capture goes with Yes.
  prompts().expect_message_box(ids::kConfirmTrashFile).answer(plat::prompt::kAnswerYes);
  Choose(Walk1(), VTessarkCtrl::kCmdDeleteFileBase + 1);
  EXPECT_FALSE(Exists(Gait("Walk1.c3d")));
}

TEST_F(NodeFiles, AFileThatCannotBeMadeIsReportedByItsCause) {
  struct Case {
    int error;
    uint32_t message;
  };
  const Case cases[] = {
      {ENOENT, ids::kFileNotFound}, {EMFILE, ids::kTooManyOpenFiles}, {EACCES, ids::kAccessDenied},
      {EROFS, ids::kAccessDenied},  {ENOSPC, ids::kDiskFull},         {EIO, ids::kHardwareError},
      {ENOTDIR, ids::kFileError},   {ENAMETOOLONG, ids::kFileError},
  };
  for (const Case& c : cases) {
    prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
    EXPECT_EQ(VHierarchyDatabase::ReportFileException(c.error), c.message) << c.error;
  }
  EXPECT_EQ(VHierarchyDatabase::ReportFileException(0), 0u);
}

TEST_F(NodeFiles, ANodeGoesToTheRunningHostThroughTheRootFile) {
  // The report type's host is this very program.
  ctrl().SetHostApp("Valdrin", plat::sys::program_path());
  const uint32_t session = Id(Open({"Ann", "Gait1"}));
  ctrl().SetActiveNode(session);
  const uint32_t report = ctrl().CreateNode(session, "REPORT", "Summary2", false);
  ASSERT_NE(report, 0u);
  sink_->events.clear();
  ctrl().OpenNode(report);
  ASSERT_EQ(sink_->Ids(), std::vector<int32_t>{VTessarkCtrl::kEventEditNode});
  EXPECT_EQ(sink_->events[0].args[0].to_text(), "REPORT");
  EXPECT_EQ(sink_->events[0].args[1].to_int(), static_cast<int32_t>(report));

  // A type without a host program, or a host that is not configured, opens nothing.
  sink_->events.clear();
  EXPECT_FALSE(ctrl().OpenNodeInHost(node_));
  ctrl().SetHostApp("Valdrin", "");
  EXPECT_FALSE(ctrl().OpenNodeInHost(ctrl().ResolveNodeId(report)));
  EXPECT_TRUE(sink_->events.empty());
}

}  // namespace
