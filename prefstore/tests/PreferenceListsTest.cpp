/*
 * Checks how the store reads, searches and rewrites its three list files (variable ranges,
 * normalisation schemes and parameters), and what menus and default ranges come from them. A test
 * that needs a list file writes it before it first asks for prefs(), because the store reads the
 * lists when it is created; DeleteInstance() makes the next prefs() read them again. Most
 * expectations compare whole files byte by byte, so a change of the written format shows up here.
 * Limits are compared in base units, not in the units of the file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/menu/Menu.h"
#include "platform/testkit/DamagedCopies.h"
#include "prefstore/tests/PrefsFixture.h"
#include "units/VUnit.h"

namespace {

class PreferenceListsTest : public PrefsFixture {
 protected:
  VUnit* Unit(std::string_view symbol) { return VUnitManager::Instance().FindUnit(symbol); }
  // at() throws for a missing entry, so a short list fails the test instead of reading past the
  // end.
  const SVarRange& Range(size_t i) { return *prefs().GetVariableRanges().at(i); }
};

TEST_F(PreferenceListsTest, SplitField_TakesTheTextBeforeTheNextSeparator) {
  std::string line = "Knee;;-10.00;;";
  // The call consumes its argument: the field and its separator leave the line, so repeated calls
  // walk through the fields.
  EXPECT_EQ(VPreferences::SplitField(line), "Knee");
  EXPECT_EQ(line, "-10.00;;");
  EXPECT_EQ(VPreferences::SplitField(line), "-10.00");
  EXPECT_EQ(line, "");
  line = "trailing";
  // Without a separator there is no field: the result is empty and the text stays, which lets a
  // caller tell a cut-off line from an empty field.
  EXPECT_EQ(VPreferences::SplitField(line), "");
  EXPECT_EQ(line, "trailing");
}

TEST_F(PreferenceListsTest, RangeFile_ReadsMeasurementsNewAndOlderLinesAndKeepsUnknownUnits) {
  // Seven lines give six entries, since the blank line counts for nothing. The lines mix the ";;"
  // form with an older form split by spaces.
  WriteProgramFile("VariableRanges.txt",
                   "$Height;;1000.00;;2500.00;;mm;;\r\n"
                   "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee Flexion;;\r\n"
                   "Odd;;3.50;;-1.25;;furlongs;;;;;;;;\r\n"
                   "\r\n"
                   "HipPower 0 100 W Power Gen/Abs HipTitle\r\n"
                   "$Mass kg\r\n"
                   "$$Twice;;1;;2;;m;;ignored;;\n");
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetVariableRanges().size(), 6u);

  const SVarRange& height = Range(0);
  EXPECT_EQ(height.name, "Height");
  EXPECT_EQ(height.subject_measurement, 1);
  // Limits are held in base units, so 1000 mm is 1.0 and 2500 mm is 2.5.
  EXPECT_DOUBLE_EQ(height.range.minimum, 1.0);
  EXPECT_DOUBLE_EQ(height.range.maximum, 2.5);
  EXPECT_EQ(height.range.unit, Unit("mm"));
  EXPECT_EQ(height.range.status, SRange::kSet);
  EXPECT_EQ(height.component_description, "");
  EXPECT_EQ(height.pos_neg, "");
  EXPECT_EQ(height.default_graph_title, "");

  const SVarRange& knee = Range(1);
  EXPECT_EQ(knee.subject_measurement, 0);
  EXPECT_NEAR(knee.range.minimum, -15.0 * 3.14159265358979 / 180.0, 1e-9);
  EXPECT_EQ(knee.component_description, "Flexion");
  EXPECT_EQ(knee.pos_neg, "Flex/Ext");
  EXPECT_EQ(knee.default_graph_title, "Knee Flexion");

  // A unit that matches none: the default unit, the limits as written (in order).
  const SVarRange& odd = Range(2);
  EXPECT_EQ(odd.range.unit, VUnitManager::GetDefaultUnit());
  EXPECT_DOUBLE_EQ(odd.range.minimum, -1.25);
  EXPECT_DOUBLE_EQ(odd.range.maximum, 3.5);

  const SVarRange& hip = Range(3);
  EXPECT_EQ(hip.name, "HipPower");
  EXPECT_EQ(hip.range.unit, Unit("W"));
  EXPECT_EQ(hip.pos_neg, "Gen/Abs");
  EXPECT_EQ(hip.default_graph_title, "HipTitle");

  const SVarRange& mass = Range(4);
  EXPECT_EQ(mass.name, "Mass");
  EXPECT_EQ(mass.subject_measurement, 1);
  // In "$Mass kg" the second field is the unit, although the full lines put the limits there.
  EXPECT_EQ(mass.range.unit, Unit("kg"));

  // Every leading "$" goes; a measurement takes four fields only.
  EXPECT_EQ(Range(5).name, "Twice");
  EXPECT_EQ(Range(5).component_description, "");
}

TEST_F(PreferenceListsTest, RangeFile_LongFieldsAreCutAndLoseNoOtherLine) {
  const std::string long_name(300, 'n');
  WriteProgramFile("VariableRanges.txt", "First;;0;;1;;m;;;;;;;;\r\n" + long_name +
                                             ";;0;;1;;m;;;;;;;;\r\nLast;;0;;1;;m;;;;;;;;\r\n");
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetVariableRanges().size(), 3u);
  // The name is cut to 255 bytes, but the rest of the line still has to be consumed, or it would
  // turn up as a further entry and the count of three would fail.
  EXPECT_EQ(Range(1).name, std::string(255, 'n'));
  EXPECT_EQ(Range(2).name, "Last");
}

TEST_F(PreferenceListsTest, RangeFile_WrittenThenRead_KeepsEveryEntry) {
  const std::string original =
      "$Height;;1000.00;;2500.00;;mm;;;;;;;;\r\n"
      "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee Flexion;;\r\n"
      "Caf\xe9;;0.00;;1.00;;?;;;;;;;;\r\n";
  WriteProgramFile("VariableRanges.txt", original);
  prefs().WriteVariableRanges();
  // The bytes must match exactly: limits keep two decimals, the unit "?" that matches none stays
  // "?", and empty fields keep their separators.
  EXPECT_EQ(ReadFile(ProgramFile("VariableRanges.txt")), original);
  EXPECT_EQ(Range(2).name, "Caf\xc3\xa9");  // Windows-1252 in the file, UTF-8 in memory

  prefs().Load(std::string());
  ASSERT_EQ(prefs().GetVariableRanges().size(), 3u);
  EXPECT_DOUBLE_EQ(Range(0).range.maximum, 2.5);
  EXPECT_EQ(Range(1).default_graph_title, "Knee Flexion");
}

TEST_F(PreferenceListsTest, Lookups_ByNameWithOrWithoutASidePrefix) {
  WriteProgramFile("VariableRanges.txt",
                   "KneeAngles;;-15.00;;70.00;;deg;;;;Flex/Ext;;Knee;;\r\n"
                   "Moment(1);;-1;;1;;Nm;;Flexor;;;;Moments;;\r\n");
  VPreferences& p = prefs();
  for (const char* name : {"KneeAngles", "LKneeAngles", "kneeangles", "Rkneeangles"}) {
    SRange r = p.GetVariableRange(name);
    EXPECT_EQ(r.status, SRange::kSet) << name;
    EXPECT_NEAR(r.maximum, 70.0 * 3.14159265358979 / 180.0, 1e-9) << name;
  }
  SRange none = p.GetVariableRange("Hip");
  // A missing range is told by its status; its unit is still set, to the default one, and is not
  // null.
  EXPECT_EQ(none.status, SRange::kNoValue);
  EXPECT_EQ(none.unit, VUnitManager::GetDefaultUnit());

  // Texts match case-sensitively.
  EXPECT_EQ(p.GetVariablePosNeg("LKneeAngles"), "Flex/Ext");
  EXPECT_EQ(p.GetVariablePosNeg("kneeangles"), "");
  EXPECT_EQ(p.GetDefaultGraphTitle("RKneeAngles"), "Knee");
  EXPECT_EQ(p.GetDefaultGraphTitle("Moment(Flexor)"), "Moments");
  // Dropping the L leaves "Moment(Flexor)", which is the entry "Moment(1)" with its description in
  // place of the number.
  EXPECT_EQ(p.GetDefaultGraphTitle("LMoment(Flexor)"), "Moments");
  EXPECT_EQ(p.GetDefaultGraphTitle("Moment(1)"), "Moments");
  EXPECT_EQ(p.GetDefaultGraphTitle("Other"), "");
}

TEST_F(PreferenceListsTest, ComponentDescription_FromTheEntryOrTheComponentNumber) {
  WriteProgramFile("VariableRanges.txt",
                   "Ankle(1);;0;;1;;deg;;Dorsi;;;;;;\r\nEmpty(2);;0;;1;;;;;;;;;;\r\n");
  VPreferences& p = prefs();
  VUnit* force = Unit("N");
  VUnit* angle = Unit("deg");
  // An entry's text wins over the number, even when empty ("Empty(2)"). Without an entry the digit
  // decides: 5 folds onto 2, 8 has no label, and "x" is no digit, so the whole value is meant. The
  // unit chooses between letters and numbers, which is why "GRF(3)" in degrees gives "3".
  const struct {
    const char* name;
    VUnit* unit;
    const char* label;
  } cases[] = {
      {"", force, ""},
      {"LAnkle(1)", force, "Dorsi"},
      {"Empty(2)", force, ""},
      {"GRF(5)", force, "Y"},
      {"GRF(0)", force, "Magnitude"},
      {"GRF(3)", angle, "3"},
      {"GRF(1)", Unit("m"), "X"},
      {"GRF(8)", force, ""},
      {"(1)", force, ""},
      {"GRF(x)", force, "Magnitude"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(p.GetComponentDescription(c.name, c.unit), c.label) << c.name;
  }
}

// Flattens a menu to its texts, with "-" for a separator, so that order and grouping are checked
// in one comparison.
std::vector<std::string> Texts(const plat::menu::Menu& menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < menu.count(); ++i) {
    texts.push_back(menu.item_at(i)->is_separator() ? "-" : menu.item_at(i)->text);
  }
  return texts;
}

TEST_F(PreferenceListsTest, ComponentsMenu_ForAVectorTripleOnceOnly) {
  VPreferences& p = prefs();
  plat::menu::Menu menu;
  menu.append(plat::menu::kString, 100, "Properties");
  VPreferences::ValueUnits triple{"vectortriple", nullptr, Unit("N"), Unit("Nm")};
  p.AppendComponentsMenu(menu, triple, "LGRF");
  // The second call must find the pop-up and add nothing, which leaves "Properties" and one
  // "Components".
  p.AppendComponentsMenu(menu, triple, "LGRF");
  ASSERT_EQ(menu.count(), 2);
  EXPECT_EQ(menu.item_at(1)->text, "Components");
  const plat::menu::Menu* components = menu.sub_menu(1);
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(Texts(*components), (std::vector<std::string>{"Forces", "Moments"}));

  const plat::menu::Menu& forces = *components->sub_menu(0);
  // The kind of quantity of N gives numbered components and that of Nm gives letters, so the two
  // halves of one value differ.
  EXPECT_EQ(Texts(forces), (std::vector<std::string>{"1", "2", "3", "-", "All", "-", "Separate"}));
  EXPECT_EQ(forces.item_id(0), 32883u);
  EXPECT_EQ(forces.item_id(4), 32879u);
  EXPECT_EQ(forces.default_item(), 32892u);
  const plat::menu::Menu& moments = *components->sub_menu(1);
  EXPECT_EQ(moments.item_id(0), 32880u);
  // Both halves show "All", so the ids have to tell them apart: 32879 for forces, 32886 for
  // moments.
  EXPECT_EQ(moments.item_id(4), 32886u);
  EXPECT_EQ(Texts(moments), (std::vector<std::string>{"X", "Y", "Z", "-", "All", "-", "Separate"}));
  EXPECT_EQ(moments.default_item(), 32891u);

  // Other values get no menu.
  plat::menu::Menu plain;
  p.AppendComponentsMenu(plain, {"double", Unit("m"), nullptr, nullptr}, "X");
  EXPECT_EQ(plain.count(), 0);
}

TEST_F(PreferenceListsTest, ComponentItems_TakeTheLabelsOfNamedComponents) {
  WriteProgramFile("VariableRanges.txt",
                   "Pelvis(0);;0;;1;;deg;;Whole;;;;;;\r\n"
                   "Pelvis(2);;0;;1;;deg;;Obliquity;;;;;;\r\n"
                   "Pelvis(7);;0;;1;;deg;;Seventh;;;;;;\r\n");
  VPreferences& p = prefs();
  plat::menu::Menu menu;
  p.AppendComponentsMenu(menu, {"vector", Unit("deg"), nullptr, nullptr}, "LPelvis");
  const plat::menu::Menu& components = *menu.sub_menu(0);
  // Component 2 takes its entry's text and the whole value takes that of component 0; 1 and 3 have
  // no entry and show their numbers. The entry for 7 leaves no trace. The side letter of "LPelvis"
  // is dropped for the match.
  EXPECT_EQ(Texts(components),
            (std::vector<std::string>{"1", "Obliquity", "3", "-", "Whole", "-", "Separate"}));
  EXPECT_EQ(components.default_item(), 32890u);
}

TEST_F(PreferenceListsTest, Schemes_WithoutAFile_AreTheGaitCycleAlone) {
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetNormSchemes().size(), 1u);
  const SNormInfo expected{"Gait Cycle", 1, 1, 192, 49152, 12582912, "Gait Cycle"};
  EXPECT_EQ(*p.GetNormScheme(0), expected);
  EXPECT_EQ(p.GetCurrentNormScheme(), expected);
  EXPECT_EQ(p.default_norm_scheme, "Gait Cycle");
  EXPECT_EQ(p.GetNormScheme(1), nullptr);
  EXPECT_EQ(p.GetNormScheme(-1), nullptr);
  // An unknown name falls back on the current scheme, whereas an index outside the list gives
  // null.
  EXPECT_EQ(p.FindNormScheme("Nothing"), expected);
}

TEST_F(PreferenceListsTest, Schemes_FileRoundTripsAndTheCurrentNameComesFromTheItem) {
  const std::string file =
      "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
      "Step;;1;;2;;255;;65280;;0;;;;\r\n"
      "Step";
  WriteProgramFile("NormalisationInfo.txt", file);
  // The stored item is written before the store is created and outranks the name "Step" on the
  // file's last line.
  profile().write_string(section(), "Default Norm Scheme", "Gait Cycle");
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetNormSchemes().size(), 2u);
  EXPECT_EQ(p.default_norm_scheme, "Gait Cycle");
  const SNormInfo step{"Step", 1, 2, 255, 65280, 0, ""};
  EXPECT_EQ(*p.GetNormScheme(1), step);
  EXPECT_EQ(p.FindNormScheme("Step"), step);

  p.default_norm_scheme = "Step";
  // Assigning the name does not change the current scheme by itself; this call copies the scheme
  // so named into it.
  EXPECT_TRUE(p.SelectCurrentNormScheme());
  EXPECT_EQ(p.GetCurrentNormScheme(), step);
  p.WriteNormalisationInfo();
  // The last line is the current name, which is "Step" again by now, so the file comes out as it
  // went in.
  EXPECT_EQ(ReadFile(ProgramFile("NormalisationInfo.txt")), file);

  p.default_norm_scheme = "Missing";
  EXPECT_FALSE(p.SelectCurrentNormScheme());
  EXPECT_EQ(p.GetCurrentNormScheme(), step);
}

TEST_F(PreferenceListsTest, Schemes_ADamagedRecordLosesNoOtherRecord) {
  WriteProgramFile("NormalisationInfo.txt",
                   "First;;1;;1;;1;;2;;3;;First;;\r\n"
                   "Bad;;1;;x;;1;;2;;3;;Bad;;\r\n"
                   "Short;;1;;2;;\r\n"
                   "Last;;0;;2;;4;;5;;6;;First;;\r\n"
                   "Last");
  VPreferences& p = prefs();
  // The "x" spoils one record and the missing fields another; each is dropped alone, and reading
  // goes on at the next line.
  ASSERT_EQ(p.GetNormSchemes().size(), 2u);
  EXPECT_EQ(p.GetNormScheme(0)->name, "First");
  EXPECT_EQ(p.GetNormScheme(1)->name, "Last");
  EXPECT_EQ(p.GetNormScheme(1)->default_colour, 6u);
  // No stored current name: the first scheme's.
  EXPECT_EQ(p.default_norm_scheme, "First");
}

TEST_F(PreferenceListsTest, Parameters_ReadTabSeparatedLinesAndSkipOthers) {
  WriteProgramFile("ParameterInfo.txt",
                   "Cadence\tCadence (steps/min)\r\n"
                   "\tNo name\r\n"
                   "No tab at all\r\n"
                   "Speed\tWalking\tSpeed\n");
  VPreferences& p = prefs();
  // A parameter needs a name and a tab. The first tab ends the name, and later ones belong to the
  // translation, as in the "Speed" line.
  EXPECT_EQ(p.GetParameterNames(), (std::vector<std::string>{"Cadence", "Speed"}));
  EXPECT_EQ(p.GetParameterTranslations(),
            (std::vector<std::string>{"Cadence (steps/min)", "Walking\tSpeed"}));
  // The lines that are no parameters stay in the file, after the parameters.
  p.WriteDefaultParameters();
  EXPECT_EQ(ReadFile(ProgramFile("ParameterInfo.txt")),
            "Cadence\tCadence (steps/min)\r\nSpeed\tWalking\tSpeed\r\n\tNo name\r\n"
            "No tab at all\r\n");
}

// A line of a list file that the reader cannot take (a record cut short, a number damaged, a
// parameter without its tab) is no entry, and the rewrite the program makes, at a setting's
// save or after an edit of the list, keeps it as it stands, after the entries, so the file never
// holds less than it did. The store names the lines; read again, the file gives the same lines
// and the same bytes when written again.
TEST_F(PreferenceListsTest, LinesThatAreNoEntriesStayInTheFileAtEveryRewrite) {
  // One list file's round: text is written first, change makes an edit that causes a rewrite,
  // written is the exact result, and unread lists the lines that are no entries.
  struct Case {
    const char* file;
    std::string text;
    std::function<void(VPreferences&)> change;
    std::string written;
    std::vector<std::string> unread;
    // This returns a reference, so the lambdas spell out their return type: a deduced one would be
    // a copy, and the reference would refer to a temporary that is already gone.
    std::function<const std::vector<std::string>&(VPreferences&)> unread_of;
  };
  const Case cases[] = {
      {"NormalisationInfo.txt",
       "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
       "Stance;;1;;2;;0x00FF00;;65280;;0;;Stance;;\r\n"
       "Step;;1;;1;;4;;5;;6;;Step;;\r\n"
       "Swing;;2;;1;;25",
       // A graph's Copy scale saved: the scheme file is rewritten with it.
       [](VPreferences& p) {
         p.clipboard_scale_factor = 3;
         p.Save(33142);
       },
       "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
       "Step;;1;;1;;4;;5;;6;;Step;;\r\n"
       "Stance;;1;;2;;0x00FF00;;65280;;0;;Stance;;\r\n"
       "Swing;;2;;1;;25\r\n"
       "Gait Cycle",
       {"Stance;;1;;2;;0x00FF00;;65280;;0;;Stance;;", "Swing;;2;;1;;25"},
       [](VPreferences& p) -> const std::vector<std::string>& { return p.GetUnreadSchemeLines(); }},
      {"VariableRanges.txt",
       "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n"
       "HipAngles;;-20.00;;5\r\n",
       [](VPreferences& p) {
         p.AcceptMeasurementRange(
             "Mass", SRange::Between(40.0, 90.0, VUnitManager::Instance().FindUnit("kg")));
       },
       "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n"
       "$Mass;;40.00;;90.00;;kg;;;;;;;;\r\n"
       "HipAngles;;-20.00;;5\r\n",
       {"HipAngles;;-20.00;;5"},
       [](VPreferences& p) -> const std::vector<std::string>& { return p.GetUnreadRangeLines(); }},
      {"ParameterInfo.txt",
       "Cadence\tCadence\r\nStep Time   Step time\r\nSpeed\tWalking speed\r\n",
       [](VPreferences& p) {
         p.GetParameterTranslations()[0] = "Steps per minute";
         p.WriteDefaultParameters();
       },
       "Cadence\tSteps per minute\r\nSpeed\tWalking speed\r\nStep Time   Step time\r\n",
       {"Step Time   Step time"},
       [](VPreferences& p) -> const std::vector<std::string>& {
         return p.GetUnreadParameterLines();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteProgramFile(c.file, c.text);
    // The same change is made twice, the second time on a store built from the rewritten file, so
    // a line doubled, moved or lost by the rewrite shows up as a difference in bytes.
    EXPECT_EQ(c.unread_of(prefs()), c.unread);
    c.change(prefs());
    EXPECT_EQ(ReadFile(ProgramFile(c.file)), c.written);
    EXPECT_EQ(c.unread_of(prefs()), c.unread);
    // Dropping the instance makes the next prefs() read the file that was just written, so the
    // check does not rest on what memory still holds.
    VPreferences::DeleteInstance();
    EXPECT_EQ(c.unread_of(prefs()), c.unread);
    c.change(prefs());
    EXPECT_EQ(ReadFile(ProgramFile(c.file)), c.written) << "a second rewrite changed the file";
    VPreferences::DeleteInstance();
  }
  // Nothing cut short: the range file's lines are all entries.
  WriteProgramFile("VariableRanges.txt", "$Height;;1000.00;;2500.00;;mm;;\r\n$Mass kg\r\n");
  // Older short lines without all fields are still entries: "$Mass kg" has just a name and a unit.
  EXPECT_EQ(prefs().GetVariableRanges().size(), 2u);
  EXPECT_TRUE(prefs().GetUnreadRangeLines().empty());
}

TEST_F(PreferenceListsTest, ProgramFiles_AreFoundIgnoringCase) {
  WriteProgramFile("variableranges.TXT", "Knee;;0;;1;;m;;;;;;;;\r\n");
  EXPECT_EQ(prefs().GetVariableRanges().size(), 1u);
}

// Damaged copies of each program-folder list (cut short, bytes flipped, numbers made huge,
// negative or no numbers) are read by a new store: the lists hold what the copies still say and
// are written back whole, and no copy crashes the store.
TEST_F(PreferenceListsTest, DamagedListsReadAndWriteBack) {
  const std::pair<const char*, std::string> lists[] = {
      {"VariableRanges.txt",
       "$Height;;1000.00;;2500.00;;mm;;\r\nKneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;"
       "Knee Flexion;;\r\nHipPower 0 100 W Power Gen/Abs HipTitle\r\n$Mass kg\r\n"},
      {"NormalisationInfo.txt",
       "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\nStep;;1;;2;;255;;65280;;0;;;;\r\n"
       "Step"},
      {"ParameterInfo.txt", "Cadence\tCadence (steps/min)\r\nSpeed\tWalking Speed\r\n"},
  };
  for (const auto& [name, good] : lists) {
    plat::testkit::DamageOptions options;
    options.flips = 24;
    options.field_bytes = 0;
    std::vector<plat::testkit::DamagedCopy> copies = plat::testkit::damaged_copies(good, options);
    for (plat::testkit::DamagedCopy& copy : plat::testkit::damaged_numbers(good))
      copies.push_back(std::move(copy));
    for (const plat::testkit::DamagedCopy& copy : copies) {
      SCOPED_TRACE(std::string(name) + ": " + copy.name);
      WriteProgramFile(name, copy.bytes);
      VPreferences& p = prefs();
      for (size_t i = 0; i < p.GetNormSchemes().size(); ++i)
        EXPECT_NE(p.GetNormScheme(static_cast<int32_t>(i)), nullptr);
      (void)p.GetCurrentNormScheme();
      p.WriteNormalisationInfo();
      // The next copy needs a new store, or prefs() would hand back the lists of this one.
      VPreferences::DeleteInstance();
    }
  }
}

}  // namespace

namespace {

class MeasurementRangeTest : public PrefsFixture {};

TEST_F(MeasurementRangeTest, DefaultRange_ByGuessedUnitAndMagnitude) {
  VUnitManager& units = VUnitManager::Instance();
  const double kPi = 3.14159265358979;
  // The limits are in base units, while value counts as millimetres for a length and degrees for
  // an angle: 30 goes up to 100 degrees and is expected in radians. For -0.5 the magnitude is
  // used: the logarithm of 0.5 is about -0.3, which rounds up to 0 and gives 1.
  const struct {
    const char* name;
    double value;
    const char* unit;
    double low;
    double high;
  } cases[] = {
      {"Height", 1700.0, "m", -10.0, 10.0},  // 10^4 mm
      {"Bodymass", 65.0, "kg", 0.0, 100.0},  // masses start at 0
      {"KneeAngle", 30.0, "rad", -100.0 * kPi / 180.0, 100.0 * kPi / 180.0},
      {"Foo", 0.0, "mm", -0.01, 0.01},     // no guess: mm; 0 gives 10
      {"Cadence", -0.5, "Hz", -1.0, 1.0},  // neither length nor angle: the base unit
  };
  for (const auto& c : cases) {
    SRange r = VPreferences::DefaultMeasurementRange(c.name, c.value);
    EXPECT_EQ(r.unit, units.FindUnit(c.unit)) << c.name;
    EXPECT_NEAR(r.minimum, c.low, 1e-12) << c.name;
    EXPECT_NEAR(r.maximum, c.high, 1e-12) << c.name;
    EXPECT_EQ(r.status, SRange::kSet) << c.name;
  }
}

TEST_F(MeasurementRangeTest, Accept_AddsOrUpdatesTheEntryAndRewritesTheFile) {
  WriteProgramFile("VariableRanges.txt", "KneeAngles;;0.00;;1.00;;rad;;;;;;;;\r\n");
  VPreferences& p = prefs();
  const VUnit* mm = VUnitManager::Instance().FindUnit("mm");
  p.AcceptMeasurementRange("LegLength", SRange::Between(0.5, 1.2, mm));
  // The second call finds the entry by its exact name and changes it, so the list ends with two
  // entries and not three.
  p.AcceptMeasurementRange("LegLength", SRange::Between(0.6, 1.1, mm));
  ASSERT_EQ(p.GetVariableRanges().size(), 2u);
  // 0.6 is held in metres and written in the entry's unit, as 600.00 mm; the "$" marks the
  // measurement.
  EXPECT_EQ(ReadFile(ProgramFile("VariableRanges.txt")),
            "KneeAngles;;0.00;;1.00;;rad;;;;;;;;\r\n$LegLength;;600.00;;1100.00;;mm;;;;;;;;\r\n");
  EXPECT_EQ(p.FindVariableRange("LegLength")->subject_measurement, 1);
  // The lookup for edits minds case, unlike GetVariableRange.
  EXPECT_EQ(p.FindVariableRange("legLength"), nullptr);
}

}  // namespace
