// Discrete data as hosts reach it through the control: values looked for up the hierarchy,
// dates as text, the database's own data, writing values and the automatic report, definitions'
// allowed values, and nodes made through a datalink.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/IniFile.h"
#include "resources/control/ControlDialogs.h"
#include "tessark/IDatalinkDispatch.h"
#include "tessark/VDatalink.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
using plat::com::Variant;
using V = VTessarkVariant;

// INFORMATION names the data columns in order, so WEIGHT is data column one and SIDE column two,
// which the list editor test measures by. SIDE has VALUES and is edited in a list; WEIGHT has none
// and is edited as free text. Reports are children of sessions, like trials, and trials have no
// child types.
constexpr const char* kDataDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\nDATA=SUBJECT\n"
    "INFORMATION=WEIGHT;SIDE\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nDATA=TRIAL_INFO\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[Discrete Data 1]\nSTEREOTYPE=SUBJECT\nDBREFERENCE=Subjects\n"
    "[Discrete Data 2]\nSTEREOTYPE=SIDE\nPARENT=SUBJECT\nVALUES=Left ; Right\n"
    "[Discrete Data 3]\nSTEREOTYPE=TRIAL_INFO\n"
    "[Discrete Data 4]\nSTEREOTYPE=CAMERACALIBRATION\nPARENT=TRIAL_INFO\n"
    "[Discrete Data 5]\nSTEREOTYPE=DATE\nPARENT=SUBJECT\nDBREFERENCE=BirthDate\n"
    "[Discrete Data 6]\nSTEREOTYPE=WEIGHT\nPARENT=SUBJECT\n";

// Writes the sample files but opens nothing, so a test can still replace the definitions, the root
// file or a node file before it calls OpenTree or Open.
class DataAccess : public ControlFixture {
 protected:
  // The base fixture and WriteHierarchy come first, so the contents written here are the ones on
  // disk when the control opens.
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    Write("db/Gait.tni", kDataDefinitions);
    Write("db/Gait.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\nDESCRIPTION=Clinic\r\n");
    // The _INFO section is what remains of SESSION_INFO once the node's stereotype SESSION is
    // taken off its front; the hierarchy test asks for WEATHER under the longer name.
    Write("db/Ann/Gait1/Gait1.Session 1.tnf",
          "[Node Information]\r\nPARENT=Patient 1\r\n[SESSION_DATA]\r\nCONDITION=Barefoot\r\n"
          "[_INFO]\r\nWEATHER=Rain\r\n");
    // The creation time is year, month, day, hour, minute, second, with months counted from 1. The
    // calibration file is in lower case while the node is Walk1, which the renaming test uses to
    // show that case is ignored.
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\n"
          "CREATIONDATEANDTIME=2021,5,1,10,20,30\r\nCAMERACALIBRATION=walk1.cal\r\n");
  }
  // Gait1 is expanded before Walk1 is looked for among its child items. Files must be in their
  // final state before this call.
  void OpenTree() {
    Open();
    gait_ = Open({"Ann", "Gait1"});
    ctrl().ExpandItem(gait_);
    walk1_ = Child(gait_, "Walk1");
  }
  // Makes the call by its dispatch number, as a scripting host does, with the arguments in the
  // order of the direct method. An empty Variant goes where direct calls pass an empty text. A
  // failed invoke is recorded but the test goes on with whatever result holds.
  Variant Call(int32_t id, std::vector<Variant> args) {
    Variant result;
    EXPECT_EQ(ctrl().invoke(id, plat::com::dispatch_flags::kMethod, args, &result), plat::kOk);
    return result;
  }
  // Both items are 0 until OpenTree sets them; a test that calls plain Open must not use them.
  Item gait_ = 0;
  Item walk1_ = 0;
};

