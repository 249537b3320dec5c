// Node records and the live-node registry, the datalink driver, and the discrete data of nodes
// as the database reads and writes them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/prompt/Prompt.h"
#include "resources/control/ControlStrings.h"
#include "tessark/IDatalinkDispatch.h"
#include "tessark/VDatalink.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

namespace ids = resources::control_ids;
using V = VTessarkVariant;

// The order of these sections matters to the tests. Discrete Data 1, 2 and 4 are looked up as
// elements 0, 1 and 3 of the loaded list, and TRIAL, as NODE 3, is slot 3 of a record's child
// counts. The DBREFERENCE values are the names a datalink is asked for, so HEIGHT below SUBJECT
// goes out as "height" of "Subjects".
constexpr const char* kDiscreteDataDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2,3\nDATA=SUBJECT\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nDATA=TRIAL_INFO;x\n"
    "[Discrete Data 1]\nSTEREOTYPE=SUBJECT\nDBREFERENCE=Subjects\n"
    "[Discrete Data 2]\nSTEREOTYPE=HEIGHT\nPARENT=SUBJECT\nTYPE=Height\nUNITS=cm\n"
    "DBREFERENCE=height\n"
    "[Discrete Data 3]\nSTEREOTYPE=SIDE\nPARENT=SUBJECT\nVALUES=Left ; Right\n"
    "[Discrete Data 4]\nSTEREOTYPE=NOTES\nPARENT=SUBJECT\n"
    "[Discrete Data 5]\nSTEREOTYPE=PLATES\n"
    "[Discrete Data 6]\nSTEREOTYPE=TRIAL_INFO\n"
    "[Force Plate 1]\nSTEREOTYPE=FP1\nPARENT=PLATES\nINVALIDSTRING=Bad\nLEFTVALIDSTRING=Left foot\n"
    "RIGHTVALIDSTRING=Right foot\nAUTOMATICSTRING=Auto\n";

// Tests compare the whole file with this text to prove that nothing was written, so its bytes and
// line ends count. The pair "~@" in a stored value is read back as a line break.
constexpr const char* kAnnFile =
    "[Node Information]\r\nTYPE=PATIENT\r\nNAME=Ann\r\nReference=R17\r\n"
    "[PATIENT_INFO]\r\nCREATIONDATEANDTIME=2026,3,4,5,6,7\r\n"
    "[SUBJECT]\r\nHEIGHT=172.5\r\nKEEP=me\r\n"
    "[NOTES]\r\nText=First line~@second line\r\n";

// The automation object of a datalink: answers by method name, records every call.
struct FakeDatalinkState {
  // Names that ResolveName refuses, as an object lacking those methods would.
  std::set<std::string> missing;
  std::map<std::string, V> answers;  // by method name; absent: an empty value
  std::string throws;                // a method that fails with an exception
  // What SetUpDB writes back into its first argument.
  std::string newDatalink = "DSN=clinic";
  // The arguments are noted as they came in, before the fake changes any of them.
  std::vector<std::string> calls;  // "Method(arg,arg,...)"
};

// The object is handed over to the code under test, but its state is shared with the fixture. A
// test can therefore change the answers after binding, and can still read the recorded calls once
// the object is gone.
class FakeDatalink : public IDatalinkDispatch {
 public:
  explicit FakeDatalink(std::shared_ptr<FakeDatalinkState> state) : state_(std::move(state)) {}

  bool ResolveName(std::string_view name, int32_t& id) override {
    if (state_->missing.count(std::string(name))) return false;
    for (size_t i = 0; i < VDatalink::kMethodCount; ++i) {
      if (name == VDatalink::MethodName(static_cast<VDatalink::Method>(i))) {
        // Ids are the method's index plus 100, which keeps them clear of 0, the id of a method
        // that was not found. Invoke subtracts the 100 again: index 13 is given out as 113 and
        // comes back as 13.
        id = static_cast<int32_t>(100 + i);
        return true;
      }
    }
    return false;
  }

