// The GCD import and its mapping file: entries, pattern matching, values into data objects, the
// whole file into a trial, and the importer's block of a report stream.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "fileio/VInterfaceFileGCD.h"
#include "fileio/VInterfaceList.h"
#include "fileio/VStringToObjectMapper.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VExceptionFile.h"
#include "foundation/VExceptionParse.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// Series hold their numbers in single precision.
constexpr double kSingle = 1e-6;

// Two folders, a sided series, a scalar, a vector component and a property.
constexpr const char* kMapping =
    "&GROUPNODE 0;;Angles;;Kinematics;;;;\n"
    "&GROUPNODE 0;;Scalars;;Scalars;;Kinematics;;\n"
    "!Knee[L|R]Angle;double;Knee angle;deg;KneeAngle;VDataTimeDoubles;Kinematics;;\n"
    "$Cadence;double;Cadence;steps/min;Cadence;VDataTimeDoubles;Scalars;;\n"
    "$PelvisY;double;Pelvis;m;Pelvis(2);VDataTimeVectors;Kinematics;;\n";

// Fixture behind these tests: it builds the singletons that mapping and import look up, and its
// helpers turn plain text into files under home(). An importer is never handed its mapping file
// directly; the tests point the gcd_mapper_file preference at it, through WriteMapping() or by
// hand, before they import.
class GCDImportTest : public plat::testkit::Fixture {
 protected:
  // The returned references are dropped because the calls are made only so that the instances
  // exist before a test body runs. The base fixture comes first.
  void SetUp() override {
    Fixture::SetUp();
    VUnitManager::Instance();
    VTypeRegistry::Instance();
    VDataClassRegistry::Instance();
    VInterfaceList::Instance();
  }
  // Releases in the opposite order to SetUp, with the base fixture last. VUnitManager is not
  // released here.
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    VTypeRegistry::Release();
    Fixture::TearDown();
  }

  // Writes the text and also points the preference at it, so one call serves both kinds of test:
  // those that pass the returned path to Load() and those that let an importer find the mapping by
  // itself.
  std::string WriteMapping(const std::string& text = kMapping) {
    const std::string path = home().write_file("GCDMap.txt", text);
    VPreferences::Instance().gcd_mapper_file = path;
    return path;
  }

  // A trial folder holding the mapping file's folders.
  VRef<VTreeNode> MappedTrial(VStringToObjectMapper& mapper) {
    // Load() has to come first, since CreateGroupNodes() builds the folders from the &GROUPNODE
    // entries. Without those folders MapVariable() has no target and throws.
    mapper.Load(WriteMapping());
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk.gcd", 1);
    mapper.CreateGroupNodes(*trial);
    return trial;
  }

  // The tree is handed back through `trial` and is created before the import starts, so it can be
  // inspected even when the result is 0. The importer belongs to the caller, which lets a test ask
  // for its mapper or file time afterwards.
  int32_t Import(const std::string& gcd_text, VRef<VTreeNode>& trial, VInterfaceFileGCD& importer) {
    importer.SetPath(home().write_file("walk.gcd", gcd_text));
    trial = MakeRef<VTreeNode>("walk.gcd", 1);
    return importer.Import(*trial);
  }

  static std::vector<double> Values(const VData& data, int32_t count) {
    std::vector<double> values;
    for (int32_t i = 0; i < count; ++i) values.push_back(data.GetValueAt(i).AsDouble());
    return values;
  }

  // Gives the names in child order, so the expected lists depend on order too. A trial without an
  // "Events" node gives an empty list, which makes a comparison fail instead of dereferencing
  // null.
  static std::vector<std::string> ContextNames(VTreeNode& trial) {
    std::vector<std::string> names;
    VTreeNode* events = trial.FindNode("Events", true);
    if (!events) return names;
    for (int32_t i = 0; i < events->GetChildCount(); ++i) {
      names.push_back(events->GetChild(i)->GetDisplayName());
    }
    return names;
  }
};

