// Expression values of a report computed through the language: a value follows the trajectory
// it reads frame by frame, reads it again when the trajectory changes, and shows a parse error.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "derived/expr/VExpressionLanguage.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnitManager.h"

namespace {

namespace et = element_type;

// Returns whatever source was last assigned, and null until the fixture's SetUp fills it in.
class ActiveSourceServices : public VDataModelServices {
 public:
  VDataSource* GetActiveDataSource() const override { return source; }
  VDataSource* source = nullptr;
};

class ExpressionValueLanguageTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    RegisterExpressionServices();
    services_.source = &source_;
    VTreeNode* trial = AddFolder(source_.GetRoot(), et::kFile);
    subject_ = AddFolder(trial, et::kSubjectData);
    trajectories_ = AddFolder(subject_, et::kTrajectories);
  }
  void TearDown() override {
    // The tree goes first because its series hold values and units obtained from the singletons
    // released below; source_ itself outlives this call as a member.
    source_.GetRoot()->DeleteContents();
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  // The returned raw pointer outlives the local reference because the parent holds the node, so it
  // is valid only until the tree's contents are deleted.
  static VTreeNode* AddFolder(VTreeNode* parent, uint32_t type) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(type);
    parent->AddChild(made.get(), true);
    return made.get();
  }

  // A series of 11 frames over 0.1 s whose value at frame f is f times the factor.
  VDataTimeDoubles* AddSeries(const std::string& name, double factor) {
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VDouble period(0.1, VUnitManager::Instance().FindUnit("s"));
    // This is the last frame index, not the number of samples: frames 0 to 10 make 11 samples,
    // 0.01 s apart.
    const VDouble frames(10);
    series->SetProperty("TimePeriod", "", &period);
    series->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 10; ++f)
      series->AppendValue(std::make_unique<VDouble>(f * factor), nullptr);
    trajectories_->AddData(series.get());
    return series.get();
  }

  // Only hands the text over. A parse error surfaces at the first GetValueAt, so a test can still
  // announce its message box after this call.
  VDataExpressionValue* AddValue(const std::string& expression) {
    VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>(expression);
    value->SetName("Computed");
    trajectories_->AddData(value.get());
    return value.get();
  }

  ActiveSourceServices services_;
  // Must stay below services_, which it refers to. Members are destroyed in reverse order, so
  // source_ goes first, then this registration, then the services.
  ScopedDataModelServices scoped_services_{services_};
  VDataSource source_;
  VTreeNode* subject_ = nullptr;
  VTreeNode* trajectories_ = nullptr;
};

TEST_F(ExpressionValueLanguageTest, ValueFollowsTheSeriesItReads) {
  VDataTimeDoubles* knee = AddSeries("LKNE", 1);
  VDataExpressionValue* value = AddValue("(LKNE * 2) + 1");
  for (int32_t f = 0; f <= 10; ++f) EXPECT_DOUBLE_EQ(value->GetValueAt(f).AsDouble(), 2.0 * f + 1);
  ASSERT_TRUE(value->IsParsed());
  // The chain starts with a bracket, yet the data node it reports is the series inside.
  EXPECT_EQ(value->GetChain()->GetDataNode(true), knee);
  EXPECT_EQ(value->GetValueCount(), 11);

  // Changed samples are read again at the frame already evaluated.
  EXPECT_DOUBLE_EQ(value->GetValueAt(4).AsDouble(), 9);
  // Frame 4 gave 4 * 2 + 1 = 9 just above, so a kept result would show as 9, while the new sample
  // gives 100 * 2 + 1 = 201. The sample is written before the notification, so a read it triggers
  // already finds 100.
  knee->SetValueAt(4, std::make_unique<VDouble>(100), nullptr);
  VHintPointer hint(knee, knee);
  knee->Notify(VDataExpressionValue::kCodeDataChanged, &hint);
  EXPECT_DOUBLE_EQ(value->GetValueAt(4).AsDouble(), 201);
}

TEST_F(ExpressionValueLanguageTest, ParseErrorIsShownOnce) {
  AddSeries("LKNE", 1);
  // LKNE exists, which leaves the unclosed brace as the error to report.
  VDataExpressionValue* value = AddValue("LKNE + {1, 2");
  prompts()
      .expect_message_box(resources::ids::kExpressionError)
      .with_text("Error: Could not find a \"}\" to match the bracket of type \"{\".");
  EXPECT_FALSE(value->GetValueAt(0).IsSet());
  // Two reads at different frames share the one announced box; the failed parse leaves both
  // without a value.
  EXPECT_FALSE(value->GetValueAt(1).IsSet());
  EXPECT_FALSE(value->IsParsed());
}

}  // namespace
