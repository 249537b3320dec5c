// Subject model files: a model saved and read back compares equal, a damaged file fails with its
// message and leaves the subject's model as it was, and a failed save keeps the old file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VMatrix.h"
#include "foundation/C3Matrix.h"
#include "foundation/VXMLDocumentReader.h"
#include "foundation/VXMLDocumentRef.h"
#include "foundation/VXMLPlatform.h"
#include "foundation/VXMLSerializer.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/DamagedCopies.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicModelReader.h"
#include "subjectmodel/VKinematicModelWriter.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace ids = resources::ids;
namespace prompt = plat::prompt;

namespace {

using model_tree::ModelTreeTest;

// Builds a symmetric covariance from three variances and one coupling between x and y. The
// coupling is written to both [0][1] and [1][0] and z stays uncoupled, so a round trip that
// dropped an off-diagonal entry shows. The caller picks the numbers so that xy squared does not
// exceed xx * yy: for the first segment it is 1.6e-13 against 2e-12.
C3Matrix Covariance(double xx, double yy, double zz, double xy) {
  C3Matrix m = VGaussianC3Vector::DiagonalCovariance(0);
  m[0][0] = xx;
  m[1][1] = yy;
  m[2][2] = zz;
  m[0][1] = m[1][0] = xy;
  return m;
}

// Compares with a tolerance relative to the larger magnitude: about 4.2e-13 for 0.42, and 1e8 for
// a variance of 1e20. The added 1e-300 keeps the tolerance above zero when both numbers are 0 and
// forgives nothing else: 0 against 1e-15 fails, because the tolerance there is near 1e-27.
void ExpectNear(double a, double b, const std::string& what) {
  EXPECT_NEAR(a, b, 1e-12 * std::max(std::fabs(a), std::fabs(b)) + 1e-300) << what;
}

// Each component gets its own tolerance, so a small component is not excused by a large one beside
// it. The index in the text tells which one failed.
void ExpectVector(const C3Vector& a, const C3Vector& b, const std::string& what) {
  for (int i = 0; i < 3; ++i) ExpectNear(a[i], b[i], what + "[" + std::to_string(i) + "]");
}

// Compares rows 0 to 2, which is the whole of a covariance. A placement matrix has a fourth row
// for its position, [3], and that row is not looked at here: a test that cares about the position
// has to compare it separately, as the sphere test does.
void ExpectMatrix(const C3Matrix& a, const C3Matrix& b, const std::string& what) {
  for (int i = 0; i < 3; ++i) ExpectVector(a[i], b[i], what + " row " + std::to_string(i));
}

// Opens in binary mode so that CR LF line ends reach the caller unchanged. A file that cannot be
// opened gives an empty string and no error, so a caller that searches for a text fails there,
// while one that checks for the absence of a text would not notice.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test a complete subject model to save, and the helpers to compare it with what a
// reader made of the file. The usual path is Save, AddBareSubject, a queued answer to the replace
// question, Load, then ExpectSameModel or a comparison of two ModelText results. Prompts are
// scripted: the expected message box or dialog has to be queued before the call that shows it.
class ModelFileTest : public ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    // The platform has to be up before a test saves or parses. The marker diameter is a shared
    // preference, so it is set here to a known 25: a marker without a radius in the file then gets
    // 12.5 mm.
    xml_.InitialiseXMLPlatform();
    VPreferences::Instance().marker_diameter = 25;
    BuildModel();
  }
  void TearDown() override {
    // The limit is static and would outlive the test. A test that stops early at a failed ASSERT
    // does not reach its own reset, so the limit is lifted here before another test saves.
    VXMLSerializer::SetWriteLimitForTests(std::nullopt);
    ModelTreeTest::TearDown();
  }

  // Pelvis (free joint) > Thigh (ball) > Shank (hinge), Foot (hardy-spicer) under Shank, with
  // markers, sticks and parameters that drive a size and a marker's coordinate.
  void BuildModel() {
    AddMarkerTrajectories(*trajectories_);
    pelvis_ = AddSegmentFolder(*skeleton_, "Pelvis");
    thigh_ = AddSegmentFolder(*pelvis_, "Thigh");
    shank_ = AddSegmentFolder(*thigh_, "Shank");
    foot_ = AddSegmentFolder(*shank_, "Foot");
    character_->SetSkeletonName("Lower Body");
    character_->SetMarkerSetName("Clinical");

    parameters_ = MakeRef<VTreeNode>(element_type::kSubjectParameters);
    subject_->AddChild(parameters_.get(), true);
    leg_ = AddParameter("LegLength", 0.42);
    offset_ = AddParameter("KneeWidth", 0.05);

    struct SSegment {
      VTreeNodeSegment* folder;
      int32_t joint;
      double size;
    };
    // Four joint types with 6, 3, 1 and 2 parameters, so the lists held per parameter are written
    // and read at four lengths. The sizes are in metres; the thigh's 0.42 equals LegLength, which
    // is bound to it below.
    const SSegment segments[] = {{pelvis_, VKinematicJoint::kFree, 0.3},
                                 {thigh_, VKinematicJoint::kBall, 0.42},
                                 {shank_, VKinematicJoint::kHinge, 0.4},
                                 {foot_, VKinematicJoint::kHardySpicer, 0.2}};
    // k runs 1, 2, 3, 4 over the segments and scales some of their numbers, so values swapped
    // between two segments show up: the masses are 7.5, 15, 22.5 and 30.
    double k = 1.0;
    for (const SSegment& s : segments) {
      VDataSegment* segment = SegmentOf(*s.folder);
      // The model is in its normalised form, in which lengths are fractions of the segment's size:
      // the mass centre's z of 0.45 set below means 0.135 m for the pelvis of 0.3 m. The false in
      // these setters copies the estimate; true would fuse it with the one already there.
      segment->SetSize(VDoubleGaussian(s.size, 1e20), false);
      segment->SetPosition(VVectorGaussian(VVector(C3Vector(0.01 * k, -0.02, 0.1 + k)),
                                           VMatrix(Covariance(1e-6 * k, 2e-6, 3e-6, -4e-7))),
                           false);
      segment->SetOrientation(VVectorGaussian(VVector(C3Vector(0.1 * k, -0.2, 0.3)),
                                              VMatrix(VGaussianC3Vector::DiagonalCovariance(1e20))),
                              false);
      segment->SetBounds(VVector(C3Vector(-0.1, -0.12 * k, 0.0)),
                         VVector(C3Vector(0.1, 0.12, 1.0)));
      segment->SetMass(VDouble(7.5 * k));
      segment->SetMassCentre(VVector(C3Vector(0.001, 0.002 * k, 0.45)));
      segment->SetInertia(VVector(C3Vector(0.1 * k, 0.12, 0.02)));
      segment->SetColour(VVector(C3Vector(10 * k, 20.0, 250.0)));

      VDataJoint* joint = JointOf(*s.folder);
      // SetType comes before the other parameter setters because it sizes labels, signs, mean,
      // covariance and T afresh and resets the Euler order. Called last, it would wipe what the
      // lines below set.
      joint->SetType(s.joint);
      joint->SetName(s.folder->GetDisplayName() + " Joint");
      // The covariance is the identity because that is what a load gives, the file not storing it.
      // A different spread here would be lost in the round trip without any comparison noticing.
      joint->SetPosition(VVectorGaussian(VVector(C3Vector(0.005 * k, 0.0, -0.01)),
                                         VMatrix(VGaussianC3Vector::DiagonalCovariance(1))),
                         false);
      joint->SetOrientation(VVectorGaussian(VVector(C3Vector(0.0, 0.05 * k, 0.0)),
                                            VMatrix(VGaussianC3Vector::DiagonalCovariance(1e20))));
      const int32_t n = joint->GetDegreesOfFreedom();
      std::vector<std::string> labels;
      std::vector<bool> signs;
      std::vector<double> mean, lower, upper, t;
      std::vector<bool> given;
      model_records::Matrix covariance;
      covariance.rows = covariance.columns = static_cast<uint32_t>(n);
      covariance.entries.assign(static_cast<size_t>(n * n), 0.0);
      // The numbers made in this loop are multiples of 1/8, which a double holds exactly and
      // decimal text repeats exactly, so ExpectSameSegment can compare the lists with EXPECT_EQ.
      // The ball joint gets the mean -0.5, -0.25, 0 and the bounds -1.5 to 1.5, -2.5 to 2.5 and
      // -3.5 to 3.5.
      for (int32_t i = 0; i < n; ++i) {
        labels.push_back(s.folder->GetDisplayName() + "Dof" + std::to_string(i));
        signs.push_back(i % 2 == 1);
        mean.push_back(0.25 * i - 0.5);
        lower.push_back(-1.5 - i);
        upper.push_back(1.5 + i);
        // Components with an even index are given and the odd ones are not. A component not given
        // stays 0, the value it is compared with after the load: the ball joint's T is 0, 0, 0.5
        // with given, not given, given.
        t.push_back(i % 2 == 0 ? 0.25 * i : 0.0);
        given.push_back(i % 2 == 0);
        // Row i, column j is entry i * n + j. The off-diagonal value depends on i + j alone, which
        // keeps the matrix symmetric: in the ball joint (0,2) and (2,0) are both -0.25.
        for (int32_t j = 0; j < n; ++j)
          covariance.entries[static_cast<size_t>(i * n + j)] = i == j ? 0.5 + i : -0.125 * (i + j);
      }
      joint->SetLabels(labels);
      joint->SetSigns(signs);
      // The remainder keeps the order within 0 to 5: the free joint's 6 becomes 0, and the ball,
      // hinge and Hardy-Spicer joints get 3, 1 and 2.
      joint->SetEulerOrder(static_cast<uint32_t>(n % 6));
      joint->SetMean(mean);
      joint->SetCovariance(covariance);
      // The hinge is left without bounds so that the file holds joints with and without them.
      if (s.joint != VKinematicJoint::kHinge) joint->SetBounds(lower, upper);
      joint->SetT(t, given);
      k += 1.0;
    }
    // The hinge takes one axis and the Hardy-Spicer joint two. The last of them is oblique but
    // still of unit length (0.36 + 0.64 = 1), so a swap of its y and z shows.
    JointOf(*shank_)->SetAxis(0, C3Vector(0, 0, 1));
    JointOf(*foot_)->SetAxis(0, C3Vector(1, 0, 0));
    JointOf(*foot_)->SetAxis(1, C3Vector(0.0, 0.6, 0.8));

    AddMarker(*pelvis_, "LASI", C3Vector(0.1, 0.12, 0.0), 0.007);
    AddMarker(*pelvis_, "RASI", C3Vector(0.1, -0.12, 0.0), 0.007);
    VDataMarker* knee = AddMarker(*thigh_, "LKNE", C3Vector(0.0, 0.05, 0.4), 0.0125);
    AddMarker(*shank_, "LANK", C3Vector(0.0, 0.04, 0.38), 0.0125);
    character_->SetSticks({VMarkerStick("LASI", "RASI", VVector(C3Vector(1, 2, 3))),
                           VMarkerStick("LKNE", "LANK", VVector(C3Vector(200, 100, 50)))});

    // The thigh's size follows LegLength; the knee marker's y is minus KneeWidth.
    leg_->BindSegmentSize(SegmentOf(*thigh_), 1.0);
    // Component 1 is y and the factor is -1, so the binding stands for a knee marker's y of -0.05
    // m.
    offset_->BindMarkerPosition(knee, 1, -1.0);
    VVectorGaussian knee_position;
    knee->GetPosition(knee_position);
    // AddMarker placed the knee at y 0.05, which disagrees with the binding. The mean is changed
    // to what the binding stands for, -0.05 / 0.42 or about -0.119 in the normalised form, so that
    // the saved model and the one read back agree. The covariance goes through unchanged.
    C3Vector mean = knee_position.GetMean();
    mean.y = -0.05 / 0.42;  // normalised by the thigh's size
    knee_position.SetMean(mean);
    knee->SetPosition(knee_position, false);
  }

  // Model markers follow the trial's measured trajectories of their names.
  void AddMarkerTrajectories(VTreeNode& folder) {
    for (const char* name : {"LASI", "RASI", "LKNE", "LANK"})
      AddTrajectory(folder, name, {C3Vector(0.0, 0.0, 1.0), C3Vector(0.01, 0.0, 1.0)});
  }

  // The value is in metres although the unit it carries is mm: 0.42 is a leg of 420 mm. The folder
  // keeps a reference to the parameter, which is why the plain pointer returned stays usable after
  // the local reference has gone.
  VDataParameter* AddParameter(const std::string& name, double value) {
    VRef<VDataParameter> parameter =
        MakeRef<VDataParameter>(VDouble(value, U("mm")), VDouble(1e20, U("mm")));
    parameter->SetName(name);
    parameters_->AddData(parameter.get());
    return parameter.get();
  }

  // AddModelMarker already places the marker; the position is set again to attach a covariance
  // with a coupling between x and y, which a diagonal default would not test. The radius is in
  // metres, 0.007 for a marker 14 mm wide.
  VDataMarker* AddMarker(VTreeNodeSegment& folder, const std::string& name,
                         const C3Vector& position, double radius) {
    VDataMarker* marker = AddModelMarker(folder, name, position);
    marker->SetPosition(
        VVectorGaussian(VVector(position), VMatrix(Covariance(4e-6, 1e-6, 9e-6, -2e-6))), false);
    marker->SetRadius(radius);
    marker->SetColour(VVector(C3Vector(255, 128, 0)));
    return marker;
  }

  // A second subject of the trial with bare segment folders of the same names, flat under its
  // Skeleton folder: the file nests them.
  VTreeNode* AddBareSubject(const std::string& name) {
    // The segment folders are added side by side and in reverse order, so the nesting found after
    // a load must come from the file. There is no parameters folder and no muscle set, so a load
    // has to make them. The trial holds the subject: do not use the returned pointer after
    // RemoveChild, which the loops call so that the next round again has a single Joe.
    VRef<VTreeNode> subject = MakeRef<VTreeNode>(name, element_type::kSubjectData);
    trial_->AddChild(subject.get(), true);
    VRef<VTreeNode> trajectories = MakeRef<VTreeNode>(element_type::kTrajectories);
    subject->AddChild(trajectories.get(), true);
    AddMarkerTrajectories(*trajectories);
    VRef<VTreeNode> skeleton = MakeRef<VTreeNode>(element_type::kSkeleton);
    subject->AddChild(skeleton.get(), true);
    for (const char* segment : {"Foot", "Shank", "Thigh", "Pelvis"})
      AddSegmentFolder(*skeleton, segment);
    return subject.get();
  }

  // The subject's model as the writer writes it, for comparing whole models.
  std::string ModelText(VTreeNode& subject) {
    // Writes to memory with a fixed header, so two texts differ just where the models do. The
    // subject's own name is not part of the text, which is why Joe's can be compared with the
    // first subject's as a string. A stream result of 0 means success.
    VKinematicModelWriter writer;
    const VXMLDocumentRef document = writer.BuildDocument(
        &subject, VKinematicModelFileInfo(VKinematicModelFileInfo::kVersion15, false));
    std::ostringstream text;
    VXMLSerializer serializer;
    EXPECT_EQ(serializer.WriteStream(document, text), 0);
    return text.str();
  }

  // Asks for an ordinary model in version 1.5. The writer may still choose 2.0 when a list item
  // holds a blank, as the test with labels of two words shows. A save that fails with a message
  // opens the parse log, so the caller has to queue that dialog first.
  bool Save(const std::string& path) {
    VKinematicModelWriter writer;
    return writer.Save(path, subject_.get(),
                       VKinematicModelFileInfo(VKinematicModelFileInfo::kVersion15, false));
  }

  // Compares every segment, joint, marker, stick and parameter of two subjects' models.
  void ExpectSameModel(VTreeNode& a, VTreeNode& b) {
    // The character data sits on the Skeleton folder and is found by the same type number as the
    // folder itself. A missing one ends this comparison at the ASSERT, but the calling test runs
    // on, because ASSERT returns only from the function it stands in.
    auto* ca = dynamic_cast<VDataCharacter*>(
        a.FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
    auto* cb = dynamic_cast<VDataCharacter*>(
        b.FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->IsNormalised(), cb->IsNormalised());
    EXPECT_EQ(ca->GetSkeletonName(), cb->GetSkeletonName());
    EXPECT_EQ(ca->GetMarkerSetName(), cb->GetMarkerSetName());
    const std::vector<VMarkerStick> sa = ca->GetSticks(), sb = cb->GetSticks();
    ASSERT_EQ(sa.size(), sb.size());
    for (size_t i = 0; i < sa.size(); ++i) {
      EXPECT_EQ(sa[i].marker1, sb[i].marker1);
      EXPECT_EQ(sa[i].marker2, sb[i].marker2);
      ExpectVector(sa[i].colour.GetVector(), sb[i].colour.GetVector(), "stick colour");
    }
    // Both trees are walked from their root segment. Joe's folders started flat, so equal nesting
    // here shows that the load rearranged them.
    ExpectSameSegment(ca->GetRootSegmentFolder(), cb->GetRootSegmentFolder());

    std::vector<VDataParameter*> pa, pb;
    // Parameters are paired by their place in the collected lists, so their order has to survive
    // the file as well as their names, values and number of bindings.
    VDataParameter::CollectForSubject(&a, pa);
    VDataParameter::CollectForSubject(&b, pb);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
      EXPECT_EQ(pa[i]->GetDisplayName(), pb[i]->GetDisplayName());
      ExpectNear(pa[i]->GetValue(), pb[i]->GetValue(), pa[i]->GetDisplayName());
      EXPECT_EQ(pa[i]->GetBindingCount(), pb[i]->GetBindingCount()) << pa[i]->GetDisplayName();
    }
  }

  // Compares one segment with its joint and markers, then calls itself for the children. Markers
  // and children are paired by index, so their order counts. A differing number of either ends the
  // comparison of this branch, which keeps the index loops within both lists.
  void ExpectSameSegment(VTreeNodeSegment* a, VTreeNodeSegment* b) {
    ASSERT_TRUE(a && b);
    const std::string name = a->GetDisplayName();
    EXPECT_EQ(name, b->GetDisplayName());
    VDataSegment* sa = SegmentOf(*a);
    VDataSegment* sb = SegmentOf(*b);
    ExpectNear(sa->GetSizeRef().GetMean(), sb->GetSizeRef().GetMean(), name + " size");
    ExpectNear(sa->GetSizeRef().GetVariance(), sb->GetSizeRef().GetVariance(), name + " var");
    ExpectVector(sa->GetPositionRef().GetMean(), sb->GetPositionRef().GetMean(), name + " pos");
    ExpectMatrix(sa->GetPositionRef().GetCovariance(), sb->GetPositionRef().GetCovariance(),
                 name + " pos cov");
    ExpectVector(sa->GetOrientationRef().GetMean(), sb->GetOrientationRef().GetMean(),
                 name + " orientation");
    ExpectMatrix(sa->GetOrientationRef().GetCovariance(), sb->GetOrientationRef().GetCovariance(),
                 name + " orientation cov");
    ExpectVector(sa->GetBoundsMinimum().GetVector(), sb->GetBoundsMinimum().GetVector(),
                 name + " lower");
    ExpectVector(sa->GetBoundsMaximum().GetVector(), sb->GetBoundsMaximum().GetVector(),
                 name + " upper");
    VDouble ma, mb;
    sa->GetMass(ma);
    sb->GetMass(mb);
    ExpectNear(ma.GetValue(), mb.GetValue(), name + " mass");
    VVector va, vb;
    sa->GetMassCentre(va);
    sb->GetMassCentre(vb);
    ExpectVector(va.GetVector(), vb.GetVector(), name + " mass centre");
    sa->GetInertia(va);
    sb->GetInertia(vb);
    ExpectVector(va.GetVector(), vb.GetVector(), name + " inertia");
    sa->GetColour(va);
    sb->GetColour(vb);
    ExpectVector(va.GetVector(), vb.GetVector(), name + " colour");

    VDataJoint* ja = JointOf(*a);
    VDataJoint* jb = JointOf(*b);
    EXPECT_EQ(ja->GetType(), jb->GetType()) << name;
    EXPECT_EQ(ja->GetDisplayName(), jb->GetDisplayName());
    // Both axes are compared for each joint type, also where the type has no use for them: an axis
    // that the file does not hold must come back as the default the saved model has.
    for (int i = 0; i < 2; ++i) ExpectVector(ja->GetAxis(i), jb->GetAxis(i), name + " axis");
    ExpectVector(ja->GetPositionRef().GetMean(), jb->GetPositionRef().GetMean(),
                 name + " joint pos");
    // A joint position's covariance is not stored in the file: it reads as the identity.
    ExpectVector(ja->GetOrientationRef().GetMean(), jb->GetOrientationRef().GetMean(),
                 name + " joint orientation");
    EXPECT_EQ(ja->GetLabels(), jb->GetLabels()) << name;
    EXPECT_EQ(ja->GetSigns(), jb->GetSigns()) << name;
    EXPECT_EQ(ja->GetEulerOrder(), jb->GetEulerOrder()) << name;
    EXPECT_EQ(ja->GetMean(), jb->GetMean()) << name;
    EXPECT_EQ(ja->GetCovariance(), jb->GetCovariance()) << name;
    EXPECT_EQ(ja->HasBounds(), jb->HasBounds()) << name;
    std::vector<double> la, ua, lb, ub, ta, tb;
    std::vector<bool> ga, gb;
    // The class is named so that the mixin's GetBounds is called, the one that fills lists of
    // numbers. The lists are compared just when the joint has bounds; without them their contents
    // carry no meaning for the test.
    ja->VKinematicJoint::GetBounds(la, ua);
    jb->VKinematicJoint::GetBounds(lb, ub);
    if (ja->HasBounds()) {
      EXPECT_EQ(la, lb) << name;
      EXPECT_EQ(ua, ub) << name;
    }
    ja->GetT(ta, ga);
    jb->GetT(tb, gb);
    EXPECT_EQ(ta, tb) << name;
    EXPECT_EQ(ga, gb) << name;

    ASSERT_EQ(a->GetDataCount(), b->GetDataCount()) << name << " markers";
    for (int32_t i = 0; i < a->GetDataCount(); ++i) {
      auto* ka = dynamic_cast<VDataMarker*>(a->GetData(i));
      auto* kb = dynamic_cast<VDataMarker*>(b->GetData(i));
      ASSERT_TRUE(ka && kb);
      const std::string marker = ka->GetDisplayName();
      EXPECT_EQ(marker, kb->GetDisplayName());
      // The second model is the one read from a file. There a marker's label must equal its name,
      // also when the name holds awkward characters.
      EXPECT_EQ(kb->GetLabel(), marker);
      ExpectVector(ka->GetPositionRef().GetMean(), kb->GetPositionRef().GetMean(), marker);
      ExpectMatrix(ka->GetPositionRef().GetCovariance(), kb->GetPositionRef().GetCovariance(),
                   marker + " cov");
      ExpectNear(ka->GetRadius(), kb->GetRadius(), marker + " radius");
      ka->GetColour(va);
      kb->GetColour(vb);
      ExpectVector(va.GetVector(), vb.GetVector(), marker + " colour");
    }
    ASSERT_EQ(a->GetChildCount(), b->GetChildCount()) << name << " children";
    for (int32_t i = 0; i < a->GetChildCount(); ++i) {
      ExpectSameSegment(dynamic_cast<VTreeNodeSegment*>(a->GetChild(i)),
                        dynamic_cast<VTreeNodeSegment*>(b->GetChild(i)));
    }
  }

  VXMLPlatform xml_;
  VRef<VTreeNode> parameters_;
  // Borrowed from the subject's tree, which holds the references. They stay usable while their
  // node is in the tree, or while a VRef keeps it alive between two parents.
  VTreeNodeSegment* pelvis_ = nullptr;
  VTreeNodeSegment* thigh_ = nullptr;
  VTreeNodeSegment* shank_ = nullptr;
  VTreeNodeSegment* foot_ = nullptr;
  VDataParameter* leg_ = nullptr;
  VDataParameter* offset_ = nullptr;
};

