// The data tree control: one item per folder (never per data object) with the folder's text,
// images and item data, the trial's file description, showing a tree again only when it changed,
// rebuilding below the nearest shown folder, the mirror test, texts after the description
// preference changed, items that go with their dying folders, and the space bar's command.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/TreeView.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "prefstore/VPreferences.h"

namespace {

namespace ctl = plat::ctl;
namespace ui = plat::ui;
using Item = VDataTreeCtrl::Item;

class DataTreeServices : public VDataModelServices {
 public:
  void PostMainWindowCommand(uint32_t command) override { posted.push_back(command); }
  std::vector<uint32_t> posted;
};

// A report-like tree:
//   root { Walk (trial, key "1 12") { Events { Left }, data }, Notes (described) }
class DataTreeCtrlTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ui::WindowClass window_class;
    window_class.name = "KorvathDataTreeTestParent";
    ui::register_class(window_class);  // taken already after the first test: the same serves
    ui::WindowSpec window_spec;
    window_spec.class_name = "KorvathDataTreeTestParent";
    window_spec.style = ui::ws::kPopup | ui::ws::kVisible;
    window_spec.rect = {0, 0, 300, 300};
    parent_ = ui::create_window(std::move(window_spec));
    ASSERT_NE(parent_, plat::kNullHandle);
    control_ = std::make_unique<VDataTreeCtrl>();
    ASSERT_TRUE(control_->Create(parent_, {0, 0, 280, 280}, 1001,
                                 ui::ws::kVisible | ctl::tvs::kHasButtons | ctl::tvs::kHasLines));
    VPreferences::Instance().show_description = 1;

    root_ = MakeRef<VTreeNode>("Report", element_type::kNone);
    trial_ = MakeRef<VTreeNode>("Walk", element_type::kFile);
    trial_->SetKey("1 12");
    events_ = MakeRef<VTreeNode>("Events", element_type::kEvents);
    left_ = MakeRef<VTreeNode>("Left", element_type::kContext);
    notes_ = MakeRef<VTreeNode>("Notes", element_type::kOtherData);
    notes_->SetDescriptionText("pre-op");
    root_->AddChild(trial_.get(), false);
    root_->AddChild(notes_.get(), false);
    trial_->AddChild(events_.get(), false);
    events_->AddChild(left_.get(), false);
    VRef<VDataSingleValue> value = MakeRef<VDataSingleValue>();
    value->SetName("Speed");
    trial_->AddData(value.get());
  }

  void TearDown() override {
    control_.reset();
    ui::destroy_window(parent_);
    ui::pump_pending();
    VPreferences::DeleteInstance();
    Fixture::TearDown();
  }

  ctl::TreeView& View() const {
    return *dynamic_cast<ctl::TreeView*>(ctl::Control::from_handle(control_->handle()));
  }
  size_t Count() const { return View().count(); }
  Item Top() const { return View().next(0, ctl::tvgn::kRoot); }
  Item Child(Item item) const { return View().next(item, ctl::tvgn::kChild); }
  Item Next(Item item) const { return View().next(item, ctl::tvgn::kNext); }
  std::string Text(Item item) const { return View().text(item); }

  plat::Handle parent_ = plat::kNullHandle;
  std::unique_ptr<VDataTreeCtrl> control_;
  VRef<VTreeNode> root_, trial_, events_, left_, notes_;
};

TEST_F(DataTreeCtrlTest, Items_ShowFoldersWithTextImagesAndTheirFolder) {
  EXPECT_EQ(control_->SetRootNode(root_.get()), 0);

  // The root has no item; the data object has none either.
  ASSERT_EQ(Count(), 4u);
  const Item walk = Top();
  const Item notes = Next(walk);
  const Item events = Child(walk);
  EXPECT_EQ(control_->GetItemNode(walk), trial_.get());
  EXPECT_EQ(control_->GetItemNode(events), events_.get());
  EXPECT_EQ(control_->GetItemNode(Child(events)), left_.get());
  EXPECT_EQ(Next(events), 0u);

  // A trial without a description is known by its file number, and keeps it.
  EXPECT_EQ(trial_->GetDescriptionText(), "File 12");
  EXPECT_EQ(Text(walk), "Walk (File 12)");
  EXPECT_EQ(Text(notes), "Notes (pre-op)");
  EXPECT_EQ(Text(events), "Events");

  ctl::TreeItem item;
  item.mask = ctl::tvif::kImage | ctl::tvif::kSelectedImage;
  item.item = events;
  ui::send_message(control_->handle(), ctl::tvm::kGetItem, 0, reinterpret_cast<ui::LParam>(&item));
  EXPECT_EQ(item.image, 2 * static_cast<int32_t>(element_type::kEvents));
  EXPECT_EQ(item.selected_image, 2 * static_cast<int32_t>(element_type::kEvents) + 1);

  // With descriptions hidden the texts are the names alone, down to the deepest item; the
  // trial's description stays in the folder.
  VPreferences::Instance().show_description = 0;
  control_->RefreshItemTexts(walk);
  EXPECT_EQ(Text(walk), "Walk");
  EXPECT_EQ(Text(notes), "Notes");
  EXPECT_EQ(Text(Child(events)), "Left");
  EXPECT_EQ(trial_->GetDescriptionText(), "File 12");
}

