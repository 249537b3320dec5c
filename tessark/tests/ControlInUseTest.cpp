// The control's tree in use, driven through its window and its dispatch interface: a database of
// a few hundred nodes drawn with its columns, renames by label editing, moves by dragging,
// deletion through the trash, marks, changes made on disk by other programs, and open-node
// requests written into the root file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/files/Trash.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/SystemColors.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/sys/Process.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::control_ids;
using plat::com::Variant;

// The CHILDNODES numbers point at the [NODE n] sections: a patient holds node 2, a session holds
// nodes 3 and 4. INFORMATION and INFO_HDR_STR are parallel lists split at semicolons, one entry
// per data column, so keep both the same length. Only Trial gives a second name in TYPE, which is
// what the column texts "8 Trials" and "3 Session" below turn on.
constexpr const char* kColumnDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
    "INFORMATION=CHILDCOUNT(SESSION);NOINFO\nINFO_HDR_STR=Sessions;Notes\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
    "INFORMATION=CHILDCOUNT(TRIAL);\"Lab \"Room\nINFO_HDR_STR=Trials;Room\n"
    "[NODE 3]\nTYPE=Trial;Trials\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
    "INFORMATION=NOINFO;NOINFO\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n";

// Adds three things to the shared fixture: a generator for large databases, screen positions for
// mouse input, and bounded waits for the watcher. Tests using the generator must write their own
// definitions, because WriteMany writes nodes only.
class ControlInUse : public ControlFixture {
 protected:
  // Patients P0.. with sessions S0.. holding trials T0..; every node a folder or node file.
  int WriteMany(int patients, int sessions, int trials) {
    // The count covers the node files written here and no root, so it can be compared with
    // ExpandAll: 10 patients, 3 sessions and 8 trials give 10 + 30 + 240 = 280.
    int nodes = 0;
    for (int p = 0; p < patients; ++p) {
      const std::string patient = "P" + std::to_string(p);
      // A node file is named name.Type number.tnf with the number one above the loop index: p = 0
      // gives db/P0/P0.Patient 1.tnf. The folder carries the same name as the node.
      Write("db/" + patient + "/" + patient + ".Patient " + std::to_string(p + 1) + ".tnf",
            "[Node Information]\r\nTYPE=Patient\r\n");
      ++nodes;
      for (int s = 0; s < sessions; ++s) {
        const std::string session = "S" + std::to_string(s);
        const std::string folder = "db/" + patient + "/" + session + "/";
        // Numbers start again under each parent, so every patient has a Session 1. Only the folder
        // together with PARENT tells two such sessions apart; the number alone is no key for the
        // whole database.
        Write(folder + session + ".Session " + std::to_string(s + 1) + ".tnf",
              "[Node Information]\r\nPARENT=Patient " + std::to_string(p + 1) + "\r\n");
        ++nodes;
        for (int t = 0; t < trials; ++t) {
          const std::string trial = "T" + std::to_string(t);
          // Trials get no folder of their own. Their node files lie beside the session's, matching
          // HASFOLDER=False in the definitions.
          Write(folder + trial + ".Trial " + std::to_string(t + 1) + ".tnf",
                "[Node Information]\r\nPARENT=Session " + std::to_string(s + 1) + "\r\n");
          ++nodes;
        }
      }
    }
    return nodes;
  }

  // Items below an item, depth first, every level built and opened.
  int ExpandAll(Item item) {
    // Returns the number of nodes below the item, the item itself not included. A child is counted
    // before its level is opened, so nodes that cannot be opened count as well.
    int count = 0;
    for (Item child : Children(item)) {
      // An item standing for the top node is neither counted nor entered. Nothing is lost by that,
      // since the patients hang directly under the tree's root, and the total stays comparable
      // with WriteMany's.
      if (ctrl().NodeOfItem(child) == ctrl().GetTopNode()) continue;
      ++count;
      const SItemInfo* node = ctrl().NodeOfItem(child);
      // A node without a type or without a folder has no level to open, so it ends the recursion
      // after being counted. Trials end here.
      if (node->type == nullptr || !node->type->HasFolder()) continue;
      // Must come before the recursive call: a level that was never expanded has no items yet, and
      // the recursion would count nothing.
      ctrl().ExpandItem(child);
      count += ExpandAll(child);
    }
    return count;
  }