TEST_F(GCDImportTest, PatternsMatchWholeNamesAndTheirAlternatives) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
    const char* alternative;
  };
  // The bracket part may be missing from the name: "!KneeAngle" matches with an empty alternative,
  // while "!KneeXAngle" offers a letter outside the list and fails. A bracket at the very start of
  // a pattern is plain text, so "[L|R]Knee" matches itself but not "LKnee". Case counts, and a
  // longer name such as "$Cadences" does not match.
  const Case cases[] = {
      {"!Knee[L|R]Angle", "!KneeLAngle", true, "L"}, {"!Knee[L|R]Angle", "!KneeRAngle", true, "R"},
      {"!Knee[L|R]Angle", "!KneeAngle", true, ""},   {"!Knee[L|R]Angle", "!KneeXAngle", false, ""},
      {"!Knee[L|R]Angle", "!kneelangle", false, ""}, {"[L|R]Knee", "LKnee", false, ""},
      {"[L|R]Knee", "[L|R]Knee", true, ""},          {"$Cadence", "$Cadence", true, ""},
      {"$Cadence", "$Cadences", false, ""},
  };
  for (const Case& c : cases) {
    // The preset text proves that a match without an alternative clears the string. After a
    // mismatch its content is not checked, so callers should not rely on it.
    std::string alternative = "stale";
    EXPECT_EQ(VStringToObjectMapper::MatchesPattern(c.pattern, c.name, alternative), c.matches)
        << c.pattern << " / " << c.name;
    if (c.matches) {
      EXPECT_EQ(alternative, c.alternative) << c.pattern << " / " << c.name;
    }
  }
}

TEST_F(GCDImportTest, FindEntryCutsTheNameAtItsBlankAndRecordsTheAlternative) {
  VStringToObjectMapper mapper;
  mapper.Load(WriteMapping());
  // All five lines count, so the two &GROUPNODE lines are held as entries next to the three
  // variables.
  ASSERT_EQ(mapper.GetEntries().size(), 5u);

  // The name is cut at the blank, which leaves "!KneeAngle" to compare. This lookup has to precede
  // the sided one, because it checks that the mapper does not yet report a used alternative.
  VStringToObjectMapper::SFileMapper* entry = mapper.FindEntry("!KneeAngle 51");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->data_name, "KneeAngle");
  EXPECT_FALSE(mapper.IsAlternativeUsed());

  entry = mapper.FindEntry("!KneeLAngle 51");
  ASSERT_NE(entry, nullptr);
  // The matched side is stored in the entry itself, and this one mapping line serves the plain,
  // left and right names alike.
  EXPECT_EQ(entry->alternative, "L");
  EXPECT_TRUE(mapper.IsAlternativeUsed());
  EXPECT_EQ(mapper.FindEntry("$Unknown"), nullptr);
}

TEST_F(GCDImportTest, LoadingStopsAtALineWithoutItsFieldsAndRefusesTextAfterThem) {
  {
    VStringToObjectMapper mapper;
    // The expected prompt is registered before the call that raises it. An empty line ends loading
    // with a message, not with an exception.
    prompts().expect_message_box().with_text("File invalid!");
    mapper.Load(
        WriteMapping("$A;double;A;m;A;VDataTimeDoubles;Kinematics;;\n"
                     "\n"
                     "$B;double;B;m;B;VDataTimeDoubles;Kinematics;;\n"));
    // Only $A is left: $B is well formed but stands after the empty line, so it is not loaded.
    ASSERT_EQ(mapper.GetEntries().size(), 1u) << "the entries before the empty line stay";
    EXPECT_EQ(mapper.GetEntries()[0]->pattern, "$A");
  }
  {
    VStringToObjectMapper mapper;
    // The single blank after the last semicolon already counts as text after the fields, and here
    // Load() throws instead of prompting.
    const std::string path = WriteMapping("$A;double;A;m;A;VDataTimeDoubles;Kinematics;; \n");
    EXPECT_THROW(mapper.Load(path), VExceptionFile);
  }
  {
    VStringToObjectMapper mapper;
    EXPECT_THROW(mapper.Load(home().path() + "/missing.txt"), VExceptionFile);
  }
}

