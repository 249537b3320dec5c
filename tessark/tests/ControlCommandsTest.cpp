// The control's commands on a database the test makes: copy, cut and paste of nodes between
// folders, deleting a selection, and the search by name, type, date and discrete values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/IniFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VControlDialog.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VTessarkSearch.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::control_ids;
using Strings = std::vector<std::string>;

// Every test starts from a hierarchy written to disk before the control opens it, so the checks
// can compare both what the tree shows and what the files hold. Commands go through the shortcut
// menu, and the message boxes they raise are answered by prompts queued beforehand.
class ControlCommands : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    // Gait2 holds nothing but its own node file, so any other file a test finds there was put in
    // by a paste.
    Write("db/Bob/Gait2/Gait2.Session 2.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  }

  // A click on the item's name, and one with Ctrl held, which adds the item to the selection.
  void Click(Item item) {
    // When the item has no point to click, nothing is clicked and nothing fails here, so a test
    // that builds a selection should check the selection it got.
    if (const auto at = plat::testkit::TreeItemPoint(ctrl().GetWindow(), item))
      Input().click(ctrl().GetWindow(), *at);
  }
  void CtrlClick(Item item) {
    if (const auto at = plat::testkit::TreeItemPoint(ctrl().GetWindow(), item))
      Input().click_with(plat::ui::vk::kControl, ctrl().GetWindow(), *at);
  }
  // Whether the shortcut menu a right click on the item opens lets the person choose the command
  // (present, not greyed).
  bool Offered(Item item, uint32_t command) { return MenuOn(item).can_choose(command); }

  // Every file below a folder, relative, sorted.
  Strings Files(const std::string& relative) {
    // Only regular files are listed, so an empty folder left behind does not show. The iterator
    // throws when the root folder does not exist, which is why tests for a folder that should be
    // gone use Exists instead.
    Strings out;
    const std::string root = folder_ + relative;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), root).string());
    // Directory iteration has no set order; without the sort the comparisons with fixed lists
    // would depend on the file system.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Parent(const std::string& relative) {
    // A missing key or section gives the empty default, which no expected parent equals, so a
    // paste that lost the key fails the comparison.
    return plat::store::IniFile(folder_ + relative).get_string("Node Information", "PARENT", "");
  }
};

TEST_F(ControlCommands, CopyAndPasteOfATrialKeepsEveryFileAndNamesTheNewParent) {
  Open();
  Choose(Open({"Ann", "Gait1", "Walk1"}), VTessarkCtrl::kCmdCopy);
  const Item gait2 = Open({"Bob", "Gait2"});
  EXPECT_FALSE(Offered(Open({"Bob"}), VTessarkCtrl::kCmdPaste)) << "a patient holds no trials";
  EXPECT_TRUE(Offered(gait2, VTessarkCtrl::kCmdPaste));

  // The answers are queued before the command is chosen, since the box opens and must be answered
  // while the command is still running.
  prompts()
      .expect_message_box(ids::kConfirmPaste)
      .with_text("Copy 1 nodes of type Trial\nto destination folder Gait2?")
      .answer(plat::prompt::kAnswerYes);
  Choose(gait2, VTessarkCtrl::kCmdPaste);
  // Both files named after the trial arrive, the node file and the capture. The node file keeps
  // its name and number, and only the PARENT key inside follows the new session: Gait2 is Session
  // 2.
  EXPECT_EQ(Files("Bob/Gait2"), (Strings{"Gait2.Session 2.tnf", "Walk1.Trial 1.tnf", "Walk1.c3d"}));
  EXPECT_EQ(Parent("Bob/Gait2/Walk1.Trial 1.tnf"), "Session 2");
  EXPECT_EQ(Files("Ann/Gait1"), (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf",
                                         "Walk1.Trial 1.tnf", "Walk1.c3d", "Walk2.Trial 2.tnf"}))
      << "a copy leaves the source";
  EXPECT_NE(Child(Open({"Bob", "Gait2"}), "Walk1"), 0u);
  EXPECT_EQ(ctrl().GetClipboardPaths().size(), 1u) << "a copy can be pasted again";

  // Pasting again finds the names taken: nothing is replaced.
  prompts().expect_message_box(ids::kConfirmPaste).answer(plat::prompt::kAnswerYes);
  // The second paste still asks for confirmation and only then reports the failure, so two prompts
  // are needed where the first paste had one.
  prompts().expect_message_box(ids::kPasteFailed).answer(plat::prompt::kAnswerOk);
  Choose(Open({"Bob", "Gait2"}), VTessarkCtrl::kCmdPaste);
  EXPECT_EQ(Parent("Bob/Gait2/Walk1.Trial 1.tnf"), "Session 2") << "the pasted copy stays";
}