  V Invoke(int32_t id, std::vector<V>& args) override {
    // A call with id 0 gets a name of its own, as subtracting 100 would give an index of -100.
    const std::string method =
        id == 0 ? std::string("<id 0>")
                : VDatalink::MethodName(static_cast<VDatalink::Method>(id - 100));
    std::string call = method + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i].ToText();
    // Recorded before the exception and before the arguments are rewritten, so a failing call is
    // listed too and SetUpDB shows the datalink it was given.
    state_->calls.push_back(call + ")");
    if (method == state_->throws) throw std::runtime_error("The link is down");
    // Two methods answer through their arguments as well as their result: SetUpDB replaces the
    // datalink text, and Edit the reference in its second argument.
    if (method == "SetUpDB" && !args.empty()) args[0] = V::Text(state_->newDatalink);
    if (method == "Edit" && args.size() > 1) args[1] = V::Text("R18");
    const auto answer = state_->answers.find(method);
    // A method without a prepared answer yields an empty value, not an error value; callers treat
    // the two differently.
    return answer == state_->answers.end() ? V{} : answer->second;
  }

 private:
  std::shared_ptr<FakeDatalinkState> state_;
};

// The tests run a real VHierarchyDatabase on files in the fixture's home folder, and only the
// datalink object is faked. A test first calls Load, which writes the root file and reads the
// definitions, and then makes records with Ann or MakeNode, since these look up node types that
// Load brings in. Results are checked through the returned values, the bytes of Ann's node file
// and the calls recorded in state_.
class DiscreteData : public TessarkFixture {
 protected:
  void SetUp() override {
    TessarkFixture::SetUp();
    state_ = std::make_shared<FakeDatalinkState>();
    // Set-up succeeds unless a test says otherwise.
    state_->answers["SetUpDB"] = V::Bool(true);
    // The lambda keeps its own shared pointer, so every object it makes reports to the same state.
    SetDatalinkFactory(
        [state = state_](const std::string& prog_id) -> std::unique_ptr<IDatalinkDispatch> {
          // Any other name gets no object, as if none were registered under it.
          if (prog_id != "Clinic.Link") return nullptr;
          return std::make_unique<FakeDatalink>(state);
        });
    Write("db/Gait.tni", kDiscreteDataDefinitions);
    ann_path_ = Write("db/Ann/Ann.Patient 1.tnf", kAnnFile);
    db_ = std::make_unique<VHierarchyDatabase>();
  }
  // The database goes first, while the factory and all that the base fixture set up are still in
  // place.
  void TearDown() override {
    db_.reset();
    SetDatalinkFactory(nullptr);
    TessarkFixture::TearDown();
  }

  // The extra lines are appended to the [DATABASE] section, so they must be keys of that section,
  // each ending in a line break. A second call in one test rewrites the root file and loads the
  // definitions again. The assertion inside ends only this helper, not the calling test.
  void Load(const std::string& root_extra = {}) {
    const std::string root = Write(
        "db/Gait.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\nDESCRIPTION=Clinic\r\n" + root_extra);
    VTessarkPreferences::Get().SetCurrentPath(root);
    ASSERT_EQ(db().LoadDefinitions(), 1);
  }

  // Builds the record by hand to match kAnnFile, with the same reference R17. The caller owns it:
  // it points to the root as its parent, but this helper does not add it to the tree. The folder
  // ends with a slash and the file name is kept apart from it.
  std::unique_ptr<SItemInfo> Ann(bool new_node = false) {
    auto node = db().MakeNode(new_node);
    node->type = db().FindNodeType("PATIENT");
    node->name = "Ann";
    node->folder = home().file("db/Ann") + "/";
    node->fileName = "Ann.Patient 1.tnf";
    node->reference = "R17";
    node->parent = db().GetRoot();
    return node;
  }

