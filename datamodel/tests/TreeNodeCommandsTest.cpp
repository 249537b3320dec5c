/*
 * Drives the tree folder's commands on small trees built in memory: marking, swapping, template
 * filling, merging, node-file lookup, menus, subject data, segments and scripts. The fixture
 * installs a fake service object and a fake host before each test body; folders reach these
 * through the scoped holders, and the fakes record the calls they get and answer from fields the
 * test sets beforehand. A test therefore builds its tree, primes the fakes and queued prompts,
 * runs a command, then checks the tree and the recordings. After the body the fixture compares the
 * count of live data objects with its starting value, so a reference left in a fixture member
 * fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/ITreeCommandHost.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/tests/TreeDoubles.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TempDir.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

namespace et = element_type;
namespace ids = resources::ids;
using tree_doubles::TestData;
using tree_doubles::TestImporter;
using tree_doubles::TestServices;

// An importer that also keeps the node-file path found for its trial.
class NodeFileImporter : public TestImporter {
 public:
  using TestImporter::TestImporter;
  // The inherited Clone would build a plain TestImporter, so a copy would lose node_file and the
  // overrides here.
  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<NodeFileImporter>(*this);
  }
  bool MustBePlaceholder() const override { return true; }
  std::string GetNodeFilePath() const override { return node_file; }
  void SetNodeFilePath(const std::string& name) override { node_file = name; }
  std::string node_file;
};

// Answers database questions from two maps and logs each question in `asked` before looking it up,
// so a test can also see the questions that got no answer.
class FakeControl : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override {
    asked.push_back(node_file + "|" + section + "|" + field);
    // The lookup key is section and field joined by "|", such as "TRIAL_INFO|DESCRIPTION". The
    // node file is not part of it, so a wrong path still gets an answer and shows up only in
    // `asked`.
    auto it = fields.find(section + "|" + field);
    if (it == fields.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> EnumDiscreteDataFromPath(const std::string& node_file,
                                                      const std::string& data,
                                                      const std::string& section) override {
    asked.push_back("enum " + node_file + "|" + data + "|" + section);
    // Names are found by section alone; the file and the data argument are merely logged.
    auto it = names.find(section);
    if (it == names.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> fields;
  std::map<std::string, std::string> names;  // by section
  std::vector<std::string> asked;
};

// A data object whose editing answers a chosen result.
class EditedData : public TestData {
 public:
  explicit EditedData(int result) : result_(result) {}
  // The two integers carry pointers: the folder being edited and the caller's selection list. They
  // are stored as they come, so a test can compare addresses.
  int Edit(intptr_t first, intptr_t second) override {
    edited_with = reinterpret_cast<VTreeNode*>(first);
    list = reinterpret_cast<std::vector<VData*>*>(second);
    return result_;
  }
  VTreeNode* edited_with = nullptr;
  std::vector<VData*>* list = nullptr;

 private:
  int result_;
};

// Stands in for the program around the tree. Its answers (`graph`, `edit_result`, `choice`) must
// be set before the command runs, and its recordings add up over a whole test unless they are
// cleared.
class FakeHost : public ITreeCommandHost {
 public:
  bool ActiveReportHasGraph() const override { return graph; }
  void UpdateActiveReportTextFields() override { ++text_field_updates; }
  VRef<VData> CreateMuscleObject(uint32_t kind) override {
    made_kinds.push_back(kind);
    // Holding a second reference keeps the object readable after the folder code has rejected and
    // dropped it. It also counts as a live object until it is released or replaced by the next
    // creation.
    last_made = MakeRef<EditedData>(edit_result);
    return last_made;
  }
  VRef<VData> CreateSubjectMeasurement(const std::string& name, double value) override {
    measurements.emplace_back(name, value);
    // The returned object ignores the name and value asked for, so a right name in the folder
    // afterwards proves that the caller set it.
    return MakeRef<TestData>("unnamed", 0);
  }
  VTreeNode* ChooseParentSegment(const std::string& title,
                                 const std::vector<VTreeNode*>& offered) override {
    chooser_title = title;
    candidates = offered;
    // The choice is returned even when it is not among the offered folders, which lets a test
    // check that the caller refuses it.
    return choice;
  }

  bool graph = false;
  int text_field_updates = 0;
  int edit_result = 0;
  std::vector<uint32_t> made_kinds;
  VRef<EditedData> last_made;
  std::vector<std::pair<std::string, double>> measurements;
  std::string chooser_title;
  std::vector<VTreeNode*> candidates;
  VTreeNode* choice = nullptr;
};

// Records the codes and replacement pointers a data object sends its observers and dependents.
class Watcher : public VObservationNode {
 public:
  int Update(int code, VHint* hint) override {
    codes.push_back(code);
    // Hints of another kind leave the pointer alone, so it holds the replacement from the latest
    // hint that carried one.
    if (auto* pointer = dynamic_cast<VHintPointer*>(hint)) replaced_by = pointer->GetPointer();
    return 0;
  }
  std::vector<int> codes;
  void* replaced_by = nullptr;
};

// Shared setup and tree-building helpers. Trees belong in the test body as locals: they are gone
// by TearDown, while the fixture's own members are still alive then.
class TreeNodeCommandsTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The counter is static and shared by all tests in the process, so leaks are measured against
    // its value at the start instead of against zero.
    live_before_ = TestData::Live();
  }
  void TearDown() override {
    EXPECT_EQ(TestData::Live(), live_before_) << "data objects outlived their folders";
    Fixture::TearDown();
  }

  // A folder added under the parent with a unique key.
  static VTreeNode* Add(VTreeNode& parent, uint32_t type, const std::string& name = {}) {
    // The local reference ends with this function and the parent's hold keeps the folder alive.
    // The returned raw pointer is good only while something in the tree, or the test, still owns
    // the folder.
    VRef<VTreeNode> folder =
        name.empty() ? MakeRef<VTreeNode>(type) : MakeRef<VTreeNode>(name, type);
    parent.AddChild(folder.get(), true);
    return folder.get();
  }
  static VData* AddData(VTreeNode& folder, const std::string& name, double value = 0) {
    VRef<TestData> data = MakeRef<TestData>(name, value);
    // As with folders, the folder's reference is what keeps the object alive once this function
    // returns. A test that needs the object after its removal must take its own VRef.
    folder.AddData(data.get());
    return data.get();
  }
  static std::vector<std::string> Names(const VTreeNode& folder) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < folder.GetChildCount(); ++i)
      names.push_back(folder.GetChild(i)->GetDisplayName());
    return names;
  }
  static std::vector<std::string> DataNames(const VTreeNode& folder) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < folder.GetDataCount(); ++i)
      names.push_back(folder.GetData(i)->GetDisplayName());
    return names;
  }
  // The menu's items as "id text" lines, "-" for a separator, with "(grey)", "(check)" and
  // "(default)" marks.
  static std::vector<std::string> Items(const plat::menu::Menu& menu) {
    std::vector<std::string> items;
    for (int i = 0; i < menu.count(); ++i) {
      const plat::menu::MenuItem* item = menu.item_at(i);
      // Separators are handled first, so no id or text is printed for them.
      if (item->is_separator()) {
        items.push_back("-");
        continue;
      }
      std::string line = std::to_string(item->id) + " " + item->text;
      // The marks are appended in a fixed order, so an item that is both grey and checked reads
      // "(grey) (check)". The expected lists must follow that order.
      if (item->flags & plat::menu::kGrayed) line += " (grey)";
      if (item->flags & plat::menu::kChecked) line += " (check)";
      if (item->flags & plat::menu::kDefault) line += " (default)";
      items.push_back(line);
    }
    return items;
  }

  // Members are destroyed in reverse order, so each scoped holder goes before the fake it refers
  // to. Keep every fake declared above its holder.
  TestServices services;
  ScopedDataModelServices scoped_services{services};
  FakeHost host;
  ScopedTreeCommandHost scoped_host{host};
  int live_before_ = 0;
};

// ---------------------------------------------------------------- marks and swaps

TEST_F(TreeNodeCommandsTest, MarkNode_KeepsAtMostOneTrialMarkedAndTogglesOff) {
  VDataSource source;
  source.SetRootName("Report");
  VTreeNode& root = *source.GetRoot();
  VTreeNode* a = Add(root, et::kFile, "A");
  VTreeNode* b = Add(root, et::kFile, "B");

  // Marking B after A must unmark A: the numbers go from 1 and 0 to 0 and 1, and one path stays in
  // the source's list.
  a->MarkCurrentTrial();
  b->MarkCurrentTrial();
  EXPECT_EQ(a->GetMarkNumber(), 0);
  EXPECT_EQ(b->GetMarkNumber(), 1);
  ASSERT_EQ(source.GetMarkedTrialCount(), 1);
  EXPECT_EQ(source.GetMarkedTrialPath(0), b->GetPath(true, 0)) << b->GetPath(true, 0);
  EXPECT_EQ(source.FindData(source.GetMarkedTrialPath(0)), b) << "the stored key path resolves";

  // Marking the trial that is already marked clears it, both on the folder and in the source's
  // list.
  b->MarkCurrentTrial();
  EXPECT_EQ(b->GetMarkNumber(), 0);
  EXPECT_EQ(source.GetMarkedTrialCount(), 0);
}

TEST_F(TreeNodeCommandsTest, SwapTrials_ExchangesPlacesKeysAndDatabaseFieldsNotNames) {
  VDataSource source;
  VTreeNode& root = *source.GetRoot();
  VTreeNode* a = Add(root, et::kFile, "A");
  VTreeNode* b = Add(root, et::kFile, "B");
  VTreeNode* angles = Add(*a, et::kAngles);
  a->SetDescriptionText("first");
  a->SetDatabaseInfo("S1", "D1");
  b->SetDescriptionText("second");
  // The keys are copied before the swap, because afterwards each trial answers with the other's
  // key.
  const std::string key_a = a->GetKey(), key_b = b->GetKey();

  EXPECT_TRUE(angles->SwapTrials(b)) << "asked of a folder inside the trial";
  EXPECT_EQ(Names(root), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(a->GetKey(), key_b);
  EXPECT_EQ(b->GetKey(), key_a);
  // Description and database fields stay with the place in the tree, not with the trial. A, which
  // had "first", now shows "second", and B takes over S1 and D1.
  EXPECT_EQ(a->GetDescriptionText(), "second");
  EXPECT_EQ(b->GetDatabaseSection(), "S1");
  EXPECT_EQ(b->GetDatabaseAttribute(), "D1");
  EXPECT_EQ(a->GetChild(0), angles) << "contents stay with their trial";

  // A swap needs a trial on both sides. Asking in both directions covers the check on the folder
  // itself and the one on the argument, and the order must stay B, A.
  VTreeNode* subject = Add(root, et::kSubjectData);
  EXPECT_FALSE(a->SwapTrials(subject));
  EXPECT_FALSE(subject->SwapTrials(a));
  EXPECT_EQ(Names(root)[0], "B");
}

// ---------------------------------------------------------------- templates

TEST_F(TreeNodeCommandsTest, Placeholders_SetMarksSubtreeClearWalksUpMuscleSetsIgnore) {
  VDataSource source;
  VTreeNode& root = *source.GetRoot();
  VTreeNode* trial = Add(root, et::kFile);
  VTreeNode* angles = Add(*trial, et::kAngles);
  VTreeNode* muscles = Add(*trial, et::kMuscleSet);

  // The call is made on the trial, yet the Angles folder below it is marked too, while the muscle
  // set is passed over.
  trial->SetPlaceholder(1, false);
  EXPECT_TRUE(angles->IsPlaceholder());
  EXPECT_FALSE(muscles->IsPlaceholder()) << "a muscle set is never a placeholder";
  // With true the answer covers the folders below as well. The root was not marked itself, so it
  // answers yes with true and no with false.
  EXPECT_TRUE(root.IsPlaceholder(true));
  EXPECT_FALSE(root.IsPlaceholder(false));

  // Clearing works upwards: a trial with one filled folder no longer counts as an empty slot, so
  // its mark goes along with the child's.
  angles->SetPlaceholder(0, false);
  EXPECT_FALSE(angles->IsPlaceholder());
  EXPECT_FALSE(trial->IsPlaceholder()) << "clearing a folder clears its ancestors";
}

TEST_F(TreeNodeCommandsTest, TemplateNames_ShowGenericNamesAndRestoreThem) {
  VDataSource source;
  VTreeNode& root = *source.GetRoot();
  Add(root, et::kFile, "walk01");
  VTreeNode* second = Add(root, et::kFile, "walk02");
  VTreeNode* angles = Add(*second, et::kAngles, "My Angles");
  VTreeNode* plain = Add(root, et::kFile, "static");
  // The other two trials stay unmarked, so they show that generic names go to placeholders alone.
  second->SetPlaceholder(1, true);

  root.ShowTemplateNames();
  // The number counts trials by position, including those that are not placeholders: walk01 is the
  // first trial, so walk02 becomes "File 2". The Angles folder is the first of its type in its
  // trial and gets 1.
  EXPECT_EQ(second->GetDisplayName(), "File 2");
  EXPECT_EQ(angles->GetDisplayName(), "Angles 1");
  EXPECT_EQ(plain->GetDisplayName(), "static");
  root.RestoreDisplayNames();
  EXPECT_EQ(second->GetDisplayName(), "walk02");
  EXPECT_EQ(angles->GetDisplayName(), "My Angles");
  // Restoring also empties the saved name, so no stale name is left behind on the folder.
  EXPECT_FALSE(second->GetSavedName().has_value());
}

TEST_F(TreeNodeCommandsTest, ApplyToTemplate_FillsInOrderAndLogsWhatDidNotMatch) {
  // The source: one trial with two Angles folders and an importer.
  VDataSource from;
  from.SetRootName("Imported");
  // The order of the folders matters here, since the template is filled by type and position: Left
  // Angles goes to the first Angles slot and Right Angles to the second.
  VTreeNode* walk = Add(*from.GetRoot(), et::kFile, "walk01");
  walk->SetFileInterface(std::make_unique<TestImporter>("/trials/walk01.c3d"));
  VTreeNode* left = Add(*walk, et::kAngles, "Left Angles");
  VTreeNode* right = Add(*walk, et::kAngles, "Right Angles");
  VData* knee = AddData(*left, "LKnee");
  AddData(*right, "RKnee");
  AddData(*right, "RHip");
  left->SetDescriptionText("left side");

  // The template: two placeholder trials, the first with two Angles folders.
  VDataSource report;
  report.SetRootName("Template");
  VTreeNode& root = *report.GetRoot();
  VTreeNode* first = Add(root, et::kFile, "File 1");
  VTreeNode* angles1 = Add(*first, et::kAngles);
  VTreeNode* angles2 = Add(*first, et::kAngles);
  VTreeNode* second = Add(root, et::kFile, "File 2");
  // The mark is set once the template tree is complete, because it reaches only folders that exist
  // at that moment.
  root.SetPlaceholder(1, true);

  std::string log;
  // True means that something was filled, not that the template is complete: the second trial
  // stays open and the call still succeeds.
  EXPECT_TRUE(root.ApplyToTemplate(from.GetRoot(), log));
  EXPECT_EQ(first->GetDisplayName(), "walk01");
  EXPECT_EQ(first->GetDescriptionText(), "File 1") << "a trial keeps its old name as description";
  ASSERT_NE(first->GetFileInterface(), nullptr);
  EXPECT_EQ(first->GetFileInterface()->GetPath(), "/trials/walk01.c3d");
  EXPECT_EQ(angles1->GetDisplayName(), "Left Angles");
  EXPECT_EQ(angles1->GetDescriptionText(), "left side");
  // The pointer comparison shows that both trees hold the same object, so a change to its value is
  // visible in either.
  EXPECT_TRUE(angles1->HoldsData(knee)) << "shared, not copied";
  EXPECT_EQ(angles2->GetDisplayName(), "Right Angles");
  EXPECT_EQ(angles2->GetDataCount(), 2);
  EXPECT_FALSE(first->IsPlaceholder(true));
  EXPECT_TRUE(second->IsPlaceholder()) << "nothing left to fill the second trial";

  // The log follows the walk: a folder is matched, then its data is added, then the next folder is
  // taken. Both slots appear as "Angles" because the lines use the names the template had before
  // filling, and each line ends in "\r\n".
  const std::string expected =
      "Applying data from subtree of node Imported to that of node Template\r\n"
      "Matching node walk01 to node File 1\r\n"
      "Matching node Left Angles to node Angles\r\n"
      "Added 1 data objects to Angles\r\n"
      "Matching node Right Angles to node Angles\r\n"
      "Added 2 data objects to Angles\r\n"
      "Cannot match node File 2 to source data\r\n"
      "Finished adding data - still place holders in node Template\r\n";
  EXPECT_EQ(log, expected);
}

TEST_F(TreeNodeCommandsTest, ApplyToTemplate_WithoutPlaceholdersOrMatchesAnswersFalse) {
  VDataSource from;
  from.SetRootName("Imported");
  Add(*from.GetRoot(), et::kFile, "walk01");
  VDataSource report;
  VTreeNode* trial = Add(*report.GetRoot(), et::kFile, "File 1");

  std::string log;
  // No folder here is a placeholder, so the call gives up before any matching and the log holds
  // just the reason.
  EXPECT_FALSE(trial->ApplyToTemplate(from.GetRoot(), log));
  EXPECT_EQ(log, "Failed to add data to template because\nnode File 1 has no placeholders!\r\n");

  // Now there is a slot to fill, but walk01 has no Forces folder. The search runs and logs the
  // missing match, and the answer is still false because nothing was filled.
  VTreeNode* forces = Add(*trial, et::kForces);
  forces->SetPlaceholder(1, false);
  // The log is emptied by hand so that the searches below cannot find text from the first attempt.
  log.clear();
  EXPECT_FALSE(trial->ApplyToTemplate(from.GetRoot(), log));
  EXPECT_NE(log.find("Cannot match node Forces to source data\r\n"), std::string::npos);
  EXPECT_NE(log.find("Failed to match any data in souce node Imported\nto destination node File 1"),
            std::string::npos);
}

// ---------------------------------------------------------------- merging

TEST_F(TreeNodeCommandsTest, MergeNode_AddsMissingReplacesSameNamedAndMovesNewFolders) {
  VDataSource report;
  services.active = &report;
  VTreeNode& root = *report.GetRoot();
  VTreeNode* trial = Add(root, et::kFile, "walk01");
  VTreeNode* angles = Add(*trial, et::kAngles, "Angles");
  // The extra reference keeps the old object alive after the merge has taken it out of the folder.
  // Its address is still compared and the watchers still have to detach from it.
  VRef<VData> old_knee(AddData(*angles, "LKnee", 1));
  AddData(*angles, "LHip", 1);
  Watcher view, derived;
  // One watcher observes and the other depends, since the two kinds of link receive different
  // codes: the first is 44 for the observer and 47 for the dependent.
  view.Observe(old_knee.get());
  derived.DependOn(old_knee.get());

  VDataSource imported;
  VTreeNode* incoming = Add(*imported.GetRoot(), et::kFile, "walk01");
  VTreeNode* incoming_angles = Add(*incoming, et::kAngles, "Angles");
  // The name differs from "LKnee" in case only, so this object must replace the old one instead of
  // joining it.
  VData* new_knee = AddData(*incoming_angles, "lknee", 2);
  AddData(*incoming_angles, "LAnkle", 2);
  VTreeNode* forces = Add(*incoming, et::kForces, "Forces");
  // Building the tree may already have set the flag. Clearing it here means that the 1 found later
  // comes from the merge.
  report.SetModified(0);

  root.MergeNode(incoming, false);
  // The replaced object is removed and its successor goes to the end, so LHip moves to the front.
  // Then comes LAnkle, which had no namesake.
  EXPECT_EQ(DataNames(*angles), (std::vector<std::string>{"LHip", "lknee", "LAnkle"}));
  EXPECT_FALSE(angles->HoldsData(old_knee.get()));
  ASSERT_FALSE(view.codes.empty());
  EXPECT_EQ(view.codes.front(), 44);
  ASSERT_FALSE(derived.codes.empty());
  EXPECT_EQ(derived.codes.front(), 47);
  // The hint hands observers the new object's address, which is how a view can switch over to it.
  EXPECT_EQ(view.replaced_by, new_knee);
  EXPECT_EQ(forces->GetParent(), trial) << "a folder the match lacks moves over";
  EXPECT_EQ(imported.GetRoot()->GetChildCount(), 0) << "the incoming trial is gone";
  EXPECT_EQ(report.GetModified(), 1);
  // The watchers detach while old_knee still holds the object.
  view.StopObserving(old_knee.get());
  derived.StopDependingOn(old_knee.get());
}

TEST_F(TreeNodeCommandsTest, MergeNode_AddsUnmatchedFolderAndHonoursRootOnly) {
  VDataSource report;
  VTreeNode& root = *report.GetRoot();
  Add(root, et::kFile, "walk01");
  VDataSource imported;
  VTreeNode* incoming = Add(*imported.GetRoot(), et::kFile, "walk02");

  // The incoming trial hangs under the other source's root, so it is not a root itself and the
  // call leaves both trees as they were.
  root.MergeNode(incoming, true);
  EXPECT_EQ(root.GetChildCount(), 1) << "root-only skips a folder that has a parent";
  root.MergeNode(incoming, false);
  // No trial here is called walk02, so the folder itself moves over and keeps its identity; the
  // next check sees the root as its new parent.
  EXPECT_EQ(Names(root), (std::vector<std::string>{"walk01", "walk02"}));
  EXPECT_EQ(incoming->GetParent(), &root);

  // Merging a folder into its own subtree changes nothing rather than looping the tree.
  VTreeNode* angles = Add(*incoming, et::kAngles);
  angles->MergeNode(incoming, false);
  EXPECT_EQ(incoming->GetParent(), &root);
  EXPECT_EQ(angles->GetChildCount(), 0);
}

// ---------------------------------------------------------------- node files and the database

TEST_F(TreeNodeCommandsTest, FindNodeFile_TakesTheOnlyMatchOrAsksForEach) {
  plat::testkit::TempDir dir;
  // The candidates carry the trial file's base name, then a part between dots, then "tnf". walk01
  // has one and run has two, while run2.x.tnf only shares the first letters with run and must not
  // be offered.
  dir.write_file("walk01.c3d", "");
  dir.write_file("walk01.A.tnf", "");
  dir.write_file("run.c3d", "");
  dir.write_file("run.1.tnf", "");
  dir.write_file("run.2.tnf", "");
  dir.write_file("run2.x.tnf", "");

  VDataSource source;
  VTreeNode* walk = Add(*source.GetRoot(), et::kFile, "walk01");
  auto walk_importer = std::make_unique<NodeFileImporter>(dir.file("walk01.c3d"));
  // The folder takes ownership of the importer below, so this raw pointer is kept to look inside
  // it. It stays valid as long as the folder keeps that importer.
  NodeFileImporter* held = walk_importer.get();
  walk->SetFileInterface(std::move(walk_importer));
  VTreeNode* angles = Add(*walk, et::kAngles);
  // A single candidate is taken without a question, so no prompt is queued here, and the result is
  // also stored in the trial's importer.
  EXPECT_EQ(angles->FindNodeFile(), dir.file("walk01.A.tnf")) << "asked through the trial";
  EXPECT_EQ(held->node_file, dir.file("walk01.A.tnf"));

  VTreeNode* run = Add(*source.GetRoot(), et::kFile, "run");
  run->SetFileInterface(std::make_unique<NodeFileImporter>(dir.file("run.c3d")));
  // The questions come in file order, one for each candidate, until one is accepted: No to run.1
  // leads to run.2, which gets Yes.
  prompts()
      .expect_message_box(ids::kNodeFileConfirm)
      .with_text("run.1.tnf")
      .answer(plat::prompt::kAnswerNo);
  prompts()
      .expect_message_box(ids::kNodeFileConfirm)
      .with_text("run.2.tnf")
      .answer(plat::prompt::kAnswerYes);
  EXPECT_EQ(run->FindNodeFile(), dir.file("run.2.tnf"));
  // No prompt is queued for this call, so the answer has to come from the path already kept by the
  // importer.
  EXPECT_EQ(run->FindNodeFile(), dir.file("run.2.tnf")) << "kept, not asked again";

  VTreeNode* other = Add(*source.GetRoot(), et::kFile, "other");
  // This folder is called "other" but its importer points at run.c3d, and the two questions show
  // that the search goes by the importer's path and not by the folder's name.
  other->SetFileInterface(std::make_unique<NodeFileImporter>(dir.file("run.c3d")));
  prompts().expect_message_box(ids::kNodeFileConfirm);
  prompts().expect_message_box(ids::kNodeFileConfirm);
  EXPECT_EQ(other->FindNodeFile(), "");
  // Both queued prompts are used up by the first call, and the empty result alone could not tell a
  // finished search from one not yet made.
  EXPECT_EQ(other->FindNodeFile(), "") << "the flag stops a second search";
  // The root lies in no trial, so there is no importer to start from and the answer is empty.
  EXPECT_EQ(source.GetRoot()->FindNodeFile(), "");
}

TEST_F(TreeNodeCommandsTest, AssignDatabaseInfo_FetchesDescriptionsAndSubjectMeasurements) {
  plat::testkit::TempDir dir;
  dir.write_file("walk01.c3d", "");
  dir.write_file("walk01.T.tnf", "");
  FakeControl control;
  ScopedDataManagementControl scoped_control(control);
  control.fields["TRIAL_INFO|DESCRIPTION"] = "barefoot walk";
  control.fields["SUBJECT_MEASUREMENTS Jo|$Height"] = "1.82";
  // This text does not parse as a number, which exercises the fallback to 0.
  control.fields["SUBJECT_MEASUREMENTS Jo|$Mass"] = "heavy";
  // The list is separated by semicolons and the "$" is a prefix that is cut off before names are
  // compared or used: "$Known" meets the existing "Known" and is left out, while "$Height" becomes
  // Height.
  control.names["SUBJECT_MEASUREMENTS Jo"] = "$Height;Label;$%Hidden;$Mass;$Known";

  VDataSource source;
  VTreeNode* trial = Add(*source.GetRoot(), et::kFile, "walk01");
  trial->SetFileInterface(std::make_unique<NodeFileImporter>(dir.file("walk01.c3d")));
  VTreeNode* subject = Add(*trial, et::kSubjectData, "Jo");
  VTreeNode* parameters = Add(*subject, et::kSubjectParameters);
  AddData(*parameters, "Known");
  // The second subject starts without a parameters folder, and the control knows no names for it.
  // The folder is created all the same and stays empty.
  VTreeNode* other_subject = Add(*trial, et::kSubjectData, "Al");

  trial->AssignDatabaseInfo("/sessions/s1.tnf");
  EXPECT_EQ(trial->GetDatabaseSection(), "TRIAL_INFO");
  EXPECT_EQ(trial->GetDatabaseAttribute(), "DESCRIPTION");
  EXPECT_EQ(trial->GetDescriptionText(), "barefoot walk");
  ASSERT_EQ(other_subject->GetChildCount(), 1);
  EXPECT_EQ(other_subject->GetChild(0)->GetElementType(), et::kSubjectParameters);
  EXPECT_EQ(other_subject->GetChild(0)->GetDisplayName(), "Subject Parameters");
  EXPECT_EQ(subject->GetChildCount(), 1) << "an existing Subject Parameters folder is kept";

  using Measurement = std::pair<std::string, double>;
  // The host sees just two creations out of five listed names, in list order. Height carries the
  // parsed 1.82 and Mass the fallback.
  EXPECT_EQ(host.measurements, (std::vector<Measurement>{{"Height", 1.82}, {"Mass", 0.0}}))
      << "a value that does not read is 0; names without \"$\", with \"%\" or known are skipped";
  // The question is searched for among all those asked, so the check does not depend on how many
  // others were put or in which order.
  EXPECT_NE(std::find(control.asked.begin(), control.asked.end(),
                      "enum /sessions/s1.tnf|SESSION|SUBJECT_MEASUREMENTS Jo"),
            control.asked.end());
  // The fake host names its objects "unnamed", so these names show that the folder code sets them
  // after creation. New measurements follow the existing one.
  EXPECT_EQ(DataNames(*parameters), (std::vector<std::string>{"Known", "Height", "Mass"}));
}

TEST_F(TreeNodeCommandsTest, RefreshDescription_KeepsTheDescriptionWithoutControlOrAnswer) {
  plat::testkit::TempDir dir;
  dir.write_file("walk01.c3d", "");
  dir.write_file("walk01.T.tnf", "");
  VDataSource source;
  VTreeNode* trial = Add(*source.GetRoot(), et::kFile, "walk01");
  trial->SetFileInterface(std::make_unique<NodeFileImporter>(dir.file("walk01.c3d")));
  trial->SetDescriptionText("typed by hand");

  // No control is installed yet, so nothing can be asked. The section and the attribute are stored
  // nevertheless, and the refresh below uses them.
  trial->SetDescriptions("TRIAL_INFO", "DESCRIPTION");
  EXPECT_EQ(trial->GetDescriptionText(), "typed by hand") << "no control";

  FakeControl control;
  ScopedDataManagementControl scoped_control(control);
  // This call takes no arguments: it repeats the stored question. The control's maps are empty, so
  // it answers with no value, and that must not wipe the typed text.
  trial->RefreshDescriptionFromDatabase();
  EXPECT_EQ(trial->GetDescriptionText(), "typed by hand") << "the control answered no text";
  // The count of one confirms that the earlier call, made without a control, is not repeated
  // later.
  ASSERT_EQ(control.asked.size(), 1u);
  EXPECT_EQ(control.asked[0], dir.file("walk01.T.tnf") + "|TRIAL_INFO|DESCRIPTION");
}

TEST_F(TreeNodeCommandsTest, CollectImportedTrialNames_ListsTrialsFilledIntoATemplate) {
  VDataSource from;
  VTreeNode* walk = Add(*from.GetRoot(), et::kFile, "walk01");
  walk->SetFileInterface(std::make_unique<NodeFileImporter>("walk01.c3d"));
  VDataSource report;
  VTreeNode& root = *report.GetRoot();
  Add(root, et::kFile, "File 1");
  Add(root, et::kFile, "File 2");
  // Both trials become slots, but the source offers a single trial, so one is filled and one stays
  // open.
  root.SetPlaceholder(1, true);
  std::string log;
  ASSERT_TRUE(root.ApplyToTemplate(from.GetRoot(), log));

  std::string text;
  // The filled trial is listed under its new name, since filling replaced "File 1" with walk01 and
  // brought the importer along.
  EXPECT_TRUE(root.CollectImportedTrialNames(text));
  EXPECT_EQ(text, "walk01\r\n") << "the unfilled placeholder has no importer";
}

// ---------------------------------------------------------------- menus

TEST_F(TreeNodeCommandsTest, ContextMenu_OfATrialInTheAuthoringProgram) {
  VDataSource report;
  report.SetRootName("Report");
  services.active = &report;
  VTreeNode* trial = Add(*report.GetRoot(), et::kFile, "walk01");
  // The inner Add returns the Events folder and the outer one puts a context in it. Without that
  // context "Display Contexts" would be grey instead of the default item.
  Add(*Add(*trial, et::kEvents), et::kContext, "Left");
  // The mark puts the check on "Mark Node", and it must be set before the menu is built because
  // the state is read at that time.
  trial->MarkCurrentTrial();
  // With no graph in the active report there is nothing to add variables to, so the last item is
  // present but grey.
  host.graph = false;

  plat::menu::Menu menu;
  trial->BuildContextMenu(menu);
  // The whole list is compared, so order, separators and marks are all fixed here. A new menu item
  // has to be entered at its exact place.
  EXPECT_EQ(
      Items(menu),
      (std::vector<std::string>{
          "33178 Edit Description", "33179 Insert Name in Text", "-", "32857 Send To Excel", "-",
          "33115 Add Context", "33195 Display Contexts (default)", "33393 Average Within Trial...",
          "-", "33274 Mark Node (check)", "33352 Reposition marked", "33351 Swap with marked", "-",
          "33140 Add walk01 variables to Graphs (grey)"}));
}

TEST_F(TreeNodeCommandsTest, ContextMenu_ViewerTemplateAndFolderKinds) {
  VDataSource report;
  // The template belongs to the active report, while the trial below lives in a second source.
  // That difference is what makes "Apply to Template" appear for the trial.
  services.active = &report;
  VTreeNode* placeholder = Add(*report.GetRoot(), et::kFile, "File 1");
  placeholder->SetPlaceholder(1, true);
  VDataSource other;
  VTreeNode* trial = Add(*other.GetRoot(), et::kFile, "walk01");
  VTreeNode* analysis = Add(*trial, et::kAnalysis);
  host.graph = true;

  // The viewer flag is read while a menu is built, so it is set before this menu and cleared again
  // before the others.
  services.viewer = true;
  plat::menu::Menu viewer_menu;
  trial->BuildContextMenu(viewer_menu);
  EXPECT_EQ(Items(viewer_menu),
            (std::vector<std::string>{"32860 Apply to Template", "-", "33274 Mark Node", "-",
                                      "33140 Add walk01 variables to Graphs"}));

  services.viewer = false;
  plat::menu::Menu analysis_menu;
  analysis->BuildContextMenu(analysis_menu);
  // The analysis folder gets two items of its own kind, and it shares the template item with its
  // trial because it also lies outside the active report.
  EXPECT_EQ(Items(analysis_menu),
            (std::vector<std::string>{"33136 Generate Params", "33137 Properties", "-",
                                      "32860 Apply to Template"}));

  // A folder inside the report itself is never offered for its own template; an empty Events
  // folder greys "Display Contexts".
  plat::menu::Menu events_menu;
  Add(*placeholder, et::kEvents)->BuildContextMenu(events_menu);
  EXPECT_EQ(Items(events_menu),
            (std::vector<std::string>{"33115 Add Context", "33195 Display Contexts (grey)",
                                      "33393 Average Within Trial..."}));
  VTreeNode* calculated = Add(*trial, et::kCalculated);
  plat::menu::Menu script_menu;
  // The new folder sits below a Calculated one, so it gets the script items. The pop-up carries no
  // command of its own and shows up with id 0.
  Add(*calculated, et::kSegments)->BuildContextMenu(script_menu);
  // The script pop-up ("Add" of the calculated data) comes first.
  EXPECT_EQ(Items(script_menu),
            (std::vector<std::string>{"0 Add", "-", "33304 Export Script", "-",
                                      "33305 Import Script", "-", "32860 Apply to Template"}));
}

// ---------------------------------------------------------------- subject data

TEST_F(TreeNodeCommandsTest, CreateMuscleData_KeepsWhatTheEditorAccepted) {
  VDataSource source;
  VTreeNode* subject = Add(*Add(*source.GetRoot(), et::kFile), et::kSubjectData);
  VTreeNode* muscles = Add(*subject, et::kMuscleSet);
  std::vector<VData*> selection;

  // The two kinds read the editor's result in opposite ways: 1 keeps a muscle but drops a wrap
  // object, and 0 keeps a wrap object but drops a muscle. All four pairings follow.
  host.edit_result = 1;
  VRef<VData> muscle = muscles->CreateMuscleData(selection, et::kMuscles);
  EXPECT_TRUE(muscle);
  // The editor gets the subject, not the muscle folder the command was called on, and the caller's
  // own selection list by address.
  EXPECT_EQ(host.last_made->edited_with, subject);
  EXPECT_EQ(host.last_made->list, &selection);
  EXPECT_FALSE(muscles->CreateMuscleData(selection, et::kWrapObjects)) << "wrap answered 1";
  host.edit_result = 0;
  EXPECT_TRUE(muscles->CreateMuscleData(selection, et::kWrapObjects));
  EXPECT_FALSE(muscles->CreateMuscleData(selection, et::kMuscles)) << "no editor left open";
  // The count is taken first because an empty result alone would not show whether an object was
  // made and then thrown away.
  const size_t made = host.made_kinds.size();
  EXPECT_FALSE(muscles->CreateMuscleData(selection, et::kSegments));
  EXPECT_FALSE(source.GetRoot()->CreateMuscleData(selection, et::kMuscles)) << "no subject";
  EXPECT_EQ(host.made_kinds.size(), made) << "nothing is made for other kinds";
  // The host outlives the test body, so its last reference must be released here, or the live
  // count checked in TearDown would be one too high.
  host.last_made = nullptr;
}

TEST_F(TreeNodeCommandsTest, CalcTemporalParameters_RunsWhenForcedOrAskedFor) {
  VDataSource report;
  services.active = &report;
  VTreeNode* trial = Add(*report.GetRoot(), et::kFile, "walk01");
  VTreeNode* angles = Add(*trial, et::kAngles);
  // The preferences are one instance shared by the whole process, so the value is set explicitly
  // at the start and put back to 0 at the end.
  VPreferences::Instance().autogenerate_temporal_params = 0;

  // Neither the first argument nor the preference asks for a run here, so the count stays at 0.
  // Forcing it in the next call raises the count to 1 although the preference is still off.
  angles->CalcTemporalParameters(false, true);
  EXPECT_EQ(host.text_field_updates, 0);
  angles->CalcTemporalParameters(true, true);
  EXPECT_EQ(host.text_field_updates, 1);
  VPreferences::Instance().autogenerate_temporal_params = 1;
  angles->CalcTemporalParameters(false, true);
  // Of these two calls with the preference on, one may update the text fields: the count goes from
  // 1 to 2, not to 3.
  angles->CalcTemporalParameters(false, false);
  EXPECT_EQ(host.text_field_updates, 2);
  // Even a forced call does nothing at the root, as the calculation needs a trial or subject to
  // work on.
  report.GetRoot()->CalcTemporalParameters(true, true);
  EXPECT_EQ(host.text_field_updates, 2) << "no trial or subject: nothing runs";
  VPreferences::Instance().autogenerate_temporal_params = 0;
}

TEST_F(TreeNodeCommandsTest, CollectElementNames_ListsTheFolderAndTheCalculatedSegments) {
  VDataSource source;
  VTreeNode* trial = Add(*source.GetRoot(), et::kFile);
  VTreeNode* subject = Add(*trial, et::kSubjectData);
  VTreeNode* trajectories = Add(*subject, et::kTrajectories);
  Add(*trajectories, et::kOtherData, "Group");
  VData* lasi = AddData(*trajectories, "LASI");
  AddData(*trajectories, "RASI");
  VTreeNode* calculated = Add(*subject, et::kCalculated);
  // The segments lie one folder deeper than the Calculated folder, so the search has to descend to
  // find Pelvis.
  VTreeNode* segments = Add(*Add(*calculated, et::kOtherData), et::kSegments);
  VData* pelvis = AddData(*segments, "Pelvis");

  std::vector<std::string> names;
  // The match is LASI, but the walk goes on after it: RASI and Pelvis are still listed. Subfolder
  // names come before the folder's data, and the calculated segments come last.
  EXPECT_EQ(trajectories->CollectElementNames(et::kSubjectData, et::kTrajectories, "LASI", &names),
            lasi);
  EXPECT_EQ(names, (std::vector<std::string>{"Group", "LASI", "RASI", "Pelvis"}));
  // A null list means that just the object is wanted. The call is made on the trial this time,
  // which shows that the starting folder need not be the trajectories folder.
  EXPECT_EQ(trial->CollectElementNames(et::kSubjectData, et::kTrajectories, "Pelvis", nullptr),
            pelvis);
  EXPECT_EQ(trial->CollectElementNames(et::kSubjectData, et::kTrajectories, "None", nullptr),
            nullptr);
}

TEST_F(TreeNodeCommandsTest, SetAsRootSegment_MovesTheSiblingsBelowIt) {
  VDataSource source;
  VTreeNode* skeleton = Add(*Add(*source.GetRoot(), et::kFile), et::kSkeleton);
  VTreeNode* pelvis = Add(*skeleton, et::kSegment, "Pelvis");
  VTreeNode* thigh = Add(*skeleton, et::kSegment, "Thigh");
  VTreeNode* shank = Add(*thigh, et::kSegment, "Shank");
  VTreeNode* foot = Add(*skeleton, et::kSegment, "Foot");

  // Before the call Pelvis, Thigh and Foot lie side by side. Afterwards Thigh alone is left, and
  // its former siblings follow its own child Shank, the last one first: Foot, then Pelvis.
  thigh->SetAsRootSegment();
  EXPECT_EQ(Names(*skeleton), std::vector<std::string>{"Thigh"});
  EXPECT_EQ(Names(*thigh), (std::vector<std::string>{"Shank", "Foot", "Pelvis"}));
  EXPECT_EQ(pelvis->GetParent(), thigh);
  EXPECT_EQ(foot->GetParent(), thigh);
  EXPECT_EQ(shank->GetParent(), thigh);

  // A nested segment takes its own former branch below it too, without a loop in the tree.
  shank->SetAsRootSegment();
  // Shank was below Thigh, so it has to leave that branch before Thigh can go below it. Pelvis and
  // Foot travel along, still under Thigh.
  EXPECT_EQ(Names(*skeleton), std::vector<std::string>{"Shank"});
  EXPECT_EQ(thigh->GetParent(), shank);
  EXPECT_EQ(pelvis->GetParent(), thigh);
  EXPECT_TRUE(shank->IsAncestorOf(foot));
}

TEST_F(TreeNodeCommandsTest, SetParentSegment_OffersOtherBranchesAndTakesOnlyAnOffer) {
  VDataSource source;
  VTreeNode* skeleton = Add(*Add(*source.GetRoot(), et::kFile), et::kSkeleton);
  VTreeNode* pelvis = Add(*skeleton, et::kSegment, "Pelvis");
  VTreeNode* thigh = Add(*pelvis, et::kSegment, "Thigh");
  VTreeNode* shank = Add(*thigh, et::kSegment, "Shank");
  VTreeNode* arm = Add(*skeleton, et::kSegment, "Arm");

  host.choice = arm;
  thigh->SetParentSegment();
  EXPECT_EQ(host.chooser_title, "Set Parent Segment (Thigh)");
  // The offer leaves out Thigh itself and Shank below it, since either would close a loop. The
  // current parent, Pelvis, is still offered.
  EXPECT_EQ(host.candidates, (std::vector<VTreeNode*>{pelvis, arm}));
  EXPECT_EQ(thigh->GetParent(), arm);
  // The branch moves as a whole: Shank keeps Thigh as its parent.
  EXPECT_EQ(shank->GetParent(), thigh);

  host.choice = shank;  // inside the folder's own branch: refused
  thigh->SetParentSegment();
  EXPECT_EQ(thigh->GetParent(), arm);
  // A null choice is what the host returns when nothing was picked, and the parent stays as it is.
  host.choice = nullptr;
  thigh->SetParentSegment();
  EXPECT_EQ(thigh->GetParent(), arm);
}

// ---------------------------------------------------------------- scripts

TEST_F(TreeNodeCommandsTest, Scripts_ImportPlacesValuesAndExportWritesThemBack) {
  plat::testkit::TempDir dir;
  // The script mixes line ends, extra spaces, an expression with its own parentheses and a byte
  // above 127, so that reading has to cope with each. The line without a number comes before a
  // valid one, to show that reading stops there.
  const std::string script = dir.write_file("model.vxs",
                                            "14 LHJC = (LASI + RASI) / 2\r\n43  Pelvis =  "
                                            "SEG(LHJC)\n5 Caf\xe9 = 1\nno number\n14 After = 1\n");
  VDataSource source;
  VTreeNode* subject = Add(*Add(*source.GetRoot(), et::kFile), et::kSubjectData);

  prompts()
      .expect_file_open()
      .with_filter("Valdrin External Script (*.vxs)|*.vxs||")
      .pick_file(script);
  subject->LoadExternalScript();
  VTreeNode* calculated = subject->FindNodeOfType(et::kCalculated);
  ASSERT_NE(calculated, nullptr);
  EXPECT_EQ(calculated->GetDescriptionText(), "model.vxs");
  // The leading number picks the folder for a line: 14 leads to Trajectories, 43 to Segments and 5
  // to Analysis. The folders are in the order in which the script first needs them.
  EXPECT_EQ(Names(*calculated), (std::vector<std::string>{"Trajectories", "Segments", "Analysis"}));
  VTreeNode* trajectories = calculated->FindNodeOfType(et::kTrajectories);
  ASSERT_EQ(trajectories->GetDataCount(), 1) << "the line without a number ends the script";
  // The cast checks that the imported objects are expression values, since the text after "=" is
  // kept as an expression and not as a computed number.
  auto* lhjc = dynamic_cast<VDataExpressionValue*>(trajectories->GetData(0));
  ASSERT_NE(lhjc, nullptr);
  EXPECT_EQ(lhjc->GetDisplayName(), "LHJC");
  EXPECT_EQ(lhjc->GetExpression(), "(LASI + RASI) / 2");
  auto* pelvis =
      dynamic_cast<VDataExpressionValue*>(calculated->FindNodeOfType(et::kSegments)->GetData(0));
  EXPECT_EQ(pelvis->GetDisplayName(), "Pelvis");
  EXPECT_EQ(pelvis->GetExpression(), "SEG(LHJC)");
  // The single byte E9 in the file is read as a Latin-1 letter and kept as the two UTF-8 bytes C3
  // A9.
  EXPECT_EQ(calculated->FindNodeOfType(et::kAnalysis)->GetData(0)->GetDisplayName(), "Caf\xc3\xa9");

  const std::string exported = dir.file("out.vxs");
  prompts().expect_file_save().pick_file(exported);
  calculated->ExportScript();
  // Binary mode keeps the line ends as they were written, so the comparison below would notice a
  // "\r".
  std::ifstream in(exported, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The export is not a byte copy of the import: spacing is evened out and lines end in a plain
  // "\n". The accented letter returns to its single byte, so the file can be read in again.
  EXPECT_EQ(text.str(), "14 LHJC = (LASI + RASI) / 2\n43 Pelvis = SEG(LHJC)\n5 Caf\xe9 = 1\n");
  // The description follows the file used last, so a successful export replaces the name that the
  // import had set.
  EXPECT_EQ(calculated->GetDescriptionText(), "out.vxs");

  // Cancelled dialogs change nothing; a folder other than a Calculated one exports nothing.
  prompts().expect_file_open();
  // The dialog is expected but given no file, which stands for a cancel. The checks at the end
  // confirm that the description and the three folders survive it.
  subject->LoadExternalScript();
  prompts().expect_file_save();
  calculated->ExportScript();
  // No save dialog is queued for this call, so the command has to return before it asks for a
  // file.
  trajectories->ExportScript();
  EXPECT_EQ(calculated->GetDescriptionText(), "out.vxs");
  EXPECT_EQ(Names(*calculated).size(), 3u);
}

}  // namespace