TEST_F(ControlCommands, CutAndPasteMovesASessionOnceAndClearsTheCut) {
  Open();
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdCut);
  EXPECT_TRUE(ctrl().IsCut());
  prompts()
      .expect_message_box(ids::kConfirmPasteMove)
      .with_text("Move 1 nodes of type Session\nto destination folder Bob?")
      .answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob"}), VTessarkCtrl::kCmdPaste);

  // The session's folder moves with everything in it. Only the session's own PARENT is checked for
  // a change, since the nodes below it still belong to the same session.
  EXPECT_EQ(Files("Bob/Gait1"), (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf",
                                         "Walk1.Trial 1.tnf", "Walk1.c3d", "Walk2.Trial 2.tnf"}));
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1"));
  EXPECT_EQ(Parent("Bob/Gait1/Gait1.Session 1.tnf"), "Patient 2");
  EXPECT_TRUE(ctrl().GetClipboardPaths().empty()) << "a cut is pasted once";
  EXPECT_FALSE(ctrl().IsCut());
  EXPECT_FALSE(Offered(Open({"Bob"}), VTessarkCtrl::kCmdPaste));
  EXPECT_EQ(Texts(Open({"Bob"})), (Strings{"Gait1", "Gait2"}));
  EXPECT_EQ(Texts(Open({"Ann"})), Strings{}) << "both patients are refreshed";
}

// A patient whose only session is cut and pasted elsewhere shows no expand box; the active trial
// in the session stays active where it went, and its row alone is drawn active.
TEST_F(ControlCommands, CutAndPasteLeaveTheTreeAsItIs) {
  WriteChildlessPatients();
  Open();
  // The active trial lies two levels below the patient that loses its session, so the active state
  // has to follow the moved folder and not the row it was set on.
  ASSERT_TRUE(ctrl().SetActiveItem(Open({"Ann", "Gait1", "Walk1"}), false));
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdCut);
  prompts().expect_message_box(ids::kConfirmPasteMove).answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob"}), VTessarkCtrl::kCmdPaste);
  ASSERT_EQ(Texts(Open({"Ann"})), Strings{});
  // Ann's row is measured against Cara's, a patient who never had children, so the check holds
  // whatever width the expand box takes.
  EXPECT_EQ(RowMargin(Open({"Ann"})), RowMargin(Open({"Cara"})));

  // The item is looked up again because the paste builds Walk1's row in another branch; the handle
  // from before the cut says nothing about the new row.
  const Item walk1 = Open({"Bob", "Gait1", "Walk1"});
  ASSERT_NE(walk1, 0u);
  EXPECT_EQ(ctrl().GetActiveItem(), walk1);
  for (const Item item : {Open({"Ann"}), Open({"Bob"}), Open({"Bob", "Gait1"}),
                          Open({"Bob", "Gait1", "Walk2"}), Open({"Bob", "Gait2"})}) {
    EXPECT_FALSE(DrawnActive(item)) << tree().text(item);
  }
  EXPECT_TRUE(DrawnActive(walk1));
}

// A report node has no folder of its own: its report lies in a folder of its name beside its
// node file, and goes with the node when it is copied or cut and pasted, so that the pasted node
// opens its report.
TEST_F(ControlCommands, APastedReportNodeTakesItsReportAlong) {
  Write("db/Ann/Gait1/Summary/Summary.vrf", "layout");
  Write("db/Ann/Gait1/Summary/Summary.dat", "data");
  Open();
  // A copy into Bob's session.
  Choose(Open({"Ann", "Gait1", "Summary"}), VTessarkCtrl::kCmdCopy);
  prompts().expect_message_box(ids::kConfirmPaste).answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob", "Gait2"}), VTessarkCtrl::kCmdPaste);
  EXPECT_EQ(Files("Bob/Gait2"), (Strings{"Gait2.Session 2.tnf", "Summary.Report 1.tnf",
                                         "Summary/Summary.dat", "Summary/Summary.vrf"}));
  EXPECT_EQ(Files("Ann/Gait1/Summary"), (Strings{"Summary.dat", "Summary.vrf"}))
      << "a copy leaves the source";

  // Cut from Ann's session and pasted into a session of Bob's own.
  Write("db/Bob/Gait3/Gait3.Session 3.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  // Gait3 was written while the control was open. Closing and opening again makes the tree read
  // the folder, so that the new session can be found as a destination.
  Close();
  Open();
  Choose(Open({"Ann", "Gait1", "Summary"}), VTessarkCtrl::kCmdCut);
  prompts().expect_message_box(ids::kConfirmPasteMove).answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob", "Gait3"}), VTessarkCtrl::kCmdPaste);
  EXPECT_EQ(Files("Bob/Gait3"), (Strings{"Gait3.Session 3.tnf", "Summary.Report 1.tnf",
                                         "Summary/Summary.dat", "Summary/Summary.vrf"}));
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Summary")) << "a cut moves the report";
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Summary.Report 1.tnf"));
}

// Renaming the active node asks first, in words for the node it is.
TEST_F(ControlCommands, TheRenameQuestionNamesTheActiveNodesKind) {
  Open();
  const struct {
    Item item;
    std::string asked;
  } cases[] = {{Open({"Ann", "Gait1", "Summary"}), "rename the active report."},
               {Open({"Ann", "Gait1", "Walk1"}), "rename active trial."},
               {Open({"Ann", "Gait1"}), "rename the active session."}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.asked);
    const Item item = one.item;
    ASSERT_NE(item, 0u);
    // The question depends on the node being the active one, so each case makes its own node
    // active before renaming it. Answering No keeps the items looked up above valid for the next
    // turn of the loop.
    ctrl().SetActiveNode(Id(item));
    prompts().expect_message_box().with_text(one.asked).answer(plat::prompt::kAnswerNo);
    Choose(item, VTessarkCtrl::kCmdRename);
    EXPECT_EQ(tree().edit_window(), plat::kNullHandle) << "No renames nothing";
  }
}

