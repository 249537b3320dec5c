// Two programs of one person on one database: two controls, each with its own database object,
// window and directory watcher, as two authoring programs run them. What one does on disk reaches
// the other through its watcher; the files are checked on disk before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/Trash.h"
#include "platform/gfx/Font.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Provider.h"
#include "platform/res/MessageFormat.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "resources/control/ControlDialogs.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/VTessarkSearch.h"
#include "tessark/tests/ArchiveFixture.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::control_ids;
using plat::com::Variant;
constexpr const char* kTwoProgramDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[Discrete Data 1]\nSTEREOTYPE=TRIAL_INFO\n"
    "[Discrete Data 2]\nSTEREOTYPE=CONDITION\nPARENT=TRIAL_INFO\nDESCRIPTION=Condition\n"
    "VALUES=Barefoot;Shod\n"
    "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n";

// Bytes standing for a capture: every value of a byte, so a rewrite of any part shows.
std::string Capture(int seed) {
  std::string out;
  for (int i = 0; i < 5000; ++i) out += static_cast<char>((i * 37 + seed) % 256);
  return out;
}

// The desktop keeps the interface going while a question is open: what the other program does
// then reaches this program before the person answers. The first question (a message box or a
// dialog) runs the other program's step and lets this program hear of it; every question is then
// answered as the test's script says.
class HeardWhileAsked : public plat::prompt::Provider {
 public:
  HeardWhileAsked(plat::prompt::Provider& script, std::function<void()> meanwhile)
      : script_(script), meanwhile_(std::move(meanwhile)), scope_(*this) {}
  int message_box(const plat::prompt::MessageBoxRequest& request) override {
    Meanwhile();
    return script_.message_box(request);
  }
  int run_dialog(const plat::prompt::DialogRequest& request) override {
    Meanwhile();
    return script_.run_dialog(request);
  }
  plat::prompt::FileAnswer choose_file(const plat::prompt::FileRequest& request) override {
    return script_.choose_file(request);
  }
  std::optional<std::string> choose_folder(const plat::prompt::FolderRequest& request) override {
    return script_.choose_folder(request);
  }
  uint32_t track_popup_menu(const plat::prompt::PopupMenuRequest& request) override {
    return script_.track_popup_menu(request);
  }
  bool done() const { return !meanwhile_; }

 private:
  void Meanwhile() {
    if (!meanwhile_) return;
    const std::function<void()> step = std::move(meanwhile_);
    meanwhile_ = nullptr;
    step();
  }
  plat::prompt::Provider& script_;
  std::function<void()> meanwhile_;
  plat::prompt::ScopedProvider scope_;
};

class TwoPrograms : public ArchiveFixture {
 protected:
  // The other program: its own database object, control, host window and event sink. While a
  // step runs as the other program, the fixture's members are that program's.
  struct Program {
    std::unique_ptr<VHierarchyDatabase> db;
    plat::com::ComPtr<VTessarkCtrl> ctrl;
    plat::com::ComPtr<RecordingSink> sink;
    plat::Handle host = plat::kNullHandle;
  };

  void SetUp() override {
    ArchiveFixture::SetUp();
    Write("db/Gait.tni", kTwoProgramDefinitions);
    WriteHierarchy();
    Write("db/Ann/Gait1/Walk1.2.c3d", Capture(1));
    // A patient no step touches: the changes of each step are known to have reached a program
    // once a node file written after them shows in its tree.
    Write("db/Zed/Zed.Patient 3.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
    Write("db/Zed/Sync/Sync.Session 1.tnf", "[Node Information]\r\nPARENT=Patient 3\r\n");
    Open();
    plat::ui::WindowSpec host;
    host.class_name = "TessarkTestHost";
    host.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    host.rect = {420, 0, 820, 600};
    other_.host = plat::ui::create_window(std::move(host));
    ASSERT_NE(other_.host, plat::kNullHandle);
    AsOther([&] { Open(); });
    for (bool other : {false, true}) {
      Run(other, [&] {
        ctrl().ExpandItem(Open({"Zed", "Sync"}));
        ctrl().ExpandItem(Open({"Ann", "Gait1"}));
      });
    }
  }
  void TearDown() override {
    AsOther([&] { Close(); });
    if (other_.host != plat::kNullHandle) plat::ui::destroy_window(other_.host);
    plat::ui::pump_pending();
    other_.db.reset();
    ArchiveFixture::TearDown();
  }

  template <typename Step>
  void AsOther(Step step) {
    Run(true, step);
  }
  template <typename Step>
  void Run(bool other, Step step) {
    if (other) Swap();
    step();
    if (other) Swap();
  }
  void Swap() {
    std::swap(db_, other_.db);
    std::swap(ctrl_, other_.ctrl);
    std::swap(sink_, other_.sink);
    std::swap(host_, other_.host);
  }

  // Lets both watchers' changes reach their controls until every change made so far has been
  // handled by both programs.
  void Settle() {
    // The level that shows the mark is read before the mark is written (a program that loaded
    // its tree again reads it afresh): the mark then reaches it through the watcher alone.
    for (bool other : {false, true}) Run(other, [&] { ctrl().ExpandItem(Open({"Zed", "Sync"})); });
    const std::string name = "Mark" + std::to_string(++marks_);
    Write("db/Zed/Sync/" + name + ".Trial " + std::to_string(marks_) + ".tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n");
    for (bool other : {false, true}) {
      Run(other, [&] {
        bool shown = false;
        for (int round = 0; round < 100 && !shown; ++round) {
          plat::ui::pump_pending();
          shown = Child(Open({"Zed", "Sync"}), name) != 0;
          if (!shown && db().GetWatcher() != nullptr) db().GetWatcher()->ChangeQueued().wait(100);
        }
        ASSERT_TRUE(shown) << "the program never heard of the changes";
      });
    }
  }

  // Lets this program's watcher bring in the other program's changes until the condition holds.
  template <typename Condition>
  void HearUntil(Condition heard) {
    for (int round = 0; round < 100 && !heard(); ++round) {
      plat::ui::pump_pending();
      if (db().GetWatcher() != nullptr) db().GetWatcher()->ChangeQueued().wait(50);
    }
    EXPECT_TRUE(heard()) << "the program never heard of the other's change";
  }

  // Where the item's name shows on the screen.
  plat::Point Screen(Item item) {
    const plat::Rect label = tree().item_rect(item, true);
    return plat::ui::client_to_screen(ctrl().GetWindow(),
                                      {label.left + label.width() / 2, label.top + 3});
  }

  // Renames a node by typing its new name into its label, as a person does.
  void TypeName(Item item, const std::string& name) {
    ASSERT_NE(tree().begin_edit(item), plat::kNullHandle);
    plat::ui::set_window_text(tree().edit_window(), name);
    tree().end_edit(false);
  }

  Program other_;
  int marks_ = 0;
};

// One program renames a trial; the other, hearing of it, renames it again and edits its details:
// the capture keeps its bytes and the trial its node file.
TEST_F(TwoPrograms, ARenameHeardFromTheOtherProgramLeavesTheCaptureACapture) {
  const std::string gait = folder_ + "Ann/Gait1/";
  ASSERT_EQ(Files(gait), (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf", "Walk1.2.c3d",
                                  "Walk1.Trial 1.tnf", "Walk1.c3d", "Walk2.Trial 2.tnf"}));
  TypeName(Open({"Ann", "Gait1", "Walk1"}), "WalkA");
  Settle();

