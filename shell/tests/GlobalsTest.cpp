// The process-wide objects and values that exist before the application starts: the shell's own
// (the active-report tracker and the list of open report folders) and the shared values of the
// data model that the shell's start-up relies on.

#include <cmath>

#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VZeroValue.h"
#include "shell/VActiveFrameResource.h"
#include "shell/tests/ShellTest.h"
#include "units/VUnitManager.h"

namespace shell::test {
namespace {

using GlobalsTest = ShellTest;

TEST_F(GlobalsTest, TheTrackerAndTheFolderListExistBeforeStartUpAndStartEmpty) {
  VActiveFrameResource& tracker = GetActiveFrameResource();
  EXPECT_EQ(&tracker, &GetActiveFrameResource());
  EXPECT_EQ(tracker.GetActiveFrame(), nullptr);
  EXPECT_EQ(tracker.GetActiveDocument(), nullptr);
  EXPECT_EQ(tracker.GetSelectedData(), nullptr);
  EXPECT_EQ(tracker.GetPendingNodeId(), 0);
  EXPECT_EQ(tracker.GetObserverCount(), 0u);
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

TEST_F(GlobalsTest, SharedValuesOfTheDataModelHaveTheirInitialState) {
  const VTypeRegistry& types = VTypeRegistry::Instance();
  EXPECT_EQ(types.GetNoValue().GetStatus(), 0);
  EXPECT_TRUE(std::isnan(types.GetNoValue().AsDouble()));
  EXPECT_EQ(types.GetZeroValue().GetStatus(), 3);
  EXPECT_EQ(types.GetZeroValue().AsDouble(), 0.0);
  EXPECT_EQ(types.GetNoValue().GetUnit(0), VUnitManager::GetDefaultUnit());
  EXPECT_EQ(types.GetNormalisedRange().GetMinimum(), 0.0);
  EXPECT_EQ(types.GetNormalisedRange().GetMaximum(), 100.0);
  VTypeRegistry::Release();
  VUnitManager::Release();
}

}  // namespace
}  // namespace shell::test