TEST_F(ControlCommands, APasteThatCannotWriteKeepsTheCutSourceWhole) {
  Open();
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdCut);
  // Bob's folder is read-only; a process that may write anyway finds the name taken there.
  fs::permissions(folder_ + "Bob", fs::perms::owner_read | fs::perms::owner_exec);
  // Permission bits do not bind a privileged user such as root, for whom access reports the folder
  // writable in spite of its mode. The test then puts a folder of the same name in the way, so
  // that the paste fails in either case.
  if (access((folder_ + "Bob").c_str(), W_OK) == 0) {
    fs::permissions(folder_ + "Bob", fs::perms::owner_all);
    fs::create_directory(folder_ + "Bob/Gait1");
    Write("db/Bob/Gait1/other", "someone else's");
  }
  prompts().expect_message_box(ids::kConfirmPasteMove).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kPasteFailed).answer(plat::prompt::kAnswerOk);
  Choose(Open({"Bob"}), VTessarkCtrl::kCmdPaste);
  // Write permission comes back because entries cannot be removed from a read-only folder by an
  // ordinary user, and the test's folders have to be deletable afterwards.
  fs::permissions(folder_ + "Bob", fs::perms::owner_all);

  EXPECT_EQ(Files("Ann/Gait1"), (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf",
                                         "Walk1.Trial 1.tnf", "Walk1.c3d", "Walk2.Trial 2.tnf"}));
  // The check is for a file of the session and not for the folder Gait1, since the test itself may
  // have made that folder to block the paste.
  EXPECT_FALSE(Exists(folder_ + "Bob/Gait1/Walk1.c3d")) << "no half copy is left";
  EXPECT_EQ(ctrl().GetClipboardPaths().size(), 1u) << "the cut is still there to retry";
}

// A session cut in one database and pasted into a patient of another opened since (through Open
// Database, as a person opens it): its folder moves whole, its report with it, and it names its
// new parent there.
TEST_F(ControlCommands, ACutSessionIsPastedIntoAnotherDatabaseOpenedSince) {
  const std::string other_root = Write("other/Clinic.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\n");
  // The root file names Gait.tni as its definitions, so the same definitions are written beside
  // it. Both databases then know the type Session, and the cut session has a place in a patient of
  // the other one.
  Write("other/Gait.tni", kDefinitions);
  Write("other/Cara/Cara.Patient 1.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
  Write("db/Ann/Gait1/Summary/Summary.vrf", "layout");
  Write("db/Ann/Gait1/Summary/Summary.dat", "data");
  // The list is taken before the cut and compared with the destination after the move, so a file
  // lost on the way, the report's two included, shows as a difference.
  const Strings session = Files("Ann/Gait1");
  Open();
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdCut);
  // Three prompts answer one command, in the order it raises them: the dialog is left with Browse,
  // the file is picked, and the dialog comes up again to be confirmed with OK.
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(VDlgBrowseDB::kBrowse);
  prompts().expect_file_open().pick_file(other_root);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  Choose(Open({"Bob"}), VTessarkCtrl::kCmdOpenDatabase);
  ASSERT_EQ(Texts(ctl::tvi::kRoot), (Strings{"", "Cara"}));

  const Item cara = Open({"Cara"});
  EXPECT_TRUE(Offered(cara, VTessarkCtrl::kCmdPaste));
  prompts()
      .expect_message_box(ids::kConfirmPasteMove)
      .with_text("Move 1 nodes of type Session\nto destination folder Cara?")
      .answer(plat::prompt::kAnswerYes);
  Choose(cara, VTessarkCtrl::kCmdPaste);
  // The path climbs out with ".." because folder_ still names the first database, whichever one
  // the control has open.
  EXPECT_EQ(Files("../other/Cara/Gait1"), session);
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1"));
  EXPECT_EQ(Parent("../other/Cara/Gait1/Gait1.Session 1.tnf"), "Patient 1");
  EXPECT_EQ(Texts(Open({"Cara"})), Strings{"Gait1"});
}

