#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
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

// Names asked in runs, as a report's records ask them: each name makes its own class whatever
// was asked before it, also a name of the same length or differing in its last letter, and a
// prototype handed in later takes over its position at once.
TEST_F(DataClassRegistryTest, NamesAskedInRunsMakeTheirOwnClasses) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  const std::vector<std::pair<std::string, std::string>> asked = {
      {"VDataTimeVectors", "VDataTimeVectors"},
      {"VDataTimeVectors", "VDataTimeVectors"},
      {"VDataTimeVectorz", ""},
      {"VDataTimeDoubles", "VDataTimeDoubles"},
      {"VDataTimeVectors", "VDataTimeVectors"},
      {"VDataTimeVector", ""},
      {"VTreeNode", "VTreeNode"},
      {"VDataTimeSeries", "VDataTimeSeries"},
      {"VDataMarkerCoM", ""},
      {"VDataTimeSeries", "VDataTimeSeries"}};
  for (const auto& [name, made] : asked) {
    VRef<VDataBarElement> element = registry.CreateByClassName(name);
    EXPECT_EQ(element ? element->GetClassName() : "", made) << name;
  }
  // The live joint's position gets its class only when the live data hand it in.
  EXPECT_FALSE(registry.CreateByClassName("VDataRealTimeJoint"));
  ASSERT_TRUE(registry.SetPrototype("VDataRealTimeJoint", MakeRef<VDataSingleValue>()));
  EXPECT_EQ(registry.CreateByClassName("VDataRealTimeJoint")->GetClassName(), "VDataSingleValue");
  ASSERT_TRUE(registry.SetPrototype("VDataRealTimeJoint", MakeRef<VDataMultipleValue>()));
  EXPECT_EQ(registry.CreateByClassName("VDataRealTimeJoint")->GetClassName(), "VDataMultipleValue");
  ASSERT_TRUE(registry.SetPrototype("VDataRealTimeJoint", nullptr));
  EXPECT_FALSE(registry.CreateByClassName("VDataRealTimeJoint"));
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

// Objects made in batches: each takes its own storage inside a block of many, a freed place is
// taken again, a block goes back when its last object has gone (one empty block is kept), and
// storage of another size is the allocator's.
TEST(ObjectBatchesTest, BlocksHoldTheirObjectsApartAndGoBackWhenEmptied) {
  struct Payload {
    char bytes[40];
  };
  VObjectBatches batches(sizeof(Payload), 4);
  std::vector<Payload*> objects;
  for (int i = 0; i < 10; ++i) {
    auto* object = static_cast<Payload*>(batches.Allocate(sizeof(Payload)));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(std::max_align_t), 0u);
    std::memset(object->bytes, i, sizeof object->bytes);
    objects.push_back(object);
  }
  EXPECT_EQ(batches.GetBlockCount(), 3u);
  // No object overlaps another: each still holds what was written into it.
  for (int i = 0; i < 10; ++i) {
    for (char byte : objects[static_cast<size_t>(i)]->bytes) ASSERT_EQ(byte, i);
  }
  // A freed place is taken by the next object.
  batches.Free(objects[5], sizeof(Payload));
  EXPECT_EQ(batches.Allocate(sizeof(Payload)), objects[5]);
  // Emptying the first two blocks keeps one of them and gives the other back.
  for (size_t i = 0; i < 8; ++i) batches.Free(objects[i], sizeof(Payload));
  EXPECT_EQ(batches.GetBlockCount(), 2u);
  // A new object fills the kept block before any other is made.
  void* again = batches.Allocate(sizeof(Payload));
  EXPECT_EQ(batches.GetBlockCount(), 2u);
  batches.Free(again, sizeof(Payload));
  batches.Free(objects[8], sizeof(Payload));
  batches.Free(objects[9], sizeof(Payload));
  EXPECT_EQ(batches.GetBlockCount(), 1u);
  // Another size is left to the allocator.
  void* other = batches.Allocate(sizeof(Payload) + 8);
  EXPECT_EQ(batches.GetBlockCount(), 1u);
  batches.Free(other, sizeof(Payload) + 8);
}

// A folder of more series than a block holds, written and read back: every series is whole.
TEST_F(DataClassRegistryTest, ManySeriesReadBackFromBatches) {
  VDataClassRegistry::Instance();
  VRef<VTreeNode> folder = MakeRef<VTreeNode>();
  for (int i = 0; i < 300; ++i) {
    VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
    series->SetName("M" + std::to_string(i));
    series->AppendValue(std::make_unique<VVector>(1.0 * i, 2.0 * i, 3.0, nullptr), nullptr);
    folder->AddData(series.get());
  }
  std::stringstream bytes;
  {
    VObjectStreamerIOStream out(bytes, nullptr, nullptr, 0, "");
    folder->Write(out);
    out.Flush();
  }
  folder = nullptr;
  VRef<VTreeNode> back = MakeRef<VTreeNode>();
  {
    VObjectStreamerIOStream in(bytes, nullptr, nullptr, "", 0, 1);
    back->Read(in);
  }
  ASSERT_EQ(back->GetDataCount(), 300);
  for (int i = 0; i < 300; i += 37) {
    auto* series = dynamic_cast<VDataTimeVectors*>(back->GetData(i));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->GetDisplayName(), "M" + std::to_string(i));
    EXPECT_EQ(series->GetValueAt(0).AsVVector().GetVector().y, 2.0 * i);
  }
}