TEST_F(GCDImportTest, AnEntryWhoseTypeOrClassCannotBeMadeIsReportedAndLeftOut) {
  VStringToObjectMapper mapper;
  // Each bad entry gets a message of its own: $A for its unknown type, $B for its unknown class.
  // Unlike an empty line, such an entry does not end the loading, so $C after them is still kept.
  prompts().expect_message_box().with_text(
      "Error in GCD mapping file!\nUnable to map variable: $A\n");
  prompts().expect_message_box().with_text(
      "Error in GCD mapping file!\nUnable to map variable: $B\n");
  mapper.Load(
      WriteMapping("$A;nosuchtype;A;m;A;VDataTimeDoubles;Kinematics;;\n"
                   "$B;double;B;m;B;VNoSuchClass;Kinematics;;\n"
                   "$C;double;C;m;C;VDataTimeDoubles;Kinematics;;\n"));
  ASSERT_EQ(mapper.GetEntries().size(), 1u);
  EXPECT_EQ(mapper.GetEntries()[0]->pattern, "$C");
}

TEST_F(GCDImportTest, GroupNodesNestUnderTheirNamedParents) {
  VStringToObjectMapper mapper;
  VRef<VTreeNode> trial = MappedTrial(mapper);
  // In a &GROUPNODE line the third field becomes the description ("Angles"), the fifth the node
  // name ("Kinematics") and the seventh the parent. An empty parent puts the folder directly under
  // the trial.
  VTreeNode* kinematics = trial->FindNode("Kinematics", true);
  ASSERT_NE(kinematics, nullptr);
  EXPECT_EQ(kinematics->GetParent(), trial.get());
  EXPECT_EQ(kinematics->GetDescriptionText(), "Angles");
  VTreeNode* scalars = trial->FindNode("Scalars", true);
  ASSERT_NE(scalars, nullptr);
  EXPECT_EQ(scalars->GetParent(), kinematics);
}

TEST_F(GCDImportTest, ASeriesTakesValuesAndDeviationsInPairs) {
  VStringToObjectMapper mapper;
  VRef<VTreeNode> trial = MappedTrial(mapper);
  std::string text = "10 1 20 2";
  // The last argument asks for value and deviation pairs, so "10 1 20 2" becomes the values 10 and
  // 20 with the deviations 1 and 2. The text is taken by reference and is empty afterwards.
  VData* data = mapper.MapVariable("!KneeAngle", text, *trial, true);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(text.empty()) << "the text is consumed";
  EXPECT_EQ(data->GetDisplayName(), "KneeAngle");
  // Degrees convert by scaling alone, so the base value of 1.0 serves as the factor for values and
  // deviations alike.
  const double degree = VUnitManager::Instance().FindUnit("deg")->ToBase(1.0);
  EXPECT_NEAR(data->GetValueAt(0).AsDouble(), 10 * degree, kSingle);
  EXPECT_NEAR(data->GetValueAt(1).AsDouble(), 20 * degree, kSingle);
  EXPECT_NEAR(data->GetDeviationAt(0).AsDouble(), 1 * degree, kSingle);
  EXPECT_NEAR(data->GetDeviationAt(1).AsDouble(), 2 * degree, kSingle);
}

TEST_F(GCDImportTest, AnAlternativePrefixesTheDataNameAndBothSidesShareTheFolder) {
  VStringToObjectMapper mapper;
  VRef<VTreeNode> trial = MappedTrial(mapper);
  std::string left = "1 0 2 0";
  std::string right = "3 0 4 0";
  VData* l = mapper.MapVariable("!KneeLAngle", left, *trial, true);
  VData* r = mapper.MapVariable("!KneeRAngle", right, *trial, true);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(r, nullptr);
  // The side is put in front of the entry's data name: "L" and "KneeAngle" give "LKneeAngle".
  // Without it both sides would carry the same name within one folder.
  EXPECT_EQ(l->GetDisplayName(), "LKneeAngle");
  EXPECT_EQ(r->GetDisplayName(), "RKneeAngle");
  EXPECT_EQ(trial->FindNode("Kinematics", true)->GetDataCount(), 2);
  EXPECT_TRUE(mapper.IsAlternativeUsed());
}