// A value missing on the node asked is looked for on its ancestors: CONDITION stands in Gait1's
// file, not in Walk1's. A value found nowhere and an unknown node id both give VT_ERROR rather
// than an empty text.
TEST_F(DataAccess, ValuesAreLookedForUpTheHierarchy) {
  OpenTree();
  const uint32_t walk1 = Id(walk1_);
  EXPECT_EQ(ctrl().GetDiscreteData(walk1, "SESSION_DATA", "", "CONDITION").text, "Barefoot")
      << "a session's value asked on its trial";
  EXPECT_EQ(ctrl().GetDiscreteData(Id(gait_), "SESSION_INFO", "", "WEATHER").text, "Rain")
      << "read again without the node's stereotype";
  EXPECT_EQ(ctrl().GetDiscreteData(walk1, "SESSION_DATA", "", "MISSING").type, V::VT_ERROR);
  EXPECT_EQ(ctrl().GetDiscreteData(987654, "SESSION_DATA", "", "CONDITION").type, V::VT_ERROR);

  // The same question through dispatch must give the same text, now as a Bstr.
  const Variant through_dispatch =
      Call(VTessarkCtrl::kDispGetDiscreteData,
           {Variant::from_int(static_cast<int32_t>(walk1)), Variant::from_text("SESSION_DATA"),
            Variant{}, Variant::from_text("CONDITION")});
  EXPECT_EQ(through_dispatch.type, plat::com::VarType::Bstr);
  EXPECT_EQ(through_dispatch.text, "Barefoot");
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetDiscreteData,
                 {Variant::from_int(0), Variant::from_text("SESSION_DATA"), Variant{},
                  Variant::from_text("CONDITION")})
                .type,
            plat::com::VarType::Error)
      << "0 is the active node, and none is active";
}

// NODEDATE and NODETIME are no entries of the trial's file; both are derived from its
// CREATIONDATEANDTIME.
TEST_F(DataAccess, NodeDateAndTimeComeBackAsTheirOwnTexts) {
  OpenTree();
  struct tm when {};
  when.tm_year = 2021 - 1900;
  // struct tm counts months from 0, so the file's month 5 is 4 here.
  when.tm_mon = 4;
  when.tm_mday = 1;
  when.tm_hour = 10;
  when.tm_min = 20;
  when.tm_sec = 30;
  // A negative value lets mktime work out whether daylight saving applies, so the local hour stays
  // 10 in any time zone.
  when.tm_isdst = -1;
  const int64_t time = static_cast<int64_t>(mktime(&when));
  const V date = ctrl().GetDiscreteData(Id(walk1_), "TRIAL_INFO", "", "NODEDATE");
  EXPECT_EQ(date.type, V::VT_BSTR);
  // The expected date comes from the database's own formatter, so the test does not fix a date
  // layout; the time below is compared as literal text.
  EXPECT_EQ(date.text, VHierarchyDatabase::FormatNodeDate(time));
  EXPECT_EQ(ctrl().GetDiscreteData(Id(walk1_), "TRIAL_INFO", "", "NODETIME").text, "10:20:30");
}

// With id 0 and no active node, DATABASE is answered for the database itself. DESCRIPTION stands
// in the root file, while NAME is not written there and comes back as Gait, the root file's name
// without its extension.
TEST_F(DataAccess, WithoutAnActiveNodeTheDatabaseAnswers) {
  OpenTree();
  EXPECT_EQ(ctrl().GetDiscreteData(0, "DATABASE", "", "NAME").text, "Gait");
  EXPECT_EQ(ctrl().GetDiscreteData(0, "DATABASE", "", "DESCRIPTION").text, "Clinic");
  EXPECT_EQ(ctrl().GetDiscreteData(0, "DATABASE", "", "OTHER").type, V::VT_ERROR);
}