  // Gives the middle of the label across and three pixels below its top, in screen coordinates as
  // the injected mouse input takes them. The rectangle is the one at the time of the call, so take
  // the point anew after the tree has changed its layout.
  plat::Point Screen(Item item) {
    const plat::Rect label = tree().item_rect(item, true);
    return plat::ui::client_to_screen(ctrl().GetWindow(),
                                      {label.left + label.width() / 2, label.top + 3});
  }

  // Lets the watcher's changes reach the control until the condition holds (bounded waits).
  template <typename Condition>
  bool DeliverChangesUntil(Condition condition) {
    // Without a watcher no change can ever arrive, so the answer is false at once and the
    // condition is not even asked.
    VDirectoryTreeWatcher* watcher = db().GetWatcher();
    if (watcher == nullptr) return false;
    // Each round pumps first and waits afterwards, so a condition that already holds costs no
    // wait. At most 50 waits of 200 follow, which keeps a change that never comes from hanging the
    // test.
    for (int round = 0; round < 50; ++round) {
      plat::ui::pump_pending();
      if (condition()) return true;
      watcher->ChangeQueued().wait(200);
    }
    // The last wait may have ended because a change was queued. Without this pump that change
    // would not be delivered before the final check.
    plat::ui::pump_pending();
    return condition();
  }

  // Counts the events with this id since the sink was last cleared. Tests that want an exact
  // number after earlier actions clear sink_->events first.
  int Events(int32_t id) const {
    int count = 0;
    for (const auto& e : sink_->events) count += e.id == id ? 1 : 0;
    return count;
  }

  static std::string Room(const std::string& text) { return text; }
};

TEST_F(ControlInUse, AFewHundredNodesLoadAndDrawWithTheirColumns) {
  Write("db/Gait.tni", kColumnDefinitions);
  const int nodes = WriteMany(10, 3, 8);
  // Writes the first session's file again, now with a Room section that holds no value. It has to
  // happen before Open so that the session is read in this form.
  Write("db/P0/S0/S0.Session 1.tnf", "[Node Information]\r\nPARENT=Patient 1\r\n[Room]\r\n");
  Open();
  // Expanding everything also builds the levels that the child counts and the drawing below rely
  // on.
  EXPECT_EQ(ExpandAll(ctl::tvi::kRoot), nodes);
  EXPECT_EQ(nodes, 10 + 30 + 240);

  const Item session = Open({"P0", "S0"});
  ASSERT_NE(session, 0u);
  // The columns are joined by a NUL character, so the expected string needs its length: 8
  // characters of "8 Trials", the NUL and 4 of "Lab " make 13. Built from the literal alone it
  // would end at the NUL and miss the second column.
  EXPECT_EQ(ctrl().BuildColumnText(ctrl().NodeOfItem(session)), std::string("8 Trials\0Lab ", 13))
      << "a count of 8 uses the short name; a quoted suffix shows without its value";
  const Item patient = Open({"P1"});
  // The second column is NOINFO and shows as one blank: 9 characters of "3 Session", the NUL and
  // the blank make 11.
  EXPECT_EQ(ctrl().BuildColumnText(ctrl().NodeOfItem(patient)), std::string("3 Session\0 ", 11))
      << "a type without a short name counts with its name";

  // The window draws: the header row in the button face, the grid in light grey.
  tree().select(patient, ctl::tvc::kUnknown);
  // Forces the paint now. The pixels read below come from the window's surface, which must hold
  // the finished drawing by then.
  plat::ui::update_window(ctrl().GetWindow());
  ASSERT_GT(ctrl().GetRowHeight(), 0);
  const auto surface = plat::ui::window_surface(ctrl().GetWindow());
  ASSERT_NE(surface, nullptr);
  const int32_t row = ctrl().GetRowHeight();
  const int32_t tree_right = db().GetColumnWidth(0);
  // The first column starts at the left edge, so its width is also its right end and the border is
  // its last pixel. The height is the middle of the third band, the header being the first: with
  // rows of 16 pixels, y = 2 * 16 + 8 = 40.
  EXPECT_EQ(surface->pixel(tree_right - 1, 2 * row + row / 2), plat::rgb(200, 200, 200))
      << "the tree column's border";
  // Here y is exactly two row heights, the edge between two bands where the row line runs. The 20
  // pixels to the right keep the point clear of the tree column's border.
  EXPECT_EQ(surface->pixel(tree_right + 20, 2 * row), plat::rgb(200, 200, 200)) << "a row line";
  EXPECT_EQ(surface->pixel(tree_right + 90, row / 2),
            plat::gfx::system_color(plat::gfx::sys_color::BtnFace))
      << "the header's data cell";
}

