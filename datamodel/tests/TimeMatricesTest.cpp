/*
 * Tests a series of poses that are worked out from four marker series in the same folder, not
 * stored by the test. The fixture fills a folder with the markers and a pose series naming them;
 * ResolveReferences then looks the names up, and values are read from the markers found. A last
 * test covers which builds of the record carry the names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "datamodel/VDataTimeMatrices.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace {

class TimeMatricesTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    subject_ = MakeRef<VTreeNode>(element_type::kSubjectData);
    // Names in no particular order; each marker sits one unit along its own axis.
    const struct {
      const char* name;
      C3Vector at;
    } markers[] = {{"PelvisA", {0, 1, 0}},
                   {"PelvisL", {1, 0, 0}},
                   {"PelvisO", {0, 0, 0}},
                   {"PelvisP", {0, 0, 1}}};
    for (const auto& m : markers) {
      VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
      series->SetName(m.name);
      series->SetValueAt(0, std::make_unique<VVector>(m.at, U("m")), nullptr);
      // Frame 1 holds a vector without a value, so the second frame exists but lacks its markers.
      series->SetValueAt(1, std::make_unique<VVector>(), nullptr);
      subject_->AddData(series.get());
    }
    pelvis_ = MakeRef<VDataTimeMatrices>();
    pelvis_->SetName("Pelvis");
    pelvis_->SetSourceNames({"PelvisP", "PelvisA", "PelvisO", "PelvisL"});
    subject_->AddData(pelvis_.get());
  }

  VRef<VTreeNode> subject_;
  VRef<VDataTimeMatrices> pelvis_;
};

TEST_F(TimeMatricesTest, FindsItsSourcesByTheLastLetterInAnyOrder) {
  ASSERT_TRUE(pelvis_->ResolveReferences());
  EXPECT_EQ(pelvis_->GetOrigin()->GetDisplayName(), "PelvisO");
  EXPECT_EQ(pelvis_->GetProximal()->GetDisplayName(), "PelvisP");
  EXPECT_EQ(pelvis_->GetLateral()->GetDisplayName(), "PelvisL");
  EXPECT_EQ(pelvis_->GetAnterior()->GetDisplayName(), "PelvisA");
  EXPECT_EQ(pelvis_->GetValueCount(), 2);

  // With the origin marker at zero, the rows are the directions to the lateral, anterior and
  // proximal markers in that order, which makes the identity here.
  const VType& pose = pelvis_->GetValueAt(0);
  ASSERT_TRUE(pose.IsSet());
  const C3Matrix& m = static_cast<const VMatrix&>(pose).GetMatrix();
  EXPECT_EQ(m[0], C3Vector(1, 0, 0));
  EXPECT_EQ(m[1], C3Vector(0, 1, 0));
  EXPECT_EQ(m[2], C3Vector(0, 0, 1));
  EXPECT_EQ(pose.GetUnit(), U("m"));
  EXPECT_FALSE(pelvis_->GetValueAt(1).IsSet()) << "a missing marker leaves the pose unset";
}

// One unknown name is enough to fail the lookup and leave even frame 0 unset. An empty list has
// nothing to find and counts as resolved.
TEST_F(TimeMatricesTest, MissingSourcesLeaveReferencesUnresolved) {
  pelvis_->SetSourceNames({"PelvisO", "PelvisX"});
  EXPECT_FALSE(pelvis_->ResolveReferences());
  EXPECT_FALSE(pelvis_->GetValueAt(0).IsSet());
  pelvis_->SetSourceNames({});
  EXPECT_TRUE(pelvis_->ResolveReferences());
}

TEST_F(TimeMatricesTest, Record_CarriesTheNamesFromBuild150) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    pelvis_->Write(stream);
    stream.Flush();
  }
  // Build 150 only labels the first pass, which reads the file exactly as written. The 149 pass
  // patches its own fresh copy.
  for (uint16_t build : {uint16_t{150}, uint16_t{149}}) {
    std::string file = out.str();
    if (build == 149) {
      std::memcpy(file.data(), &build, 2);
      // An older writer put no names after the series.
      const std::string names_tail = file.substr(file.size() - (4 + 4 * (2 + 7)));
      file.resize(file.size() - names_tail.size());
    }
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    VRef<VDataTimeMatrices> copy = MakeRef<VDataTimeMatrices>();
    copy->Read(stream);
    EXPECT_EQ(copy->GetSourceNames().size(), build == 150 ? 4u : 0u) << build;
    EXPECT_EQ(copy->GetOrigin(), nullptr) << "not placed in a folder";
  }
}

}  // namespace