  // Reads one value; the text, "<nothing>" when the read fails.
  std::string Read(SItemInfo* node, std::string_view section, std::string_view name,
                   bool translate = false, VDatalink* link = nullptr) {
    V value;
    // The first flag is false for a read and the second asks for force plate texts as codes.
    // Without a link only the node file and the definitions can answer.
    if (!db().AccessDiscreteData(link, node, value, section, {}, name, false, translate)) {
      return "<nothing>";
    }
    return value.text;
  }

  VHierarchyDatabase& db() { return *db_; }
  std::shared_ptr<FakeDatalinkState> state_;
  std::string ann_path_;
  std::unique_ptr<VHierarchyDatabase> db_;
};

// --- The live-node registry -------------------------------------------------------------------

TEST_F(DiscreteData, Registry_RefusesIdsOfDestroyedRecordsAndForgedIds) {
  auto node = std::make_unique<SItemInfo>();
  const uint32_t id = node->id;
  ASSERT_NE(id, 0u);
  EXPECT_EQ(VNodeRegistry::IsLiveNode(id), node.get());
  EXPECT_EQ(VNodeRegistry::IsLiveNode(0), nullptr);
  EXPECT_EQ(VNodeRegistry::IsLiveNode(id + 1000), nullptr);

  // Moving a record hands over its id as well, so the registry must point to the new address.
  // Destroying the old record afterwards must not strike out an id that is no longer its own.
  SItemInfo moved(std::move(*node));
  EXPECT_EQ(moved.id, id);
  EXPECT_EQ(VNodeRegistry::IsLiveNode(id), &moved) << "the id follows the record";
  node.reset();
  EXPECT_EQ(VNodeRegistry::IsLiveNode(id), &moved) << "the record moved from leaves nothing";

  auto other = std::make_unique<SItemInfo>();
  EXPECT_NE(other->id, id) << "a live id is never issued twice";
}

