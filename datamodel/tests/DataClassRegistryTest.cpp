#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace {

class DataClassRegistryTest : public valuetest::ValueTest {
 protected:
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }
};

// The thirty-six classes older programs create keep their order; the plain triple series and the
// live joint follow.
TEST_F(DataClassRegistryTest, HoldsThirtySixPositionsInTheirFixedOrderThenTheTripleSeries) {
  const std::vector<std::string> names = VDataClassRegistry::Instance().GetClassNames();
  ASSERT_EQ(names.size(), 38u);
  EXPECT_EQ(names.front(), "VDataTimeVectors");
  EXPECT_EQ(names[2], "VTreeNode");
  EXPECT_EQ(names[8], "VDataMultipleValue");
  EXPECT_EQ(names[28], "VDataKinematicCharacter");
  EXPECT_EQ(names[35], "VDataMarkerCoM");
  EXPECT_EQ(names[36], "VDataTimeVectorTriple");
  EXPECT_EQ(names.back(), "VDataRealTimeJoint");
}

TEST_F(DataClassRegistryTest, CreatesByExactNameAndChecksTheKind) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  EXPECT_EQ(registry.CreateData("VDataSingleValue")->GetClassName(), "VDataSingleValue");
  EXPECT_EQ(registry.CreateData("VDataMultipleValue")->GetClassName(), "VDataMultipleValue");
  EXPECT_EQ(registry.CreateData("VDataTimeSeries")->GetClassName(), "VDataTimeSeries");
  EXPECT_EQ(registry.CreateData("VDataTimeDoubles")->GetClassName(), "VDataTimeDoubles");
  EXPECT_TRUE(registry.CreateTreeNode("VTreeNode"));
  EXPECT_FALSE(registry.CreateByClassName("vtreenode"));
  EXPECT_FALSE(registry.CreateData("VTreeNode"));
  EXPECT_FALSE(registry.CreateTreeNode("VDataSingleValue"));
  EXPECT_FALSE(registry.CreateByClassName("VDataCharacter"));
  // The folder reader uses the registry once it exists.
  EXPECT_EQ(&VDataClassFactory::Get(), &registry);
}

// Every data object a folder writes is read back as the same class with the same values.
TEST_F(DataClassRegistryTest, FolderOfDataReadsBackAsTheSameClasses) {
  VDataClassRegistry::Instance();
  VRef<VTreeNode> folder = MakeRef<VTreeNode>();
  VRef<VDataSingleValue> single = MakeRef<VDataSingleValue>();
  single->SetName("Speed");
  single->SetValueAt(0, std::make_unique<VDouble>(1.25), nullptr);
  VRef<VDataMultipleValue> multiple = MakeRef<VDataMultipleValue>();
  multiple->SetName("Steps");
  multiple->AppendValue(std::make_unique<VDouble>(3), nullptr);
  VRef<VDataTimeSeries> series = MakeRef<VDataTimeSeries>();
  series->SetName("Fz");
  series->AppendValue(std::make_unique<VDouble>(7), nullptr);
  VRef<VDataTimeDoubles> channel = MakeRef<VDataTimeDoubles>();
  channel->SetName("EMG1");
  channel->SetValueAt(2, std::make_unique<VDouble>(0.5), nullptr);
  folder->AddData(channel.get());
  folder->AddData(single.get());
  folder->AddData(multiple.get());
  folder->AddData(series.get());

  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    folder->Write(stream);
    stream.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VTreeNode> copy = MakeRef<VTreeNode>();
  copy->Read(stream);

  const struct {
    const char* name;
    const char* class_name;
    double first;
  } expected[] = {{"Speed", "VDataSingleValue", 1.25},
                  {"Steps", "VDataMultipleValue", 3},
                  {"Fz", "VDataTimeSeries", 7},
                  {"EMG1", "VDataTimeDoubles", NAN}};
  for (const auto& e : expected) {
    VData* data = copy->FindData(e.name, false, false);
    ASSERT_NE(data, nullptr) << e.name;
    EXPECT_EQ(data->GetClassName(), e.class_name);
    if (std::isnan(e.first))
      EXPECT_TRUE(std::isnan(data->GetValueAt(0).AsDouble())) << e.name;
    else
      EXPECT_DOUBLE_EQ(data->GetValueAt(0).AsDouble(), e.first) << e.name;
  }
}

}  // namespace