  AsOther([&] {
    const Item walk = Open({"Ann", "Gait1", "WalkA"});
    ASSERT_NE(walk, 0u) << "the other program shows the new name";
    EXPECT_EQ(Open({"Ann", "Gait1", "Walk1"}), 0u);
    EXPECT_EQ(ctrl().NodeOfItem(walk)->fileName, "WalkA.Trial 1.tnf");
    TypeName(walk, "WalkB");
    EXPECT_EQ(ctrl().SetDiscreteData(Id(walk), "TRIAL_INFO", "", "CONDITION",
                                     VTessarkVariant::Text("Shod")),
              plat::kOk);
  });
  EXPECT_EQ(Files(gait),
            (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf", "Walk2.Trial 2.tnf",
                     "WalkB.2.c3d", "WalkB.Trial 1.tnf", "WalkB.c3d"}));
  EXPECT_EQ(ReadBytes(gait + "WalkB.2.c3d"), Capture(1)) << "the capture is as it was";
  EXPECT_EQ(ReadBytes(gait + "WalkB.c3d"), "c3d");
  EXPECT_EQ(Key(gait + "WalkB.Trial 1.tnf", "Node Information", "NAME"), "WalkB");
  EXPECT_EQ(Key(gait + "WalkB.Trial 1.tnf", "TRIAL_INFO", "CONDITION"), "Shod");
  EXPECT_EQ(Key(gait + "WalkB.Trial 1.tnf", "Node Information", "PARENT"), "Session 1");
}

// A node file written by one program is read again by the other before it writes or searches:
// the other's cached text never stands for the file.
TEST_F(TwoPrograms, ASearchListsOnlyNodesWhoseValueMatches) {
  Write("db/Ann/Gait1/Walk6.c3d", Capture(6));
  Settle();
  ASSERT_EQ(ctrl().SetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "",
                                   "CONDITION", VTessarkVariant::Text("Barefoot")),
            plat::kOk);
  Settle();
  AsOther([&] {
    ASSERT_NE(Open({"Ann", "Gait1", "Walk6"}), 0u) << "the capture shows as a trial";
    VTessarkSearch& search = ctrl().Search();
    SSearchCriteria criteria;
    criteria.scope = 0;
    criteria.section = "TRIAL_INFO";
    criteria.field = "CONDITION";
    criteria.text = "Barefoot";
    const auto found = [&](const std::string& stereotype) {
      criteria.stereotype = stereotype;
      search.ClearResults(true);
      EXPECT_TRUE(search.SearchWalk(criteria));
      Strings names;
      for (SItemInfo* node : search.ResultNodes()) names.push_back(tree().text(node->treeItem));
      return names;
    };
    EXPECT_EQ(found(""), Strings{"Walk1"}) << "nodes without a condition do not match";
    EXPECT_EQ(search.Title(), "Total matches: 1");
    EXPECT_EQ(found("TRIAL"), Strings{"Walk1"}) << "nor does a trial known by its capture alone";
    criteria.text.clear();
    EXPECT_EQ(found("TRIAL").size(), 4u)
        << "a search for no value finds the trials without one: Walk2, Walk6 and two marks";
  });
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Walk6.Trial03.tnf")) << "a search writes no node";
}

// A search runs while the other program renames the session the search is in: the changes reach
// the searching program while the walk goes on (its progress window keeps the interface alive),
// and the walk still visits every node, the renamed session's trials under their session's new
// name and the nodes after them.
TEST_F(TwoPrograms, ASearchGoesOnWhileTheOtherProgramRenamesTheSessionItIsIn) {
  Settle();
  VTessarkSearch& search = ctrl().Search();
  SSearchCriteria criteria;
  criteria.scope = 0;
  criteria.stereotype = "TRIAL";
  int32_t renamed_at = 0;
  const auto step = [&](int32_t visited) {
    // Once the session's first trial is found, the other program renames the session; the walk
    // is then at the next node of the session.
    if (renamed_at == 0 && !search.Results().empty()) {
      renamed_at = visited;
      AsOther([&] { TypeName(Open({"Ann", "Gait1"}), "GaitA"); });
      // The rename reaches this program as its progress window lets the interface go on.
      for (int round = 0; round < 100 && Child(Open({"Ann"}), "GaitA") == 0; ++round) {
        plat::ui::pump_pending();
        if (db().GetWatcher() != nullptr) db().GetWatcher()->ChangeQueued().wait(50);
      }
      EXPECT_NE(Child(Open({"Ann"}), "GaitA"), 0u) << "the searching program heard of it";
    }
    return true;
  };
  search.ClearResults(true);
  EXPECT_TRUE(search.SearchWalk(criteria, step));
  EXPECT_NE(renamed_at, 0);
  Strings found;
  for (SItemInfo* node : search.ResultNodes()) {
    Strings row = search.RowOf(node);
    found.push_back(row[1] + "/" + row[2]);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Strings{"GaitA/Walk1", "GaitA/Walk2", "Sync/Mark1"}))
      << "every trial is found, each once, by the names the nodes have now";
}

// A capture put into a session folder without a node file is a trial of its own: a new trial
// made beside it takes another name, and naming that trial renames none of the capture's files.
TEST_F(TwoPrograms, ANewTrialNeverTakesACapturesNameOrItsFile) {
  Write("db/Ann/Gait1/Gait1.Session 1.tnf",
        "[Node Information]\r\nPARENT=Patient 1\r\nTRIAL=Walk5\r\n");
  Write("db/Ann/Gait1/Walk6.c3d", Capture(6));
  Settle();
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_TRUE(ctrl().SetActiveItem(gait1, false));
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetNextName, {Variant::from_text("TRIAL")}).text, "Walk7");
  const Variant id = Call(VTessarkCtrl::kDispCreateNode,
                          {Variant::from_int(static_cast<int32_t>(Id(gait1))),
                           Variant::from_text("TRIAL"), Variant{}, Variant::from_int(0)});
  ASSERT_NE(id.integer, 0);
  SItemInfo* made = ctrl().ResolveNodeId(static_cast<uint32_t>(id.integer));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Walk7");
  ASSERT_NE(tree().edit_window(), plat::kNullHandle) << "the new name is typed at once";
  plat::ui::set_window_text(tree().edit_window(), "Run7");
  tree().end_edit(false);
  Settle();

  const std::string gait = folder_ + "Ann/Gait1/";
  EXPECT_EQ(ReadBytes(gait + "Walk6.c3d"), Capture(6)) << "the capture keeps its name and bytes";
  EXPECT_TRUE(Exists(gait + "Run7.Trial03.tnf"));
  EXPECT_FALSE(Exists(gait + "Walk7.Trial03.tnf"));
  EXPECT_FALSE(Exists(gait + "Walk6.Trial03.tnf"));
  AsOther([&] {
    EXPECT_NE(Open({"Ann", "Gait1", "Walk6"}), 0u) << "trial Walk6 is still there";
    EXPECT_NE(Open({"Ann", "Gait1", "Run7"}), 0u);
  });
}