// TRIAL_NOTES is neither defined nor present in the file, so the write has to add the section as
// well as the entry.
TEST_F(DataAccess, SetDiscreteDataWritesTheNodeFile) {
  OpenTree();
  EXPECT_EQ(
      Call(VTessarkCtrl::kDispSetDiscreteData,
           {Variant::from_int(static_cast<int32_t>(Id(walk1_))), Variant::from_text("TRIAL_NOTES"),
            Variant{}, Variant::from_text("SPEED"), Variant::from_text("fast")})
          .integer,
      plat::kOk);
  EXPECT_EQ(plat::store::IniFile(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf")
                .get_string("TRIAL_NOTES", "SPEED", ""),
            "fast");
  // An unknown id gives kFalse, a result code, where reading gives an error variant.
  EXPECT_EQ(ctrl().SetDiscreteData(424242, "TRIAL_NOTES", "", "SPEED", V::Text("x")), plat::kFalse);
  EXPECT_EQ(ctrl().SetDiscreteData(0, "TRIAL_NOTES", "", "SPEED", V::Text("x")), plat::kFalse)
      << "no active node";
}

// The name VALDRINTEMPLATE turns a write into a request for a report, whatever data type is given.
// The report becomes a child of the session, beside the trial, and its name joins the trial's name
// and the template's file name without folder or extension: Walk1 and Gait Overview.
TEST_F(DataAccess, TemplateRequestCreatesAndOpensAReport) {
  OpenTree();
  std::vector<SItemInfo*> opened;
  ctrl().SetOpenNodeHandler([&opened](SItemInfo* node) { opened.push_back(node); });
  EXPECT_EQ(ctrl().SetDiscreteData(Id(walk1_), "ANY", "", "VALDRINTEMPLATE",
                                   V::Text("C:\\Templates\\Gait Overview.vrt")),
            plat::kOk);
  const Item report = Child(gait_, "Walk1 Gait Overview");
  ASSERT_NE(report, 0u);
  EXPECT_EQ(ctrl().GetActiveItem(), report);
  // Exactly one opening is required before opened[0] is read here and below.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], ctrl().NodeOfItem(report));
  // Report nodes have no folder of their own, so the file lies in the session's folder. It keeps
  // the full template path, not just the name used for the node.
  EXPECT_EQ(plat::store::IniFile(folder_ + "Ann/Gait1/" + opened[0]->fileName)
                .get_string("AutoReport", "VALDRINTEMPLATE", ""),
            "C:\\Templates\\Gait Overview.vrt");
}

TEST_F(DataAccess, TemplateRequestWithoutAReportTypeStillSucceeds) {
  std::string definitions = kDataDefinitions;
  // 17 is the length of STEREOTYPE=REPORT, so the whole entry is replaced and no node type with
  // that stereotype is left. This has to reach the disk before OpenTree reads the definitions.
  definitions.replace(definitions.find("STEREOTYPE=REPORT"), 17, "STEREOTYPE=SUMMARY");
  Write("db/Gait.tni", definitions);
  OpenTree();
  const size_t before = Children(gait_).size();
  EXPECT_EQ(ctrl().SetDiscreteData(Id(walk1_), "ANY", "", "VALDRINTEMPLATE", V::Text("T.vrt")),
            plat::kOk);
  // The request reports success, so the unchanged number of children is what shows that no node
  // was made.
  EXPECT_EQ(Children(gait_).size(), before);
}

TEST_F(DataAccess, DefinitionsAnswerForTheirValuesAndAttributes) {
  OpenTree();
  // The definition says "Left ; Right"; the blanks around the separator are dropped in the answer.
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetDiscreteDataValues, {Variant::from_text("SIDE")}).text,
            "Left;Right");
  EXPECT_EQ(Call(VTessarkCtrl::kDispGetDiscreteDataValues, {Variant{}}).text, "");
  EXPECT_EQ(ctrl().GetDiscreteDataValues("NOWHERE"), "");
  // A node type's stereotype works here too: PATIENT leads to NODE 1 and its TYPE.
  EXPECT_EQ(ctrl().GetDiscreteDataAttribute("PATIENT", "", "TYPE").text, "Patient");
  // The trial's two entries come first, then the derived NODEDATE and NODETIME, with a semicolon
  // after the last name as well. An unknown node gives an empty text.
  EXPECT_EQ(Call(VTessarkCtrl::kDispEnumerateDiscreteData,
                 {Variant::from_int(static_cast<int32_t>(Id(walk1_))),
                  Variant::from_text("TRIAL_INFO"), Variant{}})
                .text,
            "CREATIONDATEANDTIME;CAMERACALIBRATION;NODEDATE;NODETIME;");
  EXPECT_EQ(ctrl().EnumerateDiscreteData(555555, "TRIAL_INFO", "").text, "");
}

