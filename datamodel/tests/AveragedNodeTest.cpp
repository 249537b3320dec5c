/*
 * Tests the subject and averaged folders of the data tree: defaults, stored records, copies, menus
 * and notifications. Record tests write a folder to a byte string and read it into another folder,
 * in some cases after patching the version byte or composing an older record by hand. New averaged
 * folders take their settings from the shared VPreferences object, so the moment at which a test
 * changes a preference, before a folder is made or before it is read, is part of what it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/tests/TreeDoubles.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "prefstore/VPreferences.h"

namespace {

using tree_doubles::ReadRecord;
using tree_doubles::TestServices;
using tree_doubles::WriteRecord;

// Tests that expect 51 points or the default kinds count on the preferences being at their
// defaults when they start, although other tests change them.
class AveragedNodeTest : public valuetest::ValueTest {
 protected:
  static VPreferences& Prefs() { return VPreferences::Instance(); }

  // Writes the folder's record and reads it into a new folder of the class.
  template <typename T>
  static VRef<T> RoundTrip(T& folder) {
    // The copy is made by the folder's own CreateInstance, so its class follows the object written
    // and not T. The registry test uses this with T as plain VTreeNode.
    const std::string bytes = WriteRecord([&](VObjectStreamer& s) { folder.Write(s); });
    VRef<T> copy = DynamicRefCast<T>(folder.CreateInstance());
    ReadRecord(bytes, [&](VObjectStreamer& s) { copy->Read(s); });
    return copy;
  }

  // Declared before the scoped object that refers to it, so it is constructed first and destroyed
  // last.
  TestServices services;
  ScopedDataModelServices scoped_services{services};
};

// Records the codes and hints it is told.
class Watcher : public VObservationNode {
 public:
  // Each call adds a code, but only a VHintPointer hint adds a pointer, so the two vectors can
  // differ in length. A null hint is fine: the cast yields null and the code alone is kept.
  int Update(int code, VHint* hint) override {
    codes.push_back(code);
    if (auto* pointer = dynamic_cast<VHintPointer*>(hint))
      pointers.push_back(pointer->GetPointer());
    return 0;
  }
  std::vector<int> codes;
  std::vector<void*> pointers;
};

TEST_F(AveragedNodeTest, Subject_IsASubjectDataFolderThatRoundTripsAndCopies) {
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  EXPECT_EQ(subject->GetElementType(), element_type::kSubjectData);
  EXPECT_EQ(subject->GetDisplayName(), "Subject Data");
  subject->AddChild(MakeRef<VTreeNode>(element_type::kTrajectories).get(), true);

  VRef<VTreeNodeSubject> read = RoundTrip(*subject);
  EXPECT_EQ(read->GetClassName(), "VTreeNodeSubject");
  EXPECT_EQ(read->GetDisplayName(), "Subject Data");
  ASSERT_EQ(read->GetChildCount(), 1);
  EXPECT_EQ(read->GetChild(0)->GetDisplayName(), "Trajectories");

  // The flag decides whether the children come along. The casts check that either way the copy is
  // a subject folder and not a plain VTreeNode.
  VRef<VTreeNode> full = subject->Duplicate(true);
  VRef<VTreeNode> empty = subject->Duplicate(false);
  EXPECT_NE(dynamic_cast<VTreeNodeSubject*>(full.get()), nullptr);
  EXPECT_EQ(full->GetChildCount(), 1);
  EXPECT_NE(dynamic_cast<VTreeNodeSubject*>(empty.get()), nullptr);
  EXPECT_EQ(empty->GetChildCount(), 0);
}

TEST_F(AveragedNodeTest, Subject_RefusesAnyOtherVersion) {
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  std::string bytes = WriteRecord([&](VObjectStreamer& s) { subject->Write(s); });
  // The folder's version byte lies directly after the stream's own head. Only this byte changes,
  // so the rest of the record stays valid and the error can be put down to the version.
  bytes[valuetest::kFileHead] = 2;
  VRef<VTreeNodeSubject> read = MakeRef<VTreeNodeSubject>();
  try {
    ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
    FAIL() << "version 2 was read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Unknown version number 2 found!");
  }
}

TEST_F(AveragedNodeTest, NewFolder_TakesItsSettingsFromThePreferences) {
  // Each value differs from the default that the next test expects (51 points, across contexts, no
  // nominated cycles, powers off), so a folder that ignored the preferences would fail here.
  Prefs().average_sample_points = 21;
  Prefs().average_across_context = 0;
  Prefs().nominated_cycles[VPreferences::kNominatedForAveraging] = 1;
  Prefs().averaged_kinds[VPreferences::kKindPowers] = 1;

  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>();
  EXPECT_EQ(averaged->GetElementType(), element_type::kAveraged);
  EXPECT_EQ(averaged->GetDisplayName(), "Averaged");
  EXPECT_EQ(averaged->GetDescriptionText(), "Averaged");
  EXPECT_EQ(averaged->GetPointCount(), 21u);
  EXPECT_FALSE(averaged->IsAcrossContexts());
  EXPECT_TRUE(averaged->IsNominatedCycles());
  EXPECT_TRUE(averaged->IsKindAveraged(element_type::kPowers));

  // A name given at construction replaces both the display name and the description, while the
  // element type stays the same.
  VRef<VTreeNodeAveraged> named = MakeRef<VTreeNodeAveraged>("Normal walks");
  EXPECT_EQ(named->GetDisplayName(), "Normal walks");
  EXPECT_EQ(named->GetDescriptionText(), "Normal walks");
  EXPECT_EQ(named->GetElementType(), element_type::kAveraged);
}

TEST_F(AveragedNodeTest, DefaultKinds_AverageMomentsAnglesForcesAndAnalysisOnly) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>();
  EXPECT_EQ(averaged->GetPointCount(), 51u);
  EXPECT_TRUE(averaged->IsAcrossContexts());
  EXPECT_FALSE(averaged->IsNominatedCycles());
  const struct {
    uint32_t type;
    bool averaged;
  } cases[] = {{element_type::kMoments, true},       {element_type::kAngles, true},
               {element_type::kForces, true},        {element_type::kAnalysis, true},
               {element_type::kPowers, false},       {element_type::kScalars, false},
               {element_type::kAnalogueData, false}, {element_type::kTrajectories, false}};
  for (const auto& c : cases) EXPECT_EQ(averaged->IsKindAveraged(c.type), c.averaged) << c.type;

  // SetKindAveraged answers whether anything changed. Angles start averaged, so setting 1 gives
  // false and setting 0 gives true. Trajectories are not among the seven kinds a new folder
  // records, so the last pair covers a kind it did not list before.
  EXPECT_FALSE(averaged->SetKindAveraged(element_type::kAngles, 1)) << "already so";
  EXPECT_TRUE(averaged->SetKindAveraged(element_type::kAngles, 0));
  EXPECT_FALSE(averaged->IsKindAveraged(element_type::kAngles));
  EXPECT_TRUE(averaged->SetKindAveraged(element_type::kTrajectories, 1));
  EXPECT_TRUE(averaged->IsKindAveraged(element_type::kTrajectories));
}

TEST_F(AveragedNodeTest, Viewer_TakesNoKindsFromThePreferences) {
  // Must be set before the folder is made, because the kinds are taken over in construction.
  services.viewer = true;
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>();
  EXPECT_TRUE(averaged->GetKinds().empty());
  plat::menu::Menu menu;
  averaged->BuildContextMenu(menu);
  // In the viewer a trial-level folder offers only adding its variables to graphs.
  ASSERT_EQ(menu.count(), 1) << "the viewer's averaged folder has the folder's menu";
  EXPECT_EQ(menu.item_id(0), VTreeNode::kCommandAddVariablesToGraphs);
}

TEST_F(AveragedNodeTest, Record_RoundTripsSourcesKindsAndSettings) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("Avg walks");
  averaged->AddChild(MakeRef<VTreeNode>(element_type::kAngles).get(), true);
  // Every setting is moved away from its default, including one kind switched on and one switched
  // off, so a field missing from the record would show after the read.
  averaged->SetPointCount(101);
  averaged->SetAcrossContexts(false);
  averaged->SetNominatedCycles(true);
  averaged->SetKindAveraged(element_type::kScalars, 1);
  averaged->SetKindAveraged(element_type::kMoments, 0);

  // The settings read back are the record's, not the preferences'.
  Prefs().average_sample_points = 7;
  VRef<VTreeNodeAveraged> read = RoundTrip(*averaged);
  EXPECT_EQ(read->GetDisplayName(), "Avg walks");
  EXPECT_EQ(read->GetChildCount(), 1);
  EXPECT_EQ(read->GetPointCount(), 101u);
  EXPECT_FALSE(read->IsAcrossContexts());
  EXPECT_TRUE(read->IsNominatedCycles());
  EXPECT_EQ(read->GetKinds(), averaged->GetKinds());
}

TEST_F(AveragedNodeTest, Record_LayoutAfterTheFolderRecord) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("A");
  // All seven kinds are switched off so that the flags in the expected bytes are uniformly 0.
  averaged->SetKindAveraged(element_type::kAnalysis, 0);
  averaged->SetKindAveraged(element_type::kForces, 0);
  averaged->SetKindAveraged(element_type::kAngles, 0);
  averaged->SetKindAveraged(element_type::kMoments, 0);
  averaged->SetKindAveraged(element_type::kPowers, 0);
  averaged->SetKindAveraged(element_type::kScalars, 0);
  averaged->SetKindAveraged(element_type::kAnalogueData, 0);
  averaged->SetPointCount(3);
  averaged->SetAcrossContexts(true);
  averaged->SetNominatedCycles(false);
  const std::string bytes = WriteRecord([&](VObjectStreamer& s) { averaged->Write(s); });
  // The qualified call bypasses the override and writes the base folder's part alone, which gives
  // its length.
  const std::string folder =
      WriteRecord([&](VObjectStreamer& s) { averaged->VTreeNode::Write(s); });
  ASSERT_EQ(bytes[valuetest::kFileHead], 3) << "version";
  // Both strings begin with the stream head, so one head is subtracted. The class's own part
  // starts after the head, the version byte and the folder part: if folder has 40 bytes in total,
  // it starts at offset 41.
  const std::string own =
      bytes.substr(valuetest::kFileHead + 1 + folder.size() - valuetest::kFileHead);
  using valuetest::Bytes;
  // Integers take four bytes, lowest byte first, so 7, 0, 0, 0 is the count of seven.
  std::string expected = Bytes({0, 0, 0, 0, 7, 0, 0, 0});  // no sources, seven kinds
  // Each kind takes eight bytes, its type and then its flag, in ascending order of type. Seven of
  // them make 56 bytes.
  for (int kind : {2, 3, 4, 5, 6, 10, 30}) expected += Bytes({kind, 0, 0, 0, 0, 0, 0, 0});
  // The point count 3 is followed by three one-byte flags: across contexts (T), nominated cycles
  // (F) and the reserved flag, which version 2 lacks. With the 8 and 56 bytes before them, these 7
  // bring the expected part to 71.
  expected += Bytes({3, 0, 0, 0, 'T', 'F', 'T'});
  EXPECT_EQ(own, expected);
}

// A version-1 record ends after the sources; its settings come from the preferences of the day.
TEST_F(AveragedNodeTest, Record_Version1TakesPointCountAndKindsFromThePreferences) {
  // A plain node with the averaged element type supplies the folder part without the settings that
  // VTreeNodeAveraged would add. The version byte before it and the source list after it are
  // written by hand.
  VRef<VTreeNode> plain = MakeRef<VTreeNode>("Old average", element_type::kAveraged);
  const std::string bytes = WriteRecord([&](VObjectStreamer& s) {
    s.WriteByte(1);
    plain->Write(s);
    s.WriteInt(2);
    s.WriteString("Walk 1");
    s.WriteString("Walk 2");
  });
  // The folder is made while the preference is 33 and read while it is 34, so the 34 expected
  // below shows that the count is fetched during the read and not kept from construction. Moments
  // are switched off in the folder for the same reason: they must come back on from the
  // preferences.
  Prefs().average_sample_points = 33;
  Prefs().averaged_kinds[VPreferences::kKindScalars] = 1;
  VRef<VTreeNodeAveraged> read = MakeRef<VTreeNodeAveraged>();
  read->SetKindAveraged(element_type::kMoments, 0);
  Prefs().average_sample_points = 34;
  ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });

  EXPECT_EQ(read->GetDisplayName(), "Old average");
  EXPECT_EQ(read->GetSourceTrials(), (std::vector<std::string>{"Walk 1", "Walk 2"}));
  EXPECT_EQ(read->GetPointCount(), 34u);
  EXPECT_TRUE(read->IsKindAveraged(element_type::kScalars));
  EXPECT_TRUE(read->IsKindAveraged(element_type::kMoments));
}

TEST_F(AveragedNodeTest, Record_Version2HasNoReservedFlagAndOtherVersionsAreRefused) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("A");
  averaged->SetPointCount(9);
  std::string bytes = WriteRecord([&](VObjectStreamer& s) { averaged->Write(s); });
  // Turns a version 3 record into a version 2 one: the version byte is patched and the last byte,
  // the reserved flag, is dropped.
  bytes[valuetest::kFileHead] = 2;
  bytes.pop_back();
  VRef<VTreeNodeAveraged> read = MakeRef<VTreeNodeAveraged>();
  ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
  EXPECT_EQ(read->GetPointCount(), 9u);

  // The versions just outside the readable range of 1 to 3. The bytes still lack their last flag,
  // but the version is refused before that could matter.
  for (int version : {0, 4}) {
    bytes[valuetest::kFileHead] = static_cast<char>(version);
    VRef<VTreeNodeAveraged> refused = MakeRef<VTreeNodeAveraged>();
    try {
      ReadRecord(bytes, [&](VObjectStreamer& s) { refused->Read(s); });
      // ADD_FAILURE lets the loop go on, so version 4 is tried even if 0 was wrongly accepted;
      // FAIL would leave the test.
      ADD_FAILURE() << "version " << version << " was read";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetText(), "Unknown version number " + std::to_string(version) + " found!");
    }
  }
}

TEST_F(AveragedNodeTest, Placeholder_WritesItsSourcesAsKeyPaths) {
  VRef<VTreeNode> root = MakeRef<VTreeNode>("Report", element_type::kNone);
  // The root gets a key because the path expected for a source starts with it. Only Walk 1 is
  // placed in the tree; Walk 9 is named as a source below but has no node.
  root->SetKey("$");
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  root->AddChild(trial.get(), true);
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("Avg");
  root->AddChild(averaged.get(), true);

  // Sources are added by their owners (AddSourceTrial); a read record brings them here.
  const std::string with_sources = WriteRecord([&](VObjectStreamer& s) {
    // Version 1 is the shortest record that carries sources, as it ends right after them.
    s.WriteByte(1);
    MakeRef<VTreeNode>("Avg", element_type::kAveraged)->Write(s);
    s.WriteInt(2);
    s.WriteString("Walk 1");
    s.WriteString("Walk 9");
  });
  ReadRecord(with_sources, [&](VObjectStreamer& s) { averaged->Read(s); });

  // The baseline: until the folder is made a placeholder, the same sources are written as plain
  // names. The copies stand outside the tree, so they show the strings exactly as the record held
  // them.
  VRef<VTreeNodeAveraged> plain = RoundTrip(*averaged);
  EXPECT_EQ(plain->GetSourceTrials(), (std::vector<std::string>{"Walk 1", "Walk 9"}));

  averaged->SetPlaceholder(1, false);
  VRef<VTreeNodeAveraged> placeholder = RoundTrip(*averaged);
  EXPECT_EQ(placeholder->GetSourceTrials(), (std::vector<std::string>{"$/1 1/", "Walk 9"}))
      << "a source not in the tree keeps its name";
  root->DeleteContents();
}

TEST_F(AveragedNodeTest, SourceCursor_WalksTheSourcesInOrder) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>();
  const std::string bytes = WriteRecord([&](VObjectStreamer& s) {
    s.WriteByte(1);
    MakeRef<VTreeNode>("A", element_type::kAveraged)->Write(s);
    s.WriteInt(2);
    s.WriteString("Walk 1");
    s.WriteString("Walk 2");
  });
  ReadRecord(bytes, [&](VObjectStreamer& s) { averaged->Read(s); });
  std::vector<std::string> walked;
  std::string name;
  // The cursor is reset before the walk. The extra call after the loop checks that an exhausted
  // cursor keeps answering false and does not start again at the first source.
  averaged->ResetSourceCursor();
  while (averaged->GetNextSourceTrial(name)) walked.push_back(name);
  EXPECT_EQ(walked, (std::vector<std::string>{"Walk 1", "Walk 2"}));
  EXPECT_FALSE(averaged->GetNextSourceTrial(name));

  // Sources survive Clear(false) and go only with Clear(true).
  averaged->Clear(false);
  EXPECT_EQ(averaged->GetSourceTrials().size(), 2u);
  averaged->Clear(true);
  EXPECT_TRUE(averaged->GetSourceTrials().empty());
}

TEST_F(AveragedNodeTest, Duplicate_StartsWithoutSourcesOrKinds) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("A");
  averaged->AddChild(MakeRef<VTreeNode>(element_type::kAngles).get(), true);
  // Set to something other than 51, so that the copy's 51 cannot have come from the original. Name
  // and children are carried over; the point count is not.
  averaged->SetPointCount(11);
  VRef<VTreeNode> copy = averaged->Duplicate(true);
  auto* copied = dynamic_cast<VTreeNodeAveraged*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetDisplayName(), "A");
  EXPECT_EQ(copied->GetChildCount(), 1);
  EXPECT_TRUE(copied->GetKinds().empty());
  EXPECT_TRUE(copied->GetSourceTrials().empty());
  EXPECT_EQ(copied->GetPointCount(), 51u) << "the preferences' point count";
}

TEST_F(AveragedNodeTest, ContextMenu_OffersDeleteRecalculateAndACheckedIgnoreStdev) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>();
  plat::menu::Menu menu;
  // With one item already present the positions are: 0 the existing item, 1 a separator, 2 to 4
  // the folder's own commands, 5 a separator, 6 the first item of the trial-level folder.
  menu.append(plat::menu::kString, 1, "Existing");
  averaged->BuildContextMenu(menu);
  // The averaged folder's own items come first, the items of every trial-level folder after.
  ASSERT_GT(menu.count(), 6);
  EXPECT_TRUE(menu.item_at(5)->is_separator());
  EXPECT_EQ(menu.item_id(6), VTreeNode::kCommandEditDescription);
  EXPECT_TRUE(menu.item_at(1)->is_separator());
  EXPECT_EQ(menu.item_id(2), VTreeNodeAveraged::kCommandDeleteAverageData);
  EXPECT_EQ(*menu.text(2, plat::menu::kByPosition), "Delete Average Data");
  EXPECT_EQ(*menu.text(3, plat::menu::kByPosition), "Recalculate");
  EXPECT_EQ(*menu.text(4, plat::menu::kByPosition), "Ignore Stdev");
  // The state is a set of bits, so the check mark is masked out before it is compared.
  EXPECT_EQ(menu.state(VTreeNodeAveraged::kCommandIgnoreStdev, plat::menu::kByCommand) &
                plat::menu::kChecked,
            0u);

  // The second menu starts empty, so the leading separator is left out and the delete command
  // moves from position 2 to 0.
  averaged->SetIgnoreStdev(1);
  plat::menu::Menu checked;
  averaged->BuildContextMenu(checked);
  EXPECT_EQ(checked.item_id(0), VTreeNodeAveraged::kCommandDeleteAverageData)
      << "no separator first in a menu";
  EXPECT_NE(checked.state(VTreeNodeAveraged::kCommandIgnoreStdev, plat::menu::kByCommand) &
                plat::menu::kChecked,
            0u);
}

TEST_F(AveragedNodeTest, ClearValues_SparesTheEventsAndNotifyReplacedNamesEachSeries) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>();
  VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
  VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
  averaged->AddChild(angles.get(), true);
  averaged->AddChild(events.get(), true);
  // The two single values differ only in the folder they sit in, so the different outcome of
  // ClearValues comes from the events folder. The series shares the angles folder with the first
  // value, so NotifyReplaced can tell them apart only by their class.
  VRef<VDataSingleValue> value = MakeRef<VDataSingleValue>();
  value->SetValueAt(0, std::make_unique<VDouble>(1.5), nullptr);
  VRef<VDataSingleValue> event = MakeRef<VDataSingleValue>();
  event->SetValueAt(0, std::make_unique<VDouble>(0.5), nullptr);
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  angles->AddData(value.get());
  angles->AddData(series.get());
  events->AddData(event.get());

  averaged->ClearValues(nullptr);
  EXPECT_FALSE(value->HasValue());
  EXPECT_TRUE(event->HasValue());

  Watcher watcher;
  watcher.Observe(series.get());
  Watcher single_watcher;
  single_watcher.Observe(value.get());
  averaged->NotifyReplaced(nullptr);
  // Exactly one notification is expected, with the series' own address as its hint.
  EXPECT_EQ(watcher.codes, std::vector<int>{44});
  EXPECT_EQ(watcher.pointers, std::vector<void*>{series.get()});
  EXPECT_TRUE(single_watcher.codes.empty()) << "only time series are replaced";
  // The watchers are locals declared after the data and so are destroyed before it; they are
  // detached first.
  watcher.StopObserving(series.get());
  single_watcher.StopObserving(value.get());
}

// A report's tree brings its subject and averaged folders back as themselves.
TEST_F(AveragedNodeTest, Registry_RecreatesSubjectAndAveragedFoldersInATree) {
  // The registry is set up before anything is read. Here the special folders are children, so
  // their classes must be found from the stream, whereas in the earlier round trips CreateInstance
  // on the written folder chose the class.
  VDataClassRegistry::Instance();
  VRef<VTreeNode> root = MakeRef<VTreeNode>("Report", element_type::kNone);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  root->AddChild(trial.get(), true);
  trial->AddChild(MakeRef<VTreeNodeSubject>().get(), true);
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("Average");
  averaged->SetPointCount(101);
  root->AddChild(averaged.get(), true);

  VRef<VTreeNode> read = RoundTrip(*root);
  ASSERT_EQ(read->GetChildCount(), 2);
  EXPECT_NE(dynamic_cast<VTreeNodeSubject*>(read->GetChild(0)->GetChild(0)), nullptr);
  auto* read_average = dynamic_cast<VTreeNodeAveraged*>(read->GetChild(1));
  ASSERT_NE(read_average, nullptr);
  EXPECT_EQ(read_average->GetPointCount(), 101u);
  // Both trees are emptied before the registry is released, the reverse of the order in which they
  // were set up.
  read->DeleteContents();
  root->DeleteContents();
  VDataClassRegistry::Release();
}

}  // namespace