// A new trial named for the first time renames only what it made, even where a file of the
// folder has the name it was given first.
TEST_F(TwoPrograms, NamingANewNodeRenamesOnlyItsOwnFiles) {
  // The other program's capture arrives between the proposal and the typing of the name.
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_TRUE(ctrl().SetActiveItem(gait1, false));
  const Variant id = Call(VTessarkCtrl::kDispCreateNode,
                          {Variant::from_int(static_cast<int32_t>(Id(gait1))),
                           Variant::from_text("TRIAL"), Variant{}, Variant::from_int(0)});
  ASSERT_NE(id.integer, 0);
  const std::string name = ctrl().ResolveNodeId(static_cast<uint32_t>(id.integer))->name;
  Write("db/Ann/Gait1/" + name + ".c3d", Capture(3));
  ASSERT_NE(tree().edit_window(), plat::kNullHandle);
  plat::ui::set_window_text(tree().edit_window(), "Run3");
  tree().end_edit(false);
  EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/" + name + ".c3d"), Capture(3));
  EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/Run3.c3d"));
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Run3.Trial03.tnf"));
}

// A capture arrives under the name a new trial is being given, and both programs hear of it
// while the person types another name: once named, the trial and the capture are two trials in
// both programs, brought in by their watchers.
TEST_F(TwoPrograms, ACaptureArrivingUnderANewTrialsNameShowsInBothPrograms) {
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_TRUE(ctrl().SetActiveItem(gait1, false));
  const Variant id = Call(VTessarkCtrl::kDispCreateNode,
                          {Variant::from_int(static_cast<int32_t>(Id(gait1))),
                           Variant::from_text("TRIAL"), Variant{}, Variant::from_int(0)});
  ASSERT_NE(id.integer, 0);
  const std::string name = ctrl().ResolveNodeId(static_cast<uint32_t>(id.integer))->name;
  Settle();
  AsOther([&] { ASSERT_NE(Open({"Ann", "Gait1", name.c_str()}), 0u); });
  Write("db/Ann/Gait1/" + name + ".c3d", Capture(3));
  Settle();
  ASSERT_NE(tree().edit_window(), plat::kNullHandle) << "the name is still being typed";
  plat::ui::set_window_text(tree().edit_window(), "Run3");
  tree().end_edit(false);
  Settle();

  const std::string gait = folder_ + "Ann/Gait1/";
  EXPECT_EQ(ReadBytes(gait + name + ".c3d"), Capture(3));
  EXPECT_TRUE(Exists(gait + "Run3.Trial03.tnf"));
  for (bool other : {false, true}) {
    Run(other, [&] {
      SCOPED_TRACE(other ? "the other program" : "the program that named the trial");
      EXPECT_NE(Open({"Ann", "Gait1", "Run3"}), 0u);
      const Item capture = Open({"Ann", "Gait1", name.c_str()});
      ASSERT_NE(capture, 0u) << "the capture shows";
      EXPECT_FALSE(ctrl().NodeOfItem(capture)->HasFile()) << "known by its capture alone";
    });
  }
}

// Trial details saved in both programs, each before it has heard of the other's save: each save
// writes what its program was given, and a detail only the other program changed stays as that
// program saved it. A program's own reading of the file never stands for the file when it saves.
TEST_F(TwoPrograms, DetailsSavedInBothProgramsKeepTheLastSaveOfEachField) {
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.Trial 1.tnf";
  const auto set = [&](const char* field, const char* value) {
    EXPECT_EQ(ctrl().SetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", field,
                                     VTessarkVariant::Text(value)),
              plat::kOk);
  };
  const auto shown = [&](const char* field) {
    return ctrl()
        .GetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", field)
        .ToText();
  };
  set("CONDITION", "Barefoot");
  set("NOTES", "first walk");
  Settle();
  // Both programs show the details as saved.
  EXPECT_EQ(shown("CONDITION"), "Barefoot");
  AsOther([&] { EXPECT_EQ(shown("CONDITION"), "Barefoot"); });

  struct Round {
    const char* field;  // the other program saves this one first
    const char* other;
    const char* field2;  // then this program saves this one, not having heard
    const char* mine;
    const char* expectedCondition;
    const char* expectedNotes;
  };
  const Round rounds[] = {
      // This program saves the condition it showed before the other's save: its save is the last.
      {"CONDITION", "Shod", "CONDITION", "Barefoot", "Barefoot", "first walk"},
      // This program saves another field: the condition the other saved stays.
      {"CONDITION", "Shod", "NOTES", "second walk", "Shod", "second walk"},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(std::string(round.field) + " then " + round.field2);
    set("CONDITION", "Barefoot");
    set("NOTES", "first walk");
    Settle();
    EXPECT_EQ(shown("CONDITION"), "Barefoot");
    AsOther([&] { set(round.field, round.other); });
    set(round.field2, round.mine);
    EXPECT_EQ(Key(walk1, "TRIAL_INFO", "CONDITION"), round.expectedCondition);
    EXPECT_EQ(Key(walk1, "TRIAL_INFO", "NOTES"), round.expectedNotes);
    Settle();
    EXPECT_EQ(shown("CONDITION"), round.expectedCondition);
    AsOther([&] { EXPECT_EQ(shown("CONDITION"), round.expectedCondition); });
  }
}

// What the person is asked before a paste, a move, a deletion or an archive stays open while the
// other program adds a session to the patient the node lies under: the answer acts on the nodes
// as they are then, and nothing is lost or crashes.
TEST_F(TwoPrograms, AQuestionOpenWhileTheOtherProgramAddsASessionActsOnTheTreeAsItIsThen) {
  Write("db/Bob/Run1/Run1.Session 2.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  Settle();
  int sessions = 0;
  const auto other_adds_a_session = [&] {
    const std::string name = "Added" + std::to_string(++sessions);
    AsOther([&] {
      ASSERT_TRUE(ctrl().SetActiveItem(Open({"Ann"}), false));
      const Variant made =
          Call(VTessarkCtrl::kDispCreateNode,
               {Variant::from_int(static_cast<int32_t>(Id(Open({"Ann"})))),
                Variant::from_text("SESSION"), Variant::from_text(name), Variant::from_int(0)});
      EXPECT_NE(made.integer, 0);
    });
    // The change reaches this program's window while the question is open.
    for (int round = 0; round < 10; ++round) {
      if (db().GetWatcher() != nullptr) db().GetWatcher()->ChangeQueued().wait(50);
      plat::ui::pump_pending();
    }
  };
  const auto heard_every_session = [&] {
    for (int n = 1; n <= sessions; ++n) {
      const std::string name = "Added" + std::to_string(n);
      HearUntil([&] { return Child(Open({"Ann"}), name) != 0; });
    }
  };
  const std::string gait = folder_ + "Ann/Gait1/";

  // A trial copied and pasted into Ann's session.
  Choose(Open({"Bob", "Run1"}), VTessarkCtrl::kCmdCopy);
  Write("db/Bob/Run1/Jog1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 2\r\n");
  Write("db/Bob/Run1/Jog1.c3d", Capture(4));
  Settle();
  Choose(Open({"Bob", "Run1", "Jog1"}), VTessarkCtrl::kCmdCopy);
  {
    HeardWhileAsked meanwhile(prompts(), other_adds_a_session);
    prompts().expect_message_box(ids::kConfirmPaste).answer(plat::prompt::kAnswerYes);
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdPaste);
    EXPECT_TRUE(meanwhile.done());
  }
  EXPECT_EQ(ReadBytes(gait + "Jog1.c3d"), Capture(4));
  EXPECT_EQ(Key(gait + "Jog1.Trial 1.tnf", "Node Information", "PARENT"), "Session 1");
  heard_every_session();
  ctrl().ExpandItem(Open({"Ann", "Gait1"}));
  EXPECT_NE(Open({"Ann", "Gait1", "Jog1"}), 0u);

  // Ann's session dragged onto Bob.
  {
    HeardWhileAsked meanwhile(prompts(), other_adds_a_session);
    prompts().expect_message_box(ids::kConfirmMove).answer(plat::prompt::kAnswerYes);
    plat::ui::inject_drag(plat::ui::MouseButton::Left, Screen(Open({"Ann", "Gait1"})),
                          Screen(Open({"Bob"})));
    plat::ui::pump_pending();
    EXPECT_TRUE(meanwhile.done());
  }
  EXPECT_TRUE(Exists(folder_ + "Bob/Gait1/Jog1.Trial 1.tnf"));
  EXPECT_EQ(Key(folder_ + "Bob/Gait1/Gait1.Session 1.tnf", "Node Information", "PARENT"),
            "Patient 2");
  heard_every_session();
  EXPECT_NE(Open({"Bob", "Gait1"}), 0u);
  EXPECT_EQ(Open({"Ann", "Gait1"}), 0u);

  // The host archives Bob's run (its Archive dialog open while the other program adds a session
  // to Bob).
  sessions = 0;
  const auto other_adds_a_session_to_bob = [&] {
    AsOther([&] {
      ASSERT_TRUE(ctrl().SetActiveItem(Open({"Bob"}), false));
      EXPECT_NE(
          Call(VTessarkCtrl::kDispCreateNode,
               {Variant::from_int(static_cast<int32_t>(Id(Open({"Bob"})))),
                Variant::from_text("SESSION"), Variant::from_text("Added"), Variant::from_int(0)})
              .integer,
          0);
    });
    for (int round = 0; round < 10; ++round) {
      if (db().GetWatcher() != nullptr) db().GetWatcher()->ChangeQueued().wait(50);
      plat::ui::pump_pending();
    }
  };
  {
    HeardWhileAsked meanwhile(prompts(), other_adds_a_session_to_bob);
    const std::string store = ArchiveToStore(Open({"Bob", "Run1"}), true, true);
    EXPECT_TRUE(meanwhile.done());
    EXPECT_EQ(ReadBytes(store + "/Run1/Jog1.c3d"), Capture(4));
  }
  EXPECT_FALSE(Exists(folder_ + "Bob/Run1/Jog1.c3d"));
  EXPECT_NE(Key(folder_ + "Bob/Run1/Run1.Session 2.tnf", "Node Information", "ARCHIVE"), "");
  HearUntil([&] { return Child(Open({"Bob"}), "Added") != 0; });
}