TEST_F(DataAccess, FreeTextValueIsEditedInTheTextDialog) {
  Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\r\n[SUBJECT]\r\nWEIGHT=61\r\n");
  OpenTree();
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  // The answer is set up before the edit call, because the dialog is shown and answered within
  // that call.
  prompts()
      .expect_dialog(resources::control_ids::kDialogEnterText)
      .set_field("1026", "63")
      .answer(plat::prompt::kDialogOk);
  Call(VTessarkCtrl::kDispEditDiscreteData,
       {Variant::from_int(static_cast<int32_t>(Id(ann))), Variant::from_text("SUBJECT"), Variant{},
        Variant::from_text("WEIGHT")});
  // The transcript holds the field as the dialog first showed it, so it must be the stored 61 and
  // not the 63 typed afterwards.
  EXPECT_EQ(prompts().transcript().at(0).dialog_fields,
            (std::vector<std::pair<std::string, std::string>>{{"1026", "61"}}));
  EXPECT_EQ(
      plat::store::IniFile(folder_ + "Ann/Ann.Patient 1.tnf").get_string("SUBJECT", "WEIGHT", ""),
      "63");
  // Without a definition of the data type nothing happens (no dialog is expected).
  ctrl().EditDiscreteData(Id(ann), "UNDEFINED", "", "WEIGHT");
  // An unknown node id is likewise ignored without a dialog.
  ctrl().EditDiscreteData(777777, "SUBJECT", "", "WEIGHT");
}

TEST_F(DataAccess, ListValueIsChosenOverItsCellOnTheCaretRow) {
  Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\r\n[SUBJECT]\r\nSIDE=Right\r\n");
  OpenTree();
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  // Selecting Ann puts the caret on her row, which decides both the node edited and where the list
  // appears.
  tree().select(ann, ctl::tvc::kUnknown);
  // The node id does not matter: the caret row's node is edited.
  ctrl().EditDiscreteData(Id(walk1_), "SUBJECT", "", "SIDE");
  const plat::Handle editor = ctrl().GetValueEditor();
  ASSERT_NE(editor, plat::kNullHandle);
  EXPECT_EQ(plat::ui::window_id(editor), VTessarkCtrl::kValueEditorId);
  // The cast relies on the id check above, which identifies the window as the value editor.
  auto* combo = static_cast<ctl::ComboBox*>(ctl::Control::from_handle(editor));
  ASSERT_EQ(combo->items().count(), 2);
  EXPECT_EQ(combo->items()[combo->current()].text, "Right") << "the current value is chosen";
  // The second data column (SIDE) starts after the tree column and the first data column.
  const plat::Rect row = tree().item_rect(ann, false);
  // Screen positions are compared, so the control's own left edge is taken off: what remains is
  // the width of the tree column plus that of WEIGHT.
  plat::Rect cell = plat::ui::window_rect(editor);
  EXPECT_EQ(cell.left - plat::ui::window_rect(ctrl().GetWindow()).left,
            db().GetColumnWidth(0) + db().GetColumnWidth(1));
  EXPECT_EQ(cell.height(), row.height());
  plat::ui::send_message(editor, ctl::cb::kShowDropDown, 1, 0);
  ASSERT_TRUE(combo->dropped());
  const plat::Rect list = plat::ui::window_rect(combo->dropped_list());
  EXPECT_EQ(list.top, cell.bottom) << "the list drops below the row";
  EXPECT_GE(list.height(), 2 * combo->item_height()) << "room for the list";
  plat::ui::send_message(editor, ctl::cb::kShowDropDown, 0, 0);

  // Index 0 is Left, as the list keeps the order of VALUES. The choice reaches Ann's file through
  // CommitValueEditor.
  plat::ui::send_message(editor, ctl::cb::kSetCurSel, 0, 0);
  ctrl().CommitValueEditor();
  EXPECT_EQ(
      plat::store::IniFile(folder_ + "Ann/Ann.Patient 1.tnf").get_string("SUBJECT", "SIDE", ""),
      "Left");
  EXPECT_EQ(ctrl().GetValueEditor(), editor) << "the list stays until the next paint or click";
}