TEST_F(DataTreeCtrlTest, SetRootNode_RebuildsOnlyWhenTheFoldersChanged) {
  ASSERT_EQ(control_->SetRootNode(root_.get()), 0);
  const Item walk = Top();

  EXPECT_NE(control_->SetRootNode(root_.get()), 0);
  EXPECT_EQ(Top(), walk) << "nothing was rebuilt";

  // A folder added anywhere makes the next call rebuild everything.
  left_->AddChild(MakeRef<VTreeNode>("Cycle", element_type::kOtherData).get(), false);
  EXPECT_EQ(control_->SetRootNode(root_.get()), 0);
  EXPECT_NE(Top(), walk);
  EXPECT_EQ(Count(), 5u);
  EXPECT_NE(control_->SetRootNode(root_.get()), 0);

  // A null root empties the control.
  EXPECT_EQ(control_->SetRootNode(nullptr), 0);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(control_->GetRootNode(), nullptr);
  EXPECT_NE(control_->SetRootNode(nullptr), 0);
}

TEST_F(DataTreeCtrlTest, IsInSync_ComparesEveryLevelInOrder) {
  control_->SetRootNode(root_.get());
  EXPECT_TRUE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));
  EXPECT_TRUE(control_->IsInSync(Top(), trial_.get()));
  EXPECT_FALSE(control_->IsInSync(Top(), notes_.get())) << "an item left over";
  EXPECT_FALSE(control_->IsInSync(ctl::tvi::kRoot, nullptr));

  // A folder missing deep down, and two folders swapped.
  VRef<VTreeNode> extra = MakeRef<VTreeNode>("Extra", element_type::kOtherData);
  left_->AddChild(extra.get(), false);
  EXPECT_FALSE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));
  left_->RemoveChild(extra.get());
  EXPECT_TRUE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));
  VRef<VTreeNode> trial = root_->RemoveChild(trial_.get());
  root_->AddChild(trial.get(), false);
  EXPECT_FALSE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));
}

TEST_F(DataTreeCtrlTest, FindItem_SearchesDepthFirstFromTheItem) {
  control_->SetRootNode(root_.get());
  const Item walk = Top();
  const Item left = Child(Child(walk));
  EXPECT_EQ(control_->FindItem(Top(), left_.get()), left);
  EXPECT_EQ(control_->FindItem(Top(), notes_.get()), Next(walk));
  // From the notes item on, the trial's branch is behind the search.
  EXPECT_EQ(control_->FindItem(Next(walk), left_.get()), 0u);
  EXPECT_EQ(control_->FindItem(Top(), root_.get()), 0u);
}

TEST_F(DataTreeCtrlTest, RefreshNode_RebuildsBelowTheNearestShownFolder) {
  control_->SetRootNode(root_.get());
  const Item walk = Top();
  const Item notes = Next(walk);

  // Just added: the folder has no item yet, its parent's branch is rebuilt.
  VRef<VTreeNode> right = MakeRef<VTreeNode>("Right", element_type::kContext);
  VRef<VTreeNode> cycle = MakeRef<VTreeNode>("Cycle", element_type::kOtherData);
  events_->AddChild(right.get(), false);
  right->AddChild(cycle.get(), false);
  control_->RefreshNode(cycle.get());
  const Item events = Child(walk);
  EXPECT_EQ(Top(), walk);
  EXPECT_EQ(Next(walk), notes) << "other branches stay";
  ASSERT_NE(Next(Child(events)), 0u);
  EXPECT_EQ(control_->GetItemNode(Next(Child(events))), right.get());
  EXPECT_EQ(control_->GetItemNode(Child(Next(Child(events)))), cycle.get());
  EXPECT_TRUE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));

  // The root stands for the top level.
  root_->AddChild(MakeRef<VTreeNode>("Movies", element_type::kOtherData).get(), false);
  control_->RefreshNode(root_.get());
  EXPECT_EQ(Count(), 7u);
  EXPECT_TRUE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));

  // A folder of another tree has no shown ancestor: nothing changes.
  VRef<VTreeNode> stranger = MakeRef<VTreeNode>("Elsewhere", element_type::kOtherData);
  stranger->AddChild(MakeRef<VTreeNode>("Inside", element_type::kOtherData).get(), false);
  const Item top = Top();
  control_->RefreshNode(stranger->GetChild(0));
  EXPECT_EQ(Top(), top);
  EXPECT_EQ(Count(), 7u);
}