// One program moves a session to another patient; the other shows it there and makes its new
// trial in the session's new folder.
TEST_F(TwoPrograms, AMoveInOneProgramShowsTheNodeWhereItIsInTheOther) {
  Write("db/Bob/Run1/Run1.Session 2.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  Write("db/Bob/Run1/Jog1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 2\r\n");
  Settle();
  AsOther([&] {
    ctrl().ExpandItem(Open({"Bob", "Run1"}));
    ASSERT_TRUE(ctrl().SetActiveItem(Open({"Bob", "Run1", "Jog1"}), false));
  });
  prompts().expect_message_box(ids::kConfirmMove).answer(plat::prompt::kAnswerYes);
  ctrl().ExpandItem(Open({"Bob"}));
  ASSERT_TRUE(ctrl().MoveNode(Open({"Bob", "Run1"}), Open({"Ann"})));
  ASSERT_TRUE(Exists(folder_ + "Ann/Run1/Jog1.Trial 1.tnf"));
  Settle();

  AsOther([&] {
    EXPECT_EQ(Open({"Bob", "Run1"}), 0u) << "Bob no longer shows the session";
    const Item run1 = Open({"Ann", "Run1"});
    ASSERT_NE(run1, 0u);
    EXPECT_EQ(ctrl().NodeOfItem(run1)->folder, folder_ + "Ann/Run1/");
    EXPECT_EQ(ctrl().GetActiveItem(), Open({"Ann", "Run1", "Jog1"}))
        << "the active trial stays active where it went";
    const Variant made =
        Call(VTessarkCtrl::kDispCreateNode,
             {Variant::from_int(static_cast<int32_t>(Id(run1))), Variant::from_text("TRIAL"),
              Variant::from_text("Jog2"), Variant::from_int(0)});
    EXPECT_NE(made.integer, 0);
  });
  EXPECT_TRUE(Exists(folder_ + "Ann/Run1/Jog2.Trial02.tnf"));
  EXPECT_FALSE(Exists(folder_ + "Bob/Run1")) << "nothing is written where the session was";
}

// A session archived with its data kept, whose report was saved since: Restore From Archive is
// refused while the report is open in the other program, and then asks before it replaces the
// newer report.
TEST_F(TwoPrograms, RestoreFromArchiveKeepsNewerWorkAndAnOpenReport) {
  const std::string gait = folder_ + "Ann/Gait1/";
  Write("db/Ann/Gait1/Summary/Summary.vrf", "layout");
  Write("db/Ann/Gait1/Summary/Summary.dat", "report as archived");
  const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, false);
  ASSERT_EQ(ReadBytes(store + "/Gait1/Summary/Summary.dat"), "report as archived");
  ASSERT_EQ(ReadBytes(gait + "Summary/Summary.dat"), "report as archived") << "data kept";
  Settle();

  // The other program has the report open and saves text into it.
  const int lock = ::open((gait + "Summary/.report.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  Write("db/Ann/Gait1/Summary/Summary.dat", "report with newer text");

  AsOther([&] {
    prompts().expect_message_box(ids::kReportOpenInNode).with_text("Summary");
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  });
  EXPECT_EQ(ReadBytes(gait + "Summary/Summary.dat"), "report with newer text");
  ::close(lock);

  // Closed: the restore asks first; No keeps the newer report and restores the rest.
  Write("db/Ann/Gait1/Walk1.c3d", "");
  fs::last_write_time(gait + "Walk1.c3d", fs::file_time_type::clock::now() - std::chrono::hours(2));
  AsOther([&] {
    prompts()
        .expect_message_box(ids::kRestoreNewerFiles)
        .with_text("Summary.dat")
        .answer(plat::prompt::kAnswerNo);
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  });
  EXPECT_EQ(ReadBytes(gait + "Summary/Summary.dat"), "report with newer text");
  EXPECT_EQ(ReadBytes(gait + "Walk1.c3d"), "c3d") << "an older file takes the archive's copy";
  EXPECT_EQ(Key(gait + "Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "")
      << "the session is restored";
}

// Trial details the other program saved after the archive was made (the host writes what Edit >
// Trial Details shows through SetDiscreteData) are not replaced without the person's word: Yes
// takes the archive's details back, No keeps the newer ones and restores the rest. The archive's
// own marks in the node files are no change: node files nobody edited restore without a question.
TEST_F(TwoPrograms, RestoreAsksBeforeReplacingDetailsSavedSinceTheArchive) {
  struct Round {
    bool removeDataFiles;  // the node files below the session are marked archived too
    const char* edit;      // the details the other program saves after the archive, if any
    std::optional<int> answer;
    const char* restored;  // the trial's details after the restore
  };
  const Round rounds[] = {
      {false, nullptr, std::nullopt, "Barefoot"},
      {false, "Shod", plat::prompt::kAnswerNo, "Shod"},
      {true, "Barefoot", plat::prompt::kAnswerYes, "Shod"},
      {true, "Barefoot", plat::prompt::kAnswerNo, "Barefoot"},
  };
  const std::string gait = folder_ + "Ann/Gait1/";
  const auto set_condition = [&](const char* value) {
    EXPECT_EQ(ctrl().SetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "",
                                     "CONDITION", VTessarkVariant::Text(value)),
              plat::kOk);
  };
  set_condition("Barefoot");
  for (const Round& round : rounds) {
    SCOPED_TRACE(std::string(round.edit ? round.edit : "no edit") +
                 (round.removeDataFiles ? ", data files removed" : ", data kept"));
    // Each round archives afresh: an archive there already is written over only when the person
    // says so.
    fs::remove_all(home().file("store"));
    const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, round.removeDataFiles);
    ASSERT_EQ(Key(gait + "Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), store);
    Settle();
    if (round.edit) AsOther([&] { set_condition(round.edit); });
    if (round.answer) {
      prompts()
          .expect_message_box(ids::kRestoreNewerFiles)
          .with_text(plat::res::format_string(
              ids::kRestoreNewerFiles, {"1", folder_ + "Ann/Gait1", gait + "Walk1.Trial 1.tnf"}))
          .answer(*round.answer);
    }
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
    EXPECT_EQ(Key(gait + "Walk1.Trial 1.tnf", "TRIAL_INFO", "CONDITION"), round.restored);
    for (const char* file : {"Gait1.Session 1.tnf", "Walk1.Trial 1.tnf", "Walk2.Trial 2.tnf"})
      EXPECT_EQ(Key(gait + file, "Node Information", "ARCHIVE"), "") << file << " is restored";
    EXPECT_EQ(ReadBytes(gait + "Walk1.2.c3d"), Capture(1));
    Settle();
  }
}

// A folder link in the database (a shared database) leads out of it: Restore writes nothing
// through it.
TEST_F(TwoPrograms, RestoreWritesNothingThroughAFolderThatLeadsOut) {
  const std::string gait = folder_ + "Ann/Gait1/";
  Write("db/Ann/Gait1/Extra/raw.bin", "raw as archived");
  const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, false);
  ASSERT_EQ(ReadBytes(store + "/Gait1/Extra/raw.bin"), "raw as archived");
  Settle();

  // The folder is replaced by a link to a folder outside the database.
  const std::string outside = Write("outside/raw.bin", "someone else's file");
  fs::remove_all(gait + "Extra");
  fs::create_directory_symlink(home().file("outside"), gait + "Extra");
  for (bool other : {false, true}) {
    Run(other, [&] {
      prompts().expect_message_box(ids::kRestoreThroughLink).with_text("Extra");
      Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
    });
    EXPECT_EQ(ReadBytes(outside), "someone else's file");
    EXPECT_TRUE(fs::is_symlink(gait + "Extra"));
  }
}

// A session archived with its data kept, whose report the other program saved since; the archive
// is then copied to another place, its copies taking the time they were copied at, and the first
// one removed. Restore From Archive from the new place asks before it replaces the newer report:
// when the archive was made is what its record says, not what its copies' times say. An archive
// that does not record it (made by an earlier build) restores as before.
TEST_F(TwoPrograms, RestoreFromACopiedArchiveAsksBeforeReplacingWorkSavedSinceTheArchive) {
  struct Round {
    const char* what;
    bool recorded;  // the archive records when it was made
    std::optional<int> answer;
    const char* report;  // the report's text after the restore
  };
  const Round rounds[] = {
      {"the newer report kept", true, plat::prompt::kAnswerNo, "report with newer text"},
      {"the newer report replaced", true, plat::prompt::kAnswerYes, "report as archived"},
      {"an archive without its record", false, std::nullopt, "report as archived"},
  };
  const std::string gait = folder_ + "Ann/Gait1/";
  const std::string session = gait + "Gait1.Session 1.tnf";
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    fs::remove_all(home().file("drive2"));
    Write("db/Ann/Gait1/Summary/Summary.vrf", "layout");
    Write("db/Ann/Gait1/Summary/Summary.dat", "report as archived");
    const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, false);
    ASSERT_EQ(Key(session, "Node Information", "ARCHIVE"), store);
    ASSERT_NE(Key(session, "Node Information", "ARCHIVETIME"), "");
    if (!round.recorded) {
      plat::store::IniFile(session).write_string("Node Information", "ARCHIVETIME", std::nullopt);
    }
    Settle();
    const Strings archived = Files(store + "/Gait1");

    // The other program saves text into the report.
    Write("db/Ann/Gait1/Summary/Summary.dat", "report with newer text");
    const fs::file_time_type saved = fs::last_write_time(gait + "Summary/Summary.dat");
    // The archive is copied to another drive, after the save; the first one is removed.
    const std::string moved = home().file("drive2/store");
    fs::create_directories(moved);
    fs::copy(store, moved, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(moved)) {
      if (entry.is_regular_file()) fs::last_write_time(entry.path(), saved + std::chrono::hours(1));
    }
    fs::remove_all(store);
    ASSERT_EQ(Files(moved + "/Gait1"), archived);

    AsOther([&] {
      prompts().expect_folder().pick_folder(moved);
      if (round.answer) {
        prompts()
            .expect_message_box(ids::kRestoreNewerFiles)
            .with_text(plat::res::format_string(
                ids::kRestoreNewerFiles,
                {"1", folder_ + "Ann/Gait1", gait + "Summary/Summary.dat"}))
            .answer(*round.answer);
      }
      Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
    });
    EXPECT_EQ(ReadBytes(gait + "Summary/Summary.dat"), round.report);
    EXPECT_EQ(ReadBytes(gait + "Walk1.2.c3d"), Capture(1));
    EXPECT_EQ(Key(session, "Node Information", "ARCHIVE"), "") << "the session is restored";
    EXPECT_EQ(Key(session, "Node Information", "ARCHIVETIME"), "");
    Settle();
  }
}

// What one program's restore does reaches the other through its watcher: the restored nodes show
// there as they are now (not archived, every command offered) and with their children again,
// without the other program's tree being loaded anew; whichever program archived the node, and
// however it was archived.
TEST_F(TwoPrograms, ARestoreInOneProgramShowsInTheOther) {
  struct Round {
    std::vector<const char*> archived;  // the node archived and restored
    bool leaveSubnodes;
    bool removeDataFiles;
    bool restoredByOther;  // the other program restores what this one archived
  };
  std::vector<Round> rounds;
  for (const std::vector<const char*>& node :
       {std::vector<const char*>{"Ann", "Gait1"}, std::vector<const char*>{"Ann"}}) {
    for (const auto& [leave, remove] : {std::pair{true, false}, {true, true}, {false, true}}) {
      for (bool other : {false, true}) rounds.push_back({node, leave, remove, other});
    }
  }
  const auto open = [&](const std::vector<const char*>& texts) {
    Item item = plat::ctl::tvi::kRoot;
    for (const char* text : texts) {
      if (item != plat::ctl::tvi::kRoot) ctrl().ExpandItem(item);
      item = Child(item, text);
      if (item == 0) return item;
    }
    return item;
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(std::string(round.archived.back()) +
                 (round.leaveSubnodes ? ", subnodes left" : ", subnodes removed") +
                 (round.removeDataFiles ? ", data removed" : ", data kept") +
                 (round.restoredByOther ? ", restored by the other" : ", restored here"));
    // Each round archives afresh: an archive there already is written over only when the person
    // says so.
    fs::remove_all(home().file("store"));
    // The node is chosen as a person chooses it: a click selects it.
    const Item archived = open(round.archived);
    if (const auto at = plat::testkit::TreeItemPoint(ctrl().GetWindow(), archived))
      Input().click(ctrl().GetWindow(), *at);
    ArchiveToStore(archived, round.leaveSubnodes, round.removeDataFiles);
    Settle();
    // The program that did not make a change waits until it has heard of it: the mark Settle
    // waits for may show before the node's own change does.
    const auto archive_of =
        [&](const std::vector<const char*>& path) -> std::optional<std::string> {
      const Item item = open(path);
      if (item == 0) return std::nullopt;
      return ctrl().NodeOfItem(item)->archive;
    };
    Run(round.restoredByOther, [&] {
      if (round.restoredByOther) HearUntil([&] { return archive_of(round.archived) != ""; });
      ASSERT_NE(ctrl().NodeOfItem(open(round.archived))->archive, "");
      Choose(open(round.archived), VTessarkCtrl::kCmdRestore);
    });
    ASSERT_EQ(ReadBytes(folder_ + "Ann/Gait1/Walk1.2.c3d"), Capture(1));
    Settle();
    const std::vector<std::vector<const char*>> restored = {
        {"Ann"}, {"Ann", "Gait1"}, {"Ann", "Gait1", "Walk1"}, {"Ann", "Gait1", "Summary"}};
    Run(!round.restoredByOther, [&] {
      HearUntil([&] {
        return std::all_of(restored.begin(), restored.end(),
                           [&](const auto& path) { return archive_of(path) == ""; });
      });
      for (const std::vector<const char*>& path : restored) {
        const Item item = open(path);
        ASSERT_NE(item, 0u) << path.back() << " shows";
        SCOPED_TRACE(tree().text(item));
        EXPECT_EQ(ctrl().NodeOfItem(item)->archive, "");
        const plat::menu::MenuSnapshot menu = MenuOn(item);
        EXPECT_FALSE(menu.can_choose(VTessarkCtrl::kCmdRestore));
        EXPECT_TRUE(menu.can_choose(VTessarkCtrl::kCmdDelete));
      }
      EXPECT_NE(open({"Ann", "Gait1", "Walk2"}), 0u);
    });
  }
}

// A session archived here without its subnodes, and restored by the other program from a copy of
// its archive on another drive: here its row shows the box that opens it again, and the box opens
// it onto its trial, as a freshly loaded tree shows it.
TEST_F(TwoPrograms, ASessionRestoredByTheOtherProgramShowsItsBoxAgain) {
  // Whether the row shows its box: the bar across the box's middle is black.
  const auto shows_box = [&](Item item) {
    int32_t level = 0;
    for (Item up = tree().next(item, plat::ctl::tvgn::kParent);
         up != 0 && up != plat::ctl::tvi::kRoot; up = tree().next(up, plat::ctl::tvgn::kParent))
      ++level;
    plat::ui::update_window(ctrl().GetWindow());
    const plat::Rect row = tree().item_rect(item, false);
    const std::shared_ptr<plat::gfx::Bitmap> shown = plat::ui::window_surface(ctrl().GetWindow());
    return shown->pixel(level * 19 + 8, row.top + row.height() / 2 - 2) == plat::rgb(0, 0, 0);
  };
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_NE(gait1, 0u);
  ctrl().ExpandItem(gait1);
  ASSERT_TRUE(shows_box(gait1));
  const std::string store = ArchiveToStore(gait1, false, true);
  Settle();
  ASSERT_FALSE(shows_box(Open({"Ann", "Gait1"}))) << "archived without its subnodes";
  const std::string moved = home().file("drive2/store");
  fs::create_directories(moved);
  fs::copy(store, moved, fs::copy_options::recursive);
  fs::remove_all(store);
  AsOther([&] {
    prompts().expect_folder().pick_folder(moved);
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  });
  ASSERT_EQ(ReadBytes(folder_ + "Ann/Gait1/Walk1.2.c3d"), Capture(1));
  Settle();
  HearUntil([&] { return ctrl().NodeOfItem(Open({"Ann", "Gait1"}))->archive.empty(); });
  const Item restored = Open({"Ann", "Gait1"});
  EXPECT_TRUE(shows_box(restored)) << "its box is gone: nothing says the session holds trials";
  const plat::Rect row = tree().item_rect(restored, false);
  plat::ui::inject_click(
      plat::ui::MouseButton::Left,
      plat::ui::client_to_screen(ctrl().GetWindow(), {19 + 9, row.top + row.height() / 2}));
  plat::ui::pump_pending();
  EXPECT_NE(Child(restored, "Walk1"), 0u);
}

// A node file put in place from outside the database (a copy put back by moving it over the one
// there) is the node's file written anew: both programs read it again and show what it says.
TEST_F(TwoPrograms, ANodeFileMovedInFromOutsideIsReadAgainByBothPrograms) {
  const std::string session = folder_ + "Ann/Gait1/Gait1.Session 1.tnf";
  const std::string store = home().file("elsewhere/store");
  for (const std::string& archive : {store, std::string()}) {
    SCOPED_TRACE(archive.empty() ? "restored copy" : "archived copy");
    const std::string copy = home().file("elsewhere/Gait1.Session 1.tnf");
    fs::create_directories(fs::path(copy).parent_path());
    fs::copy_file(session, copy, fs::copy_options::overwrite_existing);
    plat::store::IniFile(copy).write_string(
        "Node Information", "ARCHIVE",
        archive.empty() ? std::nullopt : std::optional<std::string>(archive));
    fs::rename(copy, session);
    Settle();
    for (bool other : {false, true}) {
      Run(other, [&] {
        const Item item = Open({"Ann", "Gait1"});
        ASSERT_NE(item, 0u);
        EXPECT_EQ(ctrl().NodeOfItem(item)->archive, archive);
        EXPECT_EQ(MenuOn(item).can_choose(VTessarkCtrl::kCmdRestore), !archive.empty());
      });
    }
  }
}

// The tree's font chosen in one program is the person's font from then on, also when the other
// program, which kept the font it started with, closes its control last.
TEST_F(TwoPrograms, AFontChosenInOneProgramStaysWhenTheOtherClosesLast) {
  prompts().expect_font().pick_font({"Liberation Serif", -40, 300, 400});
  Choose(Open({"Ann"}), VTessarkCtrl::kCmdFont);
  Close();
  AsOther([&] { Close(); });
  const plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  EXPECT_EQ(profile.get_string("Font", "Typeface"), "Liberation Serif");
  EXPECT_EQ(profile.get_int("Font", "Height", 0), -40);
  Open();
  ASSERT_NE(ctrl().GetFont(), nullptr);
  EXPECT_EQ(ctrl().GetFont()->face, "Liberation Serif") << "the next start draws with it";
}

}  // namespace