TEST_F(DataAccess, RenamingRewritesAFilePrefixedValue) {
  OpenTree();
  SItemInfo* walk1 = ctrl().NodeOfItem(walk1_);
  // WALK1 matches the start of walk1.cal regardless of case; that part becomes Run1 and the rest,
  // .cal, is kept.
  ctrl().RewriteValuePrefix(walk1, "CAMERACALIBRATION", "WALK1", "Run1");
  db().ReleaseNodeText(walk1);
  EXPECT_EQ(plat::store::IniFile(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf")
                .get_string("TRIAL_INFO", "CAMERACALIBRATION", ""),
            "Run1.cal");
  // The value is now Run1.cal, which does not start with Other, so it must stay as it is.
  ctrl().RewriteValuePrefix(walk1, "CAMERACALIBRATION", "Other", "Run2");
  EXPECT_EQ(plat::store::IniFile(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf")
                .get_string("TRIAL_INFO", "CAMERACALIBRATION", ""),
            "Run1.cal");
}

// A datalink that hands out references and answers each field from a table.
class TableDatalink : public IDatalinkDispatch {
 public:
  explicit TableDatalink(std::map<std::string, V> fields) : fields_(std::move(fields)) {}
  // Ids are the method's index plus one, and Invoke takes the one off again; the two must change
  // together. An unknown name leaves id untouched and returns false.
  bool ResolveName(std::string_view name, int32_t& id) override {
    for (size_t i = 0; i < VDatalink::kMethodCount; ++i) {
      if (name == VDatalink::MethodName(static_cast<VDatalink::Method>(i))) {
        id = static_cast<int32_t>(i + 1);
        return true;
      }
    }
    return false;
  }
  // Field values come from the table and the other answers are fixed. A field missing from the
  // table gives an empty variant, as does a method without a case here.
  V Invoke(int32_t id, std::vector<V>& args) override {
    switch (static_cast<VDatalink::Method>(id - 1)) {
      case VDatalink::kSetUpDB:
        return V::Bool(true);
      case VDatalink::kGetNewReference:
        return V::Text("R42");
      case VDatalink::kGetDataValue: {
        // The third argument is the field's name, so a call for a data value must carry at least
        // three arguments.
        const auto found = fields_.find(args[2].text);
        return found != fields_.end() ? found->second : V{};
      }
      default:
        return {};
    }
  }

 private:
  std::map<std::string, V> fields_;
};

// Seconds since 1970 of a date and time as the external database holds it.
int64_t UtcSeconds(int year, int month, int day, int hour) {
  // Zeroed first, so minutes and seconds are 0. timegm then reads the fields as UTC, with no shift
  // for the machine's time zone.
  struct tm fields {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  return static_cast<int64_t>(timegm(&fields));
}

// The datalink's BirthDate, which the definition of DATE refers to, becomes the new node's
// creation time.
TEST_F(DataAccess, DatalinkNamesNewNodesAndGivesTheirDates) {
  struct Case {
    int year;
    int expected_year;
  };
  // The two years lie on either side of the boundary: 1949 is moved a century on to 2049, while
  // 1950 is kept.
  for (const Case c : {Case{1949, 2049}, Case{1950, 1950}}) {
    // The root file must name the datalink object, and the factory must be set, before Open
    // connects the database to it.
    Write("db/Gait.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\nDATALINKOBJECT=Clinic.Link\r\n");
    SetDatalinkFactory([c](const std::string&) {
      return std::make_unique<TableDatalink>(
          std::map<std::string, V>{{"NAME", V::Text("Smith" + std::to_string(c.year))},
                                   {"BirthDate", V::Date(UtcSeconds(c.year, 6, 2, 9))}});
    });
    Open();
    ASSERT_NE(db().GetDatalinkDriver(), nullptr);
    // Parent 0 makes a node at the top level, and its type is given by stereotype. A result of 0
    // would mean that no node was made.
    const uint32_t id = ctrl().CreateNode(0, "PATIENT", "", false);
    ASSERT_NE(id, 0u);
    SItemInfo* node = ctrl().ResolveNodeId(id);
    EXPECT_EQ(node->name, "Smith" + std::to_string(c.year)) << "named by the datalink";
    EXPECT_EQ(node->reference, "R42");
    EXPECT_EQ(tree().edit_window(), plat::kNullHandle) << "a named node is not edited";
    const time_t created = static_cast<time_t>(node->creationTime);
    struct tm local {};
    // The table's date was built as UTC but is read back in local time, and the hour must still be
    // 9: the clock reading is kept, not the instant.
    localtime_r(&created, &local);
    EXPECT_EQ(local.tm_year + 1900, c.expected_year);
    EXPECT_EQ(local.tm_mon + 1, 6);
    EXPECT_EQ(local.tm_mday, 2);
    EXPECT_EQ(local.tm_hour, 9);
    // The control goes before its database, and the factory is cleared last, so the next round
    // opens with its own datalink.
    Close();
    db_.reset();
    SetDatalinkFactory(nullptr);
  }
}

}  // namespace

namespace {

// Node files named by path rather than by node id, both in the database and in a folder beside it.
class PathAccess : public DataAccess {
 protected:
  void SetUp() override {
    DataAccess::SetUp();
    // A session kept outside the database: hosts still reach it by its node files.
    outside_ = home().file("outside") + "/";
    Write("outside/Gait5/Gait5.Session 5.tnf",
          "[Node Information]\r\nPARENT=Patient 1\r\n[SESSION_DATA]\r\nCONDITION=Shod\r\n");
    Write("outside/Gait5/Run1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 5\r\n");
    // PARENT holds a type and number as they appear in node file names, so A (Trial 1) points to B
    // (Trial 2) and B points back to A.
    Write("outside/Loop/A.Trial 1.tnf", "[Node Information]\r\nPARENT=Trial 2\r\n");
    Write("outside/Loop/B.Trial 2.tnf", "[Node Information]\r\nPARENT=Trial 1\r\n");
    // The tree is opened but not expanded, so looking up Walk1 has to build the levels above it.
    Open();
  }
  std::string outside_;
};

// A path can be absolute or start with $ for the database's folder, with backslashes, and both
// forms give the same id. A file that does not exist gives 0, and so does an existing one reached
// by climbing out of the folder.
TEST_F(PathAccess, FindsTreeNodesByTheirNodeFiles) {
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.Trial 1.tnf";
  const uint32_t id = ctrl().GetNodeIDFromPath(walk1);
  ASSERT_NE(id, 0u) << "levels are built down to the node";
  EXPECT_EQ(tree().text(ctrl().ResolveNodeId(id)->treeItem), "Walk1");
  EXPECT_EQ(ctrl().GetNodeIDFromPath("$\\Ann\\Gait1\\Walk1.Trial 1.tnf"), id);
  EXPECT_EQ(ctrl().GetNodeIDFromPath(folder_ + "Ann/Gait1/Walk7.Trial 7.tnf"), 0u);
  EXPECT_EQ(ctrl().GetNodeIDFromPath("$\\..\\outside\\Gait5\\Gait5.Session 5.tnf"), 0u);

  // The first call returns the node file itself, the second the same path without its type, number
  // and extension.
  EXPECT_EQ(ctrl().GetTNFNodePath(static_cast<int32_t>(id)), walk1);
  EXPECT_EQ(ctrl().GetNodePath(static_cast<int32_t>(id)), folder_ + "Ann/Gait1/Walk1");
  EXPECT_EQ(ctrl().GetTNFNodePath(-1), root_file_);
  EXPECT_EQ(ctrl().GetTNFNodePath(0), root_file_) << "no active node";
  // The flag chooses between the stereotype, TRIAL, and the type's name, Trial.
  EXPECT_EQ(ctrl().GetTypeFromPath(walk1, true), "TRIAL");
  EXPECT_EQ(ctrl().GetTypeFromPath(walk1, false), "Trial");
  EXPECT_EQ(ctrl().GetParentNode(walk1), folder_ + "Ann/Gait1/Gait1.Session 1.tnf");
  // A patient is at the top level, so it has no parent node file and the answer is empty.
  EXPECT_EQ(ctrl().GetParentNode(folder_ + "Ann/Ann.Patient 1.tnf"), "");

  // The second argument picks the ancestor where the search starts. From SESSION the condition is
  // found; PATIENT starts above the session, and the search does not come back down.
  EXPECT_EQ(ctrl().GetDiscreteDataFromPath(walk1, "SESSION", "SESSION_DATA", "", "CONDITION").text,
            "Barefoot");
  EXPECT_EQ(ctrl().GetDiscreteDataFromPath(walk1, "PATIENT", "SESSION_DATA", "", "CONDITION").type,
            V::VT_ERROR)
      << "the patient's data is asked";
  // An empty path gives VT_EMPTY, unlike the VT_ERROR of a value that was looked for and not
  // found.
  EXPECT_EQ(ctrl().GetDiscreteDataFromPath("", "", "SESSION_DATA", "", "CONDITION").type,
            V::VT_EMPTY);
  EXPECT_EQ(ctrl().EnumDiscreteDataFromPath(walk1, "", "TRIAL_INFO", "").text,
            "CREATIONDATEANDTIME;CAMERACALIBRATION;NODEDATE;NODETIME;");
}

// These nodes have no tree item, so their id is 0, yet type, parent and data are still read from
// the files. The parent is found through PARENT=Session 5, which matches Gait5.Session 5.tnf in
// the same folder.
TEST_F(PathAccess, ReadsNodeFilesOutsideTheTreeAndFollowsTheirParents) {
  const std::string run1 = outside_ + "Gait5/Run1.Trial 1.tnf";
  EXPECT_EQ(ctrl().GetNodeIDFromPath(run1), 0u);
  EXPECT_EQ(ctrl().GetTypeFromPath(run1, false), "Trial");
  EXPECT_EQ(ctrl().GetParentNode(run1), outside_ + "Gait5/Gait5.Session 5.tnf");
  EXPECT_EQ(ctrl().GetDiscreteDataFromPath(run1, "", "SESSION_DATA", "", "CONDITION").text, "Shod")
      << "not on the trial: asked again of its parent";
  EXPECT_EQ(ctrl().GetDiscreteDataFromPath(run1, "SESSION", "SESSION_DATA", "", "CONDITION").text,
            "Shod");
  const Variant through_dispatch =
      Call(VTessarkCtrl::kDispGetDiscreteDataFromPath,
           {Variant::from_text(run1), Variant::from_text("SESSION"),
            Variant::from_text("SESSION_DATA"), Variant{}, Variant::from_text("CONDITION")});
  EXPECT_EQ(through_dispatch.text, "Shod");
  // Node files that name each other as parents end the search instead of running forever.
  EXPECT_EQ(
      ctrl().GetDiscreteDataFromPath(outside_ + "Loop/A.Trial 1.tnf", "SESSION", "X", "", "Y").type,
      V::VT_ERROR);
}

}  // namespace