TEST_F(ControlInUse, LabelEditRenamesTheFilesAndRefusesANameInUse) {
  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  ASSERT_NE(walk1, 0u);
  // Taken before the edit, because the check afterwards is that the same record was renamed, not
  // that a new one with the new name replaced it.
  const uint32_t id = Id(walk1);

  ASSERT_NE(tree().begin_edit(walk1), plat::kNullHandle);
  plat::ui::set_window_text(tree().edit_window(), "Run1");
  // False ends the edit by accepting the text. The rename runs inside this call, so any message
  // box it may show must be scripted before it.
  tree().end_edit(false);
  EXPECT_EQ(tree().text(walk1), "Run1");
  EXPECT_EQ(Id(walk1), id) << "the node keeps its record";
  // Only the name part of the files changes. The node file keeps its "Trial 1", and the data file
  // with the same base name is renamed along with it.
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Run1.Trial 1.tnf"));
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Run1.c3d"));
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Walk1.c3d"));

  // A file of the folder already has the name: refused, nothing renamed; the message names it.
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  // The typed name is "run1" while the file on disk is "Run1": names that differ only in case
  // count as the same, so that a database stays usable where file names ignore case.
  prompts()
      .expect_message_box(ids::kFileAlreadyExists)
      .with_text("File 'run1' already exists.")
      .answer(plat::prompt::kAnswerOk);
  ASSERT_NE(tree().begin_edit(walk2), plat::kNullHandle);
  plat::ui::set_window_text(tree().edit_window(), "run1");
  tree().end_edit(false);
  // The label falls back to the old name after the refusal, so the tree and the files still agree.
  EXPECT_EQ(tree().text(walk2), "Walk2");
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Walk2.Trial 2.tnf"));
}

TEST_F(ControlInUse, DraggingASessionOntoAnotherPatientMovesItsFolder) {
  WriteHierarchy();
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  const Item bob = Open({"Bob"});
  ASSERT_NE(gait1, 0u);
  ASSERT_NE(bob, 0u);
  const uint32_t id = Id(gait1);

  // The question comes up while the drop is being handled, so its answer has to be in place before
  // the drag is injected.
  prompts().expect_message_box(ids::kConfirmMove).answer(plat::prompt::kAnswerYes);
  plat::ui::inject_drag(plat::ui::MouseButton::Left, Screen(gait1), Screen(bob));
  plat::ui::pump_pending();

  EXPECT_TRUE(Exists(folder_ + "Bob/Gait1/Gait1.Session 1.tnf"));
  EXPECT_TRUE(Exists(folder_ + "Bob/Gait1/Walk1.c3d"));
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1"));
  // The session is looked up again below Bob instead of using gait1, since the item from before
  // the move need not be the one that shows the node now. The id is what carries over.
  const Item moved = Child(Open({"Bob"}), "Gait1");
  ASSERT_NE(moved, 0u);
  EXPECT_EQ(Id(moved), id) << "the node's record moved with it";
  EXPECT_EQ(Child(Open({"Ann"}), "Gait1"), 0u);
  // A node file names its parent by type and number, so moving the folder is not enough: PARENT
  // must be rewritten to Bob's "Patient 2", or the file would still point at Ann.
  EXPECT_EQ(plat::store::IniFile(folder_ + "Bob/Gait1/Gait1.Session 1.tnf")
                .get_string("Node Information", "PARENT", ""),
            "Patient 2");
  EXPECT_FALSE(ctrl().IsDragging());
}

// A patient whose only session is dragged away shows no expand box, as a patient that never
// had a session.
TEST_F(ControlInUse, APatientWhoseOnlySessionIsDraggedAwayLosesItsExpandBox) {
  WriteHierarchy();
  WriteChildlessPatients();
  Open();
  const Item ann = Open({"Ann"});
  const Item cara = Open({"Cara"});
  const Item gait1 = Open({"Ann", "Gait1"});
  // Gives the equality at the end its meaning. If the two margins were the same from the start,
  // comparing them after the move would prove nothing about the expand box.
  ASSERT_NE(RowMargin(ann), RowMargin(cara)) << "a patient with a session has its box";

  prompts().expect_message_box(ids::kConfirmMove).answer(plat::prompt::kAnswerYes);
  plat::ui::inject_drag(plat::ui::MouseButton::Left, Screen(gait1), Screen(Open({"Bob"})));
  plat::ui::pump_pending();
  ASSERT_EQ(Children(ann).size(), 0u);
  EXPECT_EQ(RowMargin(ann), RowMargin(cara));
  // The margin shows what is drawn, childState what the record says. Both must change, because a
  // record that still expected children could bring the box back.
  EXPECT_EQ(ctrl().NodeOfItem(ann)->childState, SItemInfo::kNoChildren);
}