TEST_F(ModelFileTest, AModelSavedAndReadBackComparesEqual) {
  const std::string path = home().file("jane.qsk");
  ASSERT_TRUE(Save(path));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<KinematicModel VERSION=\"1.5\">"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n"), std::string::npos) << "CR LF line ends";
  // A quantity bound to a parameter is written as a reference in place of its number, so the
  // binding survives the file: the thigh's SIZE is the name LegLength, and the knee marker's y is
  // the name KneeWidth with a minus before it.
  EXPECT_NE(text.find("SIZE=\"LegLength\""), std::string::npos) << text;
  EXPECT_NE(text.find("- KneeWidth"), std::string::npos) << "a factor of -1 in version 1.5";
  EXPECT_TRUE(character_->IsNormalised()) << "the model is back in its normalised form";

  VTreeNode* joe = AddBareSubject("Joe");
  // Joe's Skeleton folder exists already, though its segments are bare, so the reader asks whether
  // to replace it.
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  EXPECT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
  ExpectSameModel(*subject_, *joe);
  // The field comparison above points to what differs; the text comparison also catches what that
  // one leaves out.
  EXPECT_EQ(ModelText(*joe), ModelText(*subject_));
}

TEST_F(ModelFileTest, MassCentreAndInertiaComeBackInTheirOwnUnits) {
  // Written in millimetres and kg mm^2 from the absolute form; read back divided again.
  const std::string path = home().file("units.qst");
  // A pelvis of 0.3 m turns the fractions 0.001 and 0.002 of its mass centre into 0.3 and 0.6 mm.
  // The header asks for a template, which gives the file its other root element.
  VKinematicModelWriter writer;
  ASSERT_TRUE(writer.Save(path, subject_.get(), VKinematicModelFileInfo(1, true)));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<KinematicModelTemplate"), std::string::npos);
  // Pelvis (size 0.3): mass centre z 0.45 * 0.3 m = 135 mm, inertia x 0.1 * 0.3 kg m^2.
  EXPECT_NE(text.find("MASS-CENTRE=\"0.3 0.6 135 \""), std::string::npos) << text;
  // Each value is multiplied once by the segment's size and by 1e6 to reach kg mm^2: 0.1 * 0.3 =
  // 0.03 kg m^2 gives 30000, 0.12 * 0.3 gives 36000 and 0.02 * 0.3 gives 6000.
  EXPECT_NE(text.find("INERTIA=\"30000 36000 6000 \""), std::string::npos) << text;

  VTreeNode* joe = AddBareSubject("Joe");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
  VVector centre;
  auto* pelvis = dynamic_cast<VTreeNodeSegment*>(joe->FindNode("Pelvis", true));
  ASSERT_NE(pelvis, nullptr);
  // The reader has to divide by the size that the writer multiplied with: 135 mm over 300 mm is
  // 0.45 again.
  SegmentOf(*pelvis)->GetMassCentre(centre);
  ExpectVector(centre.GetVector(), C3Vector(0.001, 0.002, 0.45), "normalised mass centre");
}