TEST_F(GCDImportTest, AComponentNumberWritesOneComponentOfEachVector) {
  VStringToObjectMapper mapper;
  VRef<VTreeNode> trial = MappedTrial(mapper);
  VTreeNode* kinematics = trial->FindNode("Kinematics", true);
  // The vectors are put in place beforehand so that the test can tell an update of one component
  // from a rewrite of the whole vector. The name and folder must equal those of the $PelvisY entry
  // for the data to be found.
  VRef<VData> pelvis = VDataClassRegistry::Instance().CreateData("VDataTimeVectors");
  pelvis->SetName("Pelvis");
  kinematics->AddData(pelvis.get());
  VUnit* metre = VUnitManager::Instance().FindUnit("m");
  for (int i = 0; i < 3; ++i) {
    pelvis->AppendValue(std::make_unique<VVector>(7.0, 0.0, 9.0, metre), nullptr);
  }
  std::string text = "1 2 3";
  // The "(2)" in "Pelvis(2)" counts from one and picks y. Getting the same pointer back shows that
  // the existing object was filled and no second one made.
  ASSERT_EQ(mapper.MapVariable("$PelvisY", text, *trial, false), pelvis.get());
  for (int i = 0; i < 3; ++i) {
    const VVector value = pelvis->GetValueAt(i).AsVVector();
    EXPECT_EQ(value.x, 7.0);
    // The text "1 2 3" lands as y = 1, 2, 3 at the indices 0, 1, 2, while x stays 7 and z stays 9.
    EXPECT_EQ(value.y, i + 1.0);
    EXPECT_EQ(value.z, 9.0);
  }
}

TEST_F(GCDImportTest, TextThatIsNoNumberIsReportedInsteadOfReadForever) {
  VStringToObjectMapper mapper;
  VRef<VTreeNode> trial = MappedTrial(mapper);
  std::string text = "5 abc 6";
  prompts().expect_message_box().with_text("abc");
  // The 5 is read, then "abc" stops the reading with a message that names it. A null result
  // therefore does not mean an untouched trial: the data object has already been added to the
  // tree.
  EXPECT_EQ(mapper.MapVariable("$Cadence", text, *trial, false), nullptr);
  VData* cadence = trial->FindData("Cadence", false, true);
  ASSERT_NE(cadence, nullptr) << "the values read before the error stay";
}

TEST_F(GCDImportTest, AMissingTargetFolderThrowsTheMappingError) {
  VStringToObjectMapper mapper;
  // The entry names the folder "Nowhere", which no &GROUPNODE line declares, so the lookup of the
  // target has to fail.
  mapper.Load(WriteMapping("$A;double;A;m;A;VDataTimeDoubles;Nowhere;;\n"));
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk.gcd", 1);
  std::string text = "1";
  // The exception is caught by hand because its message is compared too. FAIL() ends the test when
  // nothing is thrown.
  try {
    mapper.MapVariable("$A", text, *trial, false);
    FAIL() << "no error";
  } catch (const VExceptionParse& error) {
    EXPECT_EQ(error.GetMessage(), "Error in GCD mapping file!\nCould not find node Nowhere");
  }
}

TEST_F(GCDImportTest, ForcePlateCornersComeFromTheTextLessThePlateThickness) {
  VStringToObjectMapper mapper;
  mapper.Load(
      WriteMapping("&GROUPNODE 0;;Plates;;Plates;;;;\n"
                   "$FP1;novalue;Plate;m;FP1;VDataTimeForcePlate;Plates;;\n"));
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk.gcd", 1);
  mapper.CreateGroupNodes(*trial);
  // The preference is a thousandth of the unit used for the corners: 50 lowers z by 0.05. It is
  // set before the plate is mapped.
  VPreferences::Instance().forceplate_thickness = 50;
  // Read as x, y, z for corners 0 to 3. Corner 1 is (2, 0, 1) and corner 2 is (2, 1, 1), whose z
  // becomes 1 - 0.05 = 0.95. The thirteenth number, 99, belongs to no corner, and the largest x
  // stays 2.
  std::string text = "0 0 1 2 0 1 2 1 1 0 1 1 99";
  auto* plate = dynamic_cast<VDataTimeForcePlate*>(mapper.MapVariable("$FP1", text, *trial, false));
  ASSERT_NE(plate, nullptr);
  EXPECT_NEAR(plate->GetCorner(1).x, 2.0, 1e-12);
  EXPECT_NEAR(plate->GetCorner(2).z, 0.95, 1e-12);
  EXPECT_DOUBLE_EQ(plate->GetMaximumX(), 2.0);
}