// A session dragged away with the active trial in it: the trial stays active where it went, and
// its row alone is drawn active.
TEST_F(ControlInUse, TheActiveTrialStaysActiveWhenItsSessionIsDraggedAway) {
  WriteHierarchy();
  Open();
  ASSERT_TRUE(ctrl().SetActiveItem(Open({"Ann", "Gait1", "Walk1"}), false));
  prompts().expect_message_box(ids::kConfirmMove).answer(plat::prompt::kAnswerYes);
  plat::ui::inject_drag(plat::ui::MouseButton::Left, Screen(Open({"Ann", "Gait1"})),
                        Screen(Open({"Bob"})));
  plat::ui::pump_pending();
  const Item walk1 = Open({"Bob", "Gait1", "Walk1"});
  ASSERT_NE(walk1, 0u);
  EXPECT_EQ(ctrl().GetActiveItem(), walk1);
  // Covers the old parent, the new parent, the moved session and the trial's sibling, the rows
  // most likely to keep or wrongly gain the active look during the move.
  for (const Item item :
       {Open({"Ann"}), Open({"Bob"}), Open({"Bob", "Gait1"}), Open({"Bob", "Gait1", "Walk2"})}) {
    EXPECT_FALSE(DrawnActive(item)) << tree().text(item);
  }
  EXPECT_TRUE(DrawnActive(walk1));
}

// So does a patient whose only session is deleted.
TEST_F(ControlInUse, APatientWhoseOnlySessionIsDeletedLosesItsExpandBox) {
  WriteHierarchy();
  WriteChildlessPatients();
  Open();
  // No message id is given, so this answers the delete question whatever its wording; the test is
  // about the expand box, not the text.
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdDelete);
  const Item ann = Open({"Ann"});
  ASSERT_EQ(Children(ann).size(), 0u);
  EXPECT_EQ(RowMargin(ann), RowMargin(Open({"Cara"})));
  EXPECT_EQ(ctrl().NodeOfItem(ann)->childState, SItemInfo::kNoChildren);
}

TEST_F(ControlInUse, DraggingATrialOntoAPatientIsRefused) {
  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const Item bob = Open({"Bob"});
  // No answer to a move question is scripted, because the drop is expected to be turned down
  // before one is asked.
  plat::ui::inject_drag(plat::ui::MouseButton::Left, Screen(walk1), Screen(bob));
  plat::ui::pump_pending();
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf")) << "a patient holds no trials";
}

TEST_F(ControlInUse, DeleteSendsTheFilesToTheTrashBeforeTheRecordGoes) {
  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  prompts()
      .expect_message_box()
      .with_text("1 nodes of type Trial")
      .answer(plat::prompt::kAnswerYes);
  Choose(walk1, VTessarkCtrl::kCmdDelete);
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Walk1.c3d"));
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf"));
  // The session's level is checked for what is left as well: only the deleted trial's item goes,
  // and its siblings stay in their order.
  EXPECT_EQ(Texts(Open({"Ann", "Gait1"})), (std::vector<std::string>{"Summary", "Walk2"}));
  std::vector<std::string> trashed;
  for (const auto& item : plat::files::Trash().items())
    trashed.push_back(fs::path(item.original_path).filename().string());
  // The order in which the trash lists its items does not matter here, so the names are sorted.
  // The comparison is by character code, which puts "Walk1.T..." before "Walk1.c3d" because
  // capitals come first.
  std::sort(trashed.begin(), trashed.end());
  EXPECT_EQ(trashed, (std::vector<std::string>{"Walk1.Trial 1.tnf", "Walk1.c3d"}));
}