// A trial's note is open in the text dialog while the other program saves the note: OK with the
// text as it was shown keeps the other program's save, and a text the person changed is saved.
TEST_F(TwoPrograms, ADetailOpenInItsDialogKeepsTheOtherProgramsSaveUnlessThePersonChangedIt) {
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.Trial 1.tnf";
  struct Case {
    const char* what;
    const char* typed;  // nothing: OK on the text as shown
    const char* expected;
  };
  const Case cases[] = {
      {"OK on the text shown", nullptr, "the other program's note"},
      {"a text typed", "my note", "my note"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ctrl().SetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", "NOTES",
                                     VTessarkVariant::Text("first walk")),
              plat::kOk);
    Settle();
    {
      HeardWhileAsked meanwhile(prompts(), [&] {
        AsOther([&] {
          EXPECT_EQ(
              ctrl().SetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", "NOTES",
                                     VTessarkVariant::Text("the other program's note")),
              plat::kOk);
        });
      });
      auto& dialog = prompts().expect_dialog(ids::kDialogEnterText);
      if (c.typed != nullptr) dialog.set_field("1026", c.typed);
      dialog.answer(plat::prompt::kDialogOk);
      ctrl().EditDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", "NOTES");
      EXPECT_TRUE(meanwhile.done());
    }
    EXPECT_EQ(prompts().transcript().back().dialog_fields.at(0).second, "first walk");
    EXPECT_EQ(Key(walk1, "TRIAL_INFO", "NOTES"), c.expected);
  }
}