TEST_F(DiscreteData, Registry_ANewRecordCountsZeroAndOthersUnknown) {
  Load();
  auto fresh = db().MakeNode(true);
  auto known = db().MakeNode(false);
  // There are four slots for the three node types, as types are counted by their section number.
  // Zero is a known count, right for a record just made; -1 means not counted yet.
  EXPECT_EQ(fresh->childCounts, (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(known->childCounts, (std::vector<int16_t>{-1, -1, -1, -1}));
  EXPECT_TRUE(fresh->changed);
  EXPECT_FALSE(known->changed);
  EXPECT_EQ(fresh->childState, SItemInfo::kChildrenUndetermined);
  EXPECT_EQ(fresh->sortMode, SItemInfo::kSortByTypeDefault);
}

TEST_F(DiscreteData, DestroyNode_WritesCountsOfANewRecord) {
  Load();
  // A new record starts as changed, which is why destroying it writes its counts without further
  // ado.
  auto ann = Ann(true);
  ann->childState = SItemInfo::kNoChildren;
  db().DestroyNode(std::move(ann));
  const std::string bytes = ReadBytes(ann_path_);
  EXPECT_NE(bytes.find("[Child Count]"), std::string::npos);
  EXPECT_NE(bytes.find("SESSION=0"), std::string::npos);
  EXPECT_NE(bytes.find("TRIAL=0"), std::string::npos);
  EXPECT_NE(bytes.find("HASCHILD=FALSE"), std::string::npos);
  EXPECT_EQ(bytes.find("SORTBY"), std::string::npos) << "the type's default is not written";
  // The counts are merged into the file; the data already there stays.
  EXPECT_NE(bytes.find("HEIGHT=172.5"), std::string::npos);
}

TEST_F(DiscreteData, DestroyNode_WritesOnlyCountedTypesAndOwnSortMode) {
  Load();
  auto ann = Ann(false);
  // A record that is not new starts unchanged, and without this flag DestroyNode would write
  // nothing.
  ann->changed = true;
  // Slot 3 is TRIAL, so the file gets TRIAL=4. The other slots stay at -1 and get no line, since a
  // written count would pass for a real one.
  ann->childCounts[3] = 4;
  ann->childState = SItemInfo::kHasChildren;
  ann->sortMode = 2;
  db().DestroyNode(std::move(ann));
  const std::string bytes = ReadBytes(ann_path_);
  EXPECT_NE(bytes.find("TRIAL=4"), std::string::npos);
  EXPECT_EQ(bytes.find("SESSION="), std::string::npos) << "never counted";
  EXPECT_NE(bytes.find("HASCHILD=TRUE"), std::string::npos);
  EXPECT_NE(bytes.find("SORTBY=2"), std::string::npos);
}

TEST_F(DiscreteData, DestroyNode_WritesNothingWhenGoingAwayUnchangedOrFileGone) {
  Load();
  // This record is new and so counts as changed; goingAway alone keeps it from being written.
  auto going = Ann(true);
  going->goingAway = true;
  db().DestroyNode(std::move(going));
  auto unchanged = Ann(false);
  db().DestroyNode(std::move(unchanged));
  EXPECT_EQ(ReadBytes(ann_path_), kAnnFile);

  auto gone = Ann(true);
  gone->fileName = "Gone.Patient 2.tnf";
  db().DestroyNode(std::move(gone));
  EXPECT_FALSE(Exists(home().file("db/Ann/Gone.Patient 2.tnf"))) << "no node file made anew";
}

// --- The datalink -----------------------------------------------------------------------------

TEST_F(DiscreteData, BindDatalink_SetsUpAndTakesTheAnswer) {
  Load("DATALINKOBJECT=Clinic.Link\r\nDATALINK=FILEDSN=\r\nMAPFILE=map.txt\r\n");
  ASSERT_TRUE(db().BindDatalink());
  EXPECT_EQ(db().GetDatalink(), "DSN=clinic");
  ASSERT_EQ(state_->calls.size(), 1u);
  // SetUpDB is handed the DATALINK and MAPFILE values of the root file, and the text it writes
  // back, "DSN=clinic", is the datalink from then on.
  EXPECT_EQ(state_->calls[0], "SetUpDB(FILEDSN=,map.txt)");
  // The fake gives 100 plus the index, so 113 shows that the driver stored the id under index 13.
  EXPECT_EQ(db().GetDatalinkDriver()->DispatchId(VDatalink::kGetParentReference), 113);

  db().ClearDefinitions();
  // Clearing the definitions shuts the object down before letting it go. The call can still be
  // read here because the fixture shares the state.
  EXPECT_EQ(state_->calls.back(), "ShutDown()");
  EXPECT_EQ(db().GetDatalinkDriver(), nullptr);
}

TEST_F(DiscreteData, BindDatalink_RefusedOrUnknownObjectLeavesNoDatalink) {
  // The fake rewrites the datalink argument even when it answers False, so the old text below
  // proves that the change is dropped on refusal.
  state_->answers["SetUpDB"] = V::Bool(false);
  Load("DATALINKOBJECT=Clinic.Link\r\nDATALINK=FILEDSN=\r\n");
  EXPECT_FALSE(db().BindDatalink());
  EXPECT_EQ(db().GetDatalinkDriver(), nullptr);
  EXPECT_EQ(db().GetDatalink(), "FILEDSN=") << "a refused set-up changes nothing";

  Load("DATALINKOBJECT=Nobody.Here\r\n");
  EXPECT_FALSE(db().BindDatalink());
  auto ann = Ann();
  EXPECT_EQ(Read(ann.get(), "SUBJECT", "HEIGHT"), "172.5") << "the node file serves alone";
}

TEST_F(DiscreteData, Datalink_AMissingMethodIsReportedOnceAndTheOthersWork) {
  state_->missing = {"CanEdit"};
  // The message is scripted before the bind, and only once, so a second one would not be expected.
  prompts().expect_message_box(ids::kDatalinkFunctionMissing).with_text("\"CanEdit\"");
  Load("DATALINKOBJECT=Clinic.Link\r\n");
  ASSERT_TRUE(db().BindDatalink());
  VDatalink& link = *db().GetDatalinkDriver();
  // An id of 0 marks the method as unavailable, while the driver stays bound and serves the rest.
  EXPECT_EQ(link.DispatchId(VDatalink::kCanEdit), 0);
  std::string reference = "R17";
  state_->answers["Edit"] = V::Bool(true);
  EXPECT_TRUE(link.Edit("height", reference));
  // The new reference comes back through the caller's string: R17 went in and the fake put R18 in
  // its place.
  EXPECT_EQ(reference, "R18");
  state_->answers["GetNewReference"] = V::Text("R99");
  EXPECT_EQ(link.GetNewReference("Subjects", "C:\\db\\Ann\\"), "R99");
  EXPECT_EQ(state_->calls.back(), "GetNewReference(Subjects,C:\\db\\Ann\\)");

  const size_t calls = state_->calls.size();
  // Both "NOREF" and an empty reference stand for a node without a record. The driver answers
  // these itself with an empty value, which the unchanged call count confirms.
  EXPECT_EQ(link.EnumerateDiscreteData("SUBJECT", "NOREF").type, V::VT_EMPTY);
  EXPECT_EQ(link.EnumerateDiscreteData("SUBJECT", "").type, V::VT_EMPTY);
  EXPECT_EQ(state_->calls.size(), calls) << "a node without a record is never asked about";
  state_->answers["EnumerateDiscreteData"] = V::Text("HEIGHT;");
  EXPECT_EQ(link.EnumerateDiscreteData("SUBJECT", "R17").text, "HEIGHT;");
}

TEST_F(DiscreteData, Datalink_AFailingCallShowsItsErrorAndYieldsNothing) {
  Load("DATALINKOBJECT=Clinic.Link\r\n");
  ASSERT_TRUE(db().BindDatalink());
  // Set after the bind, so that only the read fails and not the set-up.
  state_->throws = "GetDataValue";
  prompts().expect_message_box().with_text("The link is down").with_icon(plat::prompt::kIconError);
  auto ann = Ann();
  EXPECT_EQ(Read(ann.get(), "SUBJECT", "HEIGHT", false, db().GetDatalinkDriver()), "172.5")
      << "the node file answers after a failed datalink";
}

TEST_F(DiscreteData, Datalink_AnswersBeforeTheNodeFile) {
  Load("DATALINKOBJECT=Clinic.Link\r\n");
  ASSERT_TRUE(db().BindDatalink());
  VDatalink* link = db().GetDatalinkDriver();
  auto ann = Ann();

  state_->answers["GetDataValue"] = V::Text("181");
  EXPECT_EQ(Read(ann.get(), "SUBJECT", "HEIGHT", false, link), "181");
  // The names come from the definitions, not from the caller: SUBJECT becomes its DBREFERENCE
  // Subjects and HEIGHT becomes height, with the node's reference R17 between them.
  EXPECT_EQ(state_->calls.back(), "GetDataValue(Subjects,R17,height)");
  // An error value means that the datalink has no answer, so the read goes on to the node file.
  state_->answers["GetDataValue"] = V::Error();
  EXPECT_EQ(Read(ann.get(), "SUBJECT", "HEIGHT", false, link), "172.5");

  state_->answers["SetDataValue"] = V::Bool(true);
  V value = V::Text("190");
  EXPECT_EQ(db().AccessDiscreteData(link, ann.get(), value, "SUBJECT", {}, "HEIGHT", true, false),
            1);
  EXPECT_EQ(state_->calls.back(), "SetDataValue(Subjects,R17,height,190)");
  EXPECT_EQ(ReadBytes(ann_path_), kAnnFile) << "stored by the datalink alone";

  // When the datalink declines to store, the value goes to the node file instead and the call
  // still succeeds. The read after it passes no link, so 190 can only come from the file.
  state_->answers["SetDataValue"] = V::Bool(false);
  EXPECT_EQ(db().AccessDiscreteData(link, ann.get(), value, "SUBJECT", {}, "HEIGHT", true, false),
            1);
  EXPECT_EQ(Read(ann.get(), "SUBJECT", "HEIGHT"), "190");
}

// --- Discrete data of a node -------------------------------------------------------------------

TEST_F(DiscreteData, FindDiscreteDataForKey_ExactThenPrefix) {
  Load();
  const auto& data = db().GetDiscreteData();
  std::string suffix;
  // The definition's name need only begin the key; the unit behind it is ignored.
  EXPECT_EQ(db().FindDiscreteDataForKey("HEIGHT (cm)", {}), data[1].get());
  EXPECT_EQ(db().FindDiscreteDataForKey("Subjects;x", {}), data[0].get()) << "by DBREFERENCE";
  EXPECT_EQ(db().FindDiscreteDataForKey("HEIGHT", "SUBJECT"), data[1].get());
  // A given parent must match too: HEIGHT belongs to SUBJECT, so asking below PLATES finds
  // nothing.
  EXPECT_EQ(db().FindDiscreteDataForKey("HEIGHT", "PLATES"), nullptr);
  EXPECT_EQ(db().FindDiscreteDataForKey("NOTES  extra", {}, &suffix), data[3].get());
  // What follows the name is handed back without the blanks before it.
  EXPECT_EQ(suffix, "extra");
  // FP12 begins with FP1, so prefix matching would take one plate for another.
  EXPECT_EQ(db().FindDiscreteDataForKey("FP12", {}), nullptr) << "plates match exactly only";
  EXPECT_EQ(db().FindDiscreteDataForKey("WEIGHT", {}), nullptr);
  EXPECT_EQ(db().FindDiscreteData("height"), data[1].get());
  // Unlike the search by key, which yields null, this lookup yields an entry of type "Unknown"
  // that can be used without a check.
  EXPECT_EQ(db().FindDiscreteData("weight")->GetType(), "Unknown");
}

TEST_F(DiscreteData, Access_ReadsTheDocumentedForms) {
  Load();
  auto ann = Ann();
  // HEIGHT alone is found because its PARENT names the section SUBJECT. SIDE has no line in the
  // file, so the first of "Left ; Right" serves as its default, without the blank. NOTES has a
  // section of its own, where "~@" turns into a line break.
  struct Case {
    const char* section;
    const char* name;
    const char* expected;
  } cases[] = {
      {"SUBJECT", "HEIGHT", "172.5"},
      {"HEIGHT", "", "172.5"},                     // the key's definition names its section
      {"SUBJECT (HEIGHT)", "", "172.5"},           // the name in the section text
      {"SUBJECT;ignored", "KEEP", "me"},           // an undefined key of a defined section
      {"SIDE", "", "Left"},                        // the first of VALUES
      {"NOTES", "", "First line\r\nsecond line"},  // a multi-line value's own section
      {"OTHER", "KEY", "<nothing>"},
      {"", "HEIGHT", "<nothing>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(ann.get(), c.section, c.name), c.expected) << c.section << " / " << c.name;
  }
  // A missing node is a failed read, not a crash.
  EXPECT_EQ(Read(nullptr, "SUBJECT", "HEIGHT"), "<nothing>");
}

TEST_F(DiscreteData, Access_NodeDateAndNodeTimeGiveTheCreationTime) {
  Load();
  auto ann = Ann();
  V date;
  V time;
  ASSERT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), date, "SUBJECT", {}, "NODEDATE", false, false),
      1);
  ASSERT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), time, "SUBJECT", {}, "NODETIME", false, false),
      1);
  EXPECT_EQ(date.type, V::VT_DATE);
  // The number comes from the creation time in the node file.
  EXPECT_NE(date.number, 0);
  EXPECT_EQ(time.type, V::VT_DATE);
  // Both keys give the same full moment; neither is cut down to its day or its hour.
  EXPECT_EQ(time.number, date.number);
  V stored = V::Text("x");
  // Storing under a pseudo-key is refused with 0.
  EXPECT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), stored, "SUBJECT", {}, "NODEDATE", true, false),
      0);
  EXPECT_EQ(ReadBytes(ann_path_), kAnnFile) << "the pseudo-keys are never stored";
}

