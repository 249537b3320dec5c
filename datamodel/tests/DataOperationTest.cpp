/*
 * Checks the operations on data: a load runs its importer on a folder, keeps the result and
 * settles who owns the importer afterwards, while copy, save, update and delete just carry their
 * arguments. A fake importer takes the place of a real one and counts its live instances in a
 * static member. The fixture expects that count to be back at 0 after each test, so each test
 * checks ownership as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/VElementType.h"
#include "datamodel/VInterface.h"
#include "datamodel/VOperationData.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/tests/TreeDoubles.h"
#include "platform/testkit/Fixture.h"

namespace {

using tree_doubles::TestServices;

// An importer that puts a Subject Data folder into its target and answers a fixed result.
class FakeImporter : public VInterface {
 public:
  FakeImporter(int32_t result, bool stays) : result_(result), stays_(stays) { ++live; }
  // A copy must raise the count too, since its destructor will lower it. The number of imports is
  // not copied and starts at 0.
  FakeImporter(const FakeImporter& other)
      : VInterface(other), result_(other.result_), stays_(other.stays_) {
    ++live;
  }
  ~FakeImporter() override { --live; }

  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<FakeImporter>(*this);
  }
  std::string GetTypeTag() const override { return "FAK"; }
  void ReadFrom(VObjectStreamer&, VTreeNode&) override {}
  bool WriteTo(VObjectStreamer&, VTreeNode&) override { return true; }
  int32_t Import(VTreeNode& target) override {
    ++imports;
    // The temporary reference ends with this statement, so the new folder lives on through the
    // target's own reference.
    target.AddChild(MakeRef<VTreeNode>(element_type::kSubjectData).get(), true);
    return result_;
  }
  // Answers whether the folder should take the importer over once the import is done.
  bool StaysWithFolder() const override { return stays_; }

  static inline int live = 0;
  int imports = 0;

 private:
  int32_t result_;
  bool stays_;
};

class DataOperationTest : public plat::testkit::Fixture {
 protected:
  // Runs after the test body has ended, when its folders and operations are gone, so a count above
  // 0 is a leak.
  void TearDown() override {
    EXPECT_EQ(FakeImporter::live, 0) << "an importer outlived its owner";
    Fixture::TearDown();
  }
  TestServices services;
  // Declared after the services it installs, so it is undone before they are destroyed.
  ScopedDataModelServices scoped_services{services};
};

TEST_F(DataOperationTest, Load_KeepsTheImportResultAndHandsTheImporterToTheFolder) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  auto importer = std::make_unique<FakeImporter>(7, true);
  // The unique_ptr is moved into the operation below, so this pointer is kept for comparing; the
  // folder keeps the importer alive through the last use.
  FakeImporter* raw = importer.get();
  {
    VOperationDataLoad load(trial.get(), std::move(importer));
    EXPECT_EQ(load.GetResult(), 0) << "nothing run yet";
    load.Redo();
    EXPECT_EQ(load.GetResult(), 7);
    EXPECT_EQ(raw->imports, 1);
    EXPECT_EQ(load.GetImporter(), nullptr) << "handed over";
    load.Redo();
    EXPECT_EQ(raw->imports, 1) << "a handed-over importer is not run again";
  }
  EXPECT_EQ(trial->FindInterfaceFile(false), raw) << "the folder keeps it after the operation";
  ASSERT_EQ(trial->GetChildCount(), 1);
  EXPECT_EQ(trial->GetChild(0)->GetElementType(), element_type::kSubjectData);
}

TEST_F(DataOperationTest, Load_DeletesAnImporterTheFolderDidNotTake) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  {
    VOperationDataLoad load(trial.get(), std::make_unique<FakeImporter>(-1, false));
    load.Redo();
    EXPECT_EQ(load.GetResult(), -1);
    // StaysWithFolder() is false, so the operation still owns the importer and deletes it when the
    // block ends.
    EXPECT_NE(load.GetImporter(), nullptr);
    EXPECT_EQ(FakeImporter::live, 1);
  }
  EXPECT_EQ(trial->FindInterfaceFile(false), nullptr);
  EXPECT_EQ(FakeImporter::live, 0);

  // An operation never run deletes its importer too.
  { VOperationDataLoad idle(trial.get(), std::make_unique<FakeImporter>(0, true)); }
}

TEST_F(DataOperationTest, Family_RunsOnceAndUndoesNothing) {
  VOperationDataCopy copy(3, 4);
  VOperationDataSave save(5);
  VOperationDataUpdate update(6);
  VOperationDataDelete remove(7);
  // Called through the base class, so the overrides of each operation are what is tested.
  VOperationData* operations[] = {&copy, &save, &update, &remove};
  for (VOperationData* operation : operations) {
    operation->Redo();
    operation->Undo();
    operation->Apply(0);
    EXPECT_EQ(operation->GetResult(), 0);
    EXPECT_FALSE(operation->RefersTo(nullptr));
    EXPECT_EQ(operation->GetDescription(), "");
  }
  EXPECT_EQ(copy.GetFirst(), 3);
  EXPECT_EQ(copy.GetSecond(), 4);
  EXPECT_EQ(remove.GetArgument(), 7);
}

}  // namespace