TEST_F(ModelFileTest, ReplacingAModelAsksAndNoLeavesItAlone) {
  const std::string path = home().file("jane.qsk");
  ASSERT_TRUE(Save(path));
  const std::string before = ModelText(*subject_);
  // A No counts as a load that did nothing: Load returns false although no error dialog is shown,
  // so false alone does not tell a refusal from a damaged file.
  prompts()
      .expect_message_box(ids::kModelReplaceFolder)
      .with_text("Replace Skeleton?")
      .answer(prompt::kAnswerNo);
  VKinematicModelReader reader;
  EXPECT_FALSE(reader.Load(path, subject_.get(), false)) << "nothing was let through";
  EXPECT_EQ(ModelText(*subject_), before);

  // Yes reads the file over the same model: it comes back as it was.
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader again;
  EXPECT_TRUE(again.Load(path, subject_.get(), false)) << again.GetErrorText();
  EXPECT_EQ(ModelText(*subject_), before);

  // An update with the preference set asks nothing.
  VPreferences::Instance().auto_update_kinematic_models = 1;
  VKinematicModelReader update;
  EXPECT_TRUE(update.Load(path, subject_.get(), true));
  EXPECT_EQ(ModelText(*subject_), before);
}

// A damaged file fails with its message in the parse log, and the subject's model stays as it
// was, also when the file changed the model before the damage was found.
TEST_F(ModelFileTest, ADamagedFileFailsAndLeavesTheOldModel) {
  // Leaves the Pelvis segment open, so a case appends its damage and the closing tags. By then the
  // file has brought a parameter Leg, which the subject lacks, and a pelvis size given as a plain
  // number, so a case that fails later also tests that such changes are taken back.
  const std::string good_head =
      "<KinematicModel VERSION=\"1.5\"><Parameters><Parameter NAME=\"Leg\" VALUE=\"400\"/>"
      "</Parameters><Skeleton NAME=\"S\">"
      "<Segment NAME=\"Pelvis\" SIZE=\"300\"><JointFree/>";
  struct SCase {
    const char* name;
    std::string file;
    std::string message;
  };
  // The first three are refused before the reader asks anything, since they do not parse or their
  // header is wrong. The loop below relies on that order with n > 3: a new case of this kind
  // belongs among the first, and the number has to grow with it. Messages are matched as a part of
  // the error text, so the line and column in front of them do not matter.
  const SCase cases[] = {
      {"not XML", "<KinematicModel VERSION=\"1.5\"><Skeleton>", "Fatal Error at line"},
      {"other root", "<Model/>", "Document has an invalid root element Model"},
      {"bad version", "<KinematicModel VERSION=\"3.0\"><Skeleton/></KinematicModel>",
       "Document has an invalid version number '3.0'"},
      {"unknown child segment",
       good_head + "<Segment NAME=\"Tail\"><JointBall/></Segment></Segment></Skeleton>"
                   "</KinematicModel>",
       "Segment Tail not recognized for subject"},
      {"two root segments",
       "<KinematicModel><Skeleton><Segment NAME=\"Pelvis\"><JointFree/></Segment>"
       "<Segment NAME=\"Thigh\"><JointBall/></Segment></Skeleton></KinematicModel>",
       "Element Skeleton can only contain 1 child element Segment"},
      {"segment without joint",
       "<KinematicModel><Skeleton><Segment NAME=\"Pelvis\"/></Skeleton></KinematicModel>",
       "Element Segment must contain element Joint"},
      {"size of an unknown parameter",
       good_head + "<Segment NAME=\"Thigh\" SIZE=\"Nobody\"><JointBall/></Segment></Segment>"
                   "</Skeleton></KinematicModel>",
       "Element Segment attribute SIZE refers to unidentified IDREF 'Nobody'"},
      {"hinge without axis",
       good_head + "<Segment NAME=\"Thigh\"><JointHinge/></Segment></Segment></Skeleton>"
                   "</KinematicModel>",
       "Element JointHinge must contain attribute AXIS"},
      {"bad signs",
       good_head + "<Segment NAME=\"Thigh\"><JointBall SIGNS=\"+ -\"/></Segment></Segment>"
                   "</Skeleton></KinematicModel>",
       "Element JointBall attribute SIGNS constains bad data '+ -'"},
      {"segment inside itself",
       good_head + "<Segment NAME=\"Pelvis\"><JointBall/></Segment></Segment></Skeleton>"
                   "</KinematicModel>",
       "Element Segment attribute NAME has non unique IDREF value 'Pelvis'"},
      {"segments in a loop",
       good_head + "<Segment NAME=\"Thigh\"><JointBall/><Segment NAME=\"Pelvis\"><JointBall/>"
                   "</Segment></Segment></Segment></Skeleton></KinematicModel>",
       "Element Segment attribute NAME has non unique IDREF value 'Pelvis'"},
      {"segment named twice side by side",
       good_head + "<Segment NAME=\"Thigh\"><JointBall/></Segment><Segment NAME=\"Thigh\">"
                   "<JointBall/></Segment></Segment></Skeleton></KinematicModel>",
       "Element Segment attribute NAME has non unique IDREF value 'Thigh'"},
      {"marker named twice",
       good_head + "</Segment></Skeleton><MarkerSet><Markers>"
                   "<Marker NAME=\"M1\" SEGMENT=\"Pelvis\" POSITION=\"1 2 3\" COVARIANCE=\"1 0 0 "
                   "0 1 0 0 0 1\"/><Marker NAME=\"M1\" SEGMENT=\"Pelvis\" POSITION=\"1 2 3\" "
                   "COVARIANCE=\"1 0 0 0 1 0 0 0 1\"/></Markers></MarkerSet></KinematicModel>",
       "Element Marker attribute NAME has non unique IDREF value 'M1'"},
      {"marker without covariance",
       good_head + "</Segment></Skeleton><MarkerSet><Markers>"
                   "<Marker NAME=\"M1\" SEGMENT=\"Pelvis\" POSITION=\"1 2 3\"/></Markers>"
                   "</MarkerSet></KinematicModel>",
       "Element Marker must contain attribute COVARIANCE"},
      {"stick without second marker",
       good_head + "</Segment></Skeleton><MarkerSet><Sticks><Stick MARKER1=\"LASI\"/>"
                   "</Sticks></MarkerSet></KinematicModel>",
       "Element Stick must contain attribute MARKER2"},
      {"parameter without value",
       "<KinematicModel><Parameters><Parameter NAME=\"Leg\"/></Parameters><Skeleton/>"
       "</KinematicModel>",
       "Element Parameter must contain attribute VALUE"},
  };
  // The text covers the model's contents. The number of folders covers what the text might not
  // show, such as an empty folder left behind by the failed load.
  const std::string before = ModelText(*subject_);
  std::vector<VTreeNode*> folders_before;
  for (int32_t i = 0; i < subject_->GetChildCount(); ++i)
    folders_before.push_back(subject_->GetChild(i));
  int n = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home().write_file("damaged" + std::to_string(++n) + ".qsk", c.file);
    // A file that parses, with a valid header, asks first.
    if (n > 3) prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    VKinematicModelReader reader;
    EXPECT_FALSE(reader.Load(path, subject_.get(), false));
    EXPECT_NE(reader.GetErrorText().find(c.message), std::string::npos) << reader.GetErrorText();
    // The last prompt in the transcript is the parse log. Its fields are pairs of a control id,
    // written as a number in text, and the text shown, so the id is turned into a string before
    // the message is looked for.
    const auto& shown = prompts().transcript().back().dialog_fields;
    const std::string field = std::to_string(ids::kParseLogText);
    bool found = false;
    for (const auto& [name, value] : shown)
      found |= name == field && value.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "the parse log shows the message";
    prompts().verify();
    EXPECT_EQ(ModelText(*subject_), before);
    ASSERT_EQ(subject_->GetChildCount(), static_cast<int32_t>(folders_before.size()));
    VTreeNode* skeleton = subject_->FindNodeOfType(element_type::kSkeleton);
    ASSERT_NE(skeleton, nullptr);
    // Searched from the skeleton folder, because the subject also holds a trajectory called LASI,
    // which could satisfy a wider search even with the markers gone.
    EXPECT_NE(skeleton->FindData("LASI", false, true), nullptr) << "the markers are back";
  }
}

// Damaged copies of a saved model (cut short, bytes flipped, numbers made huge, negative or no
// numbers) each load, giving a model that saves again, or fail with the parse log's text; none
// crashes.
// Answers each message with its first button (Yes to replacing the model) and closes dialogs.
class FirstAnswerProvider : public prompt::Provider {
 public:
  // A damaged copy may or may not reach the replace question, so the prompts cannot be scripted in
  // advance. This provider answers whatever message comes and leaves dialogs to the base class.
  int message_box(const prompt::MessageBoxRequest& request) override {
    return prompt::answers_of(request.buttons).front();
  }
};

TEST_F(ModelFileTest, DamagedCopiesLoadOrFailWithTheParseLog) {
  const std::string path = home().file("jane.qsk");
  ASSERT_TRUE(Save(path));
  const std::string good = ReadFile(path);
  plat::testkit::DamageOptions options;
  options.field_bytes = 0;
  std::vector<plat::testkit::DamagedCopy> copies = plat::testkit::damaged_copies(good, options);
  for (plat::testkit::DamagedCopy& copy : plat::testkit::damaged_numbers(good, 30))
    copies.push_back(std::move(copy));
  // Looping copies: each segment's name given to every other segment in turn, which puts a
  // segment inside itself, below its own child or beside itself.
  const std::vector<std::string> names = {"Pelvis", "Thigh", "Shank", "Foot"};
  // Each pair of different names gives one copy, 4 * 3 = 12 in total.
  for (const std::string& from : names) {
    for (const std::string& to : names) {
      if (from == to) continue;
      std::string bytes = good;
      const std::string attribute = "NAME=\"" + from + "\"";
      // The same NAME text could stand in another element, so the search goes on until the '<'
      // before the match opens "<Segment ", nine characters with the blank. The blank keeps out a
      // longer element name that begins with Segment.
      size_t at = bytes.find(attribute);
      while (at != std::string::npos && bytes.compare(bytes.rfind('<', at), 9, "<Segment ") != 0)
        at = bytes.find(attribute, at + 1);
      ASSERT_NE(at, std::string::npos) << from;
      bytes.replace(at, attribute.size(), "NAME=\"" + to + "\"");
      copies.push_back({from + " renamed " + to, std::move(bytes)});
    }
  }
  FirstAnswerProvider first_answers;
  // From here to the end of the test this provider answers in place of the scripted one, so
  // nothing has to be queued in the loop.
  prompt::ScopedProvider scope(first_answers);
  for (const plat::testkit::DamagedCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    // Each copy gets a new bare subject, removed at the end of the round, so what one damaged file
    // left behind cannot help or hinder the next.
    VTreeNode* joe = AddBareSubject("Joe");
    const std::string damaged = home().write_file("damaged.qsk", copy.bytes);
    VKinematicModelReader reader;
    const bool loaded = reader.Load(damaged, joe, false);
    if (loaded) {
      EXPECT_FALSE(ModelText(*joe).empty());
    } else {
      EXPECT_FALSE(reader.GetErrorText().empty());
    }
    // The word in the copy's name picks out the twelve renamed ones. For them a successful load is
    // not allowed: segment folders are found by name, and one folder cannot stand in two places of
    // the tree.
    if (copy.name.find(" renamed ") != std::string::npos) {
      EXPECT_FALSE(loaded) << "a segment named twice";
      EXPECT_NE(reader.GetErrorText().find("non unique IDREF"), std::string::npos)
          << reader.GetErrorText();
    }
    trial_->RemoveChild(joe);
  }
}

TEST_F(ModelFileTest, AFailedLoadTakesAwayTheFoldersItMade) {
  VTreeNode* joe = AddBareSubject("Joe");
  const int32_t folders = joe->GetChildCount();
  // The failure comes late on purpose: the file has already brought the parameter Leg, with a
  // folder to hold it, and the segment Pelvis before Tail turns out to have no folder in the
  // subject.
  const std::string path = home().write_file(
      "half.qsk",
      "<KinematicModel><Parameters><Parameter NAME=\"Leg\" VALUE=\"400\"/></Parameters>"
      "<Skeleton><Segment NAME=\"Pelvis\"><JointFree/><Segment NAME=\"Tail\"><JointBall/>"
      "</Segment></Segment></Skeleton></KinematicModel>");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  VKinematicModelReader reader;
  EXPECT_FALSE(reader.Load(path, joe, false));
  EXPECT_EQ(joe->GetChildCount(), folders);
  EXPECT_EQ(joe->FindNodeOfType(element_type::kSubjectParameters), nullptr);
  // A segment without a SIZE gets a parameter named after it, here PelvisSize, and that one must
  // go as well as those the file names.
  EXPECT_EQ(VDataParameter::FindByName(joe, "PelvisSize"), nullptr);
  EXPECT_EQ(joe->FindNode("Pelvis", true)->GetChildCount(), 0) << "the file's nesting is undone";
}

