// Two programs of one person keep the same lists (variable ranges, normalisation schemes, default
// parameters): each started with the lists as they were, and each rewrites a file when the person
// changes its list there, or (for the schemes) whenever it saves a setting.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "prefstore/tests/PrefsFixture.h"
#include "units/VUnit.h"

namespace {

// The key of the clipboard scale factor, which a graph saves on its own.
constexpr int32_t kClipboardScaleKey = 33142;

class ListsOfTwoProgramsTest : public PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    VPreferences::SetUserFolder(user_.path());
  }

  // Runs a step in a second program: another process that started with the same lists as this
  // one and ends once the step has written what it changed. False when it failed.
  static bool InOtherProgram(const std::function<void(VPreferences&)>& step) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      step(VPreferences::Instance());
      ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string UserFile(std::string_view name) const { return ReadFile(user_.file(name)); }

  std::vector<std::string> RangeNames() {
    std::vector<std::string> names;
    for (const auto& entry : prefs().GetVariableRanges()) names.push_back(entry->name);
    return names;
  }

  static const VUnit* Unit(std::string_view symbol) {
    return VUnitManager::Instance().FindUnit(symbol);
  }

 private:
  plat::testkit::TempDir user_{"korvath-user"};
};

// A scheme the other program added stays when this one saves a setting, which rewrites the scheme
// file; this program's own new scheme goes in beside it.
TEST_F(ListsOfTwoProgramsTest, Schemes_AnotherProgramsNewSchemeOutlivesThisProgramsSave) {
  WriteProgramFile("NormalisationInfo.txt",
                   "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\nGait Cycle");
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetNormSchemes().size(), 1u);

  ASSERT_TRUE(InOtherProgram([](VPreferences& other) {
    other.GetNormSchemes().push_back(
        std::make_unique<SNormInfo>(SNormInfo{"Stance", 1, 2, 255, 65280, 0, "Stance"}));
    other.WriteNormalisationInfo();
  }));
  ASSERT_EQ(UserFile("NormalisationInfo.txt"),
            "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
            "Stance;;1;;2;;255;;65280;;0;;Stance;;\r\nGait Cycle");

  // This program knows nothing of it, and saves the clipboard's scale.
  p.clipboard_scale_factor = 3;
  p.Save(kClipboardScaleKey);
  EXPECT_EQ(UserFile("NormalisationInfo.txt"),
            "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
            "Stance;;1;;2;;255;;65280;;0;;Stance;;\r\nGait Cycle");
  ASSERT_EQ(p.GetNormSchemes().size(), 2u) << "the other program's scheme is listed here now";
  EXPECT_EQ(p.GetNormScheme(1)->name, "Stance");

  // Both programs add a scheme: each keeps its own.
  ASSERT_TRUE(InOtherProgram([](VPreferences& other) {
    other.GetNormSchemes().push_back(
        std::make_unique<SNormInfo>(SNormInfo{"Swing", 2, 1, 1, 2, 3, "Swing"}));
    other.WriteNormalisationInfo();
  }));
  p.GetNormSchemes().push_back(
      std::make_unique<SNormInfo>(SNormInfo{"Step", 1, 1, 4, 5, 6, "Step"}));
  p.WriteNormalisationInfo();
  EXPECT_EQ(UserFile("NormalisationInfo.txt"),
            "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
            "Stance;;1;;2;;255;;65280;;0;;Stance;;\r\n"
            "Swing;;2;;1;;1;;2;;3;;Swing;;\r\n"
            "Step;;1;;1;;4;;5;;6;;Step;;\r\nGait Cycle");
}