TEST_F(ControlCommands, ImportingANodeAfterACutCopiesIt) {
  Open();
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdCut);
  prompts().expect_file_open().pick_file(folder_ + "Ann/Gait1/Gait1.Session 1.tnf");
  // The cut is still pending here, yet the box expected is the one for a copy and not the one for
  // a move: an import must not take over the state of the cut. Picking the session's node file
  // brings its whole folder.
  prompts().expect_message_box(ids::kConfirmPaste).answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob"}), VTessarkCtrl::kCmdImportNode);
  EXPECT_TRUE(Exists(folder_ + "Bob/Gait1/Walk1.c3d"));
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Walk1.c3d")) << "the import copied, not moved";
}

TEST_F(ControlCommands, CopyOfNodesOfTwoTypesIsRefused) {
  Open();
  // Summary is looked up before the first click, so that nothing but the two clicks acts on the
  // selection between them.
  const Item summary = Open({"Ann", "Gait1", "Summary"});
  Click(Open({"Ann", "Gait1", "Walk1"}));
  CtrlClick(summary);
  ASSERT_EQ(ctrl().GetMultiSelection().size(), 2u);
  prompts().expect_message_box(ids::kCopyMixedTypes).answer(plat::prompt::kAnswerOk);
  Choose(summary, VTessarkCtrl::kCmdCopy);
  EXPECT_EQ(ctrl().GetMultiSelection().size(), 2u) << "the right click kept the selection";
  EXPECT_TRUE(ctrl().GetClipboardPaths().empty());
}

TEST_F(ControlCommands, DeletingAFolderWithOneOfItsNodesAsksOnceAndDeletesTheFolder) {
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  Click(Open({"Ann", "Gait1"}));
  CtrlClick(walk1);
  // The box counts the selected nodes by type, although the trial lies inside the session's
  // folder. Deleting the folder takes the trial's files with it, and no second prompt is queued,
  // for neither another question nor a failure is expected.
  prompts()
      .expect_message_box()
      .with_text("1 nodes of type Session\n1 nodes of type Trial\n\nProceed?")
      .answer(plat::prompt::kAnswerYes);
  Choose(walk1, VTessarkCtrl::kCmdDelete);
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1"));
  EXPECT_EQ(Texts(Open({"Ann"})), Strings{});
  EXPECT_TRUE(ctrl().GetMultiSelection().empty());
}

// Auto Import on a trial looks in its session's folder: what it finds shows in the opened
// session, and finding nothing, or a file it cannot make a node of, is told.
TEST_F(ControlCommands, AutoImportOnATrialShowsWhatItFoundAndTellsWhatItDidNot) {
  Open();
  const std::string session = folder_ + "Ann/Gait1/";
  prompts()
      .expect_message_box(ids::kAutoImportNothing)
      .with_text(session)
      .answer(plat::prompt::kAnswerOk);
  // Gait1 holds one capture, Walk1.c3d, which has its node file already, so the import has nothing
  // to add and says so, naming the folder it looked in.
  Choose(Open({"Ann", "Gait1", "Walk1"}), VTessarkCtrl::kCmdAutoImport);
  EXPECT_EQ(Texts(Open({"Ann", "Gait1"})), (Strings{"Summary", "Walk1", "Walk2"}));

  // A capture copied in: its node is made, and the session is open on it.
  Write("db/Ann/Gait1/Walk3.c3d", "c3d");
  Item gait1 = Open({"Ann"});
  gait1 = Child(gait1, "Gait1");
  Choose(Child(gait1, "Walk1"), VTessarkCtrl::kCmdAutoImport);
  // The session is looked up again step by step with Child and not with Open, so that the expanded
  // state checked next is the one the command left.
  gait1 = Child(Child(ctl::tvi::kRoot, "Ann"), "Gait1");
  EXPECT_TRUE(tree().state(gait1) & ctl::tvis::kExpanded) << "the session is opened";
  EXPECT_NE(Child(gait1, "Walk3"), 0u);
  const Strings files = Files("Ann/Gait1");
  // Only the start and the end of the name are checked, because the number between them is given
  // by the import and is not what this test is about.
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file.starts_with("Walk3.Trial") && file.ends_with(".tnf");
  })) << "Walk3 has a node file";

  // A file whose name cannot name a node: the import says so.
  Write("db/Ann/Gait1/Run:1.c3d", "c3d");
  prompts()
      .expect_message_box(ids::kAutoImportFailed)
      .with_text(session)
      .answer(plat::prompt::kAnswerOk);
  Choose(Child(gait1, "Walk3"), VTessarkCtrl::kCmdAutoImport);
}