TEST_F(DiscreteData, Access_ForcePlatesTravelAsCodes) {
  Load();
  auto ann = Ann();
  // The code is written as the plate's own LEFTVALIDSTRING, "Left foot", in the section of its
  // PARENT, PLATES. Reading with translation turns the text back into the code; without it the
  // stored text comes out as it is.
  V value = V::Text("TSK_FPL");
  ASSERT_EQ(db().AccessDiscreteData(nullptr, ann.get(), value, "FP1", {}, {}, true, true), 1);
  EXPECT_NE(ReadBytes(ann_path_).find("[PLATES]"), std::string::npos);
  EXPECT_NE(ReadBytes(ann_path_).find("FP1=Left foot"), std::string::npos);
  EXPECT_EQ(Read(ann.get(), "FP1", "", true), "TSK_FPL");
  EXPECT_EQ(Read(ann.get(), "FP1", "", false), "Left foot");
}

TEST_F(DiscreteData, Access_EmptyValueDeletesOnlyWhenSetAndNothingNeverOverwrites) {
  Load();
  auto ann = Ann();
  // The flag decides between reading and writing, not the value: an error or empty value passed in
  // for a read is simply filled.
  V nothing = V::Error();
  EXPECT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), nothing, "SUBJECT", {}, "HEIGHT", false, false),
      1);
  EXPECT_EQ(nothing.text, "172.5") << "a read whose value starts as nothing reads";
  EXPECT_EQ(ReadBytes(ann_path_), kAnnFile);

  V empty;
  EXPECT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), empty, "SUBJECT", {}, "HEIGHT", false, false), 1);
  EXPECT_EQ(empty.text, "172.5");
  // The same empty value with the write flag set deletes the key. Only that line goes; KEEP in the
  // same section must stay.
  V cleared;
  EXPECT_NE(
      db().AccessDiscreteData(nullptr, ann.get(), cleared, "SUBJECT", {}, "HEIGHT", true, false),
      0);
  EXPECT_EQ(Read(ann.get(), "SUBJECT", "HEIGHT"), "<nothing>");
  EXPECT_NE(ReadBytes(ann_path_).find("KEEP=me"), std::string::npos);
}

