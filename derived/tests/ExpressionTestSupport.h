#pragma once
// The common ground of the expression-language tests: a subject folder holding data objects
// whose values are given per frame, and helpers that parse a text against it and evaluate it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VExpressionServices.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "derived/expr/VEntity.h"
#include "derived/expr/VExpressionLanguage.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace exprtest {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A data object whose value at a frame comes from a function of the frame; it counts reads.
class FrameData : public VData {
 public:
  using Source = std::function<std::unique_ptr<VType>(int32_t)>;

  FrameData() = default;
  FrameData(const std::string& name, Source source) : source_(std::move(source)) { SetName(name); }

  void SetSource(Source source) { source_ = std::move(source); }
  int reads() const { return reads_; }

  const VType& GetValueAt(int32_t frame) const override {
    ++reads_;
    value_ = source_ ? source_(frame) : nullptr;
    if (!value_) return VTypeRegistry::Instance().GetNoValue();
    return *value_;
  }
  std::string GetClassName() const override { return "VFrameData"; }
  VRef<VDataBarElement> CreateInstance() const override { return MakeRef<FrameData>(); }

 private:
  Source source_;
  mutable std::unique_ptr<VType> value_;
  mutable int reads_ = 0;
};

inline VUnit* Unit(const char* key) { return VUnitManager::Instance().FindUnit(key); }

class ExpressionTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    RegisterExpressionServices();
    subject_ = MakeRef<VTreeNode>("Jo", element_type::kSubjectData);
    trajectories_ = MakeRef<VTreeNode>("Trajectories", element_type::kTrajectories);
    subject_->AddChild(trajectories_.get(), true);
  }
  void TearDown() override {
    chain_.reset();
    VEntity::FreePrototypes();
    trajectories_.reset();
    if (subject_) subject_->DeleteContents();
    subject_.reset();
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  // A data object of the subject's trajectories folder (found by the subject's recursive
  // look-up).
  FrameData* AddData(const std::string& name, FrameData::Source source) {
    VRef<FrameData> data = MakeRef<FrameData>(name, std::move(source));
    trajectories_->AddData(data.get());
    return data.get();
  }
  FrameData* AddNumber(const std::string& name, double value, const char* unit = "") {
    return AddData(name,
                   [value, unit](int32_t) { return std::make_unique<VDouble>(value, Unit(unit)); });
  }
  FrameData* AddVector(const std::string& name, const C3Vector& value, const char* unit = "m") {
    return AddData(name,
                   [value, unit](int32_t) { return std::make_unique<VVector>(value, Unit(unit)); });
  }
  FrameData* AddTransform(const std::string& name, const C3Matrix& value) {
    return AddData(name, [value](int32_t) { return std::make_unique<VMatrix>(value); });
  }
  // A data object without a value at any frame.
  FrameData* AddMissing(const std::string& name) {
    return AddData(name, [](int32_t) { return std::unique_ptr<VType>(); });
  }

  // Parses the text into the fixture's chain (null for a text without operand).
  VEntity* Parse(const std::string& text) {
    chain_.reset();
    std::string rest = text;
    try {
      chain_ = VEntity::ParseOperand(rest, subject_.get());
    } catch (...) {
      VEntity::FreePrototypes();
      throw;
    }
    VEntity::FreePrototypes();
    return chain_.get();
  }
  // The chain of the text, handed over to the caller.
  std::unique_ptr<VEntity> TakeChain(const std::string& text) {
    Parse(text);
    return std::move(chain_);
  }
  // The message a parse of the text throws; "(parsed)" when it parses.
  std::string ParseError(const std::string& text) {
    try {
      Parse(text);
    } catch (const VExpressionError& error) {
      return error.what();
    }
    return "(parsed)";
  }
  // The value of the text at the frame, owned by the fixture's chain; the shared no-value when
  // the chain gives none.
  const VType& Value(const std::string& text, int32_t frame = 0) {
    VEntity* first = Parse(text);
    EXPECT_NE(first, nullptr) << text;
    return ValueAt(frame);
  }
  const VType& ValueAt(int32_t frame, int32_t refresh = 0) {
    const VType* value = chain_ ? chain_->GetValue(frame, refresh) : nullptr;
    return value ? *value : VTypeRegistry::Instance().GetNoValue();
  }

  VRef<VTreeNode> subject_;
  VRef<VTreeNode> trajectories_;
  std::unique_ptr<VEntity> chain_;
};

// Expects a vector value with the coordinates (base units).
inline void ExpectVector(const VType& value, const C3Vector& expected, double tolerance = 1e-12) {
  ASSERT_TRUE(value.IsVector()) << value.GetTypeName();
  EXPECT_TRUE(value.IsSet());
  const VVector vector = value.AsVVector();
  EXPECT_NEAR(vector.x, expected.x, tolerance);
  EXPECT_NEAR(vector.y, expected.y, tolerance);
  EXPECT_NEAR(vector.z, expected.z, tolerance);
}

// The rotation about a world axis (0 x, 1 y, 2 z) by the angle in degrees.
inline C3Matrix AxisRotation(int axis, double degrees) {
  C3Vector direction;
  direction[axis] = 1.0;
  return C3Matrix(degrees * kDegree, direction);
}

}  // namespace exprtest
