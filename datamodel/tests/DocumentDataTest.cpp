/*
 * Checks that the data model's document-like elements come back unchanged from their records, read
 * older records, refuse unknown versions and fill their context menus. Records come from two
 * sources: an element's own writer, or bytes put together by hand for layouts the current writers
 * no longer produce. Named records go back through the class registry, which creates the element
 * that then reads its own bytes. That registry is shared state, so the fixture obtains it before a
 * test and releases it afterwards. Segment folders are mostly handled directly, because their two
 * parts have to be supplied when the folder is made.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataDDV.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"

namespace {

// Sets up the class registry around each test and builds hand-made records. A test body may
// therefore call VDataClassRegistry::Instance() at any point and get the same registry that setup
// obtained.
class DocumentDataTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    VDataClassRegistry::Instance();
  }
  void TearDown() override {
    // Released before the base fixture goes, the reverse of the order in SetUp, so no registry
    // carries over into the next test.
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // A memory file of the bytes the function writes after the class name.
  template <typename F>
  static std::string File(const std::string& class_name, F write) {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteString(class_name);
    write(stream);
    // The sentinel sits directly behind the record. A reader that takes too many or too few bytes
    // will not meet it as the next value.
    stream.WriteUInt(recordtest::kSentinel);
    // The string is taken while the stream object is still alive, so whatever it has buffered must
    // be pushed into the string stream first.
    stream.Flush();
    return out.str();
  }
};

// Every class the data model builds itself reads back as its own class from what it writes.
TEST_F(DocumentDataTest, EveryBuiltDataModelClassReadsBackAsItself) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  int checked = 0;
  // Going through the registered names means a newly built class is covered without touching this
  // test, provided it can be created and written without extra setup.
  for (const std::string& name : registry.GetClassNames()) {
    // A segment folder needs the subject model's segment and joint (tested there); a movie is
    // named after its file (tested below).
    if (!registry.IsBuilt(name) || name == "VTreeNodeSegment" || name == "VDataMovie") continue;
    VRef<VDataBarElement> element = registry.CreateByClassName(name);
    // "VDataMultipleValue" is answered by the earlier position of the same name.
    if (!element) continue;
    // The name differs for each class, so a copy that merely kept its default name fails the
    // display name check below.
    element->SetName("Item " + name);
    VRef<VDataBarElement> copy =
        recordtest::ReadWithClassName(recordtest::WriteWithClassName(*element));
    ASSERT_TRUE(copy) << name;
    EXPECT_EQ(copy->GetClassName(), element->GetClassName());
    EXPECT_EQ(copy->GetDisplayName(), element->GetDisplayName()) << name;
    ++checked;
  }
  // Names can be skipped in the loop, which would let the test pass without comparing anything.
  // The lower bound prevents that and still leaves room for more classes.
  EXPECT_GE(checked, 12);
}

TEST_F(DocumentDataTest, RichText_RoundTripsHeldTextPlaceholderColourAndLinks) {
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  text->SetName("Notes.rtf");
  text->SetText({'{', '\\', 'r', 't', 'f', '1', '}'});
  text->SetPlaceholder(true);
  text->SetBackgroundColour(0x00C0FFEE);
  // References are counted per number: 7 is added twice and 12 once, which gives the map {7: 2,
  // 12: 1} expected of the copy.
  text->AddReference(7);
  text->AddReference(7);
  text->AddReference(12);

  VRef<VDataRTF> copy = recordtest::RoundTrip<VDataRTF>(*text);
  ASSERT_TRUE(copy);
  // Asked of the source, which the round trip has written by now, while the checks that follow
  // look at the copy.
  EXPECT_TRUE(text->IsWritten());
  EXPECT_TRUE(copy->IsTextHeld());
  EXPECT_EQ(copy->GetText(), text->GetText());
  EXPECT_TRUE(copy->IsPlaceholder());
  EXPECT_EQ(copy->GetBackgroundColour(), 0x00C0FFEEu);
  EXPECT_TRUE(copy->IsBackgroundColourSet());
  EXPECT_EQ(copy->GetReferences(), (std::map<uint32_t, uint32_t>{{7, 2}, {12, 1}}));
  EXPECT_EQ(copy->GetTitle(), "Notes.rtf");
}

TEST_F(DocumentDataTest, RichText_VersionOneIsLinkedWithThePreferenceColour) {
  // Supplies the colour a new text starts with, so the expectation follows the preference instead
  // of fixing a number here.
  VRef<VDataRTF> fresh = MakeRef<VDataRTF>();
  const std::string file = File("VDataRTF", [](VObjectStreamer& s) {
    VRef<VDataRTF> base = MakeRef<VDataRTF>();
    base->SetName("Old.rtf");
    // Here the version byte comes before the base record. The qualified call below writes the
    // VData part alone, and then come one entry, its number 3 and its count 4, read back as {3:
    // 4}.
    s.WriteByte(1);
    base->VData::Write(s);
    s.WriteInt(1).WriteUInt(3).WriteUInt(4);
  });
  VRef<VDataRTF> copy = DynamicRefCast<VDataRTF>(recordtest::ReadWithClassName(file));
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->IsTextHeld());
  EXPECT_FALSE(copy->IsBackgroundColourSet());
  EXPECT_EQ(copy->GetBackgroundColour(), fresh->GetBackgroundColour());
  EXPECT_EQ(copy->GetReferences(), (std::map<uint32_t, uint32_t>{{3, 4}}));
  EXPECT_EQ(copy->GetTitle(), "Old.rtf");
}

TEST_F(DocumentDataTest, MovieAndDiscreteValue_RoundTripTheirFields) {
  VRef<VDataMovie> movie = MakeRef<VDataMovie>("clips/walk.avi", 1.25);
  // The movie file is not there: the person is told, and the path stays as stored.
  prompts().expect_message_box(52081).with_text("walk.avi");
  VRef<VDataMovie> movie_copy = recordtest::RoundTrip<VDataMovie>(*movie);
  ASSERT_TRUE(movie_copy);
  EXPECT_EQ(movie_copy->GetFilePath(), "clips/walk.avi");
  EXPECT_EQ(movie_copy->GetDisplayName(), "clips/walk.avi");
  // The source was made with a forward slash but answers with a backslash, while the copy read
  // from its record has the forward slash again.
  EXPECT_EQ(movie->GetFilePath(), "clips\\walk.avi") << "stored with the report's separator";
  EXPECT_DOUBLE_EQ(movie_copy->GetTimeOffset(), 1.25);

  VRef<VDataDDV> value = MakeRef<VDataDDV>("SESSION", "Weight", "$/Trial/");
  value->SetValueAt(0, std::make_unique<VDouble>(71.5, U("kg")), nullptr);
  VRef<VDataDDV> value_copy = recordtest::RoundTrip<VDataDDV>(*value);
  ASSERT_TRUE(value_copy);
  EXPECT_EQ(value_copy->GetSection(), "SESSION");
  EXPECT_EQ(value_copy->GetField(), "Weight");
  EXPECT_EQ(value_copy->GetNodePath(), "$/Trial/");
  EXPECT_DOUBLE_EQ(value_copy->GetValueAt(0).AsDouble(), 71.5);
  // The description is built from section and field with a closing line break; the node path
  // "$/Trial/" does not appear in it.
  EXPECT_EQ(value_copy->GetDescription(), "SESSION - Weight\r\n");
}

TEST_F(DocumentDataTest, OlderOwnRecords_ReadWithoutTheLaterFields) {
  // A discrete value of version 1 has no tree-node path; an expression of version 1 no kind.
  const std::string ddv = File("VDataDDV", [](VObjectStreamer& s) {
    // For this class the base record comes first and the version byte after it. The element is
    // made with "F" but the record says "FIELD", so the check below proves that the field came
    // from the record.
    MakeRef<VDataDDV>("S", "F", "")->VDataSingleValue::Write(s);
    s.WriteByte(1).WriteString("SECTION").WriteString("FIELD");
  });
  VRef<VDataDDV> value = DynamicRefCast<VDataDDV>(recordtest::ReadWithClassName(ddv));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetField(), "FIELD");
  EXPECT_EQ(value->GetNodePath(), "");

  const std::string expression = File("VDataExpressionValue", [](VObjectStreamer& s) {
    MakeRef<VDataExpressionValue>()->VDataTimeSeries::Write(s);
    s.WriteByte(1).WriteString("LKNE - LANK");
  });
  VRef<VDataExpressionValue> read =
      DynamicRefCast<VDataExpressionValue>(recordtest::ReadWithClassName(expression));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetExpression(), "LKNE - LANK");
  // A version 1 record carries no kind, so it must read as 0. The round trip below uses a nonzero
  // kind to tell a stored value from this default.
  EXPECT_EQ(read->GetKind(), 0u);
  EXPECT_FALSE(read->IsNotYetPlaced());

  VRef<VDataExpressionValue> current = MakeRef<VDataExpressionValue>("(LASI + RASI) / 2");
  current->SetKind(33214);
  VRef<VDataExpressionValue> copy = recordtest::RoundTrip<VDataExpressionValue>(*current);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetExpression(), "(LASI + RASI) / 2");
  EXPECT_EQ(copy->GetKind(), 33214u);
}

TEST_F(DocumentDataTest, OwnVersionsOutsideTheirRangeAreRefused) {
  // Each entry writes just enough to reach the version byte: 5, 2 and 0 stand at the very start of
  // their records, while the discrete value needs its base record before the 3.
  const struct {
    const char* class_name;
    void (*write)(VObjectStreamer&);
  } cases[] = {
      {"VDataRTF", [](VObjectStreamer& s) { s.WriteByte(5); }},
      {"VDataMovie", [](VObjectStreamer& s) { s.WriteByte(2); }},
      {"VDataHTML", [](VObjectStreamer& s) { s.WriteByte(0); }},
      {"VDataDDV",
       [](VObjectStreamer& s) {
         MakeRef<VDataDDV>()->VDataSingleValue::Write(s);
         s.WriteByte(3);
       }},
  };
  for (const auto& c : cases) {
    const std::string file = File(c.class_name, c.write);
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    std::string name;
    // Takes the class name off the stream, so that Read starts at the first byte of the record
    // itself.
    stream.ReadString(name);
    VRef<VDataBarElement> element = VDataClassRegistry::Instance().CreateByClassName(name);
    ASSERT_TRUE(element) << name;
    try {
      element->Read(stream);
      // Reached only if Read returns normally. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << name << " took an unknown version";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetStringId(), 52401u) << name;
    }
  }
}

TEST_F(DocumentDataTest, ContextMenus_OfferTheDocumentsCommands) {
  using namespace plat::menu;
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  Menu rtf;
  text->BuildContextMenu(rtf);
  ASSERT_EQ(rtf.count(), 4);
  EXPECT_EQ(rtf.text(32844, kByCommand), "Insert RTF Text");
  EXPECT_EQ(rtf.text(33250, kByCommand), "Create Copy");
  EXPECT_EQ(rtf.default_item(false, kDefaultUseDisabled), 32844u);
  // A second text of the selection greys what works on one text only.
  text->BuildContextMenu(rtf);
  EXPECT_EQ(rtf.count(), 4);
  EXPECT_TRUE(rtf.state(32844, kByCommand) & kGrayed);
  EXPECT_TRUE(rtf.state(33155, kByCommand) & kGrayed);
  EXPECT_FALSE(rtf.state(33250, kByCommand) & kGrayed);

  VRef<VDataMovie> movie = MakeRef<VDataMovie>("walk.avi", 0.0);
  Menu movies;
  movie->BuildContextMenu(movies);
  EXPECT_EQ(movies.text(32810, kByCommand), "Show Movie");
  EXPECT_TRUE(movies.state(32810, kByCommand) & kGrayed) << "no open report";
  movie->BuildContextMenu(movies);
  EXPECT_EQ(movies.count(), 1);
  // The second movie changes the item's text to the plural instead of greying it, unlike the page
  // below, whose item is greyed on the second call.
  EXPECT_EQ(movies.text(32810, kByCommand), "Show Movies");

  VRef<VDataHTML> page = MakeRef<VDataHTML>();
  Menu pages;
  page->BuildContextMenu(pages);
  EXPECT_EQ(pages.text(33020, kByCommand), "Insert Multimedia");
  EXPECT_FALSE(pages.state(33020, kByCommand) & kGrayed);
  page->BuildContextMenu(pages);
  EXPECT_TRUE(pages.state(33020, kByCommand) & kGrayed);

  VRef<VDataMesh> mesh = MakeRef<VDataMesh>();
  Menu meshes;
  mesh->BuildContextMenu(meshes);
  EXPECT_EQ(meshes.text(32790, kByCommand), "Show Object");
}

// A segment folder writes its segment and joint records after its own, and reads them back
// into the parts it holds.
TEST_F(DocumentDataTest, SegmentFolder_WritesItsTwoPartsInline) {
  // Plain single values serve as the two parts, so the folder's record can be tested without the
  // subject model's classes.
  VRef<VDataSingleValue> segment = MakeRef<VDataSingleValue>();
  segment->SetName("Thigh");
  segment->SetValueAt(0, std::make_unique<VDouble>(0.4, U("m")), nullptr);
  VRef<VDataSingleValue> joint = MakeRef<VDataSingleValue>();
  joint->SetName("Hip");
  VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>(segment, joint);
  folder->SetName("Thigh");
  EXPECT_EQ(segment->GetParent(), folder.get());
  EXPECT_EQ(folder->GetElementType(), element_type::kSegment);

  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    folder->Write(stream);
    stream.Flush();
  }
  VRef<VTreeNodeSegment> copy =
      MakeRef<VTreeNodeSegment>(MakeRef<VDataSingleValue>(), MakeRef<VDataSingleValue>());
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  // Read is called directly because no class name was written in front of this record.
  copy->Read(stream);
  EXPECT_EQ(copy->GetDisplayName(), "Thigh");
  EXPECT_EQ(copy->GetSegmentData()->GetDisplayName(), "Thigh");
  EXPECT_DOUBLE_EQ(copy->GetSegmentData()->GetValueAt(0).AsDouble(), 0.4);
  EXPECT_EQ(copy->GetJointData()->GetDisplayName(), "Hip");

  // The joint is found by path although it is not in the folder's data array.
  std::string path = "Thigh/Hip";
  // "Thigh" matches the folder and "Hip" its joint, so the answer is the very object GetJointData
  // returns, not an equal one.
  EXPECT_EQ(copy->MatchesPath(path, false), copy->GetJointData());
}

TEST_F(DocumentDataTest, SegmentFolder_WithoutTheSubjectModelNamesTheMissingClass) {
  // Made without segment and joint, so Write has nothing to put after the folder's own record and
  // must throw, naming the segment's class in the message.
  VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>();
  std::ostringstream out;
  VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
  try {
    folder->Write(stream);
    ADD_FAILURE() << "wrote a segment folder without its segment";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetStringId(), 52597u);
    EXPECT_NE(std::string(error.what()).find("VDataSegment"), std::string::npos) << error.what();
  }
}

TEST_F(DocumentDataTest, SegmentFolder_ClearingThePlaceholderClimbsToTheRoot) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Trial", element_type::kFile);
  VRef<VTreeNodeSegment> pelvis = MakeRef<VTreeNodeSegment>();
  VRef<VTreeNodeSegment> thigh = MakeRef<VTreeNodeSegment>();
  trial->AddChild(pelvis.get(), false);
  pelvis->AddChild(thigh.get(), false);
  // Setting goes downwards: the trial's 5 reaches the pelvis. The 7 set on the thigh afterwards
  // leaves the pelvis at 5.
  trial->SetPlaceholder(5, true);
  thigh->SetPlaceholder(7, true);
  EXPECT_EQ(pelvis->GetPlaceholderMarker(), 5);  // setting does not climb
  // Clearing with 0 goes upwards as well: starting at the thigh it clears the pelvis and then the
  // trial, two levels above.
  thigh->SetPlaceholder(0, true);
  EXPECT_FALSE(pelvis->IsPlaceholder());
  EXPECT_FALSE(trial->IsPlaceholder());
}

}  // namespace