TEST_F(ModelFileTest, FilesTheReaderDoesNotTakeFailWithTheirMessage) {
  struct SCase {
    std::string name;
    std::string message;
  };
  const std::string text = "<KinematicModel><Skeleton/></KinematicModel>";
  // The content of model.xml is that of a model file, so its extension is what the reader objects
  // to, while missing.qsk has the right extension and no file behind it. Both fail before the
  // replace question, so the parse log is the one prompt queued.
  home().write_file("model.xml", text);
  const SCase cases[] = {{"missing.qsk", "Unable to open model file '"},
                         {"model.xml", "is not a subject model file"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    VKinematicModelReader reader;
    EXPECT_FALSE(reader.Load(home().file(c.name), subject_.get(), false));
    EXPECT_NE(reader.GetErrorText().find(c.message), std::string::npos) << reader.GetErrorText();
    prompts().verify();
  }
}

// The name check and the reader's header check follow one rule: a model file's extension in
// any case.
TEST_F(ModelFileTest, AnExtensionInCapitalsIsAModelFileForNameAndHeaderAlike) {
  std::string path = home().file("JANE.QSK");
  ASSERT_TRUE(Save(path));
  VKinematicModelReader reader;
  // The header asks for a template although the path is an ordinary model's. The path already ends
  // in a model extension, so it is left as it is and no .qst is added.
  const VKinematicModelFileInfo header(VKinematicModelFileInfo::kVersion15, true);
  EXPECT_TRUE(FindKinematicModelFile(reader, path, header, false));
  EXPECT_EQ(path, home().file("JANE.QSK")) << "no extension appended";
  VTreeNode* joe = AddBareSubject("Joe");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  EXPECT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
  // The kind belongs to the file that was read, which Save wrote as an ordinary model, and does
  // not come from the template header made above.
  EXPECT_FALSE(reader.GetHeader().is_template);

  // A bare name gets the template's extension; a missing file is asked for with its name.
  std::string bare = home().file("generic");
  // No generic.qst exists in the home folder, so the chooser opens. Cancelling it makes the search
  // fail, yet the path passed in has been changed: it keeps the extension it was given.
  prompts().expect_file_open().cancel();
  EXPECT_FALSE(FindKinematicModelFile(reader, bare, header, true));
  EXPECT_EQ(prompts().transcript().back().file()->initial_name, "generic");
  EXPECT_EQ(bare, home().file("generic.qst"));
}

// A saved file is the kind its name says, whatever filter the chooser shows; only a name of
// neither kind goes by the filter.
TEST(ModelFileKind, TheNameDecidesAndTheFilterOnlyWithoutAKindInIt) {
  struct Case {
    const char* path;
    uint32_t filter;
    bool is_template;
  };
  // The .qsk and .qst rows come with different filters to show that the filter has no say there.
  // For jane.xml filter 2 gives an ordinary model and filter 1 a template; a name without an
  // extension and filter 0 gives a template too.
  const Case cases[] = {
      {"/m/jane.qsk", 1, false}, {"/m/jane.qsk", 0, false}, {"/m/JANE.QSK", 2, false},
      {"/m/jane.qst", 2, true},  {"/m/jane.qst", 0, true},  {"/m/jane.xml", 2, false},
      {"/m/jane.xml", 1, true},  {"/m/jane", 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VKinematicModelFileInfo::IsTemplateToSave(c.path, c.filter), c.is_template)
        << c.path << " filter " << c.filter;
  }
}

TEST_F(ModelFileTest, AFailedSaveKeepsTheOldFile) {
  // The old file is the one entry of its folder, so the listing further down would show a
  // temporary file that the save left.
  const std::string path = home().write_file("models/jane.qsk", "the old model");
  VXMLSerializer::SetWriteLimitForTests(16);  // the disk fills after 16 bytes
  std::string box;                            // what the error box's read-only text shows
  prompts()
      .expect_dialog(ids::kDialogParseLog)
      .drive([&](plat::dlg::DialogDriver& d) {
        // Read from the control while the dialog is open. The transcript is checked separately
        // below, so the message has to be both recorded and visible.
        box = d.text(static_cast<int32_t>(ids::kParseLogText));
      })
      .answer(1);
  EXPECT_FALSE(Save(path));
  EXPECT_EQ(ReadFile(path), "the old model");
  const auto& shown = prompts().transcript().back().dialog_fields;
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].second.find("Unable to open model file '" + path + "' for saving"),
            std::string::npos);
  EXPECT_NE(box.find("Unable to open model file '" + path + "' for saving"), std::string::npos)
      << box;
  prompts().verify();
  // Lifted before the next attempt, so that the folder's access is the cause left for it to fail.
  VXMLSerializer::SetWriteLimitForTests(std::nullopt);
  EXPECT_EQ(plat::files::list_names(home().file("models/*.*")),
            (std::vector<std::string>{".", "..", "jane.qsk"}))
      << "no temporary file is left behind";

  if (::geteuid() != 0) {  // the superuser writes into any folder
    // The second cause of failure is a folder that can be read but not written. Access is given
    // back right after the attempt, because the last save needs to write into the same folder.
    ASSERT_TRUE(plat::files::set_access(home().file("models"), true, false));
    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    EXPECT_FALSE(Save(path));
    EXPECT_EQ(ReadFile(path), "the old model");
    plat::files::set_access(home().file("models"), true, true);
  }

  // With both obstacles gone the same path saves, which shows that neither failure left the file
  // or its folder in a state that blocks a later save.
  EXPECT_TRUE(Save(path));
  EXPECT_NE(ReadFile(path).find("<KinematicModel"), std::string::npos);
}

TEST_F(ModelFileTest, ASubjectWithoutSkeletonSavesNothingAndSaysNothing) {
  VRef<VTreeNode> bare = MakeRef<VTreeNode>("Bare", element_type::kSubjectData);
  trial_->AddChild(bare.get(), true);
  VKinematicModelWriter writer;
  // No dialog is queued, as this save ends quietly: the returned false is the one sign that
  // nothing was written.
  EXPECT_FALSE(writer.Save(home().file("bare.qsk"), bare.get(), VKinematicModelFileInfo(1, false)));
  EXPECT_FALSE(plat::files::file_exists(home().file("bare.qsk")));
}

// A model file holds one root segment: a skeleton whose folder holds several is not written
// (all but the first would be lost), and the person is told how to save it.
TEST_F(ModelFileTest, ASkeletonOfSeveralRootSegmentsIsNotSavedAndSaysWhy) {
  // RemoveChild hands back a reference, and holding it keeps the folder alive while it has no
  // parent. The foot then stands beside the pelvis, which makes two root segments.
  VRef<VTreeNode> foot = shank_->RemoveChild(foot_);
  skeleton_->AddChild(foot.get(), true);
  const std::string path = home().file("jane.qsk");
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  ASSERT_FALSE(Save(path));
  const auto& shown = prompts().transcript().back().dialog_fields;
  ASSERT_FALSE(shown.empty());
  for (const char* line : {"The skeleton has 2 root segments, and a subject model file holds one.",
                           "Make one segment the root (Set As Root Segment) and save again."}) {
    EXPECT_NE(shown[0].second.find(line), std::string::npos) << shown[0].second;
  }
  EXPECT_FALSE(plat::files::file_exists(path));
  // Checked before the second half, so that a parse log that did not appear is not blamed on the
  // save that follows.
  ASSERT_TRUE(prompts().verify());

  // Made the root's child again (as Set As Root Segment does), the whole model is written.
  foot = skeleton_->RemoveChild(foot_);
  shank_->AddChild(foot.get(), true);
  ASSERT_TRUE(Save(path));
  EXPECT_NE(ReadFile(path).find("NAME=\"Foot\""), std::string::npos);
}

// Attribute forms of the file: lists and references in each version.
TEST_F(ModelFileTest, PositionsReadNumbersAndParameterReferences) {
  struct SCase {
    const char* version;
    const char* position;
    C3Vector expected;    // metres, absolute
    double bound_factor;  // of the y coordinate's binding; 0 for none
  };
  // The pelvis is 1000 mm long, so dividing by its size leaves the metres unchanged. Blanks
  // separate the items in versions 1.0 and 1.5, commas in 2.0. "10 -LegLength 0" gives x 10 mm =
  // 0.01 m and y -1 * 0.42 m. The minus may also stand apart from the name, and it must not be
  // counted as an item of its own then.
  const SCase cases[] = {
      {"1.5", "10 -LegLength 0", C3Vector(0.01, -0.42, 0.0), -1.0},
      {"1.5", "10 - LegLength 0", C3Vector(0.01, -0.42, 0.0), -1.0},
      {"2.0", "10,LegLength,0", C3Vector(0.01, 0.42, 0.0), 1.0},
      {"1.0", "10 20", C3Vector(0.01, 0.02, 0.0), 0.0},  // the third is unidentified
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.position);
    const std::string file = std::string("<KinematicModel VERSION=\"") + c.version +
                             "\"><Skeleton><Segment NAME=\"Pelvis\" SIZE=\"1000\" POSITION=\"" +
                             c.position + "\"><JointFree/></Segment></Skeleton></KinematicModel>";
    VTreeNode* joe = AddBareSubject("Joe");
    // The file has no Parameters element, so the parameter it refers to has to exist in the
    // subject beforehand.
    VRef<VTreeNode> parameters = MakeRef<VTreeNode>(element_type::kSubjectParameters);
    joe->AddChild(parameters.get(), true);
    VRef<VDataParameter> leg =
        MakeRef<VDataParameter>(VDouble(0.42, U("mm")), VDouble(1e20, U("mm")));
    leg->SetName("LegLength");
    parameters->AddData(leg.get());
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    VKinematicModelReader reader;
    ASSERT_TRUE(reader.Load(home().write_file("position.qsk", file), joe, false))
        << reader.GetErrorText();
    auto* pelvis = dynamic_cast<VTreeNodeSegment*>(joe->FindNode("Pelvis", true));
    VVectorGaussian position;
    SegmentOf(*pelvis)->GetPosition(position);
    ExpectVector(position.GetMean(), c.expected, "position (pelvis size 1 m)");
    // Filled by the search when it finds a binding. The last case has the plain number 20 for y,
    // so there the search must find nothing and the factor is not looked at.
    double factor = 0.0;
    VDataParameter* bound =
        VDataParameter::FindSegmentPositionBinding(SegmentOf(*pelvis), 1, factor);
    EXPECT_EQ(bound != nullptr, c.bound_factor != 0.0);
    if (bound) {
      EXPECT_EQ(factor, c.bound_factor);
    }
    trial_->RemoveChild(joe);
  }
}

// A SIZE names its parameter without the spaces of the text, with the writer's "-" and
// separator before the name for a factor of -1 in either version; a parameter named with a space
// (the one made for a segment named "Left Thigh" that has no SIZE is "Left ThighSize") is found
// by its name without spaces.
TEST_F(ModelFileTest, SizesFindTheirParameterWithoutSpaces) {
  struct SCase {
    const char* version;
    const char* size;
    const char* parameter;
    double factor;
  };
  // Blanks are ignored on both sides of the comparison: "- Leg Length" finds LegLength, and "Left
  // ThighSize" finds the parameter that has this blank in its own name. The minus and the
  // separator behind it give the factor and are not part of the name.
  const SCase cases[] = {
      {"1.5", "LegLength", "LegLength", 1.0},
      {"1.5", "- Leg Length", "LegLength", -1.0},
      {"2.0", "-,LegLength", "LegLength", -1.0},
      {"1.5", "Left ThighSize", "Left ThighSize", 1.0},
      {"2.0", "-,Left ThighSize", "Left ThighSize", -1.0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.size);
    const std::string file = std::string("<KinematicModel VERSION=\"") + c.version +
                             "\"><Skeleton><Segment NAME=\"Pelvis\" SIZE=\"" + c.size +
                             "\"><JointFree/></Segment></Skeleton></KinematicModel>";
    VTreeNode* joe = AddBareSubject("Joe");
    VRef<VTreeNode> parameters = MakeRef<VTreeNode>(element_type::kSubjectParameters);
    joe->AddChild(parameters.get(), true);
    // Both parameters are there in each case, so a reference resolved to the wrong one shows in
    // the name checked below.
    for (const auto& [name, value] : {std::pair<const char*, double>{"LegLength", 0.42},
                                      std::pair<const char*, double>{"Left ThighSize", 0.38}}) {
      VRef<VDataParameter> parameter =
          MakeRef<VDataParameter>(VDouble(value, U("mm")), VDouble(1e20, U("mm")));
      parameter->SetName(name);
      parameters->AddData(parameter.get());
    }
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    VKinematicModelReader reader;
    ASSERT_TRUE(reader.Load(home().write_file("size.qsk", file), joe, false))
        << reader.GetErrorText();
    auto* pelvis = dynamic_cast<VTreeNodeSegment*>(joe->FindNode("Pelvis", true));
    double factor = 0.0;
    VDataParameter* bound = VDataParameter::FindSegmentSizeBinding(SegmentOf(*pelvis), factor);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetDisplayName(), c.parameter);
    EXPECT_EQ(factor, c.factor);
    // The size takes the parameter's value, the factor not applied.
    EXPECT_EQ(SegmentOf(*pelvis)->GetSizeRef().GetMean(), bound->GetValue());
    trial_->RemoveChild(joe);
  }
}