TEST_F(DiscreteData, Access_WritesLineBreaksAndPlainKeys) {
  Load();
  auto ann = Ann();
  // The third text, "left", is joined to the section name, giving [SUBJECT left]. A value has to
  // fit on one line of the file, so its break is stored as "~@". It is read back as "\r\n" even
  // though "\n" was written, so such a text does not return byte for byte.
  V notes = V::Text("one\ntwo");
  ASSERT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), notes, "SUBJECT", "left", "NOTES", true, false),
      1);
  EXPECT_NE(ReadBytes(ann_path_).find("[SUBJECT left]"), std::string::npos);
  EXPECT_NE(ReadBytes(ann_path_).find("NOTES=one~@two"), std::string::npos);
  V value;
  ASSERT_EQ(
      db().AccessDiscreteData(nullptr, ann.get(), value, "SUBJECT", "left", "NOTES", false, false),
      1);
  EXPECT_EQ(value.text, "one\r\ntwo");

  // Neither EXTRA nor FLAG is defined; the names are then used as they stand.
  V plain = V::Text("yes");
  ASSERT_EQ(db().AccessDiscreteData(nullptr, ann.get(), plain, "EXTRA", {}, "FLAG", true, false),
            1);
  EXPECT_EQ(Read(ann.get(), "EXTRA", "FLAG"), "yes");
  // A text of no length is not the same as an empty value: here it returns 0 and leaves the old
  // value alone.
  V blank = V::Text("");
  EXPECT_EQ(db().AccessDiscreteData(nullptr, ann.get(), blank, "EXTRA", {}, "FLAG", true, false),
            0);
  EXPECT_EQ(Read(ann.get(), "EXTRA", "FLAG"), "yes") << "an empty text is not written";
}

