// Creating nodes through the control: where a node of a type may go, the names it gets, its
// folder and node file, the events told to the host, and the active node with its lock.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/prompt/Prompt.h"
#include "platform/store/IniFile.h"
#include "resources/control/ControlStrings.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
using plat::com::Variant;
using Strings = std::vector<std::string>;

class NodeCreation : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    Open();
    gait_ = Open({"Ann", "Gait1"});
    ctrl().ExpandItem(gait_);
    sink_->events.clear();
  }
  Variant Call(int32_t id, std::vector<Variant> args) {
    Variant result;
    EXPECT_EQ(ctrl().invoke(id, plat::com::dispatch_flags::kMethod, args, &result), plat::kOk);
    return result;
  }
  std::string LockOf(const std::string& session_file) {
    return plat::store::IniFile(folder_ + session_file).get_string("LOCK_INFO", "CURR_USER", "");
  }
  Item gait_ = 0;
};

TEST_F(NodeCreation, PlacesANodeWhereAnAncestorMayHoldIt) {
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  ASSERT_TRUE(ctrl().SetActiveItem(ann, false));
  sink_->events.clear();
  EXPECT_EQ(Call(VTessarkCtrl::kDispCanCreateNode, {Variant::from_text("Session")}).integer,
            plat::kOk);
  EXPECT_EQ(Call(VTessarkCtrl::kDispCanCreateNode, {Variant::from_text("TRIAL")}).integer,
            plat::kFalse);
  EXPECT_EQ(Call(VTessarkCtrl::kDispCanCreateNode, {Variant::from_text("patient")}).integer,
            plat::kOk)
      << "the top type always fits under the root";
  // A trial cannot go anywhere from a patient: nothing is created.
  const size_t before = Children(ann).size();
  EXPECT_EQ(Call(VTessarkCtrl::kDispCreateNode,
                 {Variant::from_int(static_cast<int32_t>(Id(ann))), Variant::from_text("TRIAL"),
                  Variant::from_text("Walk9"), Variant::from_int(1)})
                .integer,
            0);
  EXPECT_EQ(Children(ann).size(), before);
  EXPECT_TRUE(sink_->events.empty());

  // From a trial, a report's place is the trial's session.
  const Item walk1 = Child(gait_, "Walk1");
  EXPECT_EQ(ctrl().GetPotentialParent("REPORT", Id(walk1)), Id(gait_));
  EXPECT_EQ(ctrl().GetPotentialParent("PATIENT", Id(walk1)), 0u) << "the root is no node";
  EXPECT_EQ(ctrl().GetPotentialParent("SESSION", 999999), 0u);
}

TEST_F(NodeCreation, NamelessTrialGetsTheNextNameAndStartsLabelEditing) {
  ASSERT_TRUE(ctrl().SetActiveItem(gait_, false));
  sink_->events.clear();
  // Trials number with two digits after their session's name.
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetNextName, {Variant::from_text("TRIAL")}).text, "Gait103");
  const Variant id = Call(VTessarkCtrl::kDispCreateNode,
                          {Variant::from_int(static_cast<int32_t>(Id(gait_))),
                           Variant::from_text("TRIAL"), Variant{}, Variant::from_int(0)});
  ASSERT_NE(id.integer, 0);
  SItemInfo* node = ctrl().ResolveNodeId(static_cast<uint32_t>(id.integer));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "Gait103");
  EXPECT_EQ(node->fileName, "Gait103.Trial03.tnf");
  EXPECT_TRUE(std::filesystem::exists(folder_ + "Ann/Gait1/Gait103.Trial03.tnf"));
  EXPECT_NE(tree().edit_window(), plat::kNullHandle) << "the user names the node";
  EXPECT_EQ(ctrl().GetLastCreatedItem(), node->treeItem);
  ASSERT_EQ(sink_->Ids(), std::vector<int32_t>{VTessarkCtrl::kEventNodeCreated});
  EXPECT_EQ(sink_->events[0].args[0].text, "TRIAL");
  EXPECT_EQ(sink_->events[0].args[1].integer, id.integer);
  EXPECT_EQ(ctrl().GetActiveItem(), gait_) << "not made active";

  // The session remembers its last trial's name; the next one follows on from it.
  EXPECT_EQ(plat::store::IniFile(folder_ + "Ann/Gait1/Gait1.Session 1.tnf")
                .get_string("Node Information", "TRIAL", ""),
            "Gait103");
  EXPECT_EQ(ctrl().GetNextName("TRIAL", gait_), "Gait104");
  EXPECT_EQ(ctrl().GetNextName("REPORT", gait_), "Report 2");
}