// A parameter whose name begins or ends with a blank keeps the model quantities bound to it
// through a save and a load, also beside a parameter of the same name without the blank: the
// reader took the reference without its end blanks and bound the knee marker to no parameter, or
// to the other one.
TEST_F(ModelFileTest, ParametersNamedWithBlanksAtTheirEndsKeepTheirBindings) {
  struct SCase {
    const char* knee_width;  // the parameter the knee marker's y follows (factor -1)
    const char* leg_length;  // the one the thigh's size follows (factor 1)
    bool twins;              // parameters named without the blanks, bound elsewhere, beside them
  };
  // The blank stands at the end in one row and at the beginning in the next, first alone and then
  // beside a parameter of the trimmed name. The rows with twins have to stay last, because the
  // twins are added to the subject once and are not removed again.
  const SCase cases[] = {
      {"KneeWidth ", "LegLength ", false},
      {" KneeWidth", " LegLength", false},
      {"KneeWidth ", "LegLength ", true},
      {" KneeWidth", " LegLength", true},
  };
  auto* knee = dynamic_cast<VDataMarker*>(thigh_->FindData("LKNE", false, false));
  auto* ankle = dynamic_cast<VDataMarker*>(shank_->FindData("LANK", false, false));
  ASSERT_TRUE(knee && ankle);
  bool twins_made = false;  // the cases with twins come last and keep them
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.knee_width + "' '" + c.leg_length + "'" +
                 (c.twins ? " with twins" : ""));
    // The same two parameter objects are renamed in each round. Their bindings hang on the objects
    // and not on the names, so the knee marker and the thigh stay bound and need no new binding.
    offset_->SetName(c.knee_width);
    leg_->SetName(c.leg_length);
    if (c.twins && !twins_made) {
      twins_made = true;
      // The twins drive other quantities, the ankle marker's x and the shank's size, and hold
      // other values. If a reference were resolved to a twin, the parameter found below would have
      // the trimmed name.
      AddParameter("KneeWidth", 0.07)->BindMarkerPosition(ankle, 0, 1.0);
      AddParameter("LegLength", 0.5)->BindSegmentSize(SegmentOf(*shank_), 1.0);
    }
    const std::string path = home().file("blanks.qsk");
    ASSERT_TRUE(Save(path));

    VTreeNode* joe = AddBareSubject("Joe");
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    VKinematicModelReader reader;
    ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
    // A true from Load is not taken as enough: the error text must be empty as well, so that a
    // reference dropped with a mere note would show.
    EXPECT_TRUE(reader.GetErrorText().empty()) << reader.GetErrorText();
    auto* joe_thigh = dynamic_cast<VTreeNodeSegment*>(joe->FindNode("Thigh", true));
    ASSERT_NE(joe_thigh, nullptr);
    double factor = 0.0;
    // Component 1 is y. The search starts from Joe's own marker, so a binding that still pointed
    // to the first subject's knee would not be found.
    VDataParameter* width = VDataParameter::FindMarkerPositionBinding(
        joe_thigh->FindData("LKNE", false, false), 1, factor);
    ASSERT_NE(width, nullptr) << "the knee's y is bound";
    EXPECT_EQ(width->GetDisplayName(), c.knee_width);
    EXPECT_EQ(factor, -1.0);
    VDataParameter* length = VDataParameter::FindSegmentSizeBinding(SegmentOf(*joe_thigh), factor);
    ASSERT_NE(length, nullptr) << "the thigh's size is bound";
    EXPECT_EQ(length->GetDisplayName(), c.leg_length);
    EXPECT_EQ(ModelText(*joe), ModelText(*subject_));

    trial_->RemoveChild(joe);
  }
}