TEST(WildcardMatch, PiecesAndAsterisks) {
  // The table fixes where a match must begin and end. An asterisk may stand for nothing ("Walk*"
  // takes "Walk"), and without one the whole text must match ("Walk" refuses "Walk1"). The last
  // piece must reach the end: for "xabab" and "*ab", stopping at the first "ab" would leave two
  // letters over, so the later one has to be found. An empty pattern takes everything.
  struct Case {
    const char* text;
    const char* pattern;
    bool match_case;
    bool matches;
  } cases[] = {
      {"anything", "", false, true},   {"anything", "*", true, true},
      {"Walk", "walk", false, true},   {"Walk", "walk", true, false},
      {"Walk", "Walk*", true, true},   {"Walk12", "Walk*", true, true},
      {"Run", "Walk*", true, false},   {"ab", "*ab", true, true},
      {"xabab", "*ab", true, true},    {"abx", "*ab", true, false},
      {"ab", "*a*b", true, true},      {"abx", "*a*b", true, false},
      {"abc", "a*b*c", true, true},    {"aXbYc", "a*b*c", true, true},
      {"WALK1", "walk*", false, true}, {"Walk1", "Walk", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.match_case), c.matches)
        << c.text << " ~ " << c.pattern;
}

// Clicks the child item of a top-level item in a dialog's tree, as a person picks it.
bool ClickTreeItem(plat::dlg::DialogDriver& page, int32_t id, const std::string& parent,
                   const std::string& child) {
  const plat::Handle h = page.control(id);
  // The cast gives null for a control of another kind, and the caller then sees false, just as for
  // a name not found.
  auto* tree = dynamic_cast<ctl::TreeView*>(ctl::Control::from_handle(h));
  if (tree == nullptr) return false;
  for (ctl::TreeItemHandle top = tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild); top != 0;
       top = tree->next(top, ctl::tvgn::kNext)) {
    if (tree->text(top) != parent) continue;
    for (ctl::TreeItemHandle item = tree->next(top, ctl::tvgn::kChild); item != 0;
         item = tree->next(item, ctl::tvgn::kNext)) {
      if (tree->text(item) != child) continue;
      // The item is scrolled into view before its rectangle is taken, since a row outside the
      // window has no spot a click could reach.
      tree->ensure_visible(item);
      const plat::Rect r = tree->item_rect(item, true);
      // The rectangle is in the tree's client coordinates while an injected click takes screen
      // coordinates, hence the conversion. The middle is used: edges at 40 and 100 give 70.
      plat::ui::inject_click(plat::ui::MouseButton::Left,
                             plat::ui::client_to_screen(
                                 h, plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
      // The click only waits in the queue until the page pumps its messages; asking for the
      // selection before that would still give the old one.
      page.pump();
      return tree->selected() == item;
    }
  }
  return false;
}

// Four trials with values of their own join Ann's Walk1 and Walk2, so a whole search by type finds
// six. Their numbers, speeds and dates are spread so that each range searched for takes in some
// and leaves out others.
class ControlSearch : public ControlCommands {
 protected:
  void SetUp() override {
    ControlCommands::SetUp();
    const auto trial = [&](const std::string& name, int number, const std::string& steps,
                           const std::string& speed, const std::string& date) {
      Write("db/Bob/Gait2/" + name + ".Trial " + std::to_string(number) + ".tnf",
            "[Node Information]\r\nPARENT=Session 2\r\n[Measures]\r\nSTEPS=" + steps +
                "\r\nSPEED=" + speed + "\r\nCOMMENT=Walked " + name +
                "\r\n[TRIAL_INFO]\r\nCREATIONDATEANDTIME=" + date + "\r\n");
    };
    trial("Fast", 1, "40000", "1.25", "2024,3,15,10,0,0");
    trial("Slow", 2, "-12", "0.75", "2023,6,1,9,0,0");
    // 5,000,000,000 does not fit in 32 bits; cut down to them it would read 705,032,704. The date
    // is late on the last day of March, so a search up to 2024-03-31 finds it only if the high
    // date takes in its whole day.
    trial("Long", 3, "5000000000", "1.30", "2024,3,31,23,0,0");
    trial("Short", 4, "300", "1.21", "2022,1,1,0,0,0");
  }

  Strings Found(const SSearchCriteria& criteria) {
    VTessarkSearch& search = ctrl().Search();
    // Stored results are dropped first, so each call reports one walk alone. It also means that a
    // search within the results (scope 2) made through this helper has nothing to look in.
    search.ClearResults(true);
    EXPECT_TRUE(search.SearchWalk(criteria));
    Strings names;
    // The names are not sorted: expected lists follow the order of the walk, in which Short
    // (number 4) comes before Slow (number 2).
    for (SItemInfo* node : search.ResultNodes()) names.push_back(tree().text(node->treeItem));
    return names;
  }
  static SSearchCriteria Values(std::string field, std::string low, std::string high) {
    SSearchCriteria c;
    c.scope = 0;
    c.section = "Measures";
    c.field = std::move(field);
    c.low = std::move(low);
    c.high = std::move(high);
    return c;
  }
};

TEST_F(ControlSearch, FindsByNameAndType) {
  Open();
  SSearchCriteria by_name;
  by_name.scope = 0;
  by_name.name = "walk*";
  EXPECT_EQ(Found(by_name), (Strings{"Walk1", "Walk2"}));
  by_name.matchCase = true;
  EXPECT_EQ(Found(by_name), Strings{}) << "the name obeys match case";
  SSearchCriteria by_type;
  by_type.scope = 0;
  by_type.stereotype = "REPORT";
  EXPECT_EQ(Found(by_type), Strings{"Summary"});
  by_type.stereotype = "FORCEPLATE";
  EXPECT_EQ(Found(by_type), Strings{});
  // The title counts the results of the latest walk, here the one for a type of which this
  // database has no node.
  EXPECT_EQ(ctrl().Search().Title(), "Total matches: 0");
}

TEST_F(ControlSearch, ComparesValuesAsTheirOwnType) {
  Open();
  // Read as a signed 16-bit number, 40000 would become -25536 and fall out of this range.
  EXPECT_EQ(Found(Values("STEPS", "32768", "50000")), Strings{"Fast"})
      << "values beyond 32,767 compare whole";
  EXPECT_EQ(Found(Values("STEPS", "-20", "0")), Strings{"Slow"});
  EXPECT_EQ(Found(Values("STEPS", "4000000000", "6000000000")), Strings{"Long"});
  // With no low value the range starts at 0, so Short's 300 is found and Slow's -12 is not.
  EXPECT_EQ(Found(Values("STEPS", "", "400")), Strings{"Short"})
      << "only a high value: between 0 and it";
  // The decimals decide here: 1.25 and 1.21 lie in the range, 1.30 lies above it. Compared as
  // whole numbers, the three would all be 1.
  EXPECT_EQ(Found(Values("SPEED", "1.2", "1.26")), (Strings{"Fast", "Short"}));

  SSearchCriteria date = Values("NODEDATE", "2024-03-01", "2024-03-31");
  EXPECT_EQ(Found(date), (Strings{"Fast", "Long"}));
  date.low.clear();
  date.high = "2023-12-31";
  EXPECT_EQ(Found(date), (Strings{"Short", "Slow"})) << "only a high date";

  SSearchCriteria text = Values("COMMENT", "", "");
  // The comment of that trial is "Walked Long": the asterisk covers "Walked " and the rest matches
  // only when case is ignored.
  text.text = "*LONG";
  text.matchCase = true;
  EXPECT_EQ(Found(text), Strings{"Long"}) << "a text ignores case whatever the flag says";

  VTessarkSearch& search = ctrl().Search();
  search.ClearResults(true);
  prompts().expect_message_box(ids::kSearchValueUnreadable).answer(plat::prompt::kAnswerOk);
  // A date that cannot be read is told in a box and the walk returns false, so the caller can tell
  // it from a search that found nothing.
  EXPECT_FALSE(search.SearchWalk(Values("NODEDATE", "soon", "")));
}

TEST_F(ControlSearch, ScopesAndANewSearch) {
  Open();
  SSearchCriteria all;
  all.scope = 2;
  EXPECT_EQ(Found(all), Strings{}) << "no stored results, nothing to search";

  ctrl().SetActiveNode(ctrl().NodeIdOfItem(Open({"Ann"})));
  SSearchCriteria below_active;
  below_active.scope = 1;
  below_active.stereotype = "TRIAL";
  EXPECT_EQ(Found(below_active), (Strings{"Walk1", "Walk2"}));

  VTessarkSearch& search = ctrl().Search();
  SSearchCriteria whole;
  whole.scope = 0;
  whole.stereotype = "TRIAL";
  search.ClearResults(true);
  search.SearchWalk(whole);
  const size_t trials = search.Results().size();
  EXPECT_EQ(trials, 6u);
  SSearchCriteria within = Values("STEPS", "0", "50000");
  within.scope = 2;
  // The results are not cleared before this call, since scope 2 searches the six trials stored
  // just above. Of their STEPS, 40000 and 300 lie between 0 and 50000, while -12 and 5000000000 do
  // not, so two remain.
  search.NewSearch(within);
  EXPECT_EQ(search.ResultNodes().size(), 2u) << "only the new matches remain";

  int visits = 0;
  search.ClearResults(true);
  // The callback returns true for visits 1 and 2 and false for the third. A walk that went on
  // after that would call it again and raise the count to 4.
  search.SearchWalk(whole, [&](int32_t) { return ++visits < 3; });
  EXPECT_EQ(visits, 3) << "cancel stops at the next visit";
}

TEST_F(ControlSearch, CancelInTheProgressWindowStopsTheWalkAndKeepsWhatWasFound) {
  Open();
  VTessarkSearch& search = ctrl().Search();
  search.ClearResults(true);
  SSearchCriteria whole;
  whole.scope = 0;
  tessark::VProgress progress(ctrl().GetWindow());
  ASSERT_TRUE(progress.Open());
  int visits = 0;
  // The person presses Cancel while the third node is visited: the click waits in the queue
  // until the progress window's next step handles it.
  const plat::Handle cancel = progress.item(plat::dlg::kIdCancel);
  ASSERT_NE(cancel, plat::kNullHandle);
  search.SearchWalk(whole, [&](int32_t) {
    if (++visits == 3) {
      const plat::Rect r = plat::ui::window_rect(cancel);
      const plat::Point middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      // The press and release are only queued here; the Step below handles them and returns false,
      // which ends the walk at this same visit.
      plat::ui::inject_mouse_down(plat::ui::MouseButton::Left, middle);
      plat::ui::inject_mouse_up(plat::ui::MouseButton::Left, middle);
    }
    return progress.Step();
  });
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_EQ(visits, 3) << "the walk ends at the step after the click";
  EXPECT_EQ(plat::ui::window_text(progress.item(tessark::VProgress::kCounter)), "3");
  // What was found before stays: the same as a walk stopped at its third node.
  const std::vector<SItemInfo*> found = search.ResultNodes();
  EXPECT_FALSE(found.empty());
  search.ClearResults(true);
  int steps = 0;
  search.SearchWalk(whole, [&](int32_t) { return ++steps < 3; });
  // The lists are compared as node pointers. That works because the tree stays open between the
  // two walks, so the same node is the same object in both.
  EXPECT_EQ(search.ResultNodes(), found);
}

TEST_F(ControlSearch, TheSearchPageOffersTheActiveNodesFieldsForAValueSearch) {
  Open();
  const Item fast = Open({"Bob", "Gait2", "Fast"});
  ASSERT_NE(fast, 0u);
  // The page lists the fields of the active node, so a trial that has a Measures section must be
  // active before the search is invoked.
  ctrl().SetActiveNode(Id(fast));
  prompts()
      .expect_dialog(VTessarkSearch::kSearchPage)
      .drive([](plat::dlg::DialogDriver& page) {
        EXPECT_TRUE(ClickTreeItem(page, 532, "Measures", "STEPS"));
        EXPECT_TRUE(page.set_check(536, true));
        EXPECT_TRUE(page.set_check(538, true));
        EXPECT_TRUE(page.set_text(533, "0"));
        EXPECT_TRUE(page.set_text(534, "1000"));
      })
      .answer(VTessarkSearch::kNewSearch);
  prompts()
      .expect_dialog(VTessarkSearch::kResultsPage)
      .with_caption("Total matches: 1")
      .drive([](plat::dlg::DialogDriver& results) { EXPECT_TRUE(results.select(541, 0)); })
      .answer(plat::prompt::kDialogOk);
  std::vector<plat::com::Variant> none;
  // Both dialogs run inside this call, so everything they are to do was queued before it. The
  // picked row becomes the active item by the time it returns.
  ctrl().invoke(VTessarkCtrl::kDispSearch, plat::com::dispatch_flags::kMethod, none, nullptr);
  ASSERT_NE(ctrl().GetActiveItem(), 0u);
  EXPECT_EQ(tree().text(ctrl().GetActiveItem()), "Short") << "300 steps lie between 0 and 1000";
  const VTessarkSearch::Settings kept = VTessarkSearch::LoadSettings();
  EXPECT_EQ(kept.criteria.section, "Measures");
  EXPECT_EQ(kept.criteria.field, "STEPS");
  EXPECT_EQ(kept.fieldMode, 1);
}

TEST_F(ControlSearch, TheSearchSheetMakesThePickedResultActive) {
  Open();
  prompts()
      .expect_dialog(VTessarkSearch::kSearchPage)
      .set_field("515", "S*")
      .set_field("536", "1")
      .set_field("531", "Trial")
      .answer(VTessarkSearch::kNewSearch);
  prompts()
      .expect_dialog(VTessarkSearch::kResultsPage)
      .with_caption("Total matches: 2")
      .drive([](plat::dlg::DialogDriver& results) {
        EXPECT_EQ(results.item_count(541), 2);
        EXPECT_TRUE(results.select(541, 1));
      })
      .answer(plat::prompt::kDialogOk);
  std::vector<plat::com::Variant> none;
  EXPECT_EQ(
      ctrl().invoke(VTessarkCtrl::kDispSearch, plat::com::dispatch_flags::kMethod, none, nullptr),
      plat::kOk);
  ASSERT_NE(ctrl().GetActiveItem(), 0u);
  EXPECT_EQ(tree().text(ctrl().GetActiveItem()), "Slow");
  const VTessarkSearch::Settings kept = VTessarkSearch::LoadSettings();
  EXPECT_EQ(kept.criteria.name, "S*");
  EXPECT_EQ(kept.typePosition, 3);
  EXPECT_EQ(kept.criteria.scope, 0);
}

TEST_F(ControlSearch, EscapeAndTheCloseBoxEndTheSearchPageWithoutASearch) {
  Open();
  using Leave = void (*)(plat::dlg::DialogDriver&);
  const Leave kWays[] = {
      [](plat::dlg::DialogDriver& page) { page.press_key(plat::ui::vk::kEscape); },
      [](plat::dlg::DialogDriver& page) {
        plat::ui::send_message(page.dialog_window(), plat::ui::msg::kClose, 0, 0);
      },
  };
  for (const Leave leave : kWays) {
    prompts()
        .expect_dialog(VTessarkSearch::kSearchPage)
        .drive([leave](plat::dlg::DialogDriver& page) {
          // The pattern would match any name, so a search that ran in spite of the cancel would
          // leave results behind and fail the check below.
          EXPECT_TRUE(page.set_text(515, "*"));
          EXPECT_TRUE(page.set_check(536, true));
          leave(page);
          EXPECT_FALSE(page.is_open());
        })
        .answer(plat::prompt::kDialogCancel);
    std::vector<plat::com::Variant> none;
    ctrl().invoke(VTessarkCtrl::kDispSearch, plat::com::dispatch_flags::kMethod, none, nullptr);
    EXPECT_TRUE(ctrl().Search().Results().empty()) << "no search ran";
  }
}

// The Results page as the person sees it: its grid's column titles and rows of cells.
struct Grid {
  Strings columns;
  std::vector<Strings> rows;
};

// Reads the grid through the control itself, cell by cell. When the id names no list view the grid
// comes back empty, and the caller's comparison of the columns fails.
Grid GridOf(plat::dlg::DialogDriver& results, int32_t id) {
  Grid grid;
  auto* view = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(results.control(id)));
  if (view == nullptr) return grid;
  for (int32_t c = 0; c < view->column_count(); ++c) {
    char text[64] = {};
    ctl::ListColumn column;
    // The mask asks for the title alone, and the list copies it into the buffer given with its
    // size. The buffer is cleared for each column, so a title that could not be fetched reads as
    // empty and not as the one before.
    column.mask = ctl::lvcf::kText;
    column.text = text;
    column.text_max = sizeof text;
    plat::ui::send_message(view->handle(), ctl::lvm::kGetColumn, static_cast<plat::ui::WParam>(c),
                           reinterpret_cast<plat::ui::LParam>(&column));
    grid.columns.emplace_back(text);
  }
  for (int32_t r = 0; r < view->count(); ++r) {
    Strings row;
    for (int32_t c = 0; c < view->column_count(); ++c) row.push_back(view->text(r, c));
    grid.rows.push_back(row);
  }
  return grid;
}