TEST_F(DiscreteData, EnumerateNodeSections_ListsKeysOrSections) {
  Load();
  Write("db/Ann/Walk.Trial 1.tnf",
        "[Node Information]\r\nNAME=Walk\r\n[TRIAL_INFO]\r\nSPEED=1.2\r\nSIDE=L\r\n");
  auto walk = db().MakeNode(false);
  walk->type = db().FindNodeType("TRIAL");
  walk->folder = home().file("db/Ann") + "/";
  walk->fileName = "Walk.Trial 1.tnf";
  // The two pseudo-keys follow the keys found in the file, and a prefix such as "SP" filters only
  // the latter.
  EXPECT_EQ(db().EnumerateNodeSections(walk.get(), "TRIAL_INFO", {}).text,
            "SPEED;SIDE;NODEDATE;NODETIME;");
  EXPECT_EQ(db().EnumerateNodeSections(walk.get(), "TRIAL_INFO", "SP").text,
            "SPEED;NODEDATE;NODETIME;");

  auto ann = Ann();
  // "SUB" is no section itself, so it serves as a prefix and section names are listed instead of
  // keys. With no text at all, every section is listed in file order.
  EXPECT_EQ(db().EnumerateNodeSections(ann.get(), "SUB", {}).text, "SUBJECT;");
  EXPECT_EQ(db().EnumerateNodeSections(ann.get(), {}, {}).text,
            "Node Information;PATIENT_INFO;SUBJECT;NOTES;");
  // No match gives an error value, which a caller can tell from an empty list.
  EXPECT_EQ(db().EnumerateNodeSections(ann.get(), "NONE", {}).type, V::VT_ERROR);
  EXPECT_EQ(db().EnumerateNodeSections(nullptr, "SUBJECT", {}).type, V::VT_ERROR);
}