namespace {

// The files of the trash whose record says they came from the folder, by their names there.
std::vector<std::string> TrashedFrom(const std::string& folder) {
  std::vector<std::string> names;
  for (const plat::files::TrashItem& item : plat::files::Trash().items()) {
    if (std::filesystem::path(item.original_path).parent_path().string() + "/" == folder)
      names.push_back(std::filesystem::path(item.original_path).filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// While a program handles a message or a host's call, what its watcher tells waits until it is
// done: a step of the other program in such a scope is one this program has not heard of yet.
class NotHeardYet {
 public:
  NotHeardYet() { VTessarkCtrl::EnterHandling(); }
  ~NotHeardYet() { VTessarkCtrl::LeaveHandling(); }
  NotHeardYet(const NotHeardYet&) = delete;
  NotHeardYet& operator=(const NotHeardYet&) = delete;
};

}  // namespace

// Trial details typed (Edit > Trial Details, the host's call) while the other program renames or
// deletes the trial: the person is told, with what was typed, and nothing is written where the
// trial was, nor into the trial under its new name. Neither program shows a trial of the old name
// afterwards.
TEST_F(TwoPrograms, DetailsTypedWhileTheOtherProgramRenamesOrDeletesTheTrialAreNeverLost) {
  const std::string gait = folder_ + "Ann/Gait1/";
  const std::string typed = "typed while it went";
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "renamed");
    const Strings before = Files(gait);
    const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
    ASSERT_NE(walk1, 0u);
    {
      HeardWhileAsked meanwhile(prompts(), [&] {
        AsOther([&] {
          const Item walk = Open({"Ann", "Gait1", "Walk1"});
          ASSERT_NE(walk, 0u);
          if (deleted) {
            EXPECT_TRUE(ctrl().DeleteNodeItem(ctrl().NodeOfItem(walk), true));
          } else {
            TypeName(walk, "WalkA");
          }
        });
      });
      prompts()
          .expect_dialog(ids::kDialogEnterText)
          .set_field("1026", typed)
          .answer(plat::prompt::kDialogOk);
      prompts()
          .expect_message_box(ids::kNodeGoneWhileEdited)
          .with_text("The Trial \"Walk1\" was renamed or deleted in another program")
          .with_text(typed);
      Call(VTessarkCtrl::kDispEditDiscreteData,
           {Variant::from_int(static_cast<int32_t>(Id(walk1))), Variant::from_text("TRIAL_INFO"),
            Variant::from_text(""), Variant::from_text("NOTES")});
      EXPECT_TRUE(meanwhile.done());
    }
    Strings after;
    for (const std::string& file : before) {
      if (!file.starts_with("Walk1.")) after.push_back(file);
    }
    if (deleted) {
      EXPECT_EQ(TrashedFrom(gait), (Strings{"Walk1.2.c3d", "Walk1.Trial 1.tnf", "Walk1.c3d"}));
    } else {
      after.insert(after.end(), {"WalkA.2.c3d", "WalkA.Trial 1.tnf", "WalkA.c3d"});
      std::sort(after.begin(), after.end());
      EXPECT_EQ(ReadBytes(gait + "WalkA.2.c3d"), Capture(1));
      EXPECT_EQ(Key(gait + "WalkA.Trial 1.tnf", "TRIAL_INFO", "NOTES"), "");
      EXPECT_EQ(Key(gait + "WalkA.Trial 1.tnf", "Node Information", "NAME"), "WalkA");
    }
    EXPECT_EQ(Files(gait), after) << "no node file is made where the trial was";
    Settle();
    for (bool other : {false, true}) {
      Run(other, [&] {
        EXPECT_EQ(Child(Open({"Ann", "Gait1"}), "Walk1"), 0u) << "no trial Walk1 shows";
        EXPECT_EQ(Child(Open({"Ann", "Gait1"}), "WalkA") != 0, !deleted);
      });
    }
    // The trial as it was, for the next case.
    for (const char* name : {"WalkA.2.c3d", "WalkA.Trial 1.tnf", "WalkA.c3d"})
      std::filesystem::remove(gait + name);
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
    Write("db/Ann/Gait1/Walk1.c3d", "c3d");
    Write("db/Ann/Gait1/Walk1.2.c3d", Capture(1));
    Settle();
  }
}

// A trial's new name typed, or its mark set, in one program after the other renamed or deleted
// it, before this program heard of it: the person is told, and nothing is renamed, marked or made
// where the trial was.
TEST_F(TwoPrograms, ARenameOrAMarkOfATrialTheOtherProgramRenamedOrDeletedIsTold) {
  const std::string gait = folder_ + "Ann/Gait1/";
  {
    // A new name typed after the other program renamed the trial.
    NotHeardYet busy;
    const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
    AsOther([&] { TypeName(Open({"Ann", "Gait1", "Walk1"}), "WalkA"); });
    const std::string session_before = ReadBytes(gait + "Gait1.Session 1.tnf");
    prompts()
        .expect_message_box(ids::kNodeGone)
        .with_text("The Trial \"Walk1\" was renamed or deleted in another program.");
    TypeName(walk1, "WalkB");
    EXPECT_EQ(Files(gait),
              (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf", "Walk2.Trial 2.tnf",
                       "WalkA.2.c3d", "WalkA.Trial 1.tnf", "WalkA.c3d"}));
    EXPECT_EQ(Key(gait + "WalkA.Trial 1.tnf", "Node Information", "NAME"), "WalkA");
    EXPECT_EQ(ReadBytes(gait + "Gait1.Session 1.tnf"), session_before)
        << "the session does not record the name typed";
  }
  Settle();
  {
    // A mark set (the host's MarkNode) after the other program deleted the trial.
    NotHeardYet busy;
    const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
    AsOther([&] {
      EXPECT_TRUE(ctrl().DeleteNodeItem(ctrl().NodeOfItem(Open({"Ann", "Gait1", "Walk2"})), true));
    });
    prompts().expect_message_box(ids::kNodeGone).with_text("The Trial \"Walk2\"");
    Call(VTessarkCtrl::kDispMarkNode, {Variant::from_int(static_cast<int32_t>(Id(walk2)))});
    EXPECT_FALSE(ctrl().IsMarked(Id(walk2)));
    EXPECT_EQ(Files(gait), (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf", "WalkA.2.c3d",
                                    "WalkA.Trial 1.tnf", "WalkA.c3d"}));
  }
  Settle();
  Strings shown = Texts(Open({"Ann", "Gait1"}));
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (Strings{"Summary", "WalkA"}));
}

