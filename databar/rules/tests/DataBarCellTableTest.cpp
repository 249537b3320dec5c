/*
 * Checks how the cell table arranges a folder's data objects into rows and context columns, and
 * how a header click filters them. Each test adds contexts to the Events folder and data to the
 * Angles folder, builds the table from Angles and compares its rows as plain text. Contexts have
 * to be added before Build, which is given only the Angles folder and a filter, where -1 shows all
 * contexts. The fixture sets up the process-wide registries first and releases them last, around
 * the life of the tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databar/rules/VDataBarCellTable.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TempDir.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

// A report with one trial holding an Events folder and an Angles folder.
class CellTableTest : public plat::testkit::Fixture {
 protected:
  // The members are plain pointers that are used after the local references here are gone, so they
  // rely on the tree to keep its nodes.
  void SetUp() override {
    Fixture::SetUp();
    VUnitManager::Instance();
    VDataClassRegistry::Instance();
    VPreferences::SetProgramFolder(program_.path());
    source_.SetRootName("Report");
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
    source_.AddChildNode(trial.get());
    trial_ = trial.get();
    VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
    trial_->AddChild(events.get(), true);
    events_ = events.get();
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
    trial_->AddChild(angles.get(), true);
    angles_ = angles.get();
  }
  void TearDown() override {
    // source_ is a member and outlives TearDown, so its contents are deleted here, before the
    // registries and the unit manager are released.
    source_.GetRoot()->DeleteContents();
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder({});
    VDataClassRegistry::Release();
    VTypeRegistry::Release();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  VEventContext* AddContext(const std::string& name) {
    VRef<VEventContext> context = MakeRef<VEventContext>(name);
    events_->AddChild(context.get(), true);
    return context.get();
  }
  // The object is tied to its context by name alone; an empty name leaves it without one.
  VData* AddData(const std::string& name, const std::string& context) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetContextName(context);
    angles_->AddData(data.get());
    return data.get();
  }
  // The table's names, row by row, "-" for an empty cell.
  static std::vector<std::string> Rows(const VDataBarCellTable& table) {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
      std::string row;
      for (int32_t c = 0; c < table.GetColumnCount(); ++c) {
        const VData* cell = table.GetCell(r, c);
        if (c) row += " | ";
        row += cell ? cell->GetName(false) : "-";
      }
      rows.push_back(row);
    }
    return rows;
  }

  plat::testkit::TempDir program_{"korvath-program"};
  VDataSource source_;
  VTreeNode* trial_ = nullptr;
  VTreeNode* events_ = nullptr;
  VTreeNode* angles_ = nullptr;
};

using Texts = std::vector<std::string>;

// LKneeAngles and RKneeAngles share a row because their names differ only in the side. The objects
// are added out of order, so the expected rows come from sorting and not from insertion.
TEST_F(CellTableTest, Build_PairsSidesIntoRowsSortedByFirstContextName) {
  AddContext("Left");
  AddContext("Right");
  AddData("RKneeAngles", "Right");
  AddData("LHipAngles", "Left");
  AddData("LKneeAngles", "Left");
  AddData("RAnkleAngles", "Right");

  VDataBarCellTable table;
  table.Build(*angles_, -1);
  ASSERT_EQ(table.GetColumnCount(), 2);
  EXPECT_EQ(table.GetColumnContext(0)->GetDisplayName(), "Left");
  EXPECT_EQ(table.GetColumnContext(1)->GetDisplayName(), "Right");
  // The right-only row sorts by its name as the left side names it (LAnkleAngles).
  EXPECT_EQ(Rows(table),
            (Texts{"- | RAnkleAngles", "LHipAngles | -", "LKneeAngles | RKneeAngles"}));
  // Three rows and two columns make row 3 and column 2 the first indices out of range; both give
  // null.
  EXPECT_EQ(table.GetCell(3, 0), nullptr);
  EXPECT_EQ(table.GetCell(0, 2), nullptr);
}

TEST_F(CellTableTest, Build_FilterShowsOneContextAndColumnsKeepTheirContextPosition) {
  AddContext("Left");
  AddContext("Right");
  AddData("LKneeAngles", "Left");
  AddData("RKneeAngles", "Right");

  VDataBarCellTable table;
  table.Build(*angles_, -1);
  EXPECT_EQ(Rows(table), Texts{"LKneeAngles | RKneeAngles"});

  // A click on the Right header shows that column alone; a second click shows both again.
  int32_t filter = table.ToggledFilter(-1, 1);
  EXPECT_EQ(filter, 1);
  table.Build(*angles_, filter);
  ASSERT_EQ(table.GetColumnCount(), 1);
  EXPECT_EQ(Rows(table), Texts{"RKneeAngles"});
  EXPECT_EQ(table.GetColumnContextIndex(0), 1);
  // The filtered table has one column, so Right is now column 0. Its context index is still 1,
  // equal to the filter, and the click therefore turns the filter off (-1).
  filter = table.ToggledFilter(filter, 0);
  EXPECT_EQ(filter, -1);
  table.Build(*angles_, filter);
  EXPECT_EQ(Rows(table), Texts{"LKneeAngles | RKneeAngles"});
}

// Left has no data and loses its column, which moves Right to column 0. The filter has to be the
// context index 1, since filtering on the column number would pick Left and show nothing.
TEST_F(CellTableTest, Build_EmptyColumnsGoButKeepTheirContextPosition) {
  AddContext("Left");
  AddContext("Right");
  AddData("RKneeAngles", "Right");

  VDataBarCellTable table;
  table.Build(*angles_, -1);
  ASSERT_EQ(table.GetColumnCount(), 1);
  // A click on this column filters on the Right context, not on the first one.
  EXPECT_EQ(table.ToggledFilter(-1, 0), 1);
  table.Build(*angles_, table.ToggledFilter(-1, 0));
  EXPECT_EQ(Rows(table), Texts{"RKneeAngles"});
}

TEST_F(CellTableTest, Build_ObjectsOfNoCollectedContextLeaveNoColumns) {
  AddContext("Left");
  AddContext("Right");
  AddData("LKneeAngles", "Left");
  VDataBarCellTable table;
  // Filter 1 asks for Right, but the only object belongs to Left. The table is empty, yet
  // IsWithoutContexts stays false because the trial does have contexts.
  table.Build(*angles_, 1);
  EXPECT_EQ(table.GetColumnCount(), 0);
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_FALSE(table.IsWithoutContexts());
}

// With no context in the Events folder the single column has a null context, so code that reads a
// column's context has to allow for null.
TEST_F(CellTableTest, Build_WithoutContextsListsEveryObjectInOneColumn) {
  AddData("b", "");
  AddData("C", "");
  AddData("a", "");
  VDataBarCellTable table;
  table.Build(*angles_, -1);
  EXPECT_TRUE(table.IsWithoutContexts());
  ASSERT_EQ(table.GetColumnCount(), 1);
  EXPECT_EQ(table.GetColumnContext(0), nullptr);
  EXPECT_EQ(Rows(table), (Texts{"C", "a", "b"}));  // case-sensitive order
}

// A context without any data gives no column, and even cell (0, 0) is then out of range and null.
TEST_F(CellTableTest, Build_EmptyFolderGivesEmptyTable) {
  AddContext("Left");
  VDataBarCellTable table;
  table.Build(*angles_, -1);
  EXPECT_EQ(table.GetColumnCount(), 0);
  EXPECT_EQ(table.GetCell(0, 0), nullptr);
}

TEST_F(CellTableTest, CellTextAndBackground_FollowDescriptionAndDependents) {
  AddContext("Left");
  VData* data = AddData("LKneeAngles", "Left");
  EXPECT_EQ(VDataBarCellTable::CellText(*data, true), "LKneeAngles");
  // The description appears in parentheses only when it is not empty and the second argument asks
  // for it.
  data->SetDescriptionText("flexion");
  EXPECT_EQ(VDataBarCellTable::CellText(*data, true), "LKneeAngles (flexion)");
  EXPECT_EQ(VDataBarCellTable::CellText(*data, false), "LKneeAngles");

  EXPECT_EQ(VDataBarCellTable::CellBackground(*data), VDataBarCellTable::kSystemColour);
  VRef<VDataSingleValue> derived = MakeRef<VDataSingleValue>();
  // The background changes through this dependency alone; derived is not added to any folder. Its
  // local reference keeps it alive while the colour is read.
  derived->DependOn(data);
  EXPECT_EQ(VDataBarCellTable::CellBackground(*data), VDataBarCellTable::kDependentsBackground);
}

}  // namespace