TEST_F(ModelFileTest, JointAttributesTakeTheirDefaultsAndForms) {
  // Version 2.0 separates list items by commas, which lets the label "Flex ion" keep its blank.
  // Left out on purpose are a joint name, bounds and a marker radius, and the stick refers to a
  // marker Gone that the file does not hold.
  const std::string file =
      "<KinematicModel VERSION=\"2.0\"><Skeleton><Segment NAME=\"Pelvis\" SIZE=\"1000\">"
      "<JointBall EULER-ORDER=\"zyx\" SIGNS=\"+,-,+\" T=\"0.1,?,0.3\" LABELS=\"Flex ion,Abd,Rot\""
      " MEAN=\"1,2,3\"/></Segment></Skeleton><MarkerSet><Markers><Marker NAME=\"LASI\" "
      "SEGMENT=\"Pelvis\" POSITION=\"1,2,3\" COVARIANCE=\"4,0,0,0,4,0,0,0,4\"/></Markers>"
      "<Sticks><Stick MARKER1=\"LASI\" MARKER2=\"Gone\"/></Sticks></MarkerSet></KinematicModel>";
  VTreeNode* joe = AddBareSubject("Joe");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(home().write_file("joint.qsk", file), joe, false))
      << reader.GetErrorText();
  auto* pelvis = dynamic_cast<VTreeNodeSegment*>(joe->FindNode("Pelvis", true));
  VDataJoint* joint = JointOf(*pelvis);
  EXPECT_EQ(joint->GetType(), VKinematicJoint::kBall);
  // The order is stored as a number, and zyx is number 5.
  EXPECT_EQ(joint->GetEulerOrder(), 5u);
  // True stands for a minus: "+,-,+" becomes false, true, false.
  EXPECT_EQ(joint->GetSigns(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(joint->GetLabels(), (std::vector<std::string>{"Flex ion", "Abd", "Rot"}));
  EXPECT_EQ(joint->GetMean(), (std::vector<double>{1, 2, 3}));
  std::vector<double> t;
  std::vector<bool> given;
  joint->GetT(t, given);
  // The question mark stands for a component that is not given. It still takes its place in the
  // list, so 0.3 remains the third component.
  EXPECT_EQ(given, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(t[2], 0.3);
  // The file gives the joint no name, so it gets the segment's name followed by the word Joint.
  EXPECT_EQ(joint->GetDisplayName(), "Pelvis Joint");
  EXPECT_FALSE(joint->HasBounds());

  auto* marker = dynamic_cast<VDataMarker*>(pelvis->FindData("LASI", false, false));
  ASSERT_NE(marker, nullptr);
  EXPECT_DOUBLE_EQ(marker->GetPositionRef().GetCovariance()[0][0], 4e-6) << "mm^2 to m^2";
  EXPECT_DOUBLE_EQ(marker->GetRadius(), 0.0125) << "half the 25 mm marker diameter, in metres";
  auto* character = dynamic_cast<VDataCharacter*>(
      joe->FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
  EXPECT_TRUE(character->GetSticks().empty()) << "a stick to an unknown marker is dropped";
}

// A joint without labels is written so that it reads back, with the default labels.
TEST_F(ModelFileTest, AJointWithoutLabelsReadsBackWithTheDefaultLabels) {
  // Three forms of missing labels: the three of a ball joint, the single one of a hinge, and the
  // second of two. A list separated by blanks cannot show an empty item, so the foot's labels are
  // written as "Flexion 1", with a 1 in the empty place, which keeps the number of items equal to
  // the number of parameters.
  JointOf(*thigh_)->SetLabels({"", "", ""});
  JointOf(*shank_)->SetLabels({""});
  JointOf(*foot_)->SetLabels({"Flexion", ""});
  const std::string path = home().file("labels.qsk");
  ASSERT_TRUE(Save(path));
  EXPECT_NE(ReadFile(path).find("LABELS=\"Flexion 1\""), std::string::npos);
  // Files of earlier writers hold separators alone for such a joint.
  const std::string earlier = home().write_file(
      "earlier.qsk",
      "<KinematicModel><Skeleton><Segment NAME=\"Pelvis\"><JointBall LABELS=\"  \"/>"
      "</Segment></Skeleton></KinematicModel>");
  // The joint looked at is a ball joint in both files: the Thigh's in the one just saved, the
  // Pelvis's in the other, which has no further segment.
  for (const std::string& file : {path, earlier}) {
    VTreeNode* joe = AddBareSubject("Joe");
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    VKinematicModelReader reader;
    ASSERT_TRUE(reader.Load(file, joe, false)) << reader.GetErrorText();
    auto* segment =
        dynamic_cast<VTreeNodeSegment*>(joe->FindNode(file == path ? "Thigh" : "Pelvis", true));
    // The component descriptions of "Thigh Joint(1)" and so on.
    EXPECT_EQ(JointOf(*segment)->GetLabels(), (std::vector<std::string>{"X", "Y", "Z"}));
    trial_->RemoveChild(joe);
  }
}

TEST_F(ModelFileTest, VectorsFollowTheVersionsSeparator) {
  struct SCase {
    char separator;
    const char* text;
    int result;
  };
  // The results are 0 for a vector that was read, 1 for a text that does not fit and 2 for an
  // attribute that is not there. A blank at the end is allowed with either separator, but not
  // after a comma inside the list, and a comma at the end is refused. Too few numbers, as in "1
  // 2", are refused as well.
  const SCase cases[] = {
      {',', "1,2,3", 0},  {',', "1, 2, 3", 1}, {',', "1,2,3,", 1}, {',', "1,2,3 ", 0},
      {' ', "1 2 3 ", 0}, {' ', "1,2,3", 1},   {' ', "1 2 3x", 1}, {' ', "1 2", 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The text is put into a document of one element in memory, so the attribute goes through the
    // same XML parser as a file's, without a model around it.
    std::istringstream in(std::string("<E V=\"") + c.text + "\"/>");
    VXMLDocumentReader parser;
    VXMLDocumentRef document;
    ASSERT_EQ(parser.Load(in, document), 0);
    C3Vector v;
    EXPECT_EQ(document.GetRootElement().GetVectorAttribute("V", v, c.separator), c.result);
    if (c.result == 0) {
      EXPECT_EQ(v, C3Vector(1, 2, 3));
    }
    EXPECT_EQ(document.GetRootElement().GetVectorAttribute("W", v, c.separator), 2);
  }
}

// ---------------------------------------------------------------- muscle set

// The model above with a muscle set: a discrete muscle model, a cylinder at the knee (with a
// space in its name and an active range) and a sphere at the hip, and two muscles.
class MuscleSetFileTest : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    muscle_set_ = MakeRef<VTreeNode>(element_type::kMuscleSet);
    subject_->AddChild(muscle_set_.get(), true);
    VRef<VTreeNode> models = MakeRef<VTreeNode>(46);
    VRef<VTreeNode> wraps = MakeRef<VTreeNode>(element_type::kWrapObjects);
    VRef<VTreeNode> muscles = MakeRef<VTreeNode>(element_type::kMuscles);
    // The folders go in the order models, wrap objects, muscles, and their data is made in that
    // order too, since a muscle refers to its model and its wrap objects. The test of a muscle
    // named after its model moves the models folder behind the muscles, so it depends on this
    // order.
    for (VTreeNode* folder : {models.get(), wraps.get(), muscles.get()})
      muscle_set_->AddChild(folder, true);

    model_ = MakeRef<VDataMuscleModel>();
    model_->SetName("Generic");
    // Each curve is a list of points with rising abscissa; the 1.5 that ends curve 0 is what a
    // later test looks for as LENGTH="1.500000". The four curves have different points, so one
    // written in another's place shows.
    model_->SetCurve(0, {{0.5, 0.0}, {1.0, 1.0}, {1.5, 0.0}});
    model_->SetCurve(1, {{1.0, 0.0}, {1.6, 1.0}});
    model_->SetCurve(2, {{-1.0, 0.0}, {0.0, 1.0}, {1.0, 1.8}});
    model_->SetCurve(3, {{0.0, 0.0}, {0.033, 1.0}});
    models->AddData(model_.get());

    VRef<VDataWrapObject> knee = MakeRef<VDataWrapObject>();
    knee->SetName("Knee Wrap");
    // The first three rows are the wrap object's axes scaled by its size and the fourth is its
    // position: here a radius of 0.04, a length of 0.2 and the position (0.01, 0.02, 0.9).
    knee->SetLocalMatrix(VMatrix(C3Matrix(C3Vector(0.04, 0.0, 0.0), C3Vector(0.0, 0.04, 0.0),
                                          C3Vector(0.0, 0.0, 0.2), C3Vector(0.01, 0.02, 0.9))));
    knee->SetKind(VDataWrapObject::kCylinder);
    knee->SetConstraintPoint(VVector(C3Vector(0.0, 1.0, 0.0)));
    knee->SetSegment(SegmentOf(*thigh_));
    VDataWrapObject::SActiveRange range;
    // The range is tied to the measured trajectory LKNE and not to the model marker of that name,
    // so the data is looked up in the trajectories folder. After a load it has to point to the new
    // subject's own data.
    range.data = trajectories_->FindData("LKNE", false, false);
    range.component = 2;
    range.range = VRange(0.25, 1.5);
    ASSERT_TRUE(knee->AddActiveRange(range));
    wraps->AddData(knee.get());
    // Borrowed, as are hip_ and rectus_: the folders in the muscle set hold the references.
    knee_ = knee.get();

    VRef<VDataWrapObject> hip = MakeRef<VDataWrapObject>();
    hip->SetName("HipBall");
    hip->SetLocalMatrix(VMatrix(C3Matrix(C3Vector(0.05, 0.0, 0.0), C3Vector(0.0, 0.05, 0.0),
                                         C3Vector(0.0, 0.0, 0.05), C3Vector(0.0, 0.1, 0.0))));
    hip->SetKind(VDataWrapObject::kSphere);
    hip->SetSegment(SegmentOf(*pelvis_));
    wraps->AddData(hip.get());
    hip_ = hip.get();

    VRef<VDataMuscle> rectus = MakeRef<VDataMuscle>();
    rectus->SetName("LRectus");
    rectus->SetOriginSegment(SegmentOf(*pelvis_));
    rectus->SetInsertionSegment(SegmentOf(*shank_));
    rectus->GetDefinition().origin_point = VVector(C3Vector(0.1, 0.05, 0.0));
    rectus->GetDefinition().insertion_point = VVector(C3Vector(0.0, 0.03, 0.1));
    rectus->SetMuscleModel(model_.get());
    // The numbers fill the parameters by position: the first, 780, is the maximum force and the
    // third, 346, the tendon slack length. Later tests look for both.
    rectus->SetParameters({780, 84, 346, 5, 10});
    // The order has to survive the file: the hip comes before the knee and is written so, as
    // "HipBall KneeWrap".
    rectus->SetWrapObjects({hip_, knee_});
    muscles->AddData(rectus.get());
    rectus_ = rectus.get();

    // The second muscle is given no muscle model, no origin point, no parameters and no wrap
    // objects, so a muscle left at its defaults is written and read too.
    VRef<VDataMuscle> soleus = MakeRef<VDataMuscle>();
    soleus->SetName("Soleus");
    soleus->SetOriginSegment(SegmentOf(*shank_));
    soleus->SetInsertionSegment(SegmentOf(*foot_));
    soleus->GetDefinition().insertion_point = VVector(C3Vector(-0.05, 0.0, 0.02));
    muscles->AddData(soleus.get());
  }
  void TearDown() override {
    // The references held by the fixture are dropped before the base class takes the tree down.
    model_ = nullptr;
    muscle_set_ = nullptr;
    ModelFileTest::TearDown();
  }

  // Lists the subject's wrap objects in folder order, which tests rely on when they index the
  // result. A subject without the folder gives an empty list.
  static std::vector<VDataWrapObject*> WrapObjects(VTreeNode& subject) {
    std::vector<VDataWrapObject*> out;
    VTreeNode* folder = subject.FindNodeOfType(element_type::kWrapObjects);
    for (int32_t i = 0; folder && i < folder->GetDataCount(); ++i) {
      if (auto* wrap = dynamic_cast<VDataWrapObject*>(folder->GetData(i))) out.push_back(wrap);
    }
    return out;
  }
  // Gives null both when the subject has no Muscles folder and when the folder has no muscle of
  // that name, so a null does not tell which of the two is missing.
  static VDataMuscle* Muscle(VTreeNode& subject, const std::string& name) {
    VTreeNode* folder = subject.FindNodeOfType(element_type::kMuscles);
    return folder ? dynamic_cast<VDataMuscle*>(folder->FindData(name, false, false)) : nullptr;
  }
  // Searches the subject's tree by name and hands back the segment data of the folder found, or
  // null. Tests compare the pointer itself, which shows that a muscle is bound to this subject's
  // segment and not to another subject's of the same name.
  static VDataSegment* Segment(VTreeNode& subject, const std::string& name) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(subject.FindNode(name, true));
    return folder ? SegmentOf(*folder) : nullptr;
  }

  VRef<VTreeNode> muscle_set_;
  VRef<VDataMuscleModel> model_;
  VDataWrapObject* knee_ = nullptr;
  VDataWrapObject* hip_ = nullptr;
  VDataMuscle* rectus_ = nullptr;
};

TEST_F(MuscleSetFileTest, AMuscleSetSavesAndReopensEqualTwiceWithoutDuplicates) {
  const std::string path = home().file("muscles.qsk");
  ASSERT_TRUE(Save(path));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<WrapObjectCylinder"), std::string::npos) << text;
  EXPECT_NE(text.find("NAME=\"KneeWrap\""), std::string::npos) << "no spaces in wrap names";
  EXPECT_NE(text.find("WRAP-OBJECTS=\"HipBall KneeWrap\""), std::string::npos) << text;
  EXPECT_NE(text.find("LENGTH=\"1.500000\""), std::string::npos) << "curve numbers by %f";

  // Joe has no muscle set yet, so this first load asks about the skeleton alone; the second load
  // has to ask twice.
  VTreeNode* joe = AddBareSubject("Joe");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader first;
  ASSERT_TRUE(first.Load(path, joe, false)) << first.GetErrorText();
  const std::string saved = ModelText(*subject_);
  EXPECT_EQ(ModelText(*joe), saved);

  // Read again over the same subject (skeleton and muscle set both asked about): the wrap
  // objects and muscles are updated, not made twice.
  prompts()
      .expect_message_box(ids::kModelReplaceFolder)
      .with_text("Replace Skeleton?")
      .answer(prompt::kAnswerYes);
  prompts()
      .expect_message_box(ids::kModelReplaceFolder)
      .with_text("Replace Muscle Set?")
      .answer(prompt::kAnswerYes);
  VKinematicModelReader second;
  ASSERT_TRUE(second.Load(path, joe, false)) << second.GetErrorText();
  EXPECT_EQ(ModelText(*joe), saved);
  EXPECT_EQ(WrapObjects(*joe).size(), 2u);

  // The subject that wrote the file keeps its wrap object named with a space and gets no twin.
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader third;
  ASSERT_TRUE(third.Load(path, subject_.get(), false)) << third.GetErrorText();
  // The file says KneeWrap and the subject has Knee Wrap. They count as the same wrap object when
  // blanks are ignored, so it is updated and keeps its old name.
  ASSERT_EQ(WrapObjects(*subject_).size(), 2u);
  EXPECT_EQ(WrapObjects(*subject_)[0]->GetDisplayName(), "Knee Wrap");
  EXPECT_EQ(ModelText(*subject_), saved);

  // What was read is bound to Joe's own model: segments, wrap objects, model and range data.
  VDataMuscle* rectus = Muscle(*joe, "LRectus");
  ASSERT_NE(rectus, nullptr);
  // Compared as pointers: a muscle still bound to the first subject's segments would have the
  // right names and fail here.
  EXPECT_EQ(rectus->GetOriginSegment(), Segment(*joe, "Pelvis"));
  EXPECT_EQ(rectus->GetInsertionSegment(), Segment(*joe, "Shank"));
  ASSERT_NE(rectus->GetMuscleModel(), nullptr);
  EXPECT_EQ(rectus->GetMuscleModel()->GetCurves(), model_->GetCurves());
  EXPECT_DOUBLE_EQ(rectus->GetParameters().tendon_slack_length, 346);
  EXPECT_EQ(rectus->GetSide(), "Left");
  const std::vector<VDataWrapObject*> wraps = rectus->GetWrapObjects();
  ASSERT_EQ(wraps.size(), 2u);
  EXPECT_EQ(wraps[0]->GetDisplayName(), "HipBall");
  EXPECT_EQ(wraps[1]->GetDisplayName(), "KneeWrap");
  EXPECT_EQ(wraps[1]->GetSegment(), Segment(*joe, "Thigh"));
  ExpectMatrix(wraps[1]->GetLocalMatrix(), knee_->GetLocalMatrix(), "cylinder placement");
  ASSERT_EQ(wraps[1]->GetActiveRanges().size(), 1u);
  EXPECT_EQ(wraps[1]->GetActiveRanges()[0].data, joe->FindData("LKNE", false, true));
  EXPECT_EQ(wraps[1]->GetActiveRanges()[0].component, 2);
}

// Two wrap objects whose names differ only by blanks ("Knee Wrap" and "KneeWrap") stay two
// through a save and a load, each with its own shape and its own muscles: both were written as
// "KneeWrap", so the second read over the first and the muscles of both took the one left.
// Names that meet no such twin are still written without their blanks.
TEST_F(MuscleSetFileTest, WrapObjectsWhoseNamesDifferOnlyByBlanksStayApart) {
  // Differs from the fixture's Knee Wrap in kind, size and segment, so a mix-up shows whichever of
  // the two is lost.
  VRef<VDataWrapObject> twin = MakeRef<VDataWrapObject>();
  twin->SetName("KneeWrap");
  twin->SetLocalMatrix(VMatrix(C3Matrix(C3Vector(0.03, 0.0, 0.0), C3Vector(0.0, 0.03, 0.0),
                                        C3Vector(0.0, 0.0, 0.03), C3Vector(0.0, 0.01, 0.3))));
  twin->SetKind(VDataWrapObject::kSphere);
  twin->SetSegment(SegmentOf(*shank_));
  subject_->FindNodeOfType(element_type::kWrapObjects)->AddData(twin.get());
  VRef<VDataWrapObject> spaced = MakeRef<VDataWrapObject>();
  spaced->SetName("Hip Ball 2");  // no twin: written without its blanks, as before
  spaced->SetLocalMatrix(hip_->GetLocalMatrix());
  spaced->SetKind(VDataWrapObject::kSphere);
  spaced->SetSegment(SegmentOf(*pelvis_));
  subject_->FindNodeOfType(element_type::kWrapObjects)->AddData(spaced.get());
  VDataMuscle* soleus = Muscle(*subject_, "Soleus");
  ASSERT_NE(soleus, nullptr);
  // Soleus takes the twin while LRectus keeps Knee Wrap, so each of the two names is referred to
  // by a muscle of its own.
  soleus->SetWrapObjects({twin.get(), spaced.get()});

  const std::string path = home().file("twins.qsk");
  ASSERT_TRUE(Save(path));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("NAME=\"HipBall2\""), std::string::npos) << text;
  EXPECT_NE(text.find("NAME=\"Knee Wrap\""), std::string::npos) << text;
  // A muscle's list holds the name with its blank: the file separates items with commas.
  EXPECT_NE(text.find("<KinematicModel VERSION=\"2.0\">"), std::string::npos) << text;
  EXPECT_NE(text.find("WRAP-OBJECTS=\"HipBall,Knee Wrap\""), std::string::npos) << text;

  VTreeNode* joe = AddBareSubject("Joe");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
  EXPECT_TRUE(reader.GetErrorText().empty()) << reader.GetErrorText();
  std::vector<std::string> names;
  for (VDataWrapObject* wrap : WrapObjects(*joe)) names.push_back(wrap->GetDisplayName());
  // The order is that of the folder: the fixture's two, then the twin, then the spaced one. The
  // last comes back as HipBall2, because the file dropped its blanks and no other name was in the
  // way.
  EXPECT_EQ(names, (std::vector<std::string>{"Knee Wrap", "HipBall", "KneeWrap", "HipBall2"}));
  EXPECT_EQ(ModelText(*joe), ModelText(*subject_));
  VDataMuscle* rectus = Muscle(*joe, "LRectus");
  VDataMuscle* joe_soleus = Muscle(*joe, "Soleus");
  ASSERT_TRUE(rectus && joe_soleus);
  ASSERT_EQ(rectus->GetWrapObjects().size(), 2u);
  EXPECT_EQ(rectus->GetWrapObjects()[1]->GetDisplayName(), "Knee Wrap");
  EXPECT_EQ(rectus->GetWrapObjects()[1]->GetKind(), VDataWrapObject::kCylinder);
  ASSERT_EQ(joe_soleus->GetWrapObjects().size(), 2u);
  EXPECT_EQ(joe_soleus->GetWrapObjects()[0]->GetDisplayName(), "KneeWrap");
  EXPECT_EQ(joe_soleus->GetWrapObjects()[0]->GetKind(), VDataWrapObject::kSphere);
  ExpectMatrix(joe_soleus->GetWrapObjects()[0]->GetLocalMatrix(), twin->GetLocalMatrix(),
               "the twin's own sphere");

  // Read back over the subject that wrote it: each updates its own, none is made twice.
  const std::string saved = ModelText(*subject_);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader again;
  ASSERT_TRUE(again.Load(path, subject_.get(), false)) << again.GetErrorText();
  EXPECT_EQ(WrapObjects(*subject_).size(), 4u);
  EXPECT_EQ(ModelText(*subject_), saved);
  // The kinds are asked of the old pointers: the load updated these objects in place, and neither
  // took the other's shape.
  EXPECT_EQ(knee_->GetKind(), VDataWrapObject::kCylinder);
  EXPECT_EQ(twin->GetKind(), VDataWrapObject::kSphere);

  // A label with a comma keeps the file in the version whose lists split at blanks: the muscles'
  // lists name the wrap objects without blanks there, and the file still loads.
  JointOf(*thigh_)->SetLabels({"Flexion, knee", "Abduction", "Rotation"});
  // The first label now holds a comma and a blank. A comma inside an item rules out lists
  // separated by commas, so it outweighs the blanks, which alone would have moved the file to
  // version 2.0.
  ASSERT_TRUE(Save(path));
  EXPECT_NE(ReadFile(path).find("<KinematicModel VERSION=\"1.5\">"), std::string::npos);
  VTreeNode* ann = AddBareSubject("Ann");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader commas;
  ASSERT_TRUE(commas.Load(path, ann, false)) << commas.GetErrorText();
  // The four wrap objects are still made. Which of the twins a muscle gets in this form is not
  // checked here.
  EXPECT_EQ(WrapObjects(*ann).size(), 4u);
}