TEST_F(ControlSearch, ASearchRunTwiceListsEachMatchOnceInAGridWithoutItsWindow) {
  Open();
  for (const int button : {VTessarkSearch::kNewSearch, VTessarkSearch::kContinueSearch}) {
    SCOPED_TRACE(button);
    // Clearing happens once for each button and not between its two runs: the second run has to
    // meet the first one's matches still stored, whether it starts anew or continues.
    ctrl().Search().ClearResults(true);
    for (int run = 0; run < 2; ++run) {
      prompts()
          .expect_dialog(VTessarkSearch::kSearchPage)
          .set_field("515", "S*")
          .set_field("536", "1")
          .set_field("531", "Trial")
          .answer(button);
      prompts()
          .expect_dialog(VTessarkSearch::kResultsPage)
          .with_caption("Total matches: 2")
          .drive([](plat::dlg::DialogDriver& results) {
            // The search's progress window is gone once its results show.
            for (const plat::Handle w : plat::ui::top_level_windows())
              EXPECT_NE(plat::ui::window_text(w), "Searching Tessark Hierarchy");
            const Grid grid = GridOf(results, 541);
            EXPECT_EQ(grid.columns, (Strings{"Patient", "Session", "Trial", "Report"}));
            ASSERT_EQ(grid.rows.size(), 2u);
            // A row has a cell for each column, with the names along the path to the match. A
            // trial has no report below it on that path, so the last cell is empty.
            EXPECT_EQ(grid.rows[0], (Strings{"Bob", "Gait2", "Short", ""}));
            EXPECT_EQ(grid.rows[1], (Strings{"Bob", "Gait2", "Slow", ""}));
            for (const Strings& row : grid.rows)
              for (const std::string& cell : row) EXPECT_EQ(cell.find('\t'), std::string::npos);
          })
          .answer(plat::prompt::kDialogCancel);
      std::vector<plat::com::Variant> none;
      ctrl().invoke(VTessarkCtrl::kDispSearch, plat::com::dispatch_flags::kMethod, none, nullptr);
    }
    // Two runs with two matches each would leave four results if the second had added its matches
    // again.
    EXPECT_EQ(ctrl().Search().Results().size(), 2u);
  }
}

}  // namespace