TEST_F(ControlInUse, DeleteKeepsTheNodeWhenItsFilesCannotGoToTheTrash) {
  WriteHierarchy();
  Open();
  // The trash cannot be made: a file stands where its folder would be.
  const std::string trash = plat::files::Trash::home_trash_folder();
  // The parent folders must exist, since opening a stream for writing creates the file but no
  // folders. Without them the blocking file would silently be missing and the delete would
  // succeed.
  fs::create_directories(fs::path(trash).parent_path());
  { std::ofstream(trash) << "in the way"; }
  const Item gait1 = Open({"Ann", "Gait1"});
  const uint32_t id = Id(gait1);
  // Two boxes are expected in turn: the question before the delete, then the report that the trash
  // failed. Answering yes to the first is what makes the failure path run.
  prompts()
      .expect_message_box()
      .with_text("1 nodes of type Session")
      .answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kTrashFailed).answer(plat::prompt::kAnswerOk);
  Choose(gait1, VTessarkCtrl::kCmdDelete);
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Walk1.c3d"));
  // The same record pointer and the same item must come back, so the node was left in place and
  // not removed and then read again.
  EXPECT_EQ(ctrl().ResolveNodeId(id), ctrl().NodeOfItem(gait1)) << "the record stays";
  EXPECT_EQ(Child(Open({"Ann"}), "Gait1"), gait1);
}

TEST_F(ControlInUse, MarksLockNodesAndUnmarkingATrialUnmarksItsAncestors) {
  WriteHierarchy();
  Open();
  const Item ann = Open({"Ann"});
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  // Calls a member that takes a single integer, usually a node id, and hands back its result. A
  // call that fails is reported here, so callers only check the value.
  auto invoke = [&](int32_t dispid, int32_t id) {
    std::vector<Variant> args{Variant::from_int(id)};
    Variant result;
    EXPECT_EQ(ctrl().invoke(dispid, plat::com::dispatch_flags::kMethod, args, &result), plat::kOk);
    return result;
  };
  invoke(VTessarkCtrl::kDispMarkNode, static_cast<int32_t>(Id(ann)));
  // Only Ann was marked by the call. Walk2, two levels below her, reports marked because a mark
  // reaches down through the whole branch.
  EXPECT_EQ(invoke(VTessarkCtrl::kDispIsMarked, static_cast<int32_t>(Id(walk2))).to_bool(), true);
  // Starting from 0 means from the beginning of the tree, so the first marked node is Ann herself,
  // ahead of everything below her.
  EXPECT_EQ(invoke(VTessarkCtrl::kDispFindNextMarked, 0).to_int(), static_cast<int32_t>(Id(ann)));
  EXPECT_EQ(plat::store::IniFile(folder_ + "Ann/Gait1/Gait1.Session 1.tnf")
                .get_string(plat::res::load_string(ids::kSectionLockInfo),
                            plat::res::load_string(ids::kKeyCurrentUser), ""),
            db().GetUserName())
      << "a marked session is locked for the user";

  // Unmarking works upwards but not sideways. Ann and Gait1 lose their marks, since not everything
  // below them is marked any more, while Walk2 and Summary keep theirs.
  invoke(VTessarkCtrl::kDispUnmarkNode, static_cast<int32_t>(Id(walk1)));
  EXPECT_FALSE(ctrl().IsMarked(Id(ann)));
  EXPECT_FALSE(ctrl().IsMarked(Id(Open({"Ann", "Gait1"}))));
  EXPECT_TRUE(ctrl().IsMarked(Id(walk2)));
  // Going back from Walk2, the search steps over Walk1, which was just unmarked, and stops at
  // Summary.
  EXPECT_EQ(invoke(VTessarkCtrl::kDispFindPrevMarked, static_cast<int32_t>(Id(walk2))).to_int(),
            static_cast<int32_t>(Id(Open({"Ann", "Gait1", "Summary"}))))
      << "the report before the trials keeps its mark";
  std::vector<Variant> none;
  EXPECT_EQ(ctrl().invoke(VTessarkCtrl::kDispClearAllMarked, plat::com::dispatch_flags::kMethod,
                          none, nullptr),
            plat::kOk);
  EXPECT_EQ(ctrl().FindNextMarked(0), 0u);
  // An id that belongs to no node is not an error for the caller: the call succeeds and answers
  // false.
  EXPECT_EQ(invoke(VTessarkCtrl::kDispIsMarked, 123456).to_bool(), false) << "no node";
}