TEST_F(NodeCreation, LastChildNamesAdvance) {
  struct Case {
    const char* last;
    const char* next;
  };
  const Case cases[] = {{"Walk", "Walk 1"},
                        {"Walk09b", "Walk10b"},
                        {"Walk99", "Walk100"},
                        {"Walk1", "Walk3"}};  // Walk2 is taken by a node file
  SItemInfo* session = ctrl().NodeOfItem(gait_);
  for (const Case& c : cases) {
    db().WriteNodeInformationKey(session, *db().FindNodeType("TRIAL"), c.last);
    EXPECT_EQ(ctrl().GetNextName("TRIAL", gait_), c.next) << c.last;
  }
}

TEST_F(NodeCreation, NamedNodeReplacesTheChildOfThatName) {
  ASSERT_TRUE(ctrl().SetActiveItem(gait_, false));
  const Item walk1 = Child(gait_, "Walk1");
  const uint32_t old_id = Id(walk1);
  const uint32_t id = ctrl().CreateNode(Id(gait_), "TRIAL", "WALK1", true);
  EXPECT_EQ(id, old_id) << "the record is reused";
  EXPECT_EQ(Texts(gait_), (Strings{"Summary", "WALK1", "Walk2"}));
  EXPECT_EQ(tree().edit_window(), plat::kNullHandle) << "a named node is not edited";
  EXPECT_EQ(ctrl().NodeIdOfItem(ctrl().GetActiveItem()), id);
}

// An id handed out before the tree was loaded again names no node: nothing is made for it, not
// even at the top level. The top type needs no id.
TEST_F(NodeCreation, AnIdFromBeforeAReloadMakesNoNode) {
  ASSERT_TRUE(ctrl().SetActiveItem(gait_, false));
  const uint32_t old_patient = Id(Child(ctl::tvi::kRoot, "Ann"));
  const uint32_t old_session = Id(gait_);
  ctrl().ReloadHierarchy();
  ASSERT_NE(ctrl().GetActiveItem(), 0u) << "the active node is found again";
  const Strings top = Texts(ctl::tvi::kRoot);
  sink_->events.clear();
  EXPECT_EQ(ctrl().CreateNode(old_patient, "SESSION", "Gait9", false), 0u);
  EXPECT_EQ(ctrl().CreateNode(old_session, "TRIAL", "Walk9", false), 0u);
  EXPECT_EQ(ctrl().CreateNode(old_session, "REPORT", "", false), 0u);
  EXPECT_EQ(Texts(ctl::tvi::kRoot), top);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "Gait9"));
  EXPECT_TRUE(sink_->events.empty());
  EXPECT_NE(ctrl().CreateNode(old_patient, "PATIENT", "Dee", false), 0u);
}

// The blank top item is the database's own row, not a patient: the first patient is "Patient 1".
TEST_F(NodeCreation, NamelessPatientsAreNumberedFromTheOnesThere) {
  Close();
  db_.reset();
  std::filesystem::remove_all(folder_ + "Ann");
  std::filesystem::remove_all(folder_ + "Bob");
  Open();
  ASSERT_EQ(Texts(ctl::tvi::kRoot), Strings{""});
  const uint32_t first = ctrl().CreateNode(0, "PATIENT", "", false);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ctrl().ResolveNodeId(first)->name, "Patient 1");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "Patient 1"));
  const uint32_t second = ctrl().CreateNode(0, "PATIENT", "", false);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(ctrl().ResolveNodeId(second)->name, "Patient 2");
}

