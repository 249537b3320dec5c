// The shared use count of a data function: 16 bits that must never wrap into a deletion while
// holders remain.

#include <gtest/gtest.h>

#include <cstdint>

#include "datamodel/VDataFunctionBase.h"

namespace {

class CountedFunction : public VDataFunctionBase {
 public:
  explicit CountedFunction(bool& deleted) : deleted_(deleted) {}
  ~CountedFunction() override { deleted_ = true; }
  const VType* Evaluate(VData&, int32_t, bool) override { return nullptr; }

 private:
  bool& deleted_;
};

TEST(FunctionUseCountTest, ReleaseDeletesAtTheLastUse) {
  bool deleted = false;
  auto* function = new CountedFunction(deleted);
  function->AddUse();
  function->AddUse();
  VDataFunctionBase::Release(function);
  EXPECT_FALSE(deleted);
  VDataFunctionBase::Release(function);
  EXPECT_TRUE(deleted);
}

TEST(FunctionUseCountTest, ACountAtTheTopIsPinnedInsteadOfWrapping) {
  bool deleted = false;
  auto* function = new CountedFunction(deleted);
  for (int32_t i = 0; i < INT16_MAX + 10; ++i) function->AddUse();
  EXPECT_EQ(function->GetUseCount(), INT16_MAX);
  EXPECT_TRUE(function->IsPinned());
  // A wrapped count would have gone negative and the first release deleted it.
  for (int32_t i = 0; i < INT16_MAX + 10; ++i) VDataFunctionBase::Release(function);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(function->GetUseCount(), INT16_MAX);
  delete function;
  EXPECT_TRUE(deleted);
}

}  // namespace