TEST_F(ControlInUse, MarksOutliveARefreshAndTheirLocksGoWhenTheyAreCleared) {
  WriteHierarchy();
  Open();
  // The files are kept as paths because the refreshes rebuild the items and Close ends the
  // control, while the locks can be read from disk at any point.
  const std::string session = folder_ + "Ann/Gait1/Gait1.Session 1.tnf";
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.Trial 1.tnf";
  // Gives the user named in the file's lock section, or an empty string when there is none. It
  // reads the file afresh on each call and so sees what the control has just written.
  const auto lock = [](const std::string& file) {
    return plat::store::IniFile(file).get_string(plat::res::load_string(ids::kSectionLockInfo),
                                                 plat::res::load_string(ids::kKeyCurrentUser), "");
  };
  ctrl().SetMark(ctrl().NodeOfItem(Open({"Ann", "Gait1"})), true, true);
  ASSERT_EQ(lock(walk1), db().GetUserName());

  // Refreshing the patient builds its level again: the session comes back marked, and so do its
  // trials once their level is built again.
  Choose(Open({"Ann"}), VTessarkCtrl::kCmdRefresh);
  // Ids are asked for again after the refresh and not compared with earlier ones; what must
  // survive is the mark on the node at this place in the tree.
  EXPECT_TRUE(ctrl().IsMarked(Id(Open({"Ann", "Gait1"}))));
  EXPECT_TRUE(ctrl().IsMarked(Id(Open({"Ann", "Gait1", "Walk1"}))));
  EXPECT_EQ(ctrl().FindNextMarked(0), Id(Open({"Ann", "Gait1"})));
  EXPECT_EQ(lock(session), db().GetUserName());

  // Refreshed again before the trials are shown: clearing the marks still unlocks every file.
  Choose(Open({"Ann"}), VTessarkCtrl::kCmdRefresh);
  Choose(Child(ctl::tvi::kRoot, "Ann"), VTessarkCtrl::kCmdClearMarks);
  EXPECT_EQ(lock(session), "");
  EXPECT_EQ(lock(walk1), "") << "a mark whose item was not built again still lets its lock go";

  // Closing lets go of the locks of marks that wait for their items too.
  ctrl().SetMark(ctrl().NodeOfItem(Open({"Ann", "Gait1"})), true, true);
  Choose(Open({"Ann"}), VTessarkCtrl::kCmdRefresh);
  Close();
  EXPECT_EQ(lock(session), "");
  EXPECT_EQ(lock(walk1), "");
}

