/*
 * Checks the report's folder tree: how paths resolve to folders and data, how names and keys are
 * kept, how the tree is written and read as a record, and when the active report counts as
 * modified. The fixture installs test services and a data class factory. Record tests write a
 * source to a byte string and read it into another, or write damaged and older records by hand,
 * field by field. The active report is shared state in the services; trial-neutral paths and the
 * modified mark depend on it, so tests set it and teardown clears it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/tests/TreeDoubles.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

using tree_doubles::ReadRecord;
using tree_doubles::TestData;
using tree_doubles::TestFactory;
using tree_doubles::TestImporter;
using tree_doubles::TestServices;
using tree_doubles::WriteRecord;

// A data source that counts the references it was asked to find elsewhere.
class CountingSource : public VDataSource {
 public:
  // Returns null, so a path that reaches this point stays unresolved and the recorded list shows
  // that the search was passed on.
  VDataBarElement* FindElsewhere(const std::string& path) override {
    elsewhere.push_back(path);
    return nullptr;
  }
  std::vector<std::string> elsewhere;
};

class DataSourceTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Taken as a starting point, so teardown compares against it instead of expecting zero live
    // objects.
    live_before_ = TestData::Live();
    source.SetRootName("Report");
  }
  // The source is a member and still alive here, so its tree is emptied by hand before the count
  // is compared. The selected trial is let go first, because the source holds it even when it is
  // no longer in the tree.
  void TearDown() override {
    services.active = nullptr;
    source.SetSelectedTrial(nullptr);
    source.GetRoot()->DeleteContents();
    EXPECT_EQ(TestData::Live(), live_before_) << "data objects outlived their folders";
    Fixture::TearDown();
  }

  // Report / Walk 1 ("1 1") / Angles ("3 1") / LKneeAngles, RKneeAngles, and a second trial.
  void BuildTwoTrials() {
    for (const char* name : {"Walk 1", "Walk 2"}) {
      VRef<VTreeNode> trial = MakeRef<VTreeNode>(name, 1);
      source.AddChildNode(trial.get());
      VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
      trial->AddChild(angles.get(), true);
      for (const char* data : {"LKneeAngles", "RKneeAngles"}) {
        // name[5] is the digit of the trial's name, so both objects of "Walk 1" hold the value 1
        // and both of "Walk 2" hold 2.
        angles->AddData(MakeRef<TestData>(data, name[5] - '0').get());
      }
    }
  }
  VTreeNode* Trial(int index) { return source.GetRoot()->GetChild(index); }

  // The order of these members matters. Each scoped registration follows the object it installs
  // and is undone before that object is destroyed, and the source, declared after them, goes while
  // both are still in place.
  TestServices services;
  ScopedDataModelServices scoped_services{services};
  TestFactory factory;
  ScopedDataClassFactory scoped_factory{factory};
  CountingSource source;
  int live_before_ = 0;
};

TEST_F(DataSourceTest, FindData_ResolvesKeyPathsAndDisplayNamePaths) {
  BuildTwoTrials();
  EXPECT_EQ(source.GetRoot()->GetKey(), "$");
  VData* knee = Trial(0)->GetChild(0)->GetData(0);
  // A key path joins the folders' keys, starting with "$" for the root, and ends with the object's
  // display name. A display name path has the same shape but uses the names throughout.
  EXPECT_EQ(knee->GetPath(true, 0), "$/1 1/3 1/LKneeAngles");
  EXPECT_EQ(knee->GetPath(false, 0), "Report/Walk 1/Angles/LKneeAngles");

  EXPECT_EQ(source.FindData("$/"), source.GetRoot());
  EXPECT_EQ(source.FindData("$/1 1/3 1/LKneeAngles"), knee);
  EXPECT_EQ(source.FindData("$/1 1/3 1/lkneeangles"), knee) << "object names ignore case";
  // A trailing slash asks for the folder itself rather than an object in it.
  EXPECT_EQ(source.FindData("$/1 1/"), Trial(0));
  EXPECT_EQ(source.FindData("$/1 2/3 1/RKneeAngles"), Trial(1)->GetChild(0)->GetData(1));
  EXPECT_EQ(source.FindData("Report/Walk 1/Angles/LKneeAngles"), knee);
  EXPECT_EQ(source.FindData("Report/Walk 2/"), Trial(1));
  EXPECT_TRUE(source.elsewhere.empty());

  // The four ways to fail here are a trial that does not exist, a missing object, the root key
  // without its slash, and a path that goes on below a data object.
  for (const char* unresolved : {"$/1 3/3 1/LKneeAngles", "$/1 1/3 1/Missing", "$",
                                 "$/1 1/3 1/"
                                 "LKneeAngles/x"}) {
    EXPECT_EQ(source.FindData(unresolved), nullptr) << unresolved;
  }
  EXPECT_TRUE(source.elsewhere.empty()) << "a prefixed path is never asked elsewhere";
  EXPECT_EQ(source.FindData(""), nullptr);
  EXPECT_EQ(source.FindData("Report/Walk 3/Angles/LKneeAngles"), nullptr);
  // The one path recorded is the display name path that was not found. The empty path before it
  // was refused without being passed on.
  EXPECT_EQ(source.elsewhere, (std::vector<std::string>{"Report/Walk 3/Angles/LKneeAngles"}));
}

TEST_F(DataSourceTest, TrialNeutralPaths_ResolveThroughTheSelectedTrial) {
  BuildTwoTrials();
  VData* second_knee = Trial(1)->GetChild(0)->GetData(0);
  // The second argument 1 puts ACT in the place of the trial's key: "$/1 2/3 1/LKneeAngles"
  // becomes "$/ACT/3 1/LKneeAngles".
  const std::string neutral = second_knee->GetPath(true, 1);
  EXPECT_EQ(neutral, "$/ACT/3 1/LKneeAngles");

  // Resolving ACT takes both an active report and a selected trial in it. The checks add one at a
  // time, and the path gives null until both are there.
  EXPECT_EQ(source.FindData(neutral), nullptr) << "no active report";
  services.active = &source;
  EXPECT_EQ(source.FindData(neutral), nullptr) << "no trial selected";
  source.SetSelectedTrial(Trial(1));
  EXPECT_EQ(source.FindData(neutral), second_knee);
  // The same text now leads to the other trial's object, since ACT is looked up at each call.
  source.SetSelectedTrial(Trial(0));
  EXPECT_EQ(source.FindData(neutral), Trial(0)->GetChild(0)->GetData(0));
}

TEST_F(DataSourceTest, SelectedTrial_StaysSafeWhenTheTrialLeavesTheTree) {
  BuildTwoTrials();
  services.active = &source;
  source.SetSelectedTrial(Trial(0));
  // The tree lets go of the trial, but the source's own reference keeps it alive, so
  // GetSelectedTrial() can still be used below.
  EXPECT_TRUE(source.GetRoot()->RemoveElement(Trial(0)));
  EXPECT_EQ(source.GetSelectedTrial()->GetParent(), nullptr);
  // The trial still contains the folder and the object, yet a trial with no parent is outside the
  // report, so the path finds nothing.
  EXPECT_EQ(source.FindData("$/ACT/3 1/LKneeAngles"), nullptr);
  source.SetSelectedTrial(nullptr);
}

TEST_F(DataSourceTest, AddData_RefusesASecondObjectOfTheSameNameInTheBranch) {
  VRef<TestData> speed = MakeRef<TestData>("Speed", 1.2);
  // The root has no folders yet, so this call also creates the Scalars folder, which is refreshed
  // once.
  EXPECT_TRUE(source.AddData(element_type::kScalars, speed.get()));
  VTreeNode* scalars = source.GetRoot()->GetChild(0);
  EXPECT_EQ(scalars->GetKey(), "10 1");
  EXPECT_EQ(scalars->GetDisplayName(), "Scalars");
  EXPECT_EQ(services.refreshed, (std::vector<VTreeNode*>{scalars}));

  // Differs from the first name in case alone and so counts as the same name.
  VRef<TestData> again = MakeRef<TestData>("SPEED", 1.4);
  EXPECT_FALSE(source.AddData(element_type::kScalars, again.get()));
  EXPECT_EQ(scalars->GetDataCount(), 1);
  // A refused object gains no owner, so it dies with the local reference.
  EXPECT_EQ(again->GetOwnerCount(), 0);
  // Another name of the same type goes into the existing folder: the root still has one child
  // afterwards.
  EXPECT_TRUE(source.AddData(element_type::kScalars, MakeRef<TestData>("Cadence").get()));
  EXPECT_EQ(source.GetRoot()->GetChildCount(), 1);
  EXPECT_EQ(source.FindHolderOfData(speed.get()), scalars);
}

// A tree with properties, info attributes, an importer and one data object in two folders is
// written and read back with the same keys, order and maps. The record holds an object once per
// folder that holds it, so each folder reads back an object of its own.
TEST_F(DataSourceTest, Record_RoundTripsTheFolderTree) {
  BuildTwoTrials();
  VTreeNode* walk = Trial(0);
  walk->SetDescriptionText("barefoot");
  walk->SetAttribute("TRIAL_INFO/Speed", "fast");
  walk->SetAttribute("Side", "left");
  walk->SetInfoAttribute("Speed", "Walking speed");
  walk->SetInfoAttribute("Cadence", "Steps per minute");
  walk->SetDatabaseInfo("SESSION", "Notes");
  walk->SetNodeFileFlag(1);
  walk->SetFileInterface(std::make_unique<TestImporter>("trials/walk1.c3d"));
  walk->SetIgnoreStdev(1);
  VRef<VTreeNode> moments = MakeRef<VTreeNode>(element_type::kMoments);
  walk->AddChild(moments.get(), true);
  // Puts an object that already lies in Angles into Moments as well. It is one object with two
  // owners, and adding it here gives it the key "Moments 1".
  moments->AddData(walk->GetChild(0)->GetData(1));
  ASSERT_EQ(walk->GetChild(0)->GetData(1)->GetOwnerCount(), 2);

  const std::string bytes = WriteRecord([&](VObjectStreamer& s) { source.Write(s); });
  VDataSource copy;
  ReadRecord(bytes, [&](VObjectStreamer& s) { copy.Read(s); });

  VTreeNode& root = *copy.GetRoot();
  EXPECT_EQ(root.GetDisplayName(), "Report");
  EXPECT_EQ(root.GetKey(), "$");
  ASSERT_EQ(root.GetChildCount(), 2);
  VTreeNode& read_walk = *root.GetChild(0);
  EXPECT_EQ(read_walk.GetKey(), "1 1");
  EXPECT_EQ(read_walk.GetDisplayName(), "Walk 1");
  EXPECT_EQ(read_walk.GetDescriptionText(), "barefoot");
  EXPECT_EQ(read_walk.GetProperties(), walk->GetProperties());
  EXPECT_EQ(read_walk.GetInfoAttributes(), walk->GetInfoAttributes());
  EXPECT_EQ(read_walk.GetInfoSection(), "TRIAL_INFO");
  EXPECT_EQ(read_walk.GetDatabaseSection(), "SESSION");
  EXPECT_EQ(read_walk.GetNodeFileFlag(), 1);
  EXPECT_EQ(read_walk.GetIgnoreStdev(), 1);
  auto* importer = dynamic_cast<TestImporter*>(read_walk.GetFileInterface());
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->GetPath(), "trials/walk1.c3d");
  EXPECT_EQ(importer->checked, (std::vector<VTreeNode*>{&read_walk})) << "file times checked";

  ASSERT_EQ(read_walk.GetChildCount(), 2);
  EXPECT_EQ(read_walk.GetChild(0)->GetKey(), "3 1");
  // Angles was added first and Moments second, so "3 1" comes before "2 1". Reading keeps the
  // order of the children and does not sort them by key.
  EXPECT_EQ(read_walk.GetChild(1)->GetKey(), "2 1");
  VTreeNode& read_angles = *read_walk.GetChild(0);
  ASSERT_EQ(read_angles.GetDataCount(), 2);
  EXPECT_EQ(read_angles.GetData(0)->GetDisplayName(), "LKneeAngles");
  EXPECT_EQ(read_angles.GetData(1)->GetDisplayName(), "RKneeAngles");
  // Written from the Angles folder, the object still carries the key it got when it was added to
  // Moments, because the key belongs to the object and not to its place.
  EXPECT_EQ(read_angles.GetData(1)->GetKey(), "Moments 1") << "the key stored with the object";
  EXPECT_EQ(static_cast<TestData*>(read_angles.GetData(1))->GetValue(), 1.0);
  ASSERT_EQ(read_walk.GetChild(1)->GetDataCount(), 1);
  EXPECT_EQ(read_walk.GetChild(1)->GetData(0)->GetDisplayName(), "RKneeAngles");
  EXPECT_EQ(copy.FindData("$/1 2/3 1/LKneeAngles")->GetPath(true, 0), "$/1 2/3 1/LKneeAngles");

  // Writing the copy again compares the whole record, so a field that came back different shows
  // here even when no check above names it.
  EXPECT_EQ(WriteRecord([&](VObjectStreamer& s) { copy.Write(s); }), bytes)
      << "what was read writes the same bytes";
}

// A data class whose record is its version byte alone, as the live sticks' records are: no
// element record, so no key of its own.
class KeylessData : public VData {
 public:
  std::string GetClassName() const override { return "VKeylessData"; }
  VRef<VDataBarElement> CreateInstance() const override { return MakeRef<KeylessData>(); }
  // Takes exactly the one byte that Write() puts out. Reading more or less would shift the records
  // that follow it in the stream.
  void Read(VObjectStreamer& stream) override {
    uint8_t version = 0;
    stream.ReadByte(version);
  }
  void Write(VObjectStreamer& stream) override { stream.WriteByte(1); }
};

class KeylessFactory : public TestFactory {
 public:
  // Knows the one extra class and passes other names on, so the ordinary test data can be read in
  // the same record.
  VRef<VData> CreateData(const std::string& class_name) const override {
    if (class_name == "VKeylessData") return MakeRef<KeylessData>();
    return TestFactory::CreateData(class_name);
  }
};

TEST_F(DataSourceTest, Record_DataKeysAreTheStoredOnesElseTheFoldersNumbering) {
  KeylessFactory keyless_factory;
  const ScopedDataClassFactory scoped_keyless{keyless_factory};
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  source.AddChildNode(trial.get());
  // Keys as a person's edits and older programs leave them: renamed, empty, and numbers that
  // no longer follow the objects' places.
  const std::vector<std::string> stored = {"File 7", "", "Left heel", "File 1"};
  for (const std::string& key : stored) {
    VRef<TestData> data = MakeRef<TestData>("M" + std::to_string(trial->GetDataCount()));
    trial->AddData(data.get());
    // Set after AddData(), because adding an object to a folder gives it a key and would replace
    // one set earlier.
    data->SetKey(key);
  }
  // This object takes place 4 and the next one place 5, after the four with stored keys.
  trial->AddData(MakeRef<KeylessData>().get());
  trial->AddData(MakeRef<TestData>("Last").get());
  // The key given on adding is remembered here. The record will not hold it, so the reader has to
  // work it out again.
  const std::string given_key = trial->GetData(4)->GetKey();
  ASSERT_FALSE(given_key.empty());

  const std::string bytes = WriteRecord([&](VObjectStreamer& s) { source.Write(s); });
  VDataSource copy;
  // The copy is the active report while it is read, which is what lets the modified mark be
  // checked below.
  services.active = &copy;
  ReadRecord(bytes, [&](VObjectStreamer& s) { copy.Read(s); });
  // The services hold a plain pointer to a local, so it is cleared before the copy goes out of
  // scope.
  services.active = nullptr;

  const VTreeNode& read_trial = *copy.GetRoot()->GetChild(0);
  ASSERT_EQ(read_trial.GetDataCount(), 6);
  for (size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(read_trial.GetData(static_cast<int32_t>(i))->GetKey(), stored[i]) << i;
  EXPECT_EQ(read_trial.GetData(4)->GetKey(), given_key)
      << "an object whose record holds no key is numbered by its place, as when it was added";
  EXPECT_EQ(read_trial.GetData(5)->GetKey(), "File 6");
  EXPECT_EQ(copy.GetModified(), 1) << "reading into the active report marks it modified";
  copy.GetRoot()->DeleteContents();
}

TEST_F(DataSourceTest, Record_LeavesOutDataThatTheImporterRestoresAndPlaceholderData) {
  BuildTwoTrials();
  // The second argument says that this importer restores the folder's data, so the record keeps
  // the importer and leaves the data out.
  Trial(0)->GetChild(0)->SetFileInterface(std::make_unique<TestImporter>("a.c3d", true));
  // A placeholder folder goes into the record without its data and, as checked below, without its
  // importer.
  Trial(1)->GetChild(0)->SetPlaceholder(1, false);
  Trial(1)->GetChild(0)->SetFileInterface(std::make_unique<TestImporter>("b.c3d"));

  const std::string bytes = WriteRecord([&](VObjectStreamer& s) { source.Write(s); });
  VDataSource copy;
  ReadRecord(bytes, [&](VObjectStreamer& s) { copy.Read(s); });
  VTreeNode* restored = copy.GetRoot()->GetChild(0)->GetChild(0);
  VTreeNode* placeholder = copy.GetRoot()->GetChild(1)->GetChild(0);
  EXPECT_NE(restored->GetFileInterface(), nullptr);
  EXPECT_EQ(restored->GetDataCount(), 0) << "the importer brings it back from its file";
  EXPECT_TRUE(placeholder->IsPlaceholder());
  EXPECT_EQ(placeholder->GetFileInterface(), nullptr);
  EXPECT_EQ(placeholder->GetDataCount(), 0);
}

TEST_F(DataSourceTest, Record_FailuresNameWhatWasFound) {
  // Each case writes a record up to the one item that must stop the reader. The version bytes
  // nest: 3 is a good source version, 5 a good folder version, and an element version comes next,
  // so the case "3, 5, 3" fails at the element.
  struct Case {
    const char* what;
    std::function<void(VObjectStreamer&)> write;
    uint32_t id;
    std::string text;
  } cases[] = {
      {"source version", [](VObjectStreamer& s) { s.WriteByte(4); }, 52401,
       "Unknown version number 4 found!"},
      {"folder version", [](VObjectStreamer& s) { s.WriteByte(3).WriteByte(7); }, 52401,
       "Unknown version number 7 found!"},
      {"element version 3", [](VObjectStreamer& s) { s.WriteByte(3).WriteByte(5).WriteByte(3); },
       52401, "Unknown version number 3 found!"},
      {"element version 0", [](VObjectStreamer& s) { s.WriteByte(3).WriteByte(5).WriteByte(0); },
       52401, "Unknown version number 0 found!"},
      {"child class",
       [](VObjectStreamer& s) {
         VRef<VTreeNode> root = MakeRef<VTreeNode>();
         s.WriteByte(3).WriteByte(5);
         // Calls the base class's Write() by name to get the element part alone; the folder's own
         // fields then follow by hand.
         root->VDataBarElement::Write(s);
         // Announces one child of the class "vtreenode". Class names are matched with their case,
         // so this is not VTreeNode.
         s.WriteBool(0).WriteInt(1).WriteString("vtreenode");
       },
       52597,
       "Warning! Valdrin was asked to create a data object of type\n\nvtreenode\n\nbut was unable "
       "to do this.\nPlease check that you have the right version of Valdrin.\n\nReport reading "
       "aborted."},
      {"data class",
       [](VObjectStreamer& s) {
         VRef<VTreeNode> root = MakeRef<VTreeNode>();
         s.WriteByte(3).WriteByte(5);
         root->VDataBarElement::Write(s);
         // No child folders, empty database strings, no placeholder and no importer, which brings
         // the reader to the data list below.
         s.WriteBool(0).WriteInt(0).WriteString("").WriteString("").WriteBool(0).WriteBool(0);
         // Data follows: one object, of a class the installed factory does not know.
         s.WriteBool(1).WriteInt(1).WriteString("VDataCharacter");
       },
       52597, ""},
      {"importer tag",
       [](VObjectStreamer& s) {
         VRef<VTreeNode> root = MakeRef<VTreeNode>();
         s.WriteByte(3).WriteByte(5);
         root->VDataBarElement::Write(s);
         s.WriteBool(0).WriteInt(0).WriteString("").WriteString("").WriteBool(0);
         // The importer flag is set and followed by a tag that belongs to no known importer.
         s.WriteBool(1).WriteString("C3X");
       },
       51811, "Error! Could not create data object\n\"C3X\"!"},
  };
  for (const Case& c : cases) {
    const std::string bytes = WriteRecord(c.write);
    VDataSource target;
    try {
      ReadRecord(bytes, [&](VObjectStreamer& s) { target.Read(s); });
      // Reached when the reader accepts the record. Without it a case that throws nothing would
      // pass unnoticed.
      ADD_FAILURE() << c.what << " was read";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetStringId(), c.id) << c.what;
      // An empty text in the table means that just the string id is compared for that case.
      if (!c.text.empty()) {
        EXPECT_EQ(error.GetText(), c.text) << c.what;
      }
    }
  }
}

TEST_F(DataSourceTest, Record_RefusesFoldersNestedBeyondAnyReport) {
  // Each folder holds one child folder, 5000 deep: a damaged file, not a report.
  const std::string bytes = WriteRecord([](VObjectStreamer& s) {
    // One folder's element part is written again at each level, so the record is 5000 deep without
    // a tree of that depth ever being built.
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(element_type::kOtherData);
    s.WriteByte(3);
    for (int level = 0; level < 5000; ++level) {
      s.WriteByte(5);
      folder->VDataBarElement::Write(s);
      // Says that one child folder follows. The bytes of the next turn of the loop are that child.
      s.WriteBool(0).WriteInt(1).WriteString("VTreeNode");
    }
  });
  VDataSource target;
  try {
    ReadRecord(bytes, [&](VObjectStreamer& s) { target.Read(s); });
    ADD_FAILURE() << "the nested record was read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetStringId(), 52400u);
  }
  // The error comes up from deep in the record, but the child already attached to the root is not
  // rolled back.
  EXPECT_EQ(target.GetRoot()->GetChildCount(), 1) << "what was read stays for the caller";
}

// A chain of folders below the report's root, `levels` folders deep counting the root. The
// chain is taken apart from its deepest folder up when the test ends, so that releasing it does
// not itself nest as deep as the chain.
class FolderChain {
 public:
  FolderChain(VDataSource& source, int levels) {
    VTreeNode* parent = source.GetRoot();
    // Starts at 1 because the root counts as a level: for 1000 levels it adds 999 folders.
    for (int level = 1; level < levels; ++level) {
      VRef<VTreeNode> folder = MakeRef<VTreeNode>(element_type::kOtherData);
      parent->AddChild(folder.get(), true);
      // The raw pointer stays good after the move below, since the folder itself is held by its
      // parent and by folders_.
      parent = folder.get();
      folders_.push_back(std::move(folder));
    }
  }
  ~FolderChain() {
    // After this loop no folder of the chain holds another, so folders_ then frees each one by
    // itself. A folder that has already lost its parent is skipped.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
      if (VTreeNode* parent = (*it)->GetParent()) parent->RemoveChild(it->get());
    }
  }

 private:
  std::vector<VRef<VTreeNode>> folders_;
};

TEST_F(DataSourceTest, Record_SavesOnlyTreesTheReaderTakesBack) {
  struct Case {
    int levels;
    bool saved;
  } cases[] = {{1000, true}, {1001, false}, {20000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    VDataSource source;
    // Declared after the source, so the chain is taken apart while the source and its root still
    // exist.
    FolderChain chain(source, c.levels);
    std::string bytes;
    try {
      bytes = WriteRecord([&](VObjectStreamer& s) { source.Write(s); });
      // Reached when the write did not throw, so the case must be one that is expected to be
      // saved.
      EXPECT_TRUE(c.saved) << "a tree the reader refuses was written";
    } catch (const VStreamError& error) {
      EXPECT_FALSE(c.saved);
      EXPECT_EQ(error.GetStringId(), resources::ids::kTreeTooDeep);
      EXPECT_NE(error.GetText().find("1000"), std::string::npos) << error.GetText();
      // A refused tree leaves no complete record, so there is nothing to read back.
      continue;
    }
    VDataSource target;
    ReadRecord(bytes, [&](VObjectStreamer& s) { target.Read(s); });
    // Starts at 1 for the root and follows the first child down, which gives the same count as the
    // chain was built with.
    int levels = 1;
    for (VTreeNode* at = target.GetRoot(); at->GetChildCount() > 0; at = at->GetChild(0)) ++levels;
    EXPECT_EQ(levels, c.levels);
  }
}

// A placeholder of a version-4 template names its database attribute directly: the authoring
// program turns it into the folder's info attribute and refreshes the folder from the database;
// the viewer reads it as stored.
TEST_F(DataSourceTest, OlderPlaceholders_BecomeInfoAttributesOutsideTheViewer) {
  const std::string bytes = WriteRecord([](VObjectStreamer& s) {
    VRef<VTreeNode> folder = MakeRef<VTreeNode>("Speed", element_type::kScalars);
    // The description matters here: it becomes the value of the info attribute when the
    // placeholder is converted.
    folder->SetDescriptionText("Walking speed");
    s.WriteByte(4);
    folder->VDataBarElement::Write(s);
    // No children, then the database section and attribute, then the flag that marks the folder as
    // a placeholder.
    s.WriteBool(0).WriteInt(0).WriteString("SESSION").WriteString("SPEED").WriteBool(1);
    // No importer, and a data list with no objects in it.
    s.WriteBool(0).WriteBool(1).WriteInt(0);
  });
  // The same bytes are read twice, and the viewer flag is the one thing that differs between the
  // two passes.
  for (bool viewer : {false, true}) {
    services.viewer = viewer;
    // The services collect names across passes, so the list is emptied before each read.
    services.database_refreshed.clear();
    VRef<VTreeNode> folder = MakeRef<VTreeNode>();
    ReadRecord(bytes, [&](VObjectStreamer& s) { folder->Read(s); });
    EXPECT_TRUE(folder->IsPlaceholder());
    if (viewer) {
      EXPECT_EQ(folder->GetInfoSection(), "TRIAL_INFO");
      EXPECT_TRUE(folder->GetInfoAttributes().empty());
      EXPECT_TRUE(services.database_refreshed.empty());
    } else {
      EXPECT_EQ(folder->GetInfoSection(), "SESSION");
      // The attribute name from the record becomes the key and the folder's description the value.
      EXPECT_EQ(folder->GetInfoAttributes(),
                (std::map<std::string, std::string>{{"SPEED", "Walking speed"}}));
      EXPECT_EQ(services.database_refreshed, (std::vector<std::string>{"Speed"}));
    }
  }
}

TEST_F(DataSourceTest, OlderRecords_ReadWithTheirDefaults) {
  // Source version 2 (one ignored flag), folder version 1, element version 1: no ignore-stdev
  // flag, no database fields, no properties, no info section.
  const std::string bytes = WriteRecord([](VObjectStreamer& s) {
    s.WriteByte(2).WriteBool(1);
    s.WriteByte(1);
    s.WriteByte(1).WriteString("old").WriteUInt(0).WriteString("Report").WriteString("$");
    // In folder version 1 the child count follows the element part directly, with no flag in
    // between. The child's whole record comes next.
    s.WriteInt(1).WriteString("VTreeNode");
    s.WriteByte(1);
    s.WriteByte(1).WriteString("").WriteUInt(1).WriteString("Walk").WriteString("1 1");
    // No children, no placeholder and no importer; then a data list with one VTestData object,
    // whose record follows.
    s.WriteInt(0).WriteBool(0).WriteBool(0).WriteBool(1).WriteInt(1).WriteString("VTestData");
    s.WriteByte(1).WriteByte(1);
    s.WriteByte(1).WriteString("").WriteUInt(3).WriteString("Knee").WriteString("Angles 1");
    s.WriteInt(0).WriteDouble(2.5);
    // These flags belong to the root. A child's record stands inside its parent's, so the root's
    // remaining fields come after it.
    s.WriteBool(0).WriteBool(0).WriteBool(0);
  });
  VDataSource target;
  // Set before reading, to show whether a record without properties clears those the folder
  // already has.
  target.GetRoot()->SetAttribute("kept", "yes");
  ReadRecord(bytes, [&](VObjectStreamer& s) { target.Read(s); });
  VTreeNode& root = *target.GetRoot();
  EXPECT_EQ(root.GetDescriptionText(), "old");
  EXPECT_EQ(root.GetAttribute("kept"), "yes") << "version 1 has no properties to replace them";
  EXPECT_EQ(root.GetInfoSection(), "TRIAL_INFO");
  ASSERT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(root.GetChild(0)->GetKey(), "1 1");
  EXPECT_EQ(root.GetChild(0)->GetIgnoreStdev(), 0);
  // The object lies directly in the trial, so its name follows the trial's key with no folder
  // between them.
  VData* knee = dynamic_cast<VData*>(target.FindData("$/1 1/Knee"));
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(static_cast<TestData*>(knee)->GetValue(), 2.5);
  EXPECT_EQ(knee->GetElementType(), 3u);
}

// The report in front is marked modified by edits of its own tree only: another report's folders
// changed, emptied or let go with their report (a report closed while this one is in front) leave
// it as it is; its own edits still mark it.
TEST_F(DataSourceTest, Modified_OnlyEditsOfTheActiveReportsOwnTreeMarkIt) {
  BuildTwoTrials();
  services.active = &source;
  // Building the tree may have left a mark, so the test starts from 0.
  source.SetModified(0);
  {
    // Held by pointer so that it can be destroyed inside the block, while the other report is
    // still the active one.
    auto other = std::make_unique<VDataSource>();
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("Run 1", 1);
    other->AddChildNode(trial.get());
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
    trial->AddChild(angles.get(), true);
    angles->AddData(MakeRef<TestData>("LKneeAngles", 1).get());
    // The three steps from here change, empty and refill the other report, so that its destruction
    // below also has a folder to let go.
    trial->RemoveChild(angles.get());
    other->GetRoot()->DeleteContents();
    other->AddChildNode(MakeRef<VTreeNode>("Run 2", 1).get());
    other.reset();
  }
  EXPECT_EQ(source.GetModified(), 0);
  VRef<VTreeNode> detached = MakeRef<VTreeNode>(element_type::kAngles);
  detached->AddData(MakeRef<TestData>("RKneeAngles", 2).get());
  EXPECT_EQ(source.GetModified(), 0) << "a folder of no report";
  // From here on the folder belongs to the active report's tree, so the same kind of edit now
  // counts.
  Trial(0)->AddChild(detached.get(), true);
  EXPECT_EQ(source.GetModified(), 1) << "added to the report in front";
  // Cleared again, so the mark checked below can come from the removal alone.
  source.SetModified(0);
  Trial(0)->RemoveChild(detached.get());
  EXPECT_EQ(source.GetModified(), 1) << "taken out of it";
}

}  // namespace