TEST_F(GCDImportTest, ApplyVariablesPassesTheFirstValueOfTheRootsOwnData) {
  VStringToObjectMapper mapper;
  mapper.Load(
      WriteMapping("&GROUPNODE 0;;Sub;;Sub;;;;\n"
                   "$Len;double;Len;s;Len;VDataTimeDoubles;Sub;;\n"
                   "&VARIABLE;;;;TimePeriod;Cycle;;;\n"));
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk.gcd", 1);
  mapper.CreateGroupNodes(*trial);
  std::string text = "1 2 3";
  auto* series = dynamic_cast<VDataTimeSeries*>(mapper.MapVariable("$Len", text, *trial, false));
  ASSERT_NE(series, nullptr);
  // Kept for comparison, so that the first ApplyVariables() call can be shown to change nothing.
  const double before = series->GetRange().GetMaximum();

  // "Cycle" held only in a subfolder passes nothing.
  VRef<VData> cycle = VDataClassRegistry::Instance().CreateData("VDataTimeDoubles");
  cycle->SetName("Cycle");
  cycle->AppendValue(std::make_unique<VDouble>(4.0), nullptr);
  trial->FindNode("Sub", true)->AddData(cycle.get());
  mapper.ApplyVariables(*trial);
  EXPECT_EQ(series->GetRange().GetMaximum(), before);

  // The same object now hangs in the trial itself as well as in "Sub". Only this place counts: its
  // first value, 4.0, becomes the end of the range of the series that was mapped earlier.
  trial->AddData(cycle.get());
  mapper.ApplyVariables(*trial);
  EXPECT_DOUBLE_EQ(series->GetRange().GetMaximum(), 4.0);
}

TEST_F(GCDImportTest, CanReadLooksAtTheKeyLineOnly) {
  struct Case {
    const char* name;
    const char* text;
    bool readable;
  };
  // The extension plays no part, as "a.txt" shows. The key must open the line in exactly this
  // case, with only a UTF-8 mark allowed before it, and further text or a carriage return may
  // follow. An empty file is simply not readable.
  const Case cases[] = {{"a.txt", "#!DST anything here\n", true},
                        {"b.gcd", "#!DST\r\n", true},
                        {"c.gcd", "#!dst\n", false},
                        {"d.gcd", " #!DST\n", false},
                        {"e.gcd", "", false},
                        // Saved by an editor as UTF-8 with its mark in front.
                        {"f.gcd", "\xEF\xBB\xBF#!DST\r\n", true}};
  VInterfaceFileGCD importer;
  for (const Case& c : cases) {
    EXPECT_EQ(importer.CanRead(home().write_file(c.name, c.text), false), c.readable) << c.name;
  }
  // A file that does not exist gives false and no exception.
  EXPECT_FALSE(importer.CanRead(home().path() + "/missing.gcd", false));
}