// Each program's change of a range is kept by name: an entry changed, added or removed in one
// program stays so when the other rewrites the file for a change of its own.
TEST_F(ListsOfTwoProgramsTest, Ranges_EachProgramKeepsWhatTheOtherChanged) {
  WriteProgramFile("VariableRanges.txt",
                   "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n"
                   "HipAngles;;-20.00;;50.00;;deg;;;;;;;;\r\n"
                   "AnkleAngles;;-30.00;;30.00;;deg;;;;;;;;\r\n"
                   "$Height;;1000.00;;2000.00;;mm;;;;;;;;\r\n");
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetVariableRanges().size(), 4u);

  ASSERT_TRUE(InOtherProgram([](VPreferences& other) {
    // The Variable Ranges dialog there: the knee's range widened, the ankle's entry removed.
    other.FindVariableRange("KneeAngles")->range =
        SRange::Between(Unit("deg")->ToBase(-20.0), Unit("deg")->ToBase(80.0), Unit("deg"));
    auto& ranges = other.GetVariableRanges();
    std::erase_if(ranges, [](const auto& entry) { return entry->name == "AnkleAngles"; });
    other.WriteVariableRanges();
    // A subject measurement's range accepted there.
    other.AcceptMeasurementRange("Leg Length", SRange::Between(0.7, 1.0, Unit("mm")));
  }));

  // Here the hip's range is changed and the height's removed; then a measurement is accepted.
  p.FindVariableRange("HipAngles")->range =
      SRange::Between(Unit("deg")->ToBase(-10.0), Unit("deg")->ToBase(40.0), Unit("deg"));
  std::erase_if(p.GetVariableRanges(), [](const auto& entry) { return entry->name == "Height"; });
  p.WriteVariableRanges();
  p.AcceptMeasurementRange("Mass", SRange::Between(40.0, 90.0, Unit("kg")));

  EXPECT_EQ(UserFile("VariableRanges.txt"),
            "KneeAngles;;-20.00;;80.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n"
            "HipAngles;;-10.00;;40.00;;deg;;;;;;;;\r\n"
            "$Leg Length;;700.00;;1000.00;;mm;;;;;;;;\r\n"
            "$Mass;;40.00;;90.00;;kg;;;;;;;;\r\n");
  EXPECT_EQ(RangeNames(),
            (std::vector<std::string>{"KneeAngles", "HipAngles", "Leg Length", "Mass"}))
      << "what the file holds is what this program shows";
  EXPECT_DOUBLE_EQ(p.FindVariableRange("KneeAngles")->range.maximum, Unit("deg")->ToBase(80.0));

  // Both change one entry: the program that writes last decides it.
  ASSERT_TRUE(InOtherProgram([](VPreferences& other) {
    other.FindVariableRange("Mass")->range = SRange::Between(30.0, 80.0, Unit("kg"));
    other.WriteVariableRanges();
  }));
  p.FindVariableRange("Mass")->range = SRange::Between(50.0, 100.0, Unit("kg"));
  p.WriteVariableRanges();
  EXPECT_NE(UserFile("VariableRanges.txt").find("$Mass;;50.00;;100.00;;kg;;"), std::string::npos);
}

// The parameter list the other program set up stays when this one edits its own entries.
TEST_F(ListsOfTwoProgramsTest, Parameters_AnotherProgramsParameterOutlivesThisProgramsEdit) {
  WriteProgramFile("ParameterInfo.txt", "Cadence\tCadence\nSpeed\tWalking speed\n");
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetParameterNames().size(), 2u);

  ASSERT_TRUE(InOtherProgram([](VPreferences& other) {
    other.GetParameterNames().push_back("Step Time");
    other.GetParameterTranslations().push_back("Step time");
    other.WriteDefaultParameters();
  }));
  p.GetParameterTranslations()[0] = "Steps per minute";
  p.WriteDefaultParameters();
  EXPECT_EQ(UserFile("ParameterInfo.txt"),
            "Cadence\tSteps per minute\r\nSpeed\tWalking speed\r\nStep Time\tStep time\r\n");
  EXPECT_EQ(p.GetParameterNames(), (std::vector<std::string>{"Cadence", "Speed", "Step Time"}));
  EXPECT_EQ(p.GetParameterTranslations(),
            (std::vector<std::string>{"Steps per minute", "Walking speed", "Step time"}));
}

}  // namespace