TEST_F(ControlInUse, AFileAddedByAnotherProgramAppearsInTheTree) {
  WriteHierarchy();
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  // The level is read before the new file is written. Otherwise Walk3 could appear just because
  // the level was first read afterwards, and the watcher would not be tested.
  ctrl().ExpandItem(gait1);
  ASSERT_NE(db().GetWatcher(), nullptr);
  Write("db/Ann/Gait1/Walk3.Trial 3.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  EXPECT_TRUE(DeliverChangesUntil([&] { return Child(gait1, "Walk3") != 0; }));
  EXPECT_NE(Child(gait1, "Walk1"), 0u);

  // Renaming the session's folder renames its item and keeps the node.
  const uint32_t id = Id(gait1);
  // The folder is renamed on disk without the control being involved. The same item and id must
  // follow it, and the record's folder path must change too, or later file work on the session
  // would use the old path.
  fs::rename(folder_ + "Ann/Gait1", folder_ + "Ann/Gait9");
  EXPECT_TRUE(DeliverChangesUntil([&] { return tree().text(gait1) == "Gait9"; }));
  EXPECT_EQ(Id(gait1), id);
  EXPECT_EQ(ctrl().NodeOfItem(gait1)->folder, folder_ + "Ann/Gait9/");
}

TEST_F(ControlInUse, OpenNodeRequestsNeedThisSessionsKeyAndAPathInsideTheDatabase) {
  WriteHierarchy();
  Open();
  const Item ann = Open({"Ann"});
  const uint32_t pid = plat::sys::current_process_id();
  const std::string key =
      VTessarkPreferences::Profile().get_string("Open Node Keys", std::to_string(pid), "");
  // Also keeps the cases below distinct: if no key were published, key would be empty, and the
  // case with an empty key would be the same as the one that must open.
  ASSERT_EQ(key.size(), 32u) << "the key is published for the user's own programs";
  // The file really exists beside the database folder, so the two requests for it are turned down
  // for where it lies and not because it is missing.
  Write("outside.tnf", "[Node Information]\r\n");

  struct Case {
    std::string path;
    std::string key;
    bool opens;
  };
  // Each refused case departs from the last one in a single respect, the key or the path. A
  // leading $ stands for the database folder, so $\Ann\Ann.Patient 1.tnf is Ann's own node file,
  // while $\..\outside.tnf climbs out of it.
  const Case cases[] = {
      {"$\\Ann\\Ann.Patient 1.tnf", "forged", false},
      {"$\\Ann\\Ann.Patient 1.tnf", "", false},
      {"$\\..\\outside.tnf", key, false},
      {home().file("outside.tnf"), key, false},
      {"$\\Ann\\Ann.Patient 1.tnf", key, true},
  };
  for (const Case& c : cases) {
    sink_->events.clear();
    ASSERT_TRUE(db().PostOpenNodeRequest(pid, c.path, c.key));
    // Reports the root file as modified by hand, so the test need not wait for the system to
    // notice the write. The following pump then delivers the change and the request is handled
    // before the checks.
    ctrl().Database().GetWatcher()->AddChange({"Gait.tnf", "", SDirectoryChange::kModified});
    plat::ui::pump_pending();
    EXPECT_EQ(Events(VTessarkCtrl::kEventEditNode), c.opens ? 1 : 0) << c.path << " " << c.key;
    if (c.opens && !sink_->events.empty()) {
      // The edit event carries the node's type in its first argument and the node's id in its
      // second.
      EXPECT_EQ(sink_->events.back().args[1].to_int(), static_cast<int32_t>(Id(ann)));
    }
    EXPECT_EQ(plat::store::IniFile(root_file_).get_string("DATABASE", "OPEN NODE", ""), "")
        << "a request is taken out of the root file whether it is acted on or not";
  }
}

TEST_F(ControlInUse, EnterOpensTheCaretNodeAndMakesItActive) {
  WriteHierarchy();
  Open();
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  Input().click(ctrl().GetWindow(),
                plat::testkit::TreeItemPoint(ctrl().GetWindow(), walk2).value());
  EXPECT_EQ(ctrl().GetActiveItem(), 0u) << "a click selects, it does not open";
  // The click above has put the caret on Walk2 and the focus in the tree, which is what gives
  // Enter a node to open.
  Input().key(plat::ui::vk::kReturn);
  EXPECT_EQ(ctrl().GetActiveItem(), walk2);
  ASSERT_EQ(Events(VTessarkCtrl::kEventEditNode), 1);
  EXPECT_EQ(sink_->events.back().args[0].to_text().value_or(""), "TRIAL");
}

TEST_F(ControlInUse, TheShortcutMenuAndTheDoubleClickRunTheControlsCommands) {
  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  // A right click on a trial offers its commands; Mark marks it.
  prompts()
      .expect_popup_menu()
      .with_item(VTessarkCtrl::kCmdMark)
      .with_item(VTessarkCtrl::kCmdPaste)
      .choose(VTessarkCtrl::kCmdMark);
  const plat::Point at = Screen(walk1);
  plat::ui::inject_mouse_down(plat::ui::MouseButton::Right, at);
  plat::ui::inject_mouse_up(plat::ui::MouseButton::Right, at);
  plat::ui::pump_pending();
  EXPECT_TRUE(ctrl().IsMarked(Id(walk1)));

  // A double click on the caret row opens it: the host is asked to edit the node.
  sink_->events.clear();
  // The events were cleared just above, so exactly one edit request can be expected from this
  // double click alone.
  Input().double_click(ctrl().GetWindow(),
                       plat::testkit::TreeItemPoint(ctrl().GetWindow(), walk1).value());
  EXPECT_EQ(ctrl().GetActiveItem(), walk1);
  EXPECT_EQ(Events(VTessarkCtrl::kEventEditNode), 1);
}

TEST_F(ControlInUse, HostMembersFindNodesAndNameTypes) {
  WriteHierarchy();
  Open();
  const Item ann = Open({"Ann"});
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  auto call = [&](int32_t dispid, std::vector<Variant> args) {
    Variant result;
    EXPECT_EQ(ctrl().invoke(dispid, plat::com::dispatch_flags::kMethod, args, &result), plat::kOk);
    return result;
  };
  const auto id = [](uint32_t v) { return Variant::from_int(static_cast<int32_t>(v)); };
  // The arguments are the node to search from, the type, the name and whether to go below its own
  // children. "walk2" finds "Walk2", so case does not matter in the name.
  EXPECT_EQ(
      call(VTessarkCtrl::kDispFindNodeByName, {id(Id(ann)), Variant::from_text("TRIAL"),
                                               Variant::from_text("walk2"), Variant::from_int(1)})
          .to_int(),
      static_cast<int32_t>(Id(walk2)));
  EXPECT_EQ(
      call(VTessarkCtrl::kDispFindNodeByName, {id(Id(ann)), Variant::from_text("TRIAL"),
                                               Variant::from_text("walk2"), Variant::from_int(0)})
          .to_int(),
      0)
      << "not recursive: only Ann's own children";
  // The search climbs past the session, Walk2's direct parent, until it meets a node of the type
  // asked for.
  EXPECT_EQ(
      call(VTessarkCtrl::kDispGetParentNodeOfType, {id(Id(walk2)), Variant::from_text("PATIENT")})
          .to_int(),
      static_cast<int32_t>(Id(ann)));
  // The types are separated by NUL characters, so the length is given: 7 + 1 + 7 + 1 + 5 + 1 + 6 =
  // 28.
  EXPECT_EQ(call(VTessarkCtrl::kDispGetNodeTypes, {}).to_text().value_or(""),
            std::string("PATIENT\0SESSION\0TRIAL\0REPORT", 28));
  // Must come after the check above: once this host is named, the same call separates the types
  // with semicolons instead of NULs.
  call(VTessarkCtrl::kDispSetHostApp, {Variant::from_text("VORNA"), Variant::from_text("/opt/v")});
  EXPECT_EQ(call(VTessarkCtrl::kDispGetNodeTypes, {}).to_text().value_or(""),
            "PATIENT;SESSION;TRIAL;REPORT");
  EXPECT_EQ(call(VTessarkCtrl::kDispGetDisplayName, {Variant::from_text("trial")}).to_text(),
            "Trial");
  Variant edge;
  std::vector<Variant> put{Variant::from_bool(true)};
  // Put and get share one dispatch id and are told apart by the flag alone. The window's style is
  // checked as well, since the stored value could change without the window following it.
  EXPECT_EQ(ctrl().invoke(VTessarkCtrl::kDispClientEdge, plat::com::dispatch_flags::kPropertyPut,
                          put, nullptr),
            plat::kOk);
  std::vector<Variant> none;
  ctrl().invoke(VTessarkCtrl::kDispClientEdge, plat::com::dispatch_flags::kPropertyGet, none,
                &edge);
  EXPECT_EQ(edge.to_bool(), true);
  EXPECT_NE(plat::ui::window_ex_style(ctrl().GetWindow()) & plat::ui::ws::kExClientEdge, 0u);
}

}  // namespace

