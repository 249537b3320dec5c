#pragma once
// Shared by the value tests: a fixture that releases the type registry and the unit manager
// after each test, units by symbol, and value records written to and read from a memory file.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/VType.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace valuetest {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The little-endian bytes of a double.
inline std::string DoubleBytes(double value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

// The size of the memory file's head: the build number and the byte total.
inline constexpr size_t kFileHead = 6;

// One value of every kind, set, in the registry's order, with contents that tell the fields
// apart. Needs the unit manager.
std::vector<std::unique_ptr<VType>> SampleValues();

// The kind's contents, its unit's symbol and its status as one short text: "1.5 m 3".
std::string Describe(const VType& value);

class ValueTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VUnitManager::Instance();
  }
  void TearDown() override {
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  static VUnit* U(std::string_view symbol) {
    VUnit* unit = VUnitManager::Instance().FindUnit(symbol);
    EXPECT_NE(unit, VUnitManager::GetDefaultUnit()) << symbol;
    return unit;
  }
  static VUnit* None() { return VUnitManager::GetDefaultUnit(); }

  // A memory file holding the records of the values, each through the object stream's
  // WriteValue, preceded by its type name when `named` is set.
  static std::string WriteRecords(std::initializer_list<const VType*> values, bool named) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      for (const VType* value : values) {
        if (named) stream.WriteString(value->GetTypeName());
        stream.WriteValue(*value);
      }
      stream.Flush();
    }
    return out.str();
  }
  static std::string RecordOf(const VType& value) {
    return WriteRecords({&value}, false).substr(kFileHead);
  }
};

}  // namespace valuetest
