/*
 * Tests the folders of a data tree: the order and keys of children, data objects shared between
 * folders, copies, searches and pruning. The tests build small trees from folders and the TestData
 * double, change them through the folders' own calls and read back keys, owners and counts of live
 * objects. Ownership runs through VRef, while calls such as AddChild and AddData take plain
 * pointers, so a test keeps a reference until a folder has taken the object. The fixture compares
 * the number of live data objects before and after a test, which turns a forgotten reference into
 * a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/tests/TreeDoubles.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"

namespace {

using tree_doubles::TestData;
using tree_doubles::TestServices;

// Supplies the doubled services and the leak check. The tests state live counts relative to
// live_before_, so they don't depend on objects that exist elsewhere.
class TreeNodeTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    live_before_ = TestData::Live();
  }
  // The locals of a test body are destroyed before this runs, so their references and trees are
  // already gone. An object still counted here is held by something that should have released it.
  void TearDown() override {
    EXPECT_EQ(TestData::Live(), live_before_) << "data objects outlived their folders";
    Fixture::TearDown();
  }

  // Lists the keys by child index, so one comparison checks both the numbering and the placement
  // of the children.
  static std::vector<std::string> Keys(const VTreeNode& folder) {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < folder.GetChildCount(); ++i)
      keys.push_back(folder.GetChild(i)->GetKey());
    return keys;
  }
  // Makes a folder from its type alone, so its display name comes from the type. The caller has to
  // keep the returned reference, because AddChild is given a plain pointer.
  static VRef<VTreeNode> Folder(uint32_t type) { return MakeRef<VTreeNode>(type); }

  TestServices services;
  // Declared after services because it is constructed from it. Members are destroyed in reverse
  // order, so the scope ends while the double still exists.
  ScopedDataModelServices scoped_services{services};
  int live_before_ = 0;
};

// A key is the folder's type followed by a counter. Counters are handed out per type, starting at
// 1, and a gap is filled before the numbering grows.
TEST_F(TreeNodeTest, UniqueChildren_TakeTheFirstFreeCounterInKeyOrder) {
  VDataSource source;
  VTreeNode& root = *source.GetRoot();
  VRef<VTreeNode> trials[3] = {Folder(1), Folder(1), Folder(1)};
  for (auto& trial : trials) root.AddChild(trial.get(), true);
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"1 1", "1 2", "1 3"}));
  EXPECT_EQ(trials[0]->GetParent(), &root);

  // Removal hands the folder back with its parent cleared and frees counter 2. The newcomer
  // therefore becomes "1 2" and lands at index 1, not at the end.
  VRef<VTreeNode> removed = root.RemoveChild(trials[1].get());
  EXPECT_EQ(removed, trials[1]);
  EXPECT_EQ(removed->GetParent(), nullptr);
  VRef<VTreeNode> newcomer = Folder(1);
  root.AddChild(newcomer.get(), true);
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"1 1", "1 2", "1 3"}));
  EXPECT_EQ(root.GetChild(1), newcomer.get()) << "placed before the trial with counter 3";

  // A type without siblings yet goes to the end; a later one of an earlier type joins its group.
  VRef<VTreeNode> angles = Folder(element_type::kAngles);
  // The angles folder is type 3 and becomes "3 1" at the end. The fourth trial is added after it,
  // yet goes to index 3, in front of it.
  root.AddChild(angles.get(), true);
  VRef<VTreeNode> fourth = Folder(1);
  root.AddChild(fourth.get(), true);
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"1 1", "1 2", "1 3", "1 4", "3 1"}));
  EXPECT_EQ(angles->GetDisplayName(), "Angles") << "named after its type";
}

// Follows one object through two folders. Owners are counted separately from references: the
// test's own reference is not an owner, but it does keep the object alive.
TEST_F(TreeNodeTest, SharedData_LivesUntilItsLastFolderReleasesIt) {
  VDataSource source;
  source.SetRootName("Report");
  VRef<VTreeNode> left = Folder(element_type::kAngles), right = Folder(element_type::kMoments);
  source.GetRoot()->AddChild(left.get(), true);
  source.GetRoot()->AddChild(right.get(), true);
  // The temporary reference ends with this statement, so the pointer must not be followed until it
  // is set again below.
  VData* knee = MakeRef<TestData>("LKneeAngles").get();  // held by nobody: gone again
  EXPECT_EQ(TestData::Live(), live_before_);

  VRef<TestData> held = MakeRef<TestData>("LKneeAngles");
  knee = held.get();
  left->AddData(knee);
  right->AddData(knee);
  // From here on the two folders alone keep the object alive, and the plain pointer is valid as
  // long as one of them does. The object's key is built from its first owner, hence "Moments 1"
  // and not "Angles 1".
  held.reset();
  EXPECT_EQ(knee->GetOwnerCount(), 2);
  EXPECT_EQ(knee->GetParent(), right.get()) << "the most recent owner comes first";
  EXPECT_EQ(knee->GetKey(), "Moments 1");

  // With the most recent owner gone, left moves up to be the parent and the path runs through its
  // key, "3 1". The path starts with "$" even though the root has been named Report.
  EXPECT_TRUE(right->RemoveElement(knee));
  EXPECT_EQ(TestData::Live(), live_before_ + 1);
  EXPECT_EQ(knee->GetParent(), left.get());
  EXPECT_EQ(knee->GetPath(true, 0), "$/3 1/LKneeAngles");

  // This destroys the object, so afterwards the live count is checked and the pointer is left
  // alone.
  EXPECT_TRUE(left->RemoveElement(knee));
  EXPECT_EQ(TestData::Live(), live_before_) << "died with its last folder";
}

// The owner list has to stay in order wherever an entry is taken out. The object is added to a, b
// and c in turn, so the list starts as c, b, a.
TEST_F(TreeNodeTest, Owners_MostRecentFirstWhicheverFolderLetsGo) {
  VDataSource source;
  std::vector<VRef<VTreeNode>> folders;
  for (uint32_t type : {element_type::kAngles, element_type::kMoments, element_type::kPowers}) {
    folders.push_back(Folder(type));
    source.GetRoot()->AddChild(folders.back().get(), true);
  }
  VTreeNode* a = folders[0].get();
  VTreeNode* b = folders[1].get();
  VTreeNode* c = folders[2].get();
  const auto owners = [](const VData& data) {
    std::vector<VTreeNode*> list;
    for (int32_t i = 0; i < data.GetOwnerCount(); ++i) list.push_back(data.GetOwner(i));
    return list;
  };
  // Each row: the folders that release the object in turn, and the owners left after each.
  struct Case {
    std::vector<VTreeNode*> released;
    std::vector<std::vector<VTreeNode*>> left;
  };
  // The first row takes owners from the front of the list, the second from the back, and the third
  // starts in the middle: releasing b from c, b, a leaves c, a.
  const std::vector<Case> cases = {
      {{c, b, a}, {{b, a}, {a}, {}}},
      {{a, b, c}, {{c, b}, {c}, {}}},
      {{b, c, a}, {{c, a}, {a}, {}}},
  };
  for (size_t row = 0; row < cases.size(); ++row) {
    // The test's reference lets the object outlive its last folder, so its empty owner list, null
    // parent and empty path can still be read. Each row starts with a new object.
    VRef<TestData> held = MakeRef<TestData>("LKneeAngles");
    VData* knee = held.get();
    for (VTreeNode* folder : {a, b, c}) folder->AddData(knee);
    ASSERT_EQ(owners(*knee), (std::vector<VTreeNode*>{c, b, a})) << row;
    // With three owners the valid indexes are 0 to 2. An index just outside either end gives null.
    EXPECT_EQ(knee->GetOwner(3), nullptr);
    EXPECT_EQ(knee->GetOwner(-1), nullptr);
    for (size_t step = 0; step < cases[row].released.size(); ++step) {
      EXPECT_TRUE(cases[row].released[step]->RemoveElement(knee)) << row << " " << step;
      EXPECT_EQ(owners(*knee), cases[row].left[step]) << row << " " << step;
      const std::vector<VTreeNode*>& left = cases[row].left[step];
      EXPECT_EQ(knee->GetParent(), left.empty() ? nullptr : left.front()) << row << " " << step;
    }
    EXPECT_EQ(knee->GetPath(false, 0), "");
  }
}

// An observer that still knows the object by a plain pointer takes a reference to it when it
// hears that the object dies: that reference neither keeps the object alive nor deletes it again.
TEST_F(TreeNodeTest, ReferenceTakenToADyingObject_NeitherRevivesNorDeletesIt) {
  // Records what the reference count looks like during destruction. The object is read before the
  // base class handles the code, and the base class gets the code in either case.
  struct Watcher : VObservationNode {
    VData* watched = nullptr;
    int32_t count_seen = 0;
    int Update(int code, VHint* hint) override {
      if (code == VObservationNode::kCodeDestroyed) {
        // This reference is released at the end of the block, while the object is still being
        // destroyed. That release must not look like the last one, or the object would be deleted
        // a second time.
        VRef<VData> late(watched);
        count_seen = watched->GetRefCount();
        EXPECT_TRUE(watched->IsDying());
      }
      return VObservationNode::Update(code, hint);
    }
  } watcher;
  VRef<VTreeNode> folder = Folder(element_type::kAngles);
  VRef<TestData> data = MakeRef<TestData>("LKneeAngles");
  folder->AddData(data.get());
  watcher.watched = data.get();
  watcher.Observe(data.get());
  // The folder now holds the last reference, so resetting the folder below is what destroys the
  // object and notifies the watcher.
  data.reset();
  EXPECT_EQ(TestData::Live(), live_before_ + 1);
  folder.reset();
  EXPECT_EQ(TestData::Live(), live_before_);
  // The count is negative even with the late reference included, so releasing that reference
  // cannot bring it to zero. As count_seen starts at 0, this also proves that the notification
  // arrived.
  EXPECT_LT(watcher.count_seen, 0);
  EXPECT_EQ(watcher.GetSubjectCount(), 0u) << "the dead object left the watcher's subjects";
}

// A folder that belongs to no data source refuses the removal: the call returns false and the
// object stays in the folder.
TEST_F(TreeNodeTest, RemoveElement_KeepsDataOfAFolderOutsideADataSource) {
  VRef<VTreeNode> loose = Folder(element_type::kAngles);
  VRef<TestData> data = MakeRef<TestData>("A");
  loose->AddData(data.get());
  EXPECT_FALSE(loose->RemoveElement(data.get()));
  EXPECT_TRUE(loose->HoldsData(data.get()));
}

// The trial is destroyed while the test still holds its child folder. The child must lose its
// parent but keep its data until the test lets go of it too.
TEST_F(TreeNodeTest, DeletingAFolder_ReleasesItsDataAndLetsHeldChildrenGo) {
  VDataSource source;
  VRef<VTreeNode> trial = Folder(1), angles = Folder(element_type::kAngles);
  source.GetRoot()->AddChild(trial.get(), true);
  trial->AddChild(angles.get(), true);
  VRef<TestData> shared = MakeRef<TestData>("Shared");
  angles->AddData(shared.get());
  source.GetRoot()->AddData(shared.get());
  // Nothing but the angles folder holds "Own", since the temporary reference ends here. "Shared"
  // is also held by the root and by the test, so the two objects part ways when the angles folder
  // dies.
  angles->AddData(MakeRef<TestData>("Own").get());
  EXPECT_EQ(TestData::Live(), live_before_ + 2);

  services.active = &source;
  // Leaves the tree as the trial's holder, so that the removal below destroys the folder instead
  // of just detaching it.
  trial.reset();
  EXPECT_TRUE(source.GetRoot()->RemoveElement(source.GetRoot()->GetChild(0)));
  EXPECT_EQ(services.forgotten_trials, (std::vector<std::string>{"1 1"}))
      << "the report forgets the trial's subject-model files";
  EXPECT_EQ(TestData::Live(), live_before_ + 2) << "the child folder is still held by the test";
  EXPECT_EQ(angles->GetParent(), nullptr);
  // Now "Own" dies with its folder, which takes the count from two to one. "Shared" loses one
  // owner and keeps the root as its parent.
  angles.reset();
  EXPECT_EQ(TestData::Live(), live_before_ + 1);
  EXPECT_EQ(shared->GetOwnerCount(), 1);
  EXPECT_EQ(shared->GetParent(), source.GetRoot());
  EXPECT_EQ(source.GetModified(), 1);
  // The services belong to the fixture and outlive the local source, so the pointer is cleared
  // before the source is destroyed.
  services.active = nullptr;
}

// A copy without contents takes the name and description but leaves out the key, children,
// properties and info section. A copy with contents duplicates the child folders as well and puts
// the same data objects in them.
TEST_F(TreeNodeTest, Duplicate_CopiesFoldersAndSharesData) {
  VDataSource source;
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", 1);
  trial->SetDescriptionText("barefoot");
  trial->SetAttribute("TRIAL_INFO/Speed", "fast");
  source.GetRoot()->AddChild(trial.get(), true);
  VRef<VTreeNode> angles = Folder(element_type::kAngles);
  trial->AddChild(angles.get(), true);
  VRef<TestData> knee = MakeRef<TestData>("LKneeAngles");
  angles->AddData(knee.get());

  VRef<VTreeNode> empty = trial->Duplicate(false);
  EXPECT_EQ(empty->GetDisplayName(), "Walk 1");
  EXPECT_EQ(empty->GetDescriptionText(), "barefoot");
  EXPECT_EQ(empty->GetKey(), "");
  EXPECT_EQ(empty->GetChildCount(), 0);
  EXPECT_EQ(empty->GetCopiedContents(), 0);
  EXPECT_TRUE(empty->GetProperties().empty());
  EXPECT_EQ(empty->GetInfoSection(), "");
  EXPECT_EQ(trial->GetCopyContents(), 1);

  VRef<VTreeNode> full = trial->Duplicate(true);
  ASSERT_EQ(full->GetChildCount(), 1);
  EXPECT_EQ(full->GetChild(0)->GetKey(), "3 1");
  EXPECT_EQ(full->GetChild(0)->GetData(0), knee.get()) << "data objects are shared, not copied";
  EXPECT_EQ(knee->GetOwnerCount(), 2);
  // The copied angles folder was a second owner of the knee object. Destroying the copy must
  // withdraw that ownership and leave the original's in place.
  full.reset();
  EXPECT_EQ(knee->GetOwnerCount(), 1);
}

TEST_F(TreeNodeTest, FindData_IgnoresCaseAndPrefersTheLastObject) {
  VRef<VTreeNode> folder = Folder(element_type::kAngles);
  VRef<TestData> first = MakeRef<TestData>("LKneeAngles", 1),
                 second = MakeRef<TestData>("lkneeangles", 2);
  folder->AddData(first.get());
  folder->AddData(second.get());
  // Both names match once case is ignored, and the object added later wins.
  EXPECT_EQ(folder->FindData("LKNEEANGLES", false, false), second.get());
  EXPECT_EQ(folder->FindData("Angles 1", true, false), nullptr) << "data objects answer their name";

  VRef<VTreeNode> texts = Folder(element_type::kTextFiles);
  VRef<TestData> a = MakeRef<TestData>("notes.rtf"), b = MakeRef<TestData>("summary.rtf");
  texts->AddData(a.get());
  texts->AddData(b.get());
  // In a text file folder an object also answers to the type's name and its position, counted from
  // 1. With two objects, 2 finds the second, while 0 and 3 find nothing.
  EXPECT_EQ(texts->FindData("Text Files 2", false, false), b.get());
  EXPECT_EQ(texts->FindData("Text Files 0", false, false), nullptr);
  EXPECT_EQ(texts->FindData("Text Files 3", false, false), nullptr);

  folder->AddChild(texts.get(), true);
  // The last argument decides whether child folders are searched: the file sits in the nested
  // folder and is missed without it.
  EXPECT_EQ(folder->FindData("summary.RTF", false, true), b.get());
  EXPECT_EQ(folder->FindData("summary.rtf", false, false), nullptr);
  EXPECT_EQ(folder->MakeUniqueDataName("notes.rtf"), "notes.rtf1");
  VRef<TestData> numbered = MakeRef<TestData>("Trace3");
  folder->AddData(numbered.get());
  // "Trace2" itself is free, but the result goes one past the 3 already in use. A name without a
  // trailing number, such as "notes.rtf" above, gets a 1 appended.
  EXPECT_EQ(folder->MakeUniqueDataName("Trace2"), "Trace4");
}

TEST_F(TreeNodeTest, Searches_WalkDepthFirstFromTheFolder) {
  VDataSource source;
  VTreeNode& root = *source.GetRoot();
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", 1),
                  averaged = MakeRef<VTreeNode>("Mean", 36);
  VRef<VTreeNode> subject = Folder(element_type::kSubjectData),
                  angles = Folder(element_type::kAngles);
  root.AddChild(trial.get(), true);
  root.AddChild(averaged.get(), true);
  trial->AddChild(subject.get(), true);
  trial->AddChild(angles.get(), true);

  // Without the exact flag "Walk" is enough to find "Walk 1"; with it the whole name must match. A
  // saved name also answers an exact search, as the angles folder shows next.
  EXPECT_EQ(root.FindNode("Walk", false), trial.get());
  EXPECT_EQ(root.FindNode("Walk", true), nullptr);
  angles->SetSavedName(std::string("Joint angles"));
  EXPECT_EQ(root.FindNode("Joint angles", true), angles.get());
  EXPECT_EQ(root.FindNodeOfType(element_type::kAngles), angles.get());
  // Positions count from 1. The averaged folder has type 36 and is not counted as a second trial
  // here, although the ancestor search below accepts it for type 1.
  EXPECT_EQ(root.FindNthChildOfType(1, 1), trial.get());
  EXPECT_EQ(root.FindNthChildOfType(1, 2), nullptr);
  EXPECT_EQ(angles->FindAncestorOfType(1), trial.get());
  EXPECT_EQ(averaged->FindAncestorOfType(1), averaged.get()) << "averaged data counts as a trial";
  // The subject folder is a sibling of the angles folder, not an ancestor, so it is found only
  // when the argument allows the wider search.
  EXPECT_EQ(angles->FindSubjectNode(false), nullptr);
  EXPECT_EQ(angles->FindSubjectNode(true), subject.get());
  EXPECT_EQ(angles->GetTopLevelNode(), trial.get());
  EXPECT_EQ(angles->GetTopLevelName(), "Walk 1");
  EXPECT_EQ(root.GetTopLevelNode(), nullptr);
  EXPECT_TRUE(trial->IsAncestorOf(angles.get()));
  EXPECT_FALSE(angles->IsAncestorOf(trial.get()));
  EXPECT_EQ(angles->GetDataSource(), &source);

  // The folder itself keeps the position of this walk, so it is reset before the first NextChild.
  // Null marks the end.
  root.ResetIterator();
  EXPECT_EQ(root.NextChild(), trial.get());
  EXPECT_EQ(root.NextChild(), averaged.get());
  EXPECT_EQ(root.NextChild(), nullptr);

  // The trial still has two child folders at this point. It can go only because they are empty and
  // are removed first, so pruning has to work from the bottom up.
  root.PruneEmptyFolders();
  EXPECT_EQ(root.GetChildCount(), 0) << "folders without data or children are pruned";
}

// The last part of the path must name the folder itself, the part before it the parent, and so on
// upwards. The result is the folder that matches the first part, so "Trial/Angles/" gives the
// trial, and the slash at the end makes no difference.
TEST_F(TreeNodeTest, FindByPath_ClimbsByDisplayNames) {
  VRef<VTreeNode> root = MakeRef<VTreeNode>("Root", 0), trial = MakeRef<VTreeNode>("Trial", 1);
  VRef<VTreeNode> angles = Folder(element_type::kAngles);
  root->AddChild(trial.get(), true);
  trial->AddChild(angles.get(), true);
  EXPECT_EQ(angles->FindByPath("Root/Trial/Angles"), root.get());
  EXPECT_EQ(angles->FindByPath("Trial/Angles/"), trial.get());
  EXPECT_EQ(angles->FindByPath("Angles"), angles.get());
  EXPECT_EQ(angles->FindByPath("Root/Other/Angles"), nullptr);
  EXPECT_EQ(angles->FindByPath("/Angles"), nullptr) << "a path whose only slash comes first";
  EXPECT_EQ(angles->FindByPath("Root/trial/Angles"), nullptr) << "names compare with case";
}

TEST_F(TreeNodeTest, Element_DescribesItselfAndCopiesWithoutKeyOrEditor) {
  // Needs no behaviour, because the test uses nothing but its address to mark the folder as being
  // edited.
  struct Editor : IElementEditor {
  } editor;
  VRef<VTreeNode> angles = Folder(element_type::kAngles);
  EXPECT_EQ(angles->GetDescription(), "Angles\r\n");
  angles->SetDescriptionText("left side");
  EXPECT_EQ(angles->GetDescription(), "Angles (left side)\r\n");
  angles->SetKey("3 4");
  angles->SetEditor(&editor);
  angles->SetIgnoreStdev(1);
  EXPECT_TRUE(angles->IsEditing());
  EXPECT_EQ(angles->GetName(true), "3 4");

  VRef<VTreeNode> copy = angles->Duplicate(true);
  EXPECT_EQ(copy->GetDisplayName(), "Angles");
  EXPECT_EQ(copy->GetDescriptionText(), "left side");
  EXPECT_EQ(copy->GetElementType(), element_type::kAngles);
  EXPECT_EQ(copy->GetIgnoreStdev(), 1);
  EXPECT_EQ(copy->GetKey(), "");
  EXPECT_FALSE(copy->IsEditing());
  angles->SetEditor(nullptr);
}

// The call on the root reaches the data in its child folder. It returns true even though an object
// was dropped, and the test's reference keeps that object readable afterwards.
TEST_F(TreeNodeTest, ResolveReferences_DropsTheObjectsThatCannotResolve) {
  VDataSource source;
  VRef<VTreeNode> angles = Folder(element_type::kAngles);
  source.GetRoot()->AddChild(angles.get(), true);
  VRef<TestData> good = MakeRef<TestData>("Good"), bad = MakeRef<TestData>("Bad");
  angles->AddData(good.get());
  angles->AddData(bad.get());
  bad->SetResolves(false);
  EXPECT_TRUE(source.GetRoot()->ResolveReferences());
  EXPECT_EQ(angles->GetDataCount(), 1);
  EXPECT_EQ(angles->GetData(0), good.get());
  EXPECT_EQ(bad->GetOwnerCount(), 0);
}

}  // namespace
