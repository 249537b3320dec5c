/*
 * Checks a parameter, a value with a variance, that is tied through bindings to segment sizes and
 * to segment, joint or marker positions. A binding holds a factor and works both ways: updating
 * takes the model's quantity into the parameter, applying pushes the parameter into the model.
 * Binding a quantity to a second parameter takes the binding from the first. Parameters read from
 * a record hold only paths until ResolveReferences is called. Subject measurements share the
 * parameter folder but keep their own value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VString.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace {

using model_tree::ModelTreeTest;

class ParameterTest : public ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    parameters_ = MakeRef<VTreeNode>(element_type::kSubjectParameters);
    subject_->AddChild(parameters_.get(), true);
    femur_ = AddSegmentFolder(*skeleton_, "LFemur");
    segment_ = SegmentOf(*femur_);
    joint_ = JointOf(*femur_);
    joint_->SetName("LHip");
  }
  void TearDown() override {
    parameters_ = nullptr;
    ModelTreeTest::TearDown();
  }

  VDataParameter* AddParameter(const std::string& name, double value, double variance) {
    VRef<VDataParameter> parameter =
        MakeRef<VDataParameter>(VDouble(value, U("m")), VDouble(variance, U("m")));
    parameter->SetName(name);
    parameters_->AddData(parameter.get());
    return parameter.get();
  }

  VRef<VTreeNode> parameters_;
  VTreeNodeSegment* femur_ = nullptr;
  VDataSegment* segment_ = nullptr;
  VDataJoint* joint_ = nullptr;
};

TEST_F(ParameterTest, Record_KeepsBindingsPendingUntilResolved) {
  VDataParameter* parameter = AddParameter("ThighLength", 0.43, 1e-4);
  parameter->BindSegmentSize(segment_, -1.0);
  parameter->BindJointPosition(joint_, 2, 1.0);
  ASSERT_EQ(parameter->GetBindingCount(), 2u);
  const std::string file = recordtest::WriteWithClassName(*parameter);

  VRef<VDataParameter> copy = DynamicRefCast<VDataParameter>(recordtest::ReadWithClassName(file));
  ASSERT_TRUE(copy);
  EXPECT_DOUBLE_EQ(copy->GetValue(), 0.43);
  ASSERT_TRUE(copy->GetVariance());
  EXPECT_DOUBLE_EQ(copy->GetVariance()->GetValue(), 1e-4);
  EXPECT_EQ(copy->GetBindingCount(), 0u);
  EXPECT_EQ(copy->GetPendingPaths().size(), 2u);
  // Written again before it is resolved, it loses nothing.
  EXPECT_EQ(recordtest::WriteWithClassName(*copy), file);

  EXPECT_TRUE(copy->ResolveReferences());
  ASSERT_EQ(copy->GetBindingCount(), 2u);
  // The last argument is the component. A size has none and is looked up with -1, while the joint
  // position is found only under the component it was bound with, 2.
  ASSERT_TRUE(copy->FindBinding(segment_, "SegmentSize", -1));
  EXPECT_EQ(copy->FindBinding(segment_, "SegmentSize", -1)->GetFactor(), -1.0);
  EXPECT_TRUE(copy->FindBinding(joint_, "JointPosition", 2));
  EXPECT_FALSE(copy->FindBinding(joint_, "JointPosition", 1));
}

TEST_F(ParameterTest, Record_UnresolvedPathIsDroppedAfterResolving) {
  VDataParameter* parameter = AddParameter("ThighLength", 0.43, 1e-4);
  parameter->BindSegmentSize(segment_, 1.0);
  const std::string file = recordtest::WriteWithClassName(*parameter);
  VRef<VTreeNode> trial = trial_;
  source_->GetRoot()->RemoveChild(trial_.get());
  VRef<VDataParameter> copy = DynamicRefCast<VDataParameter>(recordtest::ReadWithClassName(file));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPendingPaths().size(), 1u);
  // Success here does not mean that a binding was made: with the trial out of the tree the path
  // leads nowhere, is dropped, and the call still returns true. After that the path cannot be
  // recovered from this copy.
  EXPECT_TRUE(copy->ResolveReferences());
  EXPECT_EQ(copy->GetBindingCount(), 0u);

  // Written back with a count of 0.
  VRef<VDataParameter> again = DynamicRefCast<VDataParameter>(
      recordtest::ReadWithClassName(recordtest::WriteWithClassName(*copy)));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->GetPendingPaths().empty());
}

TEST_F(ParameterTest, Record_UnknownKindsAndComponentsBindNothing) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    VRef<VDataParameter> parameter = MakeRef<VDataParameter>(VDouble(1.0), VDouble());
    stream.WriteString("VDataParameter");
    stream.WriteByte(1);
    // Only the base part is written by the class itself; the qualified call leaves out the
    // bindings, so that the four entries below can be made by hand.
    parameter->VDataSingleValue::Write(stream);
    stream.WriteUInt(4);
    // The leading bool tells whether an entry has content. An unknown kind ends with its name,
    // whereas MarkerPosition is followed by a component. The reader has to take each entry in full
    // even when it binds nothing, or the next would start at the wrong place.
    stream.WriteBool(1).WriteString("$/a").WriteDouble(1.0).WriteString("Unheard");
    stream.WriteBool(1).WriteString("$/b").WriteDouble(1.0).WriteString("MarkerPosition");
    // A position has components 0 to 2, so 7 fits none and the entry is discarded.
    stream.WriteUInt(7);
    stream.WriteBool(0);
    stream.WriteBool(1).WriteString("$/c").WriteDouble(-1.0).WriteString("MarkerPosition");
    stream.WriteUInt(1);
    stream.WriteUInt(recordtest::kSentinel);
    stream.Flush();
  }
  VRef<VDataParameter> read =
      DynamicRefCast<VDataParameter>(recordtest::ReadWithClassName(out.str()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetPendingPaths(), std::vector<std::string>{"$/c"});
}

TEST_F(ParameterTest, Update_TakesTheModelQuantityBackWithTheFactor) {
  VDataParameter* size = AddParameter("ThighLength", 9.0, 9.0);
  VDataParameter* offset = AddParameter("HipOffset", 9.0, 9.0);
  segment_->SetSize(VDoubleGaussian(0.4, 0.01), false);
  C3Matrix covariance;
  covariance.SetZero();
  covariance[1][1] = 0.04;
  segment_->SetPosition(VVectorGaussian(VVector(0.1, 0.2, 0.3), VMatrix(covariance)), false);
  size->BindSegmentSize(segment_, -1.0);
  offset->BindSegmentPosition(segment_, 1, -1.0);
  // False replaces the parameter's estimate instead of pooling it: -1 * 0.4 = -0.4 for the size
  // and -1 * 0.2 = -0.2 for the y position. The segment serves only to find the subject.
  VDataParameter::UpdateAllInSubject(segment_, false);
  EXPECT_DOUBLE_EQ(size->GetValue(), -0.4);
  EXPECT_DOUBLE_EQ(size->GetVariance()->GetValue(), 0.01);  // a variance stays positive
  EXPECT_EQ(size->GetUnit(), U("m"));
  EXPECT_EQ(size->GetPopulationValue(), 1);
  EXPECT_DOUBLE_EQ(offset->GetValue(), -0.2);
  EXPECT_DOUBLE_EQ(offset->GetVariance()->GetValue(), 0.04);

  // Fused: the parameter's estimate pools with the model's.
  VDataParameter* fused = AddParameter("Other", 0.2, 0.01);
  fused->BindSegmentSize(segment_, 1.0);
  EXPECT_EQ(size->GetBindingCount(), 0u) << "the binding moved over";
  // Both estimates have variance 0.01 and so weigh the same: (0.2 + 0.4) / 2 = 0.3.
  fused->UpdateBindings(true);
  EXPECT_DOUBLE_EQ(fused->GetValue(), 0.3);

  // A subject measurement keeps its value.
  VRef<VDataSubjectMeasurement> measurement =
      MakeRef<VDataSubjectMeasurement>(VDouble(0.85, U("m")));
  parameters_->AddData(measurement.get());
  // Takes the size binding over from fused; the update below then leaves 0.85 alone although the
  // segment's size is 0.4.
  measurement->BindSegmentSize(segment_, 1.0);
  measurement->UpdateBindings(false);
  EXPECT_DOUBLE_EQ(measurement->GetValue(), 0.85);
}

TEST_F(ParameterTest, Apply_PushesTheParameterIntoTheModel) {
  VDataParameter* size = AddParameter("ThighLength", 0.45, 1e-6);
  VDataParameter* knee = AddParameter("KneeWidth", 0.05, 1e-6);
  VDataMarker* marker = AddModelMarker(*femur_, "LKNE", C3Vector());
  marker->SetPosition(VVectorGaussian(), false);
  size->BindSegmentSize(segment_, -1.0);
  knee->BindMarkerPosition(marker, 0, -1.0);
  // Goes the opposite way to an update, with the factor again as a multiplier: 0.45 * -1 = -0.45
  // as the size, 0.05 * -1 = -0.05 as the marker's x. The variance 1e-6 arrives positive in the
  // matching diagonal element.
  VDataParameter::ApplyAllInSubject(subject_.get());
  EXPECT_DOUBLE_EQ(segment_->GetSizeRef().GetMean(), -0.45);
  EXPECT_DOUBLE_EQ(marker->GetPositionRef().GetMean().x, -0.05);
  EXPECT_DOUBLE_EQ(marker->GetPositionRef().GetCovariance()[0][0], 1e-6);

  // Without a variance, nothing is applied.
  VRef<VDataParameter> bare = MakeRef<VDataParameter>(VDouble(1.0, U("m")), VDouble());
  parameters_->AddData(bare.get());
  bare->BindSegmentSize(segment_, 1.0);
  bare->ApplyBindings();
  EXPECT_DOUBLE_EQ(segment_->GetSizeRef().GetMean(), -0.45);
}

TEST_F(ParameterTest, TakeOver_MovesTheSameRuleAndSetsItsFactor) {
  VDataParameter* a = AddParameter("A", 1.0, 1.0);
  VDataParameter* b = AddParameter("B", 2.0, 1.0);
  a->BindSegmentSize(segment_, 1.0);
  a->BindSegmentPosition(segment_, 0, 1.0);
  VParameterUpdate* rule = a->FindBinding(segment_, "SegmentSize", -1);
  ASSERT_TRUE(rule);
  // Binding the same quantity again hands over the existing rule object, which is why the pointer
  // stays the same, and only changes its factor from 1 to -1. A match needs the same target, kind
  // and component, so A keeps its position binding.
  b->BindSegmentSize(segment_, -1.0);
  EXPECT_EQ(b->FindBinding(segment_, "SegmentSize", -1), rule);
  EXPECT_EQ(rule->GetFactor(), -1.0);
  EXPECT_FALSE(a->FindBinding(segment_, "SegmentSize", -1));
  EXPECT_TRUE(a->FindBinding(segment_, "SegmentPosition", 0));
  double factor = 0;
  // The static finders start from the target, return the parameter bound to it and put the factor
  // in the last argument. They give null for a component that no parameter has bound.
  EXPECT_EQ(VDataParameter::FindSegmentSizeBinding(segment_, factor), b);
  EXPECT_EQ(factor, -1.0);
  EXPECT_EQ(VDataParameter::FindSegmentPositionBinding(segment_, 0, factor), a);
  EXPECT_FALSE(VDataParameter::FindSegmentPositionBinding(segment_, 1, factor));
  EXPECT_FALSE(VDataParameter::FindJointPositionBinding(joint_, 0, factor));
  // A, left with a pending entry for the rule it gave away, never binds it again.
  EXPECT_EQ(a->GetPendingPaths().size(), 1u);
}

TEST_F(ParameterTest, Targets_GoingAndReplacedMoveTheBindings) {
  VDataParameter* parameter = AddParameter("Width", 0.1, 1.0);
  VRef<VDataMarker> marker = MakeRef<VDataMarker>();
  femur_->AddData(marker.get());
  parameter->BindMarkerPosition(marker.get(), 0, 1.0);
  parameter->BindMarkerPosition(marker.get(), 1, 1.0);
  ASSERT_EQ(parameter->GetBindingCount(), 2u);

  // Replaced: the bindings move with their rules.
  VRef<VDataMarker> replacement = MakeRef<VDataMarker>();
  femur_->AddData(replacement.get());
  // The hint carries the old and the new target together, so the parameter can point both bindings
  // at the replacement. The old marker ends without dependents although it is still alive.
  VHintPointer replaced(marker.get(), static_cast<VData*>(replacement.get()));
  marker->UpdateDependents(47, &replaced);
  EXPECT_EQ(parameter->GetBindingCount(), 2u);
  EXPECT_TRUE(parameter->FindBinding(replacement.get(), "MarkerPosition", 1));
  EXPECT_FALSE(parameter->FindBinding(marker.get(), "MarkerPosition", 1));
  EXPECT_EQ(marker->GetDependentCount(), 0u);

  // Going: each registration brings one notice, each notice removes one binding.
  femur_->RemoveElement(replacement.get());
  replacement = nullptr;
  EXPECT_EQ(parameter->GetBindingCount(), 0u);
  EXPECT_EQ(parameter->GetDependentCount(), 0u);
  EXPECT_EQ(parameter->GetSourceCount(), 0u);
}

TEST_F(ParameterTest, Changes_DoNotCircleBetweenParameterAndTarget) {
  VDataParameter* parameter = AddParameter("ThighLength", 0.4, 1.0);
  parameter->BindSegmentSize(segment_, 1.0);
  // The two depend on each other; a change passed on returns and must stop.
  segment_->Update(45, nullptr);
  parameter->Update(45, nullptr);
  // The parameter going unlinks itself; the segment stays whole.
  parameters_->RemoveElement(parameter);
  EXPECT_EQ(segment_->GetDependentCount(), 0u);
  EXPECT_EQ(segment_->GetSourceCount(), 0u);
}

TEST_F(ParameterTest, SetValueAt_TakesDoublesAndGaussians) {
  VRef<VDataParameter> parameter = MakeRef<VDataParameter>(VDouble(), VDouble());
  EXPECT_FALSE(parameter->GetValueAt(0).IsSet());
  EXPECT_EQ(parameter->GetUnit(), U("mm"));
  EXPECT_FALSE(parameter->GetVariance());
  // A set double without deviation: the value alone.
  parameter->SetValueAt(0, std::make_unique<VDouble>(0.5, U("m")), nullptr);
  EXPECT_DOUBLE_EQ(parameter->GetValue(), 0.5);
  EXPECT_FALSE(parameter->GetVariance());
  // With a set deviation: both.
  parameter->SetValueAt(0, std::make_unique<VDouble>(0.6, U("m")),
                        std::make_unique<VDouble>(0.01, U("m")));
  ASSERT_TRUE(parameter->GetVariance());
  // The number handed over as deviation is stored as the variance as it is, without squaring.
  EXPECT_DOUBLE_EQ(parameter->GetVariance()->GetValue(), 0.01);
  // An unset deviation leaves the variance.
  parameter->SetValueAt(0, std::make_unique<VDouble>(0.7, U("m")), std::make_unique<VDouble>());
  EXPECT_DOUBLE_EQ(parameter->GetVariance()->GetValue(), 0.01);
  // A Gaussian: mean and variance in its unit.
  auto gaussian = std::make_unique<VDoubleGaussian>(0.8, 0.02);
  gaussian->SetUnit(U("kg"));
  parameter->SetValueAt(0, std::move(gaussian), std::make_unique<VDouble>(5.0));
  EXPECT_DOUBLE_EQ(parameter->GetValue(), 0.8);
  EXPECT_DOUBLE_EQ(parameter->GetVariance()->GetValue(), 0.02);
  EXPECT_EQ(parameter->GetUnit(), U("kg"));
  // Anything else, or an unset double: nothing.
  parameter->SetValueAt(0, std::make_unique<VString>("x"), nullptr);
  parameter->SetValueAt(0, std::make_unique<VDouble>(), nullptr);
  EXPECT_DOUBLE_EQ(parameter->GetValue(), 0.8);
}

TEST_F(ParameterTest, Subject_FindsCollectsAndRemovesUnbound) {
  VDataParameter* a = AddParameter("Alpha", 1.0, 1.0);
  VDataParameter* b = AddParameter("Beta", 2.0, 1.0);
  VRef<VDataSubjectMeasurement> height = MakeRef<VDataSubjectMeasurement>(VDouble(1.7, U("m")));
  height->SetName("Height");
  parameters_->AddData(height.get());
  // Names match without regard to case, and measurements are found too.
  EXPECT_EQ(VDataParameter::FindByName(segment_, "beta"), b);
  EXPECT_EQ(VDataParameter::FindByName(segment_, "Height"), height.get());
  EXPECT_FALSE(VDataParameter::FindByName(segment_, "Gamma"));

  std::vector<double> values;
  VDataParameter::GetSubjectValues(subject_.get(), values);
  EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 1.7}));
  // Values go in the order that GetSubjectValues gives. The measurement uses up its place, 5.0,
  // without taking it. The variance of 1e-20 makes the values nearly certain but is still a set
  // variance, which applying them requires.
  VDataParameter::SetSubjectValues(subject_.get(), {3.0, 4.0, 5.0});
  EXPECT_EQ(a->GetValue(), 3.0);
  EXPECT_EQ(a->GetVariance()->GetValue(), 1e-20);
  EXPECT_EQ(a->GetPopulationValue(), 1);
  EXPECT_EQ(height->GetValue(), 1.7);

  a->BindSegmentSize(segment_, 1.0);
  // Beta has no binding and goes, so b must not be used afterwards. Height has none either but
  // stays, being a measurement.
  VDataParameter::RemoveUnbound(subject_.get());
  std::vector<VDataParameter*> left;
  VDataParameter::CollectForSubject(trial_.get(), left);
  EXPECT_TRUE(left.empty()) << "the trial has no subject above it";
  VDataParameter::CollectForSubject(segment_, left);
  EXPECT_EQ(left, (std::vector<VDataParameter*>{a, height.get()}));
}

TEST_F(ParameterTest, ElementOperations) {
  VDataParameter* parameter = AddParameter("Alpha", 1.0, 1.0);
  EXPECT_FALSE(parameter->CreateVisual(1, nullptr));
  EXPECT_EQ(parameter->GetDescription(), "Alpha\r\nData origin: Walk01\r\nSubject Name: Jane\r\n");
  VRef<VTreeNode> other = MakeRef<VTreeNode>("Other", element_type::kSubjectData);
  trial_->AddChild(other.get(), true);
  // The first call creates the missing folder and the second finds it, so repeated calls do not
  // pile up folders. Without a node to start from there is no place to give.
  VTreeNode* folder = parameter->GetPlacementNode(other.get());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetElementType(), element_type::kSubjectParameters);
  EXPECT_EQ(folder->GetParent(), other.get());
  EXPECT_EQ(parameter->GetPlacementNode(other.get()), folder);
  EXPECT_FALSE(parameter->GetPlacementNode(nullptr));
}

}  // namespace