// The reader finds every wrap object and muscle a segment by name: one whose segment has gone
// from the skeleton is left out of the file (a wrap object's name from the muscles' lists too),
// so that what is saved always reads back.
TEST_F(MuscleSetFileTest, WhatHasLostItsSegmentIsLeftOutAndTheFileReadsBack) {
  // Each loss comes on top of the ones before.
  struct SCase {
    const char* what;
    std::function<void()> lose;
    const char* left_out;  // the element text no longer written
    const char* kept;      // a text the file still holds
  };
  // Taking the segment from the knee wrap object also takes its name out of the muscle's list,
  // which then holds HipBall alone. After the last case no muscle is written any more, so the text
  // that must remain there is a wrap object's.
  const SCase cases[] = {
      {"wrap object", [this] { knee_->SetSegment(nullptr); }, "NAME=\"KneeWrap\"",
       "WRAP-OBJECTS=\"HipBall\""},
      {"muscle's insertion", [this] { Muscle(*subject_, "Soleus")->SetInsertionSegment(nullptr); },
       "NAME=\"Soleus\"", "NAME=\"LRectus\""},
      {"muscle's origin", [this] { rectus_->SetOriginSegment(nullptr); }, "NAME=\"LRectus\"",
       "NAME=\"HipBall\""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The functions capture the fixture and change its own model, which is why a loss is still
    // there in the next round.
    c.lose();
    const std::string path = home().file("muscles.qsk");
    ASSERT_TRUE(Save(path));
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find(c.left_out), std::string::npos) << text;
    EXPECT_NE(text.find(c.kept), std::string::npos) << text;
    // An element kept with an empty reference would be worse than one left out: the reader finds a
    // segment by its name and refuses the file when there is none.
    EXPECT_EQ(text.find("SEGMENT=\"\""), std::string::npos) << text;

    VTreeNode* joe = AddBareSubject("Joe");
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    VKinematicModelReader reader;
    ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
    EXPECT_EQ(ModelText(*joe), ModelText(*subject_));
    ASSERT_TRUE(prompts().verify());
    trial_->RemoveChild(joe);
  }
}

// A muscle set that fails half-way through puts the subject's old muscle set back whole, bound
// to the subject's segments.
TEST_F(MuscleSetFileTest, AFailedMuscleSetReadLeavesTheOldMuscles) {
  const std::string path = home().file("muscles.qsk");
  ASSERT_TRUE(Save(path));
  const std::string before = ModelText(*subject_);
  std::string text = ReadFile(path);
  // The first muscle's force changes, then the second names a segment the subject lacks.
  const size_t force = text.find("MAX-FORCE=\"780\"");
  ASSERT_NE(force, std::string::npos);
  // 15 is the length of MAX-FORCE="780" with its quotes, and the 24 below is that of
  // INSERTION-SEGMENT="Foot". Foot is the insertion of Soleus, the second muscle, so LRectus with
  // its changed force has been read by the time the load fails.
  text.replace(force, 15, "MAX-FORCE=\"999\"");
  const size_t foot = text.find("INSERTION-SEGMENT=\"Foot\"");
  ASSERT_NE(foot, std::string::npos);
  text.replace(foot, 24, "INSERTION-SEGMENT=\"Tail\"");
  const std::string damaged = home().write_file("damaged.qsk", text);

  // One question is for the skeleton and one for the muscle set, and both are answered Yes before
  // the damage is found.
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  VKinematicModelReader reader;
  EXPECT_FALSE(reader.Load(damaged, subject_.get(), false));
  EXPECT_NE(reader.GetErrorText().find(
                "Element Muscle attribute INSERTION-SEGMENT refers to unidentified IDREF 'Tail'"),
            std::string::npos)
      << reader.GetErrorText();
  EXPECT_EQ(ModelText(*subject_), before);
  VDataMuscle* rectus = Muscle(*subject_, "LRectus");
  ASSERT_NE(rectus, nullptr);
  // This must be the old 780, not the 999 that the damaged file offered.
  EXPECT_DOUBLE_EQ(rectus->GetParameters().maximum_force, 780);
  EXPECT_EQ(rectus->GetOriginSegment(), Segment(*subject_, "Pelvis"));
  ASSERT_EQ(rectus->GetWrapObjects().size(), 2u);
  // The segment is asked through the muscle's wrap object, so the whole chain from muscle to wrap
  // object to segment has to lie in this subject again.
  EXPECT_EQ(rectus->GetWrapObjects()[1]->GetSegment(), Segment(*subject_, "Thigh"));
  EXPECT_EQ(WrapObjects(*subject_).size(), 2u);
}

// Numbers that are not finite, or too large for a body's model, are refused when read, with the
// element's line, before anything is asked or changed; the model is never written with one.
TEST_F(MuscleSetFileTest, NumbersOutOfRangeAreNeitherReadNorWritten) {
  const std::string path = home().file("muscles.qsk");
  ASSERT_TRUE(Save(path));
  const std::string good = ReadFile(path);
  const std::string before = ModelText(*subject_);
  // 1e308 and -2e30 are finite but too large for a model. 1e400 is beyond the largest double,
  // about 1.8e308, and the remaining ones are words for values that are not finite.
  const struct {
    std::string attribute;  // of the first element that has it
    std::string number;
  } cases[] = {{"RADIUS", "1e308"},     {"MAX-FORCE", "inf"},    {"MASS", "1e400"},
               {"POSITION", "nan 0 0"}, {"LENGTH", "-Infinity"}, {"VALUE", "-2e30"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute + "=" + c.number);
    std::string text = good;
    // The blank before the name and the equals sign and quote behind it make the name match whole,
    // so MASS does not match MASS-CENTRE. The 3 below counts these three characters, which puts
    // value on the first character of the number.
    const size_t at = text.find(" " + c.attribute + "=\"");
    ASSERT_NE(at, std::string::npos);
    const size_t value = at + c.attribute.size() + 3;
    text.replace(value, text.find('"', value) - value, c.number);
    const size_t element = text.rfind('<', at);
    // The line is one more than the number of line ends before the attribute. The column is
    // counted from the last line end before the element: with that line end at 100 and the '<' at
    // 103 it is 3. On the first line rfind gives npos, and the unsigned subtraction wraps round to
    // element + 1, which is right there too.
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    const size_t column = element - text.rfind('\n', element);
    const std::string tag = text.substr(element + 1, text.find(' ', element) - element - 1);
    const std::string damaged = home().write_file("damaged.qsk", text);

    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    VKinematicModelReader reader;
    EXPECT_FALSE(reader.Load(damaged, subject_.get(), false));
    prompts().verify();
    // The message quotes the offending item alone, so "nan 0 0" is cut at its first blank to nan.
    const std::string word = c.number.substr(0, c.number.find(' '));
    // The whole text is compared and not a part of it, so a second error reported after the first
    // would fail the test.
    EXPECT_EQ(reader.GetErrorText(), "Error at line " + std::to_string(line) + ", column " +
                                         std::to_string(column) + "\r\r\nElement " + tag +
                                         " attribute " + c.attribute +
                                         " holds a number out of range '" + word + "'");
    EXPECT_EQ(ModelText(*subject_), before);
  }

  // A cylinder whose radius overflowed: the save says where and keeps the old file.
  knee_->SetLocalMatrix(VMatrix(C3Matrix(C3Vector(1e200, 0.0, 0.0), C3Vector(0.0, 1e200, 0.0),
                                         C3Vector(0.0, 0.0, 0.2), C3Vector(0.01, 0.02, 0.9))));
  // Each entry of the matrix is finite, but the length of a row needs the square of 1e200, which
  // is beyond a double's range. The radius to be written is then inf.
  knee_->SetKind(VDataWrapObject::kCylinder);
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  EXPECT_FALSE(Save(path));
  prompts().verify();
  const auto& shown = prompts().transcript().back().dialog_fields;
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].second.find("Element WrapObjectCylinder attribute RADIUS would be written as "
                                 "'inf', which no model file can hold"),
            std::string::npos)
      << shown[0].second;
  EXPECT_EQ(ReadFile(path), good);
}

TEST_F(MuscleSetFileTest, MuscleSetElementsTakeTheirRulesAndMessages) {
  // Holds a valid skeleton and opens the MuscleSet element, so a case supplies the body and the
  // loop adds the closing tags.
  const std::string head =
      "<KinematicModel VERSION=\"1.5\"><Skeleton><Segment NAME=\"Pelvis\"><JointFree/>"
      "<Segment NAME=\"Thigh\"><JointBall/></Segment></Segment></Skeleton><MuscleSet>";
  // The points are out of order and the abscissa 1 comes twice, with the forces 1 and 7. The check
  // after the loop expects (0.5, 0) and then (1, 1): sorted, with the first of the two forces
  // kept. The other three curves are empty elements, which is allowed.
  const std::string curves =
      "<ActiveForceLength><Point LENGTH=\"1\" FORCE=\"1\"/><Point LENGTH=\"0.5\" FORCE=\"0\"/>"
      "<Point LENGTH=\"1\" FORCE=\"7\"/></ActiveForceLength>"
      "<PassiveForceLength/><PassiveForceVelocity/><TendonForceLength/>";
  const std::string model = "<MuscleModel NAME=\"M\">" + curves + "</MuscleModel>";
  struct SCase {
    const char* name;
    std::string body;
    std::string message;  // empty: the load succeeds
  };
  // An empty message is given for the cases that load: the child with a known parent, the unknown
  // element among the wrap objects, and the muscle with an unknown model. The flat ellipsoid's
  // third axis is the sum of the other two, so the three span no volume.
  const SCase cases[] = {
      {"no muscle model", "<Muscles/>",
       "Element MuscleSet must contain at least 1 child element MuscleModel"},
      {"no muscles", model, "Element MuscleSet must contain attribute Muscles"},
      {"model without a curve", "<MuscleModel NAME=\"M\"/><Muscles/>",
       "Element MuscleModel must contain element ActiveForceLength"},
      {"model without name", "<MuscleModel>" + curves + "</MuscleModel><Muscles/>",
       "Element MuscleModel must contain attribute NAME"},
      {"point without force",
       "<MuscleModel NAME=\"M\"><ActiveForceLength><Point LENGTH=\"1\"/></ActiveForceLength>"
       "</MuscleModel><Muscles/>",
       "Element MuscleModel must contain element ActiveForceLength"},
      {"child of a parent takes its curves",
       model + "<MuscleModel NAME=\"Child\" PARENT=\"M\"/><Muscles/>", ""},
      {"unknown parent", model + "<MuscleModel NAME=\"C\" PARENT=\"Nobody\"/><Muscles/>",
       "Element MuscleModel attribute PARENT refers to unidentified IDREF 'Nobody'"},
      {"cylinder without radius",
       model + "<WrapObjects><WrapObjectCylinder NAME=\"W\" SEGMENT=\"Thigh\" "
               "DIRECTION=\"0 0 1 \" LENGTH=\"1\"/></WrapObjects><Muscles/>",
       "Element WrapObjectCylinder must contain attribute RADIUS"},
      {"wrap object on an unknown segment",
       model + "<WrapObjects><WrapObjectSphere NAME=\"W\" SEGMENT=\"Tail\" RADIUS=\"1\" "
               "CONSTRAINT=\"1 0 0 \"/></WrapObjects><Muscles/>",
       "Element WrapObjectSphere attribute SEGMENT refers to unidentified IDREF 'Tail'"},
      {"flat ellipsoid",
       model + "<WrapObjects><WrapObjectEllipsoid NAME=\"E\" SEGMENT=\"Thigh\" AXIS1=\"1 0 0 \" "
               "AXIS2=\"0 1 0 \" AXIS3=\"1 1 0 \" CONSTRAINT=\"1 0 0 \"/></WrapObjects>"
               "<Muscles/>",
       "Element WrapObjectEllipsoid attribute AXIS3 constains bad data '1 1 0 '"},
      {"other elements among wrap objects are skipped",
       model + "<WrapObjects><WrapObjectCube NAME=\"C\"/></WrapObjects><Muscles/>", ""},
      {"muscle without insertion position",
       model + "<Muscles><Muscle NAME=\"X\" ORIGIN-SEGMENT=\"Pelvis\" ORIGIN-POSITION=\"0 0 0 \" "
               "INSERTION-SEGMENT=\"Thigh\"/></Muscles>",
       "Element Muscle must contain attribute INSERTION-POSITION"},
      {"unknown wrap object",
       model + "<Muscles><Muscle NAME=\"X\" ORIGIN-SEGMENT=\"Pelvis\" ORIGIN-POSITION=\"0 0 0 \" "
               "INSERTION-SEGMENT=\"Thigh\" INSERTION-POSITION=\"0 0 1 \" "
               "WRAP-OBJECTS=\"Ghost\"/></Muscles>",
       "Element Muscle attribute WRAP-OBJECTS refers to unidentified IDREF 'Ghost'"},
      {"muscle model named but numbers missing",
       model + "<Muscles><Muscle NAME=\"X\" MUSCLE-MODEL=\"M\" ORIGIN-SEGMENT=\"Pelvis\" "
               "ORIGIN-POSITION=\"0 0 0 \" INSERTION-SEGMENT=\"Thigh\" "
               "INSERTION-POSITION=\"0 0 1 \"/></Muscles>",
       "Element Muscle must contain attribute MAX-FORCE"},
      {"unknown muscle model: the numbers are not read",
       model + "<Muscles><Muscle NAME=\"X\" MUSCLE-MODEL=\"Other\" ORIGIN-SEGMENT=\"Pelvis\" "
               "ORIGIN-POSITION=\"0 0 0 \" INSERTION-SEGMENT=\"Thigh\" "
               "INSERTION-POSITION=\"0 0 1 \"/></Muscles>",
       ""},
  };
  int n = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a subject of its own, numbered from 1 and left in the trial. The check after
    // the loop looks up Joe6, the subject of the sixth case, so a case inserted before "child of a
    // parent takes its curves" has to change that number.
    VTreeNode* joe = AddBareSubject("Joe" + std::to_string(++n));
    const std::string path = home().write_file("set" + std::to_string(n) + ".qsk",
                                               head + c.body + "</MuscleSet></KinematicModel>");
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    if (!c.message.empty()) prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    VKinematicModelReader reader;
    EXPECT_EQ(reader.Load(path, joe, false), c.message.empty()) << reader.GetErrorText();
    if (!c.message.empty()) {
      EXPECT_NE(reader.GetErrorText().find(c.message), std::string::npos) << reader.GetErrorText();
      EXPECT_EQ(joe->FindNodeOfType(element_type::kMuscleSet), nullptr) << "nothing left behind";
    }
    prompts().verify();
  }
  // The child model copied its parent's curve, and a repeated abscissa kept its first force.
  VTreeNode* joe = trial_->FindNode("Joe6", true);
  ASSERT_NE(joe, nullptr);
  auto* child = dynamic_cast<VDataMuscleModel*>(joe->FindData("Child", false, true));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetCurves()[0], (VDataMuscleModel::Curve{{0.5, 0.0}, {1.0, 1.0}}));
}