// The host shows where the active node lies: renaming it, or a node above it, tells the host the
// active node again, at its new place.
TEST_F(NodeCreation, RenamingTheActiveNodeOrOneAboveItTellsTheHostAgain) {
  ASSERT_TRUE(ctrl().SetActiveItem(gait_, false));
  sink_->events.clear();
  ASSERT_TRUE(ctrl().RenameNodeItem(ctrl().NodeOfItem(gait_), "Gait7", gait_));
  ASSERT_EQ(sink_->Ids(), std::vector<int32_t>{VTessarkCtrl::kEventNewActiveNode});
  EXPECT_EQ(sink_->events[0].args[0].integer, static_cast<int32_t>(Id(gait_)));
  EXPECT_EQ(ctrl().NodeOfItem(ctrl().GetActiveItem())->folder, folder_ + "Ann/Gait7/");

  const Item walk1 = Child(gait_, "Walk1");
  ASSERT_TRUE(ctrl().SetActiveItem(walk1, false));
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  sink_->events.clear();
  ASSERT_TRUE(ctrl().RenameNodeItem(ctrl().NodeOfItem(ann), "Anna", ann));
  const SItemInfo* active = ctrl().NodeOfItem(ctrl().GetActiveItem());
  ASSERT_NE(active, nullptr) << "the trial stays active";
  EXPECT_EQ(active->name, "Walk1");
  EXPECT_EQ(active->FilePath(), folder_ + "Anna/Gait7/Walk1.Trial 1.tnf");
  ASSERT_FALSE(sink_->events.empty());
  EXPECT_EQ(sink_->events.back().id, VTessarkCtrl::kEventNewActiveNode);
  EXPECT_EQ(sink_->events.back().args[0].integer, static_cast<int32_t>(active->id));
}

TEST_F(NodeCreation, TopTypeGoesUnderTheRootWithAFolderOfItsOwn) {
  const uint32_t id = ctrl().CreateNode(0, "PATIENT", "Cara", false);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (Strings{"", "Ann", "Bob", "Cara"}));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "Cara/Cara.Patient 1.tnf"));
  // A folder that is taken already gives the next free numbered name.
  std::filesystem::create_directory(folder_ + "Dan");
  const uint32_t dan = ctrl().CreateNode(0, "PATIENT", "Dan", false);
  ASSERT_NE(dan, 0u);
  EXPECT_EQ(ctrl().ResolveNodeId(dan)->name, "Dan 1");
}

TEST_F(NodeCreation, TypesSharingAStereotypeMakeOneNodeOfTheFirstThatFits) {
  // Two report types: one only a patient may hold, then the session's.
  Write("db/Gait.tni",
        "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2,5\n"
        "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
        "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\n"
        "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
        "[NODE 5]\nTYPE=Summary\nSTEREOTYPE=REPORT\nHASFOLDER=False\n");
  Close();
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  ASSERT_TRUE(ctrl().SetActiveItem(gait, false));
  const size_t before = Children(gait).size();
  const uint32_t id = ctrl().CreateNode(Id(gait), "REPORT", "Overview", false);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(ctrl().ResolveNodeId(id)->type->GetType(), "Report");
  EXPECT_EQ(Children(gait).size(), before + 1) << "one node only";

  ASSERT_TRUE(ctrl().SetActiveItem(Child(ctl::tvi::kRoot, "Bob"), false));
  const uint32_t summary =
      ctrl().CreateNode(Id(Child(ctl::tvi::kRoot, "Bob")), "REPORT", "Notes", false);
  ASSERT_NE(summary, 0u);
  EXPECT_EQ(ctrl().ResolveNodeId(summary)->type->GetType(), "Summary") << "the patient's kind";
}

TEST_F(NodeCreation, RefusesNamesThatLeaveTheParentsFolder) {
  for (const char* name : {"../Evil", "a/b", "..", "x\\y"}) {
    EXPECT_EQ(ctrl().CreateNode(0, "PATIENT", name, false), 0u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(home().file("Evil")));
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (Strings{"", "Ann", "Bob"}));
}