TEST_F(DiscreteData, Attributes_AndDatabaseData) {
  Load();
  V value;
  db().GetDiscreteDataAttribute("SUBJECT", "HEIGHT", "UNITS", value);
  EXPECT_EQ(value.text, "cm");
  // Without an attribute name the answer lists the names that are set. STEREOTYPE and PARENT are
  // in the definition too but are left out.
  db().GetDiscreteDataAttribute("SUBJECT", "HEIGHT", {}, value);
  EXPECT_EQ(value.text, "TYPE;UNITS;DBREFERENCE;");
  db().GetDiscreteDataAttribute("SESSION", {}, "TYPE", value);
  EXPECT_EQ(value.text, "Session") << "a node type answers TYPE";
  db().GetDiscreteDataAttribute("NOWHERE", {}, "TYPE", value);
  EXPECT_EQ(value.type, V::VT_ERROR);

  EXPECT_TRUE(db().GetDatabaseData("DATABASE", "DESCRIPTION", value));
  EXPECT_EQ(value.text, "Clinic");
  // The root file has no NAME line; the answer is its file name without the extension.
  EXPECT_TRUE(db().GetDatabaseData("DATABASE", "NAME", value));
  EXPECT_EQ(value.text, "Gait");
  // Load was called without extra lines, so the root file has no DATALINK key to give.
  EXPECT_FALSE(db().GetDatabaseData("DATABASE", "DATALINK", value));
  EXPECT_FALSE(db().GetDatabaseData("OTHER", "NAME", value));
}

}  // namespace