TEST_F(MuscleSetFileTest, WrapObjectShapesAndSidesComeFromTheirAttributes) {
  // Lengths in the muscle set are in metres: RADIUS 0.5 and POSITION 1 2 3 come back as these
  // numbers, while a model marker's position is read in millimetres. The DIRECTION 0 0 2 gives a
  // direction and no size, so its length of 2 is divided out and the cylinder's 3 comes from
  // LENGTH.
  const std::string path = home().write_file(
      "shapes.qsk",
      "<KinematicModel VERSION=\"1.5\"><Skeleton><Segment NAME=\"Pelvis\"><JointFree/>"
      "<Segment NAME=\"RThigh\"><JointBall/></Segment></Segment></Skeleton><MuscleSet>"
      "<MuscleModel NAME=\"M\"><ActiveForceLength/><PassiveForceLength/><PassiveForceVelocity/>"
      "<TendonForceLength/></MuscleModel><WrapObjects>"
      "<WrapObjectCylinder NAME=\"Cyl\" SEGMENT=\"Pelvis\" DIRECTION=\"0 0 2 \" RADIUS=\"0.5\" "
      "LENGTH=\"3\" CONSTRAINT=\"0 1 0 \"/>"
      "<WrapObjectSphere NAME=\"Ball\" SEGMENT=\"RThigh\" RADIUS=\"0.05\" CONSTRAINT=\"1 0 0 \" "
      "POSITION=\"1 2 3 \"><ActiveRange DATA=\"LKNE\" COMPONENT=\"1\" RANGE=\"0 1\"/>"
      "<ActiveRange DATA=\"LKNE\" COMPONENT=\"2\" RANGE=\"0 1\"/></WrapObjectSphere>"
      "</WrapObjects><Muscles>"
      "<Muscle NAME=\"rect\" ORIGIN-SEGMENT=\"Pelvis\" ORIGIN-POSITION=\"0 0 0 \" "
      "INSERTION-SEGMENT=\"RThigh\" INSERTION-POSITION=\"0 0 1 \" WRAP-OBJECTS=\"Ball Cyl\"/>"
      "<Muscle NAME=\"Glut\" ORIGIN-SEGMENT=\"Pelvis\" ORIGIN-POSITION=\"0 0 0 \" "
      "INSERTION-SEGMENT=\"RThigh\" INSERTION-POSITION=\"0 0 1 \"/>"
      "</Muscles></MuscleSet></KinematicModel>");
  VTreeNode* joe = AddBareSubject("Joe");
  // The bare subject has no segment of this name, and a file that names an unknown segment is
  // refused, so the folder is added by hand.
  VRef<VTreeNodeSegment> rthigh = MakeRef<VTreeNodeSegment>();
  rthigh->SetName("RThigh");
  joe->FindNodeOfType(element_type::kSkeleton)->AddChild(rthigh.get(), true);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();

  auto* cylinder = dynamic_cast<VDataWrapObject*>(joe->FindData("Cyl", false, true));
  ASSERT_NE(cylinder, nullptr);
  // Direction (0, 0, 1): the second axis is (0, 1, 0), the first (1, 0, 0).
  ExpectMatrix(cylinder->GetLocalMatrix(),
               C3Matrix(C3Vector(0.5, 0.0, 0.0), C3Vector(0.0, 0.5, 0.0), C3Vector(0.0, 0.0, 3.0),
                        C3Vector(0.0, 0.0, 0.0)),
               "cylinder");
  EXPECT_NE(cylinder->GetWrapObject(), nullptr);
  // Neither Cyl nor its segment Pelvis begins with a side's letter, and Left is the answer when
  // nothing decides.
  EXPECT_EQ(cylinder->GetSide(), "Left") << "no side in its names";

  auto* ball = dynamic_cast<VDataWrapObject*>(joe->FindData("Ball", false, true));
  ASSERT_NE(ball, nullptr);
  ExpectMatrix(ball->GetLocalMatrix(),
               C3Matrix(C3Vector(0.05, 0.0, 0.0), C3Vector(0.0, 0.05, 0.0),
                        C3Vector(0.0, 0.0, 0.05), C3Vector(0.0, 0.0, 0.0)),
               "sphere");
  // ExpectMatrix stops at the third row, so the position in the fourth is compared by itself.
  ExpectVector(ball->GetLocalMatrix()[3], C3Vector(1.0, 2.0, 3.0), "sphere position");
  EXPECT_EQ(ball->GetSide(), "Right") << "from its segment's name";
  // The second range has the same data and the same limits and differs in its component alone.
  // That counts as equal, so it is not added.
  EXPECT_EQ(ball->GetActiveRanges().size(), 1u) << "an equal range on another component";

  VDataMuscle* rect = Muscle(*joe, "rect");
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->GetSide(), "Right") << "the name decides first";
  ASSERT_EQ(rect->GetWrapObjects().size(), 2u);
  EXPECT_EQ(rect->GetWrapObjects()[0], ball);
  EXPECT_EQ(Muscle(*joe, "Glut")->GetSide(), "Right") << "from the insertion's segment";
}

TEST(SideFromName, TestsLeftRightThenTheLetters) {
  struct SCase {
    const char* name;
    const char* side;
  };
  // The words left and right are matched without regard to capitals, and otherwise the first
  // letter decides: Rectus is Right for its R and lfemur is Left for its l. A name that offers
  // neither, or an empty one, gives an empty string, which leaves room to try another name, such
  // as the segment's.
  const SCase cases[] = {{"LeftKnee", "Left"}, {"rightHip", "Right"}, {"lfemur", "Left"},
                         {"Rectus", "Right"},  {"Knee", ""},          {"", ""}};
  for (const SCase& c : cases) EXPECT_EQ(SideFromName(c.name), c.side) << c.name;
}

TEST_F(MuscleSetFileTest, AModelMarkerWithoutItsTrajectoryStaysAfterTheLoad) {
  const std::string path = home().file("jane.qsk");
  ASSERT_TRUE(Save(path));
  VTreeNode* joe = AddBareSubject("Joe");
  VTreeNode* trajectories = joe->FindNodeOfType(element_type::kTrajectories);
  // Taken away before the load, so the model marker LANK finds no trajectory to follow while the
  // other three do.
  trajectories->RemoveElement(trajectories->FindData("LANK", false, false));
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
  auto* marker = dynamic_cast<VDataMarker*>(joe->FindData("LANK", false, true));
  ASSERT_NE(marker, nullptr) << "the model marker is kept";
  // The marker has nothing to follow, and the null source records that; code that uses the source
  // of a model marker has to allow for null.
  EXPECT_EQ(marker->GetSource(), nullptr);
  // Resolving the whole tree later keeps it too.
  joe->ResolveReferences();
  EXPECT_NE(joe->FindData("LANK", false, true), nullptr);
}

}  // namespace

// Names holding XML's own characters and letters beyond ASCII come back as they were, in every
// element that names something or refers to it; joint labels of two words come back whole, in
// a file of the version whose lists are separated by commas, muscle set and all.
TEST_F(MuscleSetFileTest, NamesWithAwkwardCharactersComeBack) {
  // The name has the three characters that must be escaped in an attribute written in double
  // quotes, <, & and the quote itself, beside two that may stay, > and the apostrophe. The search
  // in the file's text below shows which is which.
  const std::string knee_name = "Knie <li> & \"ä\" 'x'";
  auto* knee = dynamic_cast<VDataMarker*>(thigh_->FindData("LKNE", false, false));
  ASSERT_NE(knee, nullptr);
  // Name and label change together because the comparison expects the label read back to equal the
  // name. The stick set below has to refer to the marker by the new name as well.
  knee->SetName(knee_name);
  knee->SetLabel(knee_name);
  character_->SetSticks({VMarkerStick("LASI", knee_name, VVector(C3Vector(1, 2, 3)))});
  character_->SetSkeletonName("Körper & Co <1>");
  character_->SetMarkerSetName("Ärzte \"Set\"");
  leg_->SetName("Länge<Bein>");
  model_->SetName("Générique & \"A\"");
  hip_->SetName("Hüft<Kugel>");
  rectus_->SetName("Rectus fémoris <R&D>");
  // These labels have blanks inside, so the file needs lists separated by commas and is written as
  // version 2.0, although Save asks for 1.5.
  JointOf(*thigh_)->SetLabels({"Hüft Flexion", "Hip Abduction", "Hip Rotation"});
  const std::string path = home().file("awkward.qsk");
  ASSERT_TRUE(Save(path));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("NAME=\"Knie &lt;li> &amp; &quot;ä&quot; 'x'\""), std::string::npos);
  EXPECT_NE(text.find("<KinematicModel VERSION=\"2.0\">"), std::string::npos);
  // A name is escaped inside a list as it is elsewhere. Knee Wrap still loses its blank although
  // commas would protect it, because no other wrap object has the same name without blanks.
  EXPECT_NE(text.find("WRAP-OBJECTS=\"Hüft&lt;Kugel>,KneeWrap\""), std::string::npos) << text;

  VTreeNode* joe = AddBareSubject("Joe");
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, joe, false)) << reader.GetErrorText();
  ExpectSameModel(*subject_, *joe);
  EXPECT_EQ(ModelText(*joe), ModelText(*subject_));
  // The muscle is searched for by its full name, and its model and first wrap object are then
  // compared by theirs, so the references between elements have to survive as well as the names
  // themselves.
  VDataMuscle* rectus = Muscle(*joe, "Rectus fémoris <R&D>");
  ASSERT_NE(rectus, nullptr);
  ASSERT_NE(rectus->GetMuscleModel(), nullptr);
  EXPECT_EQ(rectus->GetMuscleModel()->GetDisplayName(), "Générique & \"A\"");
  ASSERT_EQ(rectus->GetWrapObjects().size(), 2u);
  EXPECT_EQ(rectus->GetWrapObjects()[0]->GetDisplayName(), "Hüft<Kugel>");
  EXPECT_EQ(rectus->GetParameters().tendon_slack_length, 346);
}

// A muscle named after its own muscle model takes that model and its numbers from the file also
// where the subject's Muscles folder comes before its Muscle Models folder (muscles made by hand
// before a model file brought the models): the muscle of that name hid the model, so the muscle
// kept what it had, its model and numbers not read, and the load said nothing.
TEST_F(MuscleSetFileTest, AMuscleNamedAfterItsModelTakesItFromTheFile) {
  VTreeNode* models = muscle_set_->FindNodeOfType(46);
  // The extra reference keeps the folder alive between RemoveChild and AddChild. Added again, it
  // stands behind the Muscles folder, so a search by name through the muscle set meets the muscle
  // LRectus before the model that gets the same name below.
  VRef<VTreeNode> keep(models);
  muscle_set_->RemoveChild(models);
  muscle_set_->AddChild(models, true);
  model_->SetName("LRectus");
  const std::string path = home().file("muscles.qsk");
  ASSERT_TRUE(Save(path));
  // Changed after the save, so the model and the numbers expected at the end must come from the
  // file: 780 against the 100 set here.
  rectus_->SetParameters({100, 1, 2, 3, 4});
  rectus_->SetMuscleModel(nullptr);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, subject_.get(), false)) << reader.GetErrorText();
  VDataMuscle* rectus = Muscle(*subject_, "LRectus");
  ASSERT_NE(rectus, nullptr);
  // The same model object as before: the load updates it in place and binds the muscle to it, so
  // pointers to the model stay good.
  EXPECT_EQ(rectus->GetMuscleModel(), model_.get());
  EXPECT_EQ(rectus->GetParameters().maximum_force, 780);
}