// A trial known by its capture alone (a .c3d put into a session's folder, no node file) is moved,
// copied and deleted with its capture, the captures' bytes kept; a cut asks to move it.
TEST_F(TwoPrograms, ATrialKnownByItsCaptureIsMovedCopiedAndDeletedWithIt) {
  Write("db/Ann/Gait1/Walk6.c3d", Capture(6));
  Write("db/Ann/Gait1/Walk6.2.c3d", Capture(7));
  Write("db/Bob/Run1/Run1.Session 2.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  Write("db/Bob/Run2/Run2.Session 3.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  Settle();
  const std::string gait = folder_ + "Ann/Gait1/";
  const Strings gait_files = Files(gait);
  ASSERT_NE(Open({"Ann", "Gait1", "Walk6"}), 0u);

  // Copied into Bob's first run.
  Choose(Open({"Ann", "Gait1", "Walk6"}), VTessarkCtrl::kCmdCopy);
  prompts()
      .expect_message_box(ids::kConfirmPaste)
      .with_text("Copy 1 nodes of type Trial\nto destination folder Run1?")
      .answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob", "Run1"}), VTessarkCtrl::kCmdPaste);
  EXPECT_EQ(Files(folder_ + "Bob/Run1"),
            (Strings{"Run1.Session 2.tnf", "Walk6.2.c3d", "Walk6.c3d"}));
  EXPECT_EQ(ReadBytes(folder_ + "Bob/Run1/Walk6.2.c3d"), Capture(7));
  EXPECT_EQ(Files(gait), gait_files) << "a copy leaves the source";

  // Cut and pasted into Bob's second run: a move.
  Choose(Open({"Ann", "Gait1", "Walk6"}), VTessarkCtrl::kCmdCut);
  prompts()
      .expect_message_box(ids::kConfirmPasteMove)
      .with_text("Move 1 nodes of type Trial\nto destination folder Run2?")
      .answer(plat::prompt::kAnswerYes);
  Choose(Open({"Bob", "Run2"}), VTessarkCtrl::kCmdPaste);
  EXPECT_EQ(Files(folder_ + "Bob/Run2"),
            (Strings{"Run2.Session 3.tnf", "Walk6.2.c3d", "Walk6.c3d"}));
  EXPECT_EQ(ReadBytes(folder_ + "Bob/Run2/Walk6.c3d"), Capture(6));
  EXPECT_EQ(ReadBytes(folder_ + "Bob/Run2/Walk6.2.c3d"), Capture(7));
  EXPECT_FALSE(Exists(gait + "Walk6.c3d"));
  EXPECT_FALSE(Exists(gait + "Walk6.2.c3d"));
  Settle();
  for (bool other : {false, true}) {
    Run(other, [&] {
      EXPECT_EQ(Open({"Ann", "Gait1", "Walk6"}), 0u);
      EXPECT_NE(Open({"Bob", "Run2", "Walk6"}), 0u);
    });
  }

  // Deleted in the other program: the captures go to the trash, and a refresh shows no trial.
  AsOther([&] {
    prompts()
        .expect_message_box()
        .with_text("1 nodes of type Trial")
        .answer(plat::prompt::kAnswerYes);
    Choose(Open({"Bob", "Run2", "Walk6"}), VTessarkCtrl::kCmdDelete);
  });
  EXPECT_EQ(Files(folder_ + "Bob/Run2"), Strings{"Run2.Session 3.tnf"});
  EXPECT_EQ(TrashedFrom(folder_ + "Bob/Run2/"), (Strings{"Walk6.2.c3d", "Walk6.c3d"}));
  Settle();
  for (bool other : {false, true}) {
    Run(other, [&] {
      Choose(Open({"Bob", "Run2"}), VTessarkCtrl::kCmdRefresh);
      EXPECT_EQ(Open({"Bob", "Run2", "Walk6"}), 0u) << "the trial does not come back";
    });
  }
}

// A trial the other program renames between the Cut and the Paste: found again under its new
// name when this program heard of the rename, or named in a message, nothing moved, when not.
// A trial known by its capture alone is followed the same way.
TEST_F(TwoPrograms, ATrialRenamedBetweenCutAndPasteIsFoundAgainOrNamed) {
  Write("db/Ann/Gait1/Walk6.c3d", Capture(6));
  Write("db/Bob/Run1/Run1.Session 2.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  Settle();
  const std::string gait = folder_ + "Ann/Gait1/";
  const std::string run1 = folder_ + "Bob/Run1/";
  struct Case {
    const char* trial;
    const char* renamed;
    bool heard;
    Strings moved;  // the files Run1 holds afterwards besides its session's
  };
  const Case cases[] = {
      {"Walk6", "Walk7", false, {}},
      {"Walk1", "WalkA", false, {}},
      {"Walk1", "WalkA", true, {"WalkA.2.c3d", "WalkA.Trial 1.tnf", "WalkA.c3d"}},
      {"Walk6", "Walk7", true, {"Walk7.c3d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trial) + (c.heard ? ", heard" : ", not heard"));
    const std::string was =
        c.trial == std::string("Walk1") ? gait + "Walk1.Trial 1.tnf" : gait + "Walk6";
    Choose(Open({"Ann", "Gait1", c.trial}), VTessarkCtrl::kCmdCut);
    ASSERT_EQ(ctrl().GetClipboardPaths(), Strings{was});
    Strings before;
    {
      std::optional<NotHeardYet> busy;
      if (!c.heard) busy.emplace();
      AsOther([&] { TypeName(Open({"Ann", "Gait1", c.trial}), c.renamed); });
      if (c.heard) HearUntil([&] { return Child(Open({"Ann", "Gait1"}), c.renamed) != 0; });
      before = Files(gait);
      prompts().expect_message_box(ids::kConfirmPasteMove).answer(plat::prompt::kAnswerYes);
      if (!c.heard) prompts().expect_message_box(ids::kPasteNodeGone).with_text(was);
      Choose(Open({"Bob", "Run1"}), VTessarkCtrl::kCmdPaste);
    }
    Strings run1_files = c.moved;
    run1_files.push_back("Run1.Session 2.tnf");
    std::sort(run1_files.begin(), run1_files.end());
    EXPECT_EQ(Files(run1), run1_files);
    if (c.heard) {
      for (const std::string& file : c.moved) EXPECT_FALSE(Exists(gait + file));
      if (c.trial == std::string("Walk1")) {
        EXPECT_EQ(ReadBytes(run1 + "WalkA.2.c3d"), Capture(1));
        EXPECT_EQ(Key(run1 + "WalkA.Trial 1.tnf", "Node Information", "PARENT"), "Session 2");
      } else {
        EXPECT_EQ(ReadBytes(run1 + "Walk7.c3d"), Capture(6));
      }
    } else {
      EXPECT_EQ(Files(gait), before) << "nothing is moved";
    }
    Settle();
    EXPECT_EQ(Child(Open({"Bob", "Run1"}), c.renamed) != 0, c.heard);
    EXPECT_EQ(Child(Open({"Ann", "Gait1"}), c.renamed) != 0, !c.heard);
    // Back to where the case began.
    for (const std::string& file : Files(run1)) {
      if (file == "Run1.Session 2.tnf") continue;
      std::string back = file;
      back.replace(0, std::string(c.renamed).size(), c.trial);
      std::filesystem::rename(run1 + file, gait + back);
    }
    for (const std::string& file : Files(gait)) {
      if (file.starts_with(std::string(c.renamed) + "."))
        std::filesystem::rename(gait + file,
                                gait + c.trial + file.substr(std::string(c.renamed).size()));
    }
    Settle();
  }
}