TEST_F(GCDImportTest, HeaderLinesSplitIntoNameAndCount) {
  struct Case {
    const char* header;
    const char* name;
    int32_t count;
  };
  // A header without a number gives the count 0, the same as an explicit "0", so the two cannot be
  // told apart from the count.
  const Case cases[] = {{"!LKneeAngle 51", "!LKneeAngle", 51},
                        {"$Cadence", "$Cadence", 0},
                        {"!Speed 0", "!Speed", 0}};
  for (const Case& c : cases) {
    std::string name;
    // Starts at -1 so that an expected 0 must have been written by the call.
    int32_t count = -1;
    VInterfaceFileGCD::SplitHeader(c.header, name, count);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(GCDImportTest, AFileBecomesTheMappedDataWithAveragedContexts) {
  WriteMapping();
  VInterfaceFileGCD importer;
  VRef<VTreeNode> trial;
  // The text packs several cases into one file. The numbers ahead of the first header belong to no
  // variable, a {* *} comment may split a pair, and $Unmapped, which has no mapping entry, is
  // passed over without stopping the import. The four numbers under "!KneeAngle 2" form two values
  // with their deviations.
  const int32_t result = Import(
      "#!DST generated\n"
      "99 98\n"
      "!KneeAngle 2\n"
      "  1.0 0.5\n"
      "2.0 {* a comment *} 0.5\n"
      "$Cadence\n"
      "110 {* per minute *}\n"
      "$Unmapped\n"
      "1 2 3\n"
      "$PelvisY\n"
      "0.25\n",
      trial, importer);
  ASSERT_EQ(result, 1);
  VData* knee = trial->FindData("KneeAngle", false, true);
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  const double degree = VUnitManager::Instance().FindUnit("deg")->ToBase(1.0);
  EXPECT_NEAR(knee->GetValueAt(1).AsDouble(), 2.0 * degree, kSingle);
  EXPECT_NEAR(knee->GetDeviationAt(1).AsDouble(), 0.5 * degree, kSingle);

  VData* cadence = trial->FindData("Cadence", false, true);
  ASSERT_NE(cadence, nullptr);
  EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(),
              VUnitManager::Instance().FindUnit("steps/min")->ToBase(110.0), kSingle);

  // No further header follows $PelvisY, so the end of the file has to close this variable.
  VData* pelvis = trial->FindData("Pelvis", false, true);
  ASSERT_NE(pelvis, nullptr) << "the last variable of the file is read too";
  EXPECT_DOUBLE_EQ(pelvis->GetValueAt(0).AsVVector().y, 0.25);

  // No variable here matched with a side, so there is one averaged context instead of a left and
  // right pair.
  EXPECT_EQ(ContextNames(*trial), std::vector<std::string>{"Avg"});
  EXPECT_NE(importer.GetFileTime(), VInterfaceFile::kNoFileTime);
}

// A file an editor saved as UTF-8 with its mark in front: its texts are read as UTF-8, so a
// variable named with a letter beyond ASCII finds its entry of the mapping file (Windows-1252).
TEST_F(GCDImportTest, AFileSavedAsUtf8WithItsMarkReadsItsNamesAsUtf8) {
  // The same letter is the single byte E4 here and the two bytes C3 A4 in the GCD text. The names
  // agree only if each file is decoded in its own encoding. The hex escape ends before the "n",
  // which is no hex digit.
  WriteMapping(std::string(kMapping) +
               "$Schrittl\xE4nge;double;Step length;m;StepLength;VDataTimeDoubles;Scalars;;\n");
  VInterfaceFileGCD importer;
  const std::string text =
      "\xEF\xBB\xBF#!DST generated\r\n"
      "$Cadence\r\n"
      "110\r\n"
      "$Schrittl\xC3\xA4nge\r\n"
      "0.62\r\n";
  // CanRead() is tried on a separate file, as Import() writes its own walk.gcd.
  EXPECT_TRUE(importer.CanRead(home().write_file("marked.gcd", text), false));
  VRef<VTreeNode> trial;
  ASSERT_EQ(Import(text, trial, importer), 1);
  VData* cadence = trial->FindData("Cadence", false, true);
  ASSERT_NE(cadence, nullptr);
  EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(),
              VUnitManager::Instance().FindUnit("steps/min")->ToBase(110.0), kSingle);
  VData* step = trial->FindData("StepLength", false, true);
  ASSERT_NE(step, nullptr) << "the variable named with a letter beyond ASCII";
  EXPECT_NEAR(step->GetValueAt(0).AsDouble(), 0.62, kSingle);
}

