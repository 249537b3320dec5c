/*
 * Checks how values of the data model are turned into stream records and back. Values go out
 * through WriteRecords or RecordOf of the shared fixture and come back through a
 * VObjectStreamerIOStream laid over the resulting string, while the expected bytes are put
 * together by hand with Bytes and DoubleBytes. Where the type comes from the stream, the name read
 * first picks an empty value from VTypeRegistry, and ReadValue then fills it. The refusal tests
 * hand altered records to the same reading path and expect a VStreamError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorArray.h"
#include "datamodel/VVectorGaussian.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/VZeroValue.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VStreamError.h"

namespace {

using valuetest::Bytes;
using valuetest::DoubleBytes;

// Adds nothing to the base fixture but a suite name; the units and the release of the singletons
// come from ValueTest.
class ValueRecordTest : public valuetest::ValueTest {};

TEST_F(ValueRecordTest, Double_WritesTheRecordByteForByte) {
  const VDouble value(1.5, U("m"));
  // version, unit record (version, has unit, symbol "m", not custom), status, f64.
  EXPECT_EQ(RecordOf(value), Bytes({1, 1, 'T', 1, 0, 'm', 'F', 3}) + DoubleBytes(1.5));

  // Reading needs the whole file with its head, which the stream takes in before the first
  // ReadString; RecordOf has cut that head off and would not do here.
  const std::string file = WriteRecords({&value}, true);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  std::string name;
  stream.ReadString(name);
  ASSERT_EQ(name, "double");
  // The name has to come before the value, as it decides which type is made to take in the bytes
  // that follow.
  std::unique_ptr<VType> read = VTypeRegistry::Instance().CreateByName(name);
  ASSERT_NE(read, nullptr);
  stream.ReadValue(*read);
  ASSERT_TRUE(read->IsDouble());
  EXPECT_EQ(read->GetUnit(), U("m"));
  EXPECT_EQ(read->GetStatus(), VType::kStatusSet);
  EXPECT_EQ(read->AsDouble(), 1.5);
}

TEST_F(ValueRecordTest, Registry_CreatesByExactTypeName) {
  const char* names[] = {"novalue",          "zerovalue",      "double",        "int",
                         "string",           "matrix",         "vector",        "range",
                         "vectortriple",     "boundingbox",    "vectorarray",   "musclepoint",
                         "musclepointarray", "doublegaussian", "vectorgaussian"};
  // Names and prototypes are compared index by index, so a type moved within the registry fails
  // here even when the count still fits.
  const auto& prototypes = VTypeRegistry::Instance().GetPrototypes();
  ASSERT_EQ(prototypes.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(prototypes[i]->GetTypeName(), names[i]) << "registry order";
    std::unique_ptr<VType> made = VTypeRegistry::Instance().CreateByName(names[i]);
    ASSERT_NE(made, nullptr) << names[i];
    EXPECT_EQ(made->GetTypeName(), names[i]);
    // The made value is an object of its own: reading into it must not change the prototype that
    // later calls start from.
    EXPECT_NE(made.get(), prototypes[i].get());
  }
  // The lookup is exact. Another case, a trailing blank or an empty name gives null and no default
  // type, so callers have to check the result.
  for (const char* unknown : {"Double", "INT", "", "vector ", "float"}) {
    EXPECT_EQ(VTypeRegistry::Instance().CreateByName(unknown), nullptr) << unknown;
  }
}

// The two shared values differ in status: the no-value is unset, whereas the zero value counts as
// set.
TEST_F(ValueRecordTest, Registry_HoldsTheNormalisedRangeAndTheSharedValues) {
  const VRange& normalised = VTypeRegistry::Instance().GetNormalisedRange();
  EXPECT_EQ(normalised.GetMinimum(), 0.0);
  EXPECT_EQ(normalised.GetMaximum(), 100.0);
  EXPECT_EQ(normalised.GetUnit(), VUnitManager::Instance().GetPercentUnit());
  EXPECT_TRUE(normalised.IsSet());
  EXPECT_FALSE(VTypeRegistry::Instance().GetNoValue().IsSet());
  EXPECT_TRUE(VTypeRegistry::Instance().GetZeroValue().IsSet());
}

TEST_F(ValueRecordTest, Read_RefusesAnotherVersion) {
  // WriteRecords without values gives the bare file head, to which a handmade record can be added.
  // Apart from its first byte, the version 2, this is the valid record of 1.5 m, so nothing else
  // can cause the failure.
  std::string file =
      WriteRecords({}, false) + Bytes({2, 1, 'T', 1, 0, 'm', 'F', 3}) + DoubleBytes(1.5);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VDouble value;
  try {
    stream.ReadValue(value);
    FAIL() << "a record of version 2 was read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Unknown version number 2 found!");
  }
  // A failed read leaves the value unset, so a caller that catches the error does not hold half a
  // record.
  EXPECT_FALSE(value.IsSet());
}

// A value's unit record must name a unit: one without (its has-unit flag 'F') fails the read,
// after a record with a unit read just before it, so that the unit read last is not taken again.
TEST_F(ValueRecordTest, Read_RefusesAUnitRecordWithoutUnit) {
  // The second record is shorter: after the flag 'F' there is no symbol and no custom flag, and
  // the status 3 follows at once.
  std::string file = WriteRecords({}, false) + Bytes({1, 1, 'T', 1, 0, 'm', 'F', 3}) +
                     DoubleBytes(1.5) + Bytes({1, 1, 'F', 3}) + DoubleBytes(2.5);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VDouble first;
  stream.ReadValue(first);
  EXPECT_DOUBLE_EQ(first.GetValue(), 1.5);
  VDouble second;
  try {
    stream.ReadValue(second);
    FAIL() << "a value without a unit was read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Streaming error - unknown format!");
  }
  EXPECT_FALSE(second.IsSet());
}

// Each value gets a stream of its own, and the type is found by the name in the file alone, as a
// reader without prior knowledge of the contents would do it.
TEST_F(ValueRecordTest, EveryKind_RoundTripsThroughItsTypeName) {
  const std::vector<std::unique_ptr<VType>> values = valuetest::SampleValues();
  ASSERT_EQ(values.size(), 15u);
  for (const auto& value : values) {
    const std::string file = WriteRecords({value.get()}, true);
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    std::string name;
    stream.ReadString(name);
    std::unique_ptr<VType> read = VTypeRegistry::Instance().CreateByName(name);
    ASSERT_NE(read, nullptr) << name;
    stream.ReadValue(*read);
    EXPECT_EQ(read->GetTypeName(), value->GetTypeName());
    EXPECT_EQ(read->GetStatus(), value->GetStatus()) << name;
    EXPECT_EQ(read->GetUnit(), value->GetUnit()) << name;
    // Written again, the value gives the same bytes: every field came back.
    EXPECT_EQ(WriteRecords({read.get()}, true), file) << name;
    EXPECT_EQ(read->AsVString(true).GetText(), value->AsVString(true).GetText()) << name;
  }
}

TEST_F(ValueRecordTest, Contents_FollowTheRecordLayout) {
  // The table of cases keeps pointers, so the values are named locals that live until the loop is
  // done.
  const VDoubleGaussian gaussian(2.0, 0.5);
  const VVectorArray empty;
  struct Case {
    const VType* value;
    std::string contents;
  };
  // As a 32-bit two's complement number -2 is 0xFFFFFFFE, and the low byte FE is stored first.
  const VInteger integer(-2);
  const VString text("ab");
  // The ends are given the wrong way round. The range sorts them, so 3.0 is stored before 4.0.
  const VRange range(4.0, 3.0);
  // The corners are mixed per axis: (1,2,3) and (0,5,1) give the minimum (0,2,1) and the maximum
  // (1,5,3), stored in that order.
  const VBoundingBox box(C3Vector(1.0, 2.0, 3.0), C3Vector(0.0, 5.0, 1.0), nullptr);
  const VMusclePointType point(1.0, 2.0, 3.0, "p");
  const Case cases[] = {
      {&integer, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {&text, Bytes({2, 0, 'a', 'b'})},
      {&range, DoubleBytes(3.0) + DoubleBytes(4.0)},
      {&box, DoubleBytes(0.0) + DoubleBytes(2.0) + DoubleBytes(1.0) + DoubleBytes(1.0) +
                 DoubleBytes(5.0) + DoubleBytes(3.0)},
      {&point, DoubleBytes(1.0) + DoubleBytes(2.0) + DoubleBytes(3.0) + Bytes({1, 0, 'p'})},
      {&gaussian, DoubleBytes(2.0) + DoubleBytes(0.5)},
      {&empty, Bytes({0, 0, 0, 0})},
  };
  // Both heads carry the default unit with the symbol '?'. They differ in the last byte, the
  // status: 3 for set and 0 for unset.
  const std::string head_set = Bytes({1, 1, 'T', 1, 0, '?', 'F', 3});
  const std::string head_unset = Bytes({1, 1, 'T', 1, 0, '?', 'F', 0});
  for (const Case& c : cases) {
    const std::string& head = c.value->IsSet() ? head_set : head_unset;
    EXPECT_EQ(RecordOf(*c.value), head + c.contents) << c.value->GetTypeName();
  }
  // These two kinds have no contents, so the head is the whole record and the status is all that
  // tells them apart.
  EXPECT_EQ(RecordOf(VNoValue()), head_unset);
  EXPECT_EQ(RecordOf(VZeroValue()), head_set);
  // Twelve doubles after the head: the fourth covariance row is not stored.
  EXPECT_EQ(RecordOf(VVectorGaussian()).size(), head_set.size() + 12 * sizeof(double));
}

TEST_F(ValueRecordTest, VectorGaussian_ReadKeepsTheFourthCovarianceRow) {
  C3Matrix covariance;
  // The rows not filled below are zero, the fourth one included, so a fourth row taken from the
  // written value would show up as zeros.
  covariance.SetZero();
  covariance[0] = C3Vector(1.0, 0.1, 0.2);
  const VVectorGaussian written(VVector(1.0, 2.0, 3.0), VMatrix(covariance));
  const std::string file = WriteRecords({&written}, false);

  VVectorGaussian read;
  // Entries 12 to 14 fill the fourth covariance row. The marks 7, 8, 9 are put there before the
  // read to show that it leaves this row as it was.
  const double block[VVectorGaussian::kBlockSize] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9};
  read.AssignBlock(block);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  stream.ReadValue(read);
  EXPECT_EQ(read.GetMean(), C3Vector(1.0, 2.0, 3.0));
  EXPECT_EQ(read.GetCovariance()[0], C3Vector(1.0, 0.1, 0.2));
  EXPECT_EQ(read.GetCovariance()[3], C3Vector(7.0, 8.0, 9.0));
}

TEST_F(ValueRecordTest, VectorTriple_KeepsEachVectorsUnitAndStatus) {
  // Three different states side by side: a set vector, an unset one with the default unit, and one
  // that is zero but set.
  VVectorTriple triple(VVector(1.0, 2.0, 3.0, U("N")), VVector(), VVector(0.0, 0.0, 0.0, U("mm")));
  const std::string file = WriteRecords({&triple}, false);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VVectorTriple read;
  stream.ReadValue(read);
  EXPECT_EQ(read.GetUnit(0), U("N"));
  EXPECT_EQ(read.GetUnit(1), None());
  EXPECT_FALSE(read.GetAt(1).IsSet());
  EXPECT_EQ(read.GetUnit(2), U("mm"));
  EXPECT_EQ(read.GetAt(0).GetVector(), C3Vector(1.0, 2.0, 3.0));
  // The triple counts as set although its middle vector is not.
  EXPECT_TRUE(read.IsSet());
}

TEST_F(ValueRecordTest, Arrays_RefuseANegativeCountAndStopAtTheFilesEnd) {
  const std::string head = Bytes({1, 1, 'T', 1, 0, '?', 'F', 3});
  const std::string records[] = {
      head + Bytes({0xFF, 0xFF, 0xFF, 0xFF}),                   // count -1
      head + Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + DoubleBytes(1),  // a count far beyond the file
  };
  // The second count is 2147483647 with eight bytes behind it. The error must be a VStreamError,
  // so failing to get memory for that many elements would not pass.
  for (const std::string& record : records) {
    for (int kind = 0; kind < 2; ++kind) {
      std::istringstream in(WriteRecords({}, false) + record);
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
      VVectorArray vectors;
      VMusclePointArray points;
      // The cast gives both branches the common type VType&; without it the two array classes have
      // no type in common for the conditional.
      VType& value = kind == 0 ? static_cast<VType&>(vectors) : points;
      EXPECT_THROW(stream.ReadValue(value), VStreamError) << value.GetTypeName();
    }
  }
}

}  // namespace