TEST_F(DataTreeCtrlTest, DyingFolders_TakeTheirItemsAlong) {
  control_->SetRootNode(root_.get());
  EXPECT_EQ(events_->GetObserverCount(), 1u);

  // A branch taken out and dropped: its items go, and nothing is left holding its folders.
  VRef<VTreeNode> events = trial_->RemoveChild(events_.get());
  events_ = nullptr;
  VRef<VTreeNode> left = left_;
  left_ = nullptr;
  events = nullptr;
  EXPECT_EQ(Count(), 2u) << "the events item and the item of the context still held elsewhere";
  EXPECT_EQ(Child(Top()), 0u);
  // The context is alive but no longer shown, so no longer watched.
  EXPECT_EQ(left->GetObserverCount(), 0u);
  control_->RefreshItemTexts(Top());
  EXPECT_TRUE(control_->IsInSync(ctl::tvi::kRoot, root_.get()));

  // The root going leaves the control empty.
  trial_ = nullptr;
  notes_ = nullptr;
  root_ = nullptr;
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(control_->GetRootNode(), nullptr);
}

TEST_F(DataTreeCtrlTest, Observation_FollowsWhatTheItemsShowWhoeverChangesThem) {
  control_->SetRootNode(root_.get());
  for (const VTreeNode* folder : {root_.get(), trial_.get(), events_.get(), left_.get()})
    EXPECT_EQ(folder->GetObserverCount(), 1u) << folder->GetDisplayName();

  // Rebuilt in place: the same folders stay watched, once each.
  control_->RefreshNode(root_.get());
  control_->SetRootNode(root_.get());
  for (const VTreeNode* folder : {root_.get(), trial_.get(), events_.get(), left_.get()})
    EXPECT_EQ(folder->GetObserverCount(), 1u) << folder->GetDisplayName();

  // The trial's branch deleted by a message from elsewhere: its folders are no longer watched.
  ASSERT_NE(ui::send_message(control_->handle(), ctl::tvm::kDeleteItem, 0,
                             static_cast<ui::LParam>(Top())),
            0);
  EXPECT_EQ(trial_->GetObserverCount(), 0u);
  EXPECT_EQ(left_->GetObserverCount(), 0u);
  EXPECT_EQ(notes_->GetObserverCount(), 1u);

  // An item inserted by a message shows a folder: watched while an item shows it, and an item
  // given another folder moves the watch along.
  ctl::TreeInsert insert;
  insert.parent = ctl::tvi::kRoot;
  insert.insert_after = ctl::tvi::kLast;
  insert.item.mask = ctl::tvif::kText | ctl::tvif::kParam;
  std::string text = "Events";
  insert.item.text = text.data();
  insert.item.param = reinterpret_cast<intptr_t>(events_.get());
  const auto item = static_cast<Item>(ui::send_message(control_->handle(), ctl::tvm::kInsertItem, 0,
                                                       reinterpret_cast<ui::LParam>(&insert)));
  ASSERT_NE(item, 0u);
  EXPECT_EQ(events_->GetObserverCount(), 1u);
  ctl::TreeItem change;
  change.mask = ctl::tvif::kParam;
  change.item = item;
  change.param = reinterpret_cast<intptr_t>(left_.get());
  ui::send_message(control_->handle(), ctl::tvm::kSetItem, 0,
                   reinterpret_cast<ui::LParam>(&change));
  EXPECT_EQ(events_->GetObserverCount(), 0u);
  EXPECT_EQ(left_->GetObserverCount(), 1u);

  // A folder that dies while an item shows it takes that item along.
  VRef<VTreeNode> events = trial_->RemoveChild(events_.get());
  events_ = nullptr;
  events = nullptr;
  left_ = nullptr;
  EXPECT_EQ(Count(), 1u) << "the notes' item alone";
}

TEST_F(DataTreeCtrlTest, ControlGoingFirst_LeavesNoObserverOnTheTree) {
  control_->SetRootNode(root_.get());
  EXPECT_EQ(root_->GetObserverCount(), 1u);
  control_.reset();
  EXPECT_EQ(root_->GetObserverCount(), 0u);
  EXPECT_EQ(left_->GetObserverCount(), 0u);
}

TEST_F(DataTreeCtrlTest, SpaceBar_AsksTheMainWindowToMarkTheFolder) {
  DataTreeServices services;
  ScopedDataModelServices scope(services);
  control_->SetRootNode(root_.get());
  View().select(Top(), ctl::tvc::kUnknown);

  ui::send_message(control_->handle(), ui::msg::kKeyDown, ui::vk::kSpace, 0);
  ui::send_message(control_->handle(), ui::msg::kKeyDown, ui::vk::kDown, 0);
  EXPECT_EQ(services.posted, std::vector<uint32_t>{VDataTreeCtrl::kCommandMarkNode});
  // The tree view's own keys still work.
  EXPECT_EQ(View().selected(), Next(Top()));
}

}  // namespace