TEST_F(NodeCreation, ActivationLocksTheSessionAndTellsTheHost) {
  const Item walk1 = Child(gait_, "Walk1");
  ctrl().SetActiveNode(Id(walk1));
  EXPECT_EQ(ctrl().GetActiveItem(), walk1);
  EXPECT_EQ(LockOf("Ann/Gait1/Gait1.Session 1.tnf"), db().GetUserName());
  ASSERT_EQ(sink_->Ids(), std::vector<int32_t>{VTessarkCtrl::kEventNewActiveNode});
  EXPECT_EQ(sink_->events[0].args[0].integer, static_cast<int32_t>(Id(walk1)));
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetActiveNode, {}).integer, static_cast<int32_t>(Id(walk1)));
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetActiveNodeType, {}).text, "TRIAL");
  // The "selected" node of these members is the active one, and types compare exactly.
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetSelectedNodeType, {}).text, "TRIAL");
  EXPECT_EQ(Call(VTessarkCtrl::kDispSelectedIsA, {Variant::from_text("TRIAL")}).to_bool(), true);
  EXPECT_EQ(Call(VTessarkCtrl::kDispSelectedIsA, {Variant::from_text("trial")}).to_bool(), false);

  // Within the same session nothing is locked again; an unknown id clears the active node.
  ctrl().SetActiveNode(Id(Child(gait_, "Walk2")));
  EXPECT_EQ(LockOf("Ann/Gait1/Gait1.Session 1.tnf"), db().GetUserName());
  ctrl().SetActiveNode(123456789);
  EXPECT_EQ(ctrl().GetActiveItem(), 0u);
  EXPECT_EQ(LockOf("Ann/Gait1/Gait1.Session 1.tnf"), "");
  EXPECT_EQ(sink_->events.back().args[0].integer, 0);
}

// The active node's row is filled grey; when the host makes the chosen node active, the row of
// the node that was active is drawn plain again, in the same session or elsewhere.
TEST_F(NodeCreation, OnlyTheActiveNodesRowIsDrawnActive) {
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  const Item bob = Open({"Bob"});
  // The person chooses the node; the host makes it active.
  const auto choose_and_activate = [&](Item item) {
    Input().click(ctrl().GetWindow(),
                  plat::testkit::TreeItemPoint(ctrl().GetWindow(), item).value());
    Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(item)))});
    ASSERT_EQ(ctrl().GetActiveItem(), item);
  };
  choose_and_activate(walk1);
  EXPECT_TRUE(DrawnActive(walk1));
  choose_and_activate(walk2);
  EXPECT_FALSE(DrawnActive(walk1)) << "a trial of the same session";
  EXPECT_TRUE(DrawnActive(walk2));
  choose_and_activate(bob);
  EXPECT_FALSE(DrawnActive(walk2)) << "a node elsewhere";
  EXPECT_TRUE(DrawnActive(bob));
}

TEST_F(NodeCreation, LockHeldByAnotherUserNeedsConsent) {
  Write("db/Ann/Gait2/Gait2.Session 2.tnf",
        "[Node Information]\r\nPARENT=Patient 1\r\n[LOCK_INFO]\r\nCURR_USER=zed\r\n");
  Close();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const Item gait2 = Open({"Ann", "Gait2"});
  ASSERT_NE(gait2, 0u);
  ASSERT_TRUE(ctrl().SetActiveItem(walk1, false));
  sink_->events.clear();

  prompts().expect_message_box(ids::kNodeLockedBy).answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(ctrl().SetActiveItem(gait2, false));
  EXPECT_EQ(ctrl().GetActiveItem(), walk1);
  EXPECT_TRUE(sink_->events.empty()) << "no NewActiveNode";
  EXPECT_EQ(LockOf("Ann/Gait1/Gait1.Session 1.tnf"), db().GetUserName())
      << "the active node keeps its lock";
  EXPECT_EQ(LockOf("Ann/Gait2/Gait2.Session 2.tnf"), "zed");

  prompts().expect_message_box(ids::kNodeLockedBy).answer(plat::prompt::kAnswerYes);
  EXPECT_TRUE(ctrl().SetActiveItem(gait2, false));
  EXPECT_EQ(LockOf("Ann/Gait2/Gait2.Session 2.tnf"), db().GetUserName());
  EXPECT_EQ(LockOf("Ann/Gait1/Gait1.Session 1.tnf"), "");
  EXPECT_EQ(ctrl().GetLockedNodeFile(), folder_ + "Ann/Gait2/Gait2.Session 2.tnf");
}

}  // namespace
