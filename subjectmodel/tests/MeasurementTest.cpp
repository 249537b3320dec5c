// Subject measurements fetched from the data-management control: read in the unit of their legal
// range, checked against it, and kept once they hold a value; a value outside the range warns and
// lets the person edit the range until it holds the value, and declining the range editor
// leaves the measurement without a value instead of asking again and again.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInterface.h"
#include "prefstore/VPreferences.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace prompt = plat::prompt;

namespace {

// The trial's importer, which knows the trial's node file.
class NodeFileImporter : public VInterface {
 public:
  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<NodeFileImporter>(*this);
  }
  std::string GetTypeTag() const override { return "TEST"; }
  std::string GetNodeFilePath() const override { return "/db/Jane/Session1/Walk01.tnf"; }
};

// The control answers the session's subject measurements by field.
class MeasurementControl : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string&, const std::string&,
                                                     const std::string&) override {
    return std::nullopt;
  }
  DiscreteDataValue GetDiscreteData(const std::string& node_file, const std::string* second,
                                    const std::string& section, const std::string&,
                                    const std::string& field) override {
    asked.push_back(node_file + "|" + (second ? *second : "-") + "|" + section + "|" + field);
    return answer ? DiscreteDataValue::Text(*answer) : DiscreteDataValue::Empty();
  }
  std::optional<std::string> answer;
  std::vector<std::string> asked;
};

// The range editor as the person works it: each question takes the next answer, and declines
// (a range without a value) once there is none.
class RangeEditor : public VSubjectModelServices {
 public:
  SRange EditMeasurementRange(const std::string& name, double value) override {
    asked.push_back(name);
    values.push_back(value);
    if (answers.empty()) return SRange::Empty();
    SRange answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<SRange> answers;
  std::vector<std::string> asked;
  std::vector<double> values;
};

class MeasurementTest : public model_tree::ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    trial_->SetFileInterface(std::make_unique<NodeFileImporter>());
    parameters_ = MakeRef<VTreeNode>(element_type::kSubjectParameters);
    subject_->AddChild(parameters_.get(), true);
    VPreferences::Instance().AcceptMeasurementRange("Leg Length",
                                                    SRange::Between(0.0, 1.0, U("mm")));
    IDataManagementControl::Install(&control_);
  }
  void TearDown() override {
    IDataManagementControl::Install(nullptr);
    parameters_ = nullptr;
    ModelTreeTest::TearDown();
  }

  VDataSubjectMeasurement* AddMeasurement(const std::string& name) {
    VDouble empty(0.0, U("mm"));
    empty.SetStatus(VType::kStatusUnset);
    VRef<VDataSubjectMeasurement> measurement = MakeRef<VDataSubjectMeasurement>(empty);
    measurement->SetName(name);
    parameters_->AddData(measurement.get());
    return measurement.get();
  }

  MeasurementControl control_;
  VRef<VTreeNode> parameters_;
};

TEST_F(MeasurementTest, AnAnswerInsideTheRangeIsTakenInItsUnitAndKept) {
  VDataSubjectMeasurement* leg = AddMeasurement("Leg Length");
  control_.answer = "850";
  const VType& value = leg->GetValueAt(0);
  ASSERT_TRUE(value.IsSet());
  EXPECT_DOUBLE_EQ(value.AsDouble(), 0.85);
  EXPECT_EQ(leg->GetUnit(), U("mm"));
  ASSERT_EQ(control_.asked.size(), 1u);
  EXPECT_EQ(control_.asked[0],
            "/db/Jane/Session1/Walk01.tnf|SESSION|SUBJECT_MEASUREMENTS Jane|$Leg Length");
  // Held now: the control is not asked again.
  EXPECT_DOUBLE_EQ(leg->GetValueAt(3).AsDouble(), 0.85);
  EXPECT_EQ(control_.asked.size(), 1u);
}

TEST_F(MeasurementTest, AnAnswerOutsideTheRangeWarnsAndTheEditedRangeDecides) {
  RangeEditor editor;
  ScopedSubjectModelServices installed(editor);
  VDataSubjectMeasurement* leg = AddMeasurement("Leg Length");
  control_.answer = "1200";
  prompts()
      .expect_message_box()
      .with_text(
          "has value 1200.000000.\nThis is outside the legal range of 0.000000 to "
          "1000.000000.")
      .with_buttons(prompt::kOk)
      .with_icon(prompt::kIconWarning);
  // Declining the range editor ends the question.
  EXPECT_FALSE(leg->GetValueAt(0).IsSet());
  prompts().verify();
  ASSERT_EQ(editor.asked, std::vector<std::string>{"Leg Length"});
  EXPECT_DOUBLE_EQ(editor.values[0], 1.2);

  // Asked again later: a range still short of the value warns again, one that holds it is
  // taken, with its unit.
  editor.answers = {SRange::Between(0.0, 1.1, U("mm")), SRange::Between(0.0, 2.0, U("cm"))};
  prompts().expect_message_box().with_text("has value 1200.000000");
  prompts().expect_message_box().with_text("legal range of 0.000000 to 1100.000000");
  const VType& value = leg->GetValueAt(0);
  ASSERT_TRUE(value.IsSet());
  EXPECT_DOUBLE_EQ(value.AsDouble(), 1.2);
  EXPECT_EQ(value.GetUnit(), U("cm"));
  EXPECT_EQ(editor.asked.size(), 3u);
}

TEST_F(MeasurementTest, WithoutControlOrTextAnswerThereIsNoValue) {
  VDataSubjectMeasurement* leg = AddMeasurement("Leg Length");
  EXPECT_FALSE(leg->GetValueAt(0).IsSet()) << "the control answers nothing";
  IDataManagementControl::Install(nullptr);
  control_.answer = "850";
  EXPECT_FALSE(leg->GetValueAt(0).IsSet()) << "no control";
  // A name without a legal range takes the number in the default unit.
  IDataManagementControl::Install(&control_);
  VDataSubjectMeasurement* mass = AddMeasurement("Body Mass");
  control_.answer = "72.5";
  EXPECT_DOUBLE_EQ(mass->GetValueAt(0).AsDouble(), 72.5);
}

}  // namespace