// A trial made in a session whose level was never opened joins the session's other nodes: the
// level is read first, so the tree shows them all, not the new trial alone.
TEST_F(ControlInUse, ANewTrialInASessionNotOpenedYetShowsTheSessionsOtherNodes) {
  WriteHierarchy();
  Open();
  const Item ann = Open({"Ann"});
  ASSERT_NE(ann, 0u);
  ctrl().ExpandItem(ann);
  const Item gait1 = Child(ann, "Gait1");
  ASSERT_NE(gait1, 0u);
  // Guards the test's starting point. If the session's level had been read already, the final list
  // would be complete even without the read this test is about.
  ASSERT_EQ(tree().next(gait1, plat::ctl::tvgn::kChild), 0u) << "the level is not read yet";

  // New > Trial on the session: the host asks the control for the node, as the program does.
  Choose(gait1, VTessarkCtrl::kCmdNewBase + 3);
  // The name is passed as an empty value, so the control chooses one. That is why the test later
  // reads the name back from the new record.
  std::vector<plat::com::Variant> args{
      plat::com::Variant::from_int(static_cast<int32_t>(Id(gait1))),
      plat::com::Variant::from_text("TRIAL"), plat::com::Variant{},
      plat::com::Variant::from_int(0)};
  plat::com::Variant made;
  ASSERT_EQ(
      ctrl().invoke(VTessarkCtrl::kDispCreateNode, plat::com::dispatch_flags::kMethod, args, &made),
      plat::kOk);
  ASSERT_NE(made.integer, 0);
  ASSERT_NE(tree().edit_window(), plat::kNullHandle) << "the new trial is named at once";
  tree().end_edit(false);

  // Read only after the label edit has ended, so it is the name the node finally has.
  const std::string name = ctrl().ResolveNodeId(static_cast<uint32_t>(made.integer))->name;
  std::vector<std::string> shown = Texts(gait1);
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> expected{"Summary", "Walk1", "Walk2", name};
  std::sort(expected.begin(), expected.end());
  // Comparing the whole sorted lists catches a missing sibling and also one shown twice, which
  // could happen if the level were read after the new trial's item was added.
  EXPECT_EQ(shown, expected);
}