TEST_F(GCDImportTest, ASidedVariableGivesLeftAndRightContexts) {
  WriteMapping();
  VInterfaceFileGCD importer;
  VRef<VTreeNode> trial;
  // Only a left variable is present, yet both contexts are expected: one sided match is enough to
  // create the pair.
  ASSERT_EQ(Import("#!DST\n!KneeLAngle 1\n5 1\n", trial, importer), 1);
  EXPECT_NE(trial->FindData("LKneeAngle", false, true), nullptr);
  EXPECT_EQ(ContextNames(*trial), (std::vector<std::string>{"Left", "Right"}));
}

TEST_F(GCDImportTest, ImportFailsWithAReasonWhenTheMappingOrAFolderIsMissing) {
  // Set by hand instead of through WriteMapping(), because the file it names must not exist.
  VPreferences::Instance().gcd_mapper_file = home().path() + "/nomap.txt";
  {
    VInterfaceFileGCD importer;
    VRef<VTreeNode> trial;
    prompts().expect_message_box().with_text("nomap.txt");
    EXPECT_EQ(Import("#!DST\n$Cadence\n1\n", trial, importer), 0);
    // The mapper object remains although its loading failed, so its presence alone does not prove
    // that a mapping was read.
    ASSERT_NE(importer.GetMapper(), nullptr) << "the mapper stays, not loaded again";
  }
  // The target folder "Scalars" has no &GROUPNODE line here. MapVariable() throws for such an
  // entry, and the importer turns that into a message and the result 0.
  WriteMapping("$Cadence;double;C;m;Cadence;VDataTimeDoubles;Scalars;;\n");
  {
    VInterfaceFileGCD importer;
    VRef<VTreeNode> trial;
    prompts().expect_message_box().with_text(
        "Error in GCD mapping file!\nCould not find node Scalars");
    EXPECT_EQ(Import("#!DST\n$Cadence\n1\n", trial, importer), 0);
  }
  {
    VInterfaceFileGCD importer;
    // The Import() helper would write the file first, so the path is set directly here.
    importer.SetPath(home().path() + "/gone.gcd");
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("gone.gcd", 1);
    EXPECT_EQ(importer.Import(*trial), 0);
    EXPECT_EQ(trial->GetChildCount(), 0) << "nothing is read from a file that does not open";
  }
}

// The mapping file that ships beside the authoring program loads without a word and maps the
// usual variables of a gait-cycle export: sided curves with their deviations into Angles,
// Moments and Powers, and sided or averaged scalars into Analysis.
TEST_F(GCDImportTest, TheShippedMappingFileMapsAGaitCycleExport) {
  VPreferences::Instance().gcd_mapper_file =
      plat::testkit::test_data_dir() + "/../resources/data/GCDMap.txt";
  VInterfaceFileGCD importer;
  VRef<VTreeNode> trial;
  std::string curve;
  // The loop includes 50, which gives the 51 points stated in the headers. Point i has the value i
  // and the deviation 0.5, so index 50 must read back as 50 degrees.
  for (int i = 0; i <= 50; ++i) curve += std::to_string(i) + " 0.5\n";
  ASSERT_EQ(Import("#!DST 1.0\n"
                   "!LeftKneeFlexExt 51\n" +
                       curve + "!RightKneeFlexExt 51\n" + curve + "!LeftHipFlexExtMoment 51\n" +
                       curve + "!RightAnklePower 51\n" + curve +
                       "$Cadence\n"
                       "112\n"
                       "$LeftStride_Length\n"
                       "1.21\n",
                   trial, importer),
            1);
  VTreeNode* angles = trial->FindNode("Angles", true);
  ASSERT_NE(angles, nullptr);
  ASSERT_NE(angles->GetParent(), nullptr);
  EXPECT_EQ(angles->GetParent()->GetDisplayName(), "Kinematic Data");
  // The shipped mapping shortens the side: "LeftKneeFlexExt" in the export becomes "LKneeFlexExt"
  // in the trial.
  VData* knee = angles->FindData("LKneeFlexExt", false, false);
  ASSERT_NE(knee, nullptr);
  EXPECT_NE(angles->FindData("RKneeFlexExt", false, false), nullptr);
  EXPECT_EQ(knee->GetPopulationValue(), 51);
  const double degree = VUnitManager::Instance().FindUnit("deg")->ToBase(1.0);
  EXPECT_NEAR(knee->GetValueAt(50).AsDouble(), 50.0 * degree, kSingle);
  EXPECT_NEAR(knee->GetDeviationAt(50).AsDouble(), 0.5 * degree, kSingle);
  EXPECT_NE(trial->FindNode("Moments", true)->FindData("LHipFlexExtMoment", false, false), nullptr);
  EXPECT_NE(trial->FindNode("Powers", true)->FindData("RAnklePower", false, false), nullptr);
  VTreeNode* analysis = trial->FindNode("Analysis", true);
  ASSERT_NE(analysis, nullptr);
  VData* cadence = analysis->FindData("Cadence", false, false);
  ASSERT_NE(cadence, nullptr);
  EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(),
              VUnitManager::Instance().FindUnit("steps/min")->ToBase(112.0), kSingle);
  EXPECT_NE(analysis->FindData("LStride_Length", false, false), nullptr);
  EXPECT_EQ(ContextNames(*trial), (std::vector<std::string>{"Left", "Right"}));
}

TEST_F(GCDImportTest, TheRegistryFindsTheImporterAndTheBlockRoundTrips) {
  auto found = VInterfaceList::Instance().CreateInterface("GCD");
  ASSERT_NE(found, nullptr);
  EXPECT_NE(dynamic_cast<VInterfaceFileGCD*>(found.get()), nullptr);

  VInterfaceFileGCD importer;
  importer.SetPath("/trials/walk.gcd");
  // This value needs more than 32 bits, so a time cut to four bytes on the way would not compare
  // equal.
  importer.SetFileTime(0x123456789LL);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk.gcd", 1);
  VInterfaceFileGCD read;
  const std::string block = importtest::RoundTripBlock(importer, read, *trial);
  EXPECT_EQ(read.GetPath(), "/trials/walk.gcd");
  EXPECT_EQ(read.GetFileTime(), 0x123456789LL);
  // Build 100: a 32-bit time; build 54: no block at all; version 2: refused.
  std::string old = block.substr(0, 6);
  // The first two bytes of the block hold the build number, low byte first. The other four of the
  // six copied bytes are kept as they were written.
  old[0] = 100;
  old[1] = 0;
  // The length is passed explicitly because the literal contains zero bytes, which would otherwise
  // end the string early. It holds the version 1, the path length 16 in two bytes, the 16
  // characters of the path and the time 16 in four bytes.
  old += std::string("\x01\x10\x00/trials/walk.gcd\x10\x00\x00\x00", 1 + 2 + 16 + 4);
  // A marker behind the block: reading it next shows that ReadFrom() took four bytes for the time
  // and not eight.
  old += "\xEE";
  {
    std::istringstream in(old);
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    VInterfaceFileGCD read;
    read.ReadFrom(reader, *trial);
    EXPECT_EQ(read.GetFileTime(), 16);
    uint8_t next = 0;
    reader.ReadByte(next);
    EXPECT_EQ(next, 0xEE);
  }
  {
    std::string ancient = old;
    // Only the build number changes. The path is still in the stream, so an empty path afterwards
    // shows that the build decides whether a block is read.
    ancient[0] = 54;
    std::istringstream in(ancient);
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    VInterfaceFileGCD read;
    read.ReadFrom(reader, *trial);
    EXPECT_EQ(read.GetPath(), "");
  }
  {
    std::string wrong = block;
    // Byte 6, right after the six leading bytes, is the version of the importer's block. An
    // unknown version throws, so its bytes are not taken for a known layout.
    wrong[6] = 2;
    std::istringstream in(wrong);
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    VInterfaceFileGCD read;
    EXPECT_THROW(read.ReadFrom(reader, *trial), VStreamError);
  }
}

}  // namespace
