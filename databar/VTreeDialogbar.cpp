/*
 * Implements a docked side bar: a tab control whose pages hold data trees or a list of links, with
 * a value list and two edit boxes around them. The page set in pages_ decides which page is in
 * front and calls for windows and tabs; the bar supplies both and refills its list when the page
 * or the tree's selection changes. Window messages and control notifications enter through
 * window_proc and OnNotify, while report and clock changes arrive through Update. RecalcLayout
 * places the controls and stores the split position that the mouse handling tests later.
 * Observation ends and the cells are cleared before the pages are destroyed, in
 * on_window_destroyed or in the destructor.
 */
#include "databar/VTreeDialogbar.h"

#include <algorithm>

#include "databar/VKeptBranches.h"
#include "databar/VListCtrl.h"
#include "databar/rules/VDataBarLayout.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintWindow.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/TabControl.h"
#include "platform/ctl/TreeView.h"
#include "platform/fw/Application.h"
#include "platform/gfx/ImageList.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "views/IReportDocument.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"

namespace ui = plat::ui;
namespace ctl = plat::ctl;

namespace {

// Visibility is left out here because CreateTree adds it for a page that starts in front.
constexpr uint32_t kTreeStyle = ui::ws::kChild | ui::ws::kBorder | ctl::tvs::kHasButtons |
                                ctl::tvs::kHasLines | ctl::tvs::kLinesAtRoot |
                                ctl::tvs::kShowSelAlways;
constexpr uint32_t kListStyle = ui::ws::kChild | ui::ws::kVisible | ui::ws::kBorder |
                                ctl::lvs::kReport | ctl::lvs::kShowSelAlways;
constexpr uint32_t kEditStyle =
    ui::ws::kChild | ui::ws::kVisible | ui::ws::kBorder | ctl::es::kAutoHScroll;
constexpr int32_t kBoxHeight = 20;

// A page's tree: the data tree control of the report or of the program's own source.
class PageTree : public VDataBarPages::ITree {
 public:
  explicit PageTree(std::unique_ptr<VDataTreeCtrl> tree) : tree_(std::move(tree)) {}
  void SetRoot(VTreeNode* root) override { tree_->SetRootNode(root); }
  // The window is checked because CreateTree hands out a tree without one when the bar has no
  // window yet.
  void Show(bool shown) override {
    if (tree_->has_window())
      ui::show_window(tree_->handle(), shown ? ui::sw::kShow : ui::sw::kHide);
  }
  VDataTreeCtrl& Tree() { return *tree_; }

 private:
  std::unique_ptr<VDataTreeCtrl> tree_;
};

// Returns null for no page and for a page without a tree, such as a link page. The static cast is
// valid because the trees this bar hands to its pages are PageTree objects made by CreateTree;
// another ITree class in a page would break it.
VDataTreeCtrl* TreeOf(const VDataBarPages::STreeLinks* page) {
  if (page == nullptr || !page->tree) return nullptr;
  return &static_cast<PageTree*>(page->tree.get())->Tree();
}

// The list of the value list: a press on a row followed by a move of a few pixels with the button
// down starts dragging the selected rows; the release ends the drag where the mouse is.
class VDataBarList : public VListCtrl {
 public:
  explicit VDataBarList(VTreeDialogbar& bar) : bar_(bar) {}

 protected:
  // The press itself still reaches the base list, so rows are selected as usual. Once a drag is
  // on, moves and the release are consumed here and passed to the bar in screen coordinates, since
  // the pointer may be over another window by then.
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override {
    switch (message) {
      case ui::msg::kLButtonDown: {
        // Only a press on a row starts a drag: one on the empty part of the list drags nothing,
        // even while Ctrl or Shift keeps the rows chosen.
        ctl::ListHitTest hit;
        hit.pt = PointOf(lparam);
        ui::send_message(handle(), ctl::lvm::kHitTest, 0, reinterpret_cast<ui::LParam>(&hit));
        pressed_ = hit.item >= 0;
        press_ = PointOf(lparam);
        break;
      }
      case ui::msg::kMouseMove:
        // The button state is checked too: if the release went to another window, pressed_ is
        // still set, and a later move without the button must not start a drag.
        if (pressed_ && !bar_.IsDragging() && (wparam & ui::mk::kLButton) != 0) {
          const plat::Point at = PointOf(lparam);
          // The distance must exceed the limit on one axis. After a press at x = 100, a move to
          // 104 gives 4 and starts nothing, while 105 gives 5 and starts the drag.
          if (std::abs(at.x - press_.x) > kDragDistance ||
              std::abs(at.y - press_.y) > kDragDistance) {
            bar_.BeginDrag();
            // BeginDrag may decline, so the state is asked again and the mouse is captured only
            // for a drag that really began. The capture keeps the moves and the release coming to
            // this list when the pointer leaves it.
            if (bar_.IsDragging()) ui::set_capture(handle());
            return 0;
          }
        }
        if (bar_.IsDragging()) {
          bar_.DragOver(ui::client_to_screen(handle(), PointOf(lparam)));
          return 0;
        }
        break;
      case ui::msg::kLButtonUp:
        pressed_ = false;
        if (bar_.IsDragging()) {
          const plat::Point screen = ui::client_to_screen(handle(), PointOf(lparam));
          // The point is already converted and the capture given back when EndDrag runs, so
          // whatever the drop sets off does not find the mouse still held by the list.
          if (ui::capture_window() == handle()) ui::release_capture();
          bar_.EndDrag(screen);
          return 0;
        }
        break;
      default:
        break;
    }
    return VListCtrl::window_proc(message, wparam, lparam);
  }

 private:
  static constexpr int32_t kDragDistance = 4;
  static plat::Point PointOf(ui::LParam lparam) {
    // The halves are signed. With the mouse captured the pointer can be left of or above the list,
    // and a low word of 0xFFF6 must read as -10, not as 65526.
    return {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  }

  // The bar owns this list through list_ and resets it when its window goes, so the reference
  // stays valid for the list's life.
  VTreeDialogbar& bar_;
  bool pressed_ = false;
  // Client coordinates of the last press; meaningful for the drag test only while pressed_ is set.
  plat::Point press_;
};

}  // namespace

VTreeDialogbar::VTreeDialogbar(bool viewer)
    : viewer_(viewer), pages_(*this), ratio_(VDataBarLayout::kInitialRatio) {
  tracker_ = VReportServices::Get().GetActiveFrameTracker();
  if (tracker_ != nullptr) Observe(tracker_);
  // Set even when there is no tracker: it marks that the teardown of the observations is still
  // due, and whichever of on_window_destroyed and the destructor comes first clears it.
  observing_ = true;
  if (plat::fw::Application* app = plat::fw::Application::current()) {
    if (app->profile() != nullptr) widths_.Read(*app->profile());
  }
}

// The window is destroyed in this body, while the object is still a VTreeDialogbar, so that its
// own overrides of the window handling run. A base destructor would no longer reach them.
VTreeDialogbar::~VTreeDialogbar() {
  // The widths were stored and the observation ended with the window; a bar whose window was
  // never made, or is still there, ends them here.
  if (has_window()) destroy();
  cells_.Clear();
  if (observing_) {
    ObserveClock(nullptr);
    if (tracker_ != nullptr) StopObserving(tracker_);
    observing_ = false;
  }
  pages_.DestroyAll();
}

// Must run while the list and its columns still exist, which is why window_proc calls it on the
// destroy message.
void VTreeDialogbar::StoreColumnWidths() {
  // A list showing links, or one with a single column, does not have the value columns, so its
  // widths must not replace the stored ones. The widths held so far are still written to the
  // profile below.
  if (list_ && list_->has_window() && !list_shows_links_ && list_->GetColumnCount() > 1) {
    for (int32_t column = 0; column < list_->GetColumnCount(); ++column) {
      widths_.Set(column,
                  static_cast<int32_t>(ui::send_message(list_->handle(), ctl::lvm::kGetColumnWidth,
                                                        static_cast<ui::WParam>(column), 0)));
    }
  }
  if (plat::fw::Application* app = plat::fw::Application::current()) {
    if (app->profile() != nullptr) widths_.Write(*app->profile());
  }
}

// Makes the bar's window first and then its children, and returns false as soon as a window it
// checks cannot be made. The children get placeholder sizes; RecalcLayout gives them their places
// once CreateTabs has made the fixed pages.
bool VTreeDialogbar::Create(plat::fw::FrameWnd& frame) {
  if (!DialogBar::create(frame, kDialogId, plat::fw::cbrs::kAlignLeft, kDialogId)) return false;
  // The control classes must be registered before windows of them, such as the tab control below,
  // can be created.
  ctl::register_controls();
  const plat::Rect client = client_rect();
  ui::WindowSpec tab;
  tab.class_name = "SysTabControl32";
  tab.style = ui::ws::kChild | ui::ws::kVisible | ui::ws::kClipSiblings;
  tab.rect = client;
  tab.parent = handle();
  tab.id = kTabControlId;
  tab_ = ui::create_window(std::move(tab));
  if (tab_ == plat::kNullHandle) return false;

  // Comes before the list and the trees, which are handed the image lists when their windows are
  // made.
  CreateStateImages();
  list_ = std::make_unique<VDataBarList>(*this);
  if (!list_->Create(kListStyle, {0, 0, 10, 10}, handle(), kValueListId)) return false;
  if (list_states_) {
    ui::send_message(list_->handle(), ctl::lvm::kSetImageList, ctl::lvsil::kState,
                     reinterpret_cast<ui::LParam>(list_states_.get()));
  }
  // The first argument is the mask of styles to change and the second their new values, so the
  // list's other extended styles stay as they are.
  ui::send_message(list_->handle(), ctl::lvm::kSetExtendedStyle, ctl::lvs::kExFullRowSelect,
                   ctl::lvs::kExFullRowSelect);

  const auto make_edit = [this](uint32_t id, uint32_t extra) {
    ui::WindowSpec edit;
    edit.class_name = "Edit";
    edit.style = kEditStyle | extra;
    edit.rect = {0, 0, 10, kBoxHeight};
    edit.parent = handle();
    edit.id = id;
    return ui::create_window(std::move(edit));
  };
  value_box_ = make_edit(kValueBoxId, ctl::es::kReadOnly);
  expression_box_ = make_edit(kExpressionBoxId, ctl::es::kReadOnly);
  if (value_box_ == plat::kNullHandle || expression_box_ == plat::kNullHandle) return false;
  // The tab control lies under the other controls.
  ui::set_window_pos(tab_, ui::kInsertBottom, {},
                     ui::swp::kNoMove | ui::swp::kNoSize | ui::swp::kNoActivate);
  return true;
}

void VTreeDialogbar::CreateTabs(VDataSource* program_source) {
  pages_.CreateTabs(program_source);
  // RecalcLayout does nothing until the fixed pages exist, so this is the first point at which the
  // controls can be placed.
  RecalcLayout();
}

// ---------------------------------------------------------------- the pages' windows

std::unique_ptr<VDataBarPages::ITree> VTreeDialogbar::CreateTree(bool visible) {
  // Without a bar window the tree is still returned, only windowless, and the code that uses trees
  // checks has_window for that reason.
  auto tree = std::make_unique<VDataTreeCtrl>();
  if (has_window()) {
    // The trees share one control id, so OnNotify has to tell them apart by window handle.
    tree->Create(handle(), {0, 0, 10, 10}, kFirstTreeId,
                 kTreeStyle | (visible ? ui::ws::kVisible : 0u));
    if (tree->has_window()) {
      ui::modify_ex_style(tree->handle(), 0, ui::ws::kExClientEdge);
      // The folders show their element type's images from the main frame's list.
      if (element_images_ != nullptr) {
        ui::send_message(tree->handle(), ctl::tvm::kSetImageList, ctl::tvsil::kNormal,
                         reinterpret_cast<ui::LParam>(element_images_));
      }
      // Trials show their marks.
      if (tree_states_) {
        ui::send_message(tree->handle(), ctl::tvm::kSetImageList, ctl::tvsil::kState,
                         reinterpret_cast<ui::LParam>(tree_states_.get()));
      }
    }
  }
  return std::make_unique<PageTree>(std::move(tree));
}

// Appends a tab and returns its index. With three tabs the new one is asked for at position 3; if
// the control refuses it with a negative index, the count, here 3, is returned instead. Without a
// tab control the result is 0.
int32_t VTreeDialogbar::AddTab(const std::string& name) {
  if (tab_ == plat::kNullHandle) return 0;
  const auto count = static_cast<int32_t>(ui::send_message(tab_, ctl::tcm::kGetItemCount, 0, 0));
  ctl::TabItem item;
  item.text = name;
  const ui::LResult index =
      ui::send_message(tab_, ctl::tcm::kInsertItem, static_cast<ui::WParam>(count),
                       reinterpret_cast<ui::LParam>(&item));
  return index < 0 ? count : static_cast<int32_t>(index);
}

void VTreeDialogbar::SetCurrentTab(int32_t tab) {
  if (tab_ != plat::kNullHandle) {
    // Setting the selection by message does not raise the control's selection-change notification,
    // so this call does not come back through OnTabClicked.
    ui::send_message(tab_, ctl::tcm::kSetCurSel, static_cast<ui::WParam>(tab), 0);
  }
}

bool VTreeDialogbar::IsReport(const VDataSource* source) const {
  return dynamic_cast<const IReportDocument*>(source) != nullptr;
}

// The list follows the kind of page: values for a page with a tree, links for one without, and
// nothing when there is no page. The layout comes last because the split between tree and list
// exists only on a page with a tree.
void VTreeDialogbar::PageSelected() {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  if (page != nullptr && page->tree) {
    FillValueList(nullptr);
  } else if (page != nullptr) {
    FillLinkList();
  } else {
    ClearList();
  }
  RecalcLayout();
}

void VTreeDialogbar::EmptyValueList() { ClearList(); }

VDataTreeCtrl* VTreeDialogbar::GetCurrentTree() const { return TreeOf(pages_.GetCurrent()); }

// ---------------------------------------------------------------- following the reports

void VTreeDialogbar::AddSourceTab(VDataSource* source, bool own_tab) {
  if (source == nullptr) return;
  pages_.AddSourceTab(source, own_tab);
}

// An unknown source changes nothing. The cells are cleared and the clock released before the page
// goes, so that neither is still in use when the page is removed.
void VTreeDialogbar::RemoveSourceTab(VDataSource* source) {
  if (source == nullptr || pages_.FindPage(source) == nullptr) return;
  cells_.Clear();
  // The clock is dropped only when it belongs to the report being removed; the clock of another,
  // active report stays observed.
  if (clock_ != nullptr && dynamic_cast<IReportDocument*>(source) != nullptr &&
      static_cast<IReportDocument*>(source)->GetTimeManager() == clock_) {
    ObserveClock(nullptr);
  }
  pages_.RemoveSourceTab(source);
}

// Brings a source's tree up to date and its page to the front. A node below the root refreshes
// just its surroundings; a null node or the root goes through SetRootNode for the whole tree. A
// source without a page is ignored.
void VTreeDialogbar::UpdateSource(VDataSource* source, VTreeNode* node, bool refresh_texts) {
  VDataBarPages::STreeLinks* page = pages_.FindPage(source);
  if (page == nullptr) return;
  if (VDataTreeCtrl* tree = TreeOf(page)) {
    // The branches the person opened stay open, and the folder they selected in the tree in
    // front stays selected, while the tree shows what changed.
    const VKeptBranches kept(*tree);
    const bool in_front = page == pages_.GetCurrent();
    if (node != nullptr && node != source->GetRoot()) {
      // The parent is refreshed rather than the node, because a node that is new has no item yet
      // and gets one only when its parent's children are shown again.
      tree->RefreshNode(node->GetParent() != nullptr ? node->GetParent() : node);
      kept.Restore(in_front);
      // A folder new to the tree is shown selected; one it showed already changed its contents,
      // which the selection does not follow.
      if (!in_front || !kept.WasShown(node) || kept.GetSelected() == nullptr) {
        const VDataTreeCtrl::Item item =
            tree->FindItem(static_cast<VDataTreeCtrl::Item>(ui::send_message(
                               tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0)),
                           node);
        // Zero means the tree holds no item for the node, and the selection is then left alone.
        // Selecting makes the tree send its selection notification, which OnNotify acts on only
        // when this tree is the one in front.
        if (item != 0)
          ui::send_message(tree->handle(), ctl::tvm::kSelectItem, ctl::tvgn::kCaret,
                           static_cast<ui::LParam>(item));
      }
    } else {
      // A tree that already mirrors the source is left as it is; otherwise it is rebuilt, and
      // the folder that was selected stays selected while the tree still holds it.
      tree->SetRootNode(source->GetRoot());
      kept.Restore(in_front);
    }
    if (refresh_texts) {
      tree->RefreshItemTexts(static_cast<VDataTreeCtrl::Item>(
          ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0)));
    }
  }
  // Must come before the two updates below, since both work on the page in front and would
  // otherwise mark another tree.
  pages_.SelectPage(page);
  UpdateTrialMarks();
  UpdateOverlays();
}

// Sorts notifications by sender: the tracker's drive the pages and the observed clock, the clock's
// refresh the shown values, and the rest goes to the base class. A missing hint counts as a
// missing sender.
int VTreeDialogbar::Update(int code, VHint* hint) {
  VObservationNode* sender = hint != nullptr ? hint->GetSender() : nullptr;
  if (tracker_ != nullptr && sender == tracker_) {
    if (code == VReportServices::kCodeActiveFrameChanged) {
      IReportDocument* active = VReportServices::Get().GetActiveReport();
      if (active != nullptr && pages_.FindPage(active) == nullptr) {
        // A report shows its page once its frame is active; the Links, Slides and RT pages
        // stay in front while shown.
        VDataBarPages::STreeLinks* current = pages_.GetCurrent();
        // Remembers a page in front that is not a data page. The pointer stays good while
        // AddSourceTab adds a page, because the pages are held by pointer and do not move.
        const bool keep = current != nullptr && current->kind != VDataBarPages::kData;
        pages_.AddSourceTab(active, false);
        if (keep) pages_.SelectPage(current);
      } else {
        pages_.OnActiveReportChanged(active);
      }
      // Runs for a null report as well, which ends the observation of the previous clock.
      ObserveClock(active);
      FillLinkList();
    } else if (code == VReportServices::kCodeFrameClosing) {
      auto* window = dynamic_cast<VHintWindow*>(hint);
      IReportDocument* report = window != nullptr
                                    ? VReportServices::Get().GetReportOfFrame(window->GetWindow())
                                    : nullptr;
      if (report != nullptr) RemoveSourceTab(report);
    }
    return 0;
  }
  // The bar observes the tracker and the active report's clock alone; the clock's notifications
  // may come without a hint naming it.
  if (clock_ != nullptr && (sender == clock_ || sender == nullptr)) {
    if (code == kCodeDestroyed || code == VValdrinTimeManager::kCodeClockDestroyed) {
      // A clock that reports its own end is only forgotten; calling StopObserving on it later
      // would touch a destroyed object.
      clock_ = nullptr;
    } else if (code == VValdrinTimeManager::kCodeTimeChanged ||
               code == VValdrinTimeManager::kCodeStopped) {
      ShowSelectionValues();
    }
    return 0;
  }
  return VObservationNode::Update(code, hint);
}

// Switches the observation to the report's clock. A null report, or one without a clock, leaves
// none observed, and asking again for the same clock does nothing, so it is not observed twice.
void VTreeDialogbar::ObserveClock(IReportDocument* report) {
  VValdrinTimeManager* clock = report != nullptr ? report->GetTimeManager() : nullptr;
  if (clock == clock_) return;
  if (clock_ != nullptr) StopObserving(clock_);
  clock_ = clock;
  if (clock_ != nullptr) Observe(clock_);
}

VDataBarElement* VTreeDialogbar::GetSelectedNode() const { return SelectedFolder(); }

// Null when the page in front has no tree, the tree has no window, or nothing is selected; callers
// have to allow for that.
VTreeNode* VTreeDialogbar::SelectedFolder() const {
  VDataTreeCtrl* tree = GetCurrentTree();
  if (tree == nullptr || !tree->has_window()) return nullptr;
  const auto item = static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kCaret, 0));
  return item != 0 ? tree->GetItemNode(item) : nullptr;
}

// Searches only the tree in front, so a node shown on another page gives false and leaves the
// selection alone. On success the tree's notification refills the value list through
// OnTreeSelectionChanged.
bool VTreeDialogbar::SelectNode(VTreeNode* node) {
  VDataTreeCtrl* tree = GetCurrentTree();
  if (tree == nullptr || node == nullptr) return false;
  const auto first = static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
  const VDataTreeCtrl::Item item = tree->FindItem(first, node);
  if (item == 0) return false;
  ui::send_message(tree->handle(), ctl::tvm::kSelectItem, ctl::tvgn::kCaret,
                   static_cast<ui::LParam>(item));
  return true;
}

// Walks only the top-level items, from sibling to sibling, and only on the page of tab 0.
void VTreeDialogbar::UpdateTrialMarks() {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  VDataTreeCtrl* tree = TreeOf(page);
  // The null test of the tree also covers a null page, so it has to stand before page->tab.
  if (tree == nullptr || page->tab != 0 || !tree->has_window()) return;
  auto item = static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
  while (item != 0) {
    VTreeNode* node = tree->GetItemNode(item);
    ctl::TreeItem record;
    record.mask = ctl::tvif::kState;
    record.item = item;
    record.state_mask = ctl::tvis::kStateImageMask;
    // The state image index sits in bits 12 to 15 of the item state, hence the four-bit mask and
    // the shift: mark 3 becomes 0x3000. Index 0 shows no image, which is also what an item without
    // a node gets.
    record.state = static_cast<uint32_t>(node != nullptr ? node->GetMarkNumber() & 0xF : 0) << 12;
    ui::send_message(tree->handle(), ctl::tvm::kSetItem, 0, reinterpret_cast<ui::LParam>(&record));
    item = static_cast<VDataTreeCtrl::Item>(ui::send_message(
        tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kNext, static_cast<ui::LParam>(item)));
  }
}

// Visits the items at all depths with a stack of its own instead of recursion. Each item pushes
// its next sibling and its first child, so every item is reached once; zero handles, pushed where
// there is no sibling or child, are dropped when popped.
void VTreeDialogbar::UpdateOverlays() {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  VDataTreeCtrl* tree = TreeOf(page);
  if (tree == nullptr || page->tab != 0 || !tree->has_window()) return;
  std::vector<VDataTreeCtrl::Item> pending{static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0))};
  while (!pending.empty()) {
    const VDataTreeCtrl::Item item = pending.back();
    pending.pop_back();
    if (item == 0) continue;
    VTreeNode* node = tree->GetItemNode(item);
    if (node != nullptr && !(node->HasNoObservers() && node->HasNoDependents())) {
      // Observers count 1 and dependents 2, so a node with both gets overlay 3. The index belongs
      // in bits 8 to 11 of the state, which makes that 0x300.
      const uint32_t overlay =
          (node->HasNoObservers() ? 0u : 1u) + (node->HasNoDependents() ? 0u : 2u);
      ctl::TreeItem record;
      record.mask = ctl::tvif::kState;
      record.item = item;
      record.state_mask = ctl::tvis::kOverlayMask;
      record.state = overlay << 8;
      ui::send_message(tree->handle(), ctl::tvm::kSetItem, 0,
                       reinterpret_cast<ui::LParam>(&record));
    }
    pending.push_back(static_cast<VDataTreeCtrl::Item>(ui::send_message(
        tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kNext, static_cast<ui::LParam>(item))));
    pending.push_back(static_cast<VDataTreeCtrl::Item>(ui::send_message(
        tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kChild, static_cast<ui::LParam>(item))));
  }
}

// ---------------------------------------------------------------- layout and messages

void VTreeDialogbar::RecalcLayout() {
  // Sizing messages can arrive before the tabs exist, while Create is still at work, and there is
  // nothing to lay out then.
  if (!has_window() || !pages_.HasFixedPages() || tab_ == plat::kNullHandle) return;
  // The band along the right edge stays the bar's own, for a press that drags the bar's width:
  // the tab control and the controls on it leave it free.
  plat::Rect client = client_rect();
  // The lower bound keeps the width from going negative in a bar narrower than the band.
  client.right = std::max(client.left, client.right - VDataBarLayout::kSplitterSize);
  ui::move_window(tab_, client);
  VDataBarLayout::Input input;
  input.client = client;
  plat::Rect tabs{};
  // The bottom of the first tab's rectangle tells where the row of tabs ends and the page area
  // begins.
  ui::send_message(tab_, ctl::tcm::kGetItemRect, 0, reinterpret_cast<ui::LParam>(&tabs));
  input.tab_row_bottom = tabs.bottom;
  input.value_box_height = kBoxHeight;
  input.expression_box_height = kBoxHeight;
  input.ratio = ratio_;
  input.has_tree = GetCurrentTree() != nullptr;
  const VDataBarLayout::Result layout = VDataBarLayout::Compute(input);
  // These three values are kept for the mouse: the cursor and press tests and the ratio computed
  // after a drag must use the layout that is on screen.
  tab_row_bottom_ = tabs.bottom;
  split_ = layout.split;
  split_band_ = layout.tree;
  ui::move_window(expression_box_, layout.expression_box);
  ui::move_window(value_box_, layout.value_box);
  // Hidden trees are moved too, so a page already has its place when it comes to the front.
  for (const auto& page : pages_.GetPages()) {
    VDataTreeCtrl* tree = TreeOf(page.get());
    if (tree != nullptr && tree->has_window()) ui::move_window(tree->handle(), layout.tree);
  }
  if (list_ && list_->has_window()) ui::move_window(list_->handle(), layout.list);
}

ui::LResult VTreeDialogbar::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  switch (message) {
    case ui::msg::kSize: {
      // The base class handles the new size first, and the controls are then fitted to the result.
      const ui::LResult result = DialogBar::window_proc(message, wparam, lparam);
      RecalcLayout();
      return result;
    }
    case ui::msg::kNotify:
      return OnNotify(lparam);
    case ui::msg::kContextMenu: {
      // The halves are signed because screen coordinates are negative on a monitor left of or
      // above the primary one.
      const plat::Point screen{static_cast<int16_t>(lparam & 0xFFFF),
                               static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      ShowContextMenu(static_cast<plat::Handle>(wparam), screen);
      return 0;
    }
    case ui::msg::kDestroyClipboard:
      return 0;
    case ui::msg::kDestroy:
      // The columns still exist: their widths are kept for the next run.
      StoreColumnWidths();
      break;
    case ui::msg::kSetCursor: {
      const plat::Point at = ui::screen_to_client(handle(), ui::cursor_pos());
      // Returning 1 ends the cursor handling, so the default does not put the arrow back. The edge
      // is tested before the split, in the same order as in OnSplitterMouse, so cursor and press
      // agree where the two meet.
      if (splitter_ == 1 || VDataBarLayout::IsOnEdge(client_rect(), at)) {
        ui::set_cursor(ui::load_system_cursor(ui::idc::kSizeWE));
        return 1;
      }
      VDataBarLayout::Result layout;
      layout.split = split_;
      layout.tree = split_band_;
      if (splitter_ == 2 ||
          (GetCurrentTree() != nullptr && VDataBarLayout::IsOnSplit(layout, at))) {
        ui::set_cursor(ui::load_system_cursor(ui::idc::kSizeNS));
        return 1;
      }
      break;
    }
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonUp:
      if (OnSplitterMouse(message, lparam)) return 0;
      break;
    case ui::msg::kCommand: {
      const uint32_t id = ui::low_word(wparam);
      const uint32_t code = ui::high_word(wparam);
      // A nonzero lparam is the window of the control that sent the command; menu and accelerator
      // commands carry zero and go to ExecuteCommand below.
      if (lparam != 0 && (id == kExpressionBoxId || id == kValueBoxId)) {
        // Leaving the expression box is what commits its text; entering either box shows the
        // values of the current selection afresh.
        if (code == ctl::en::kKillFocus && id == kExpressionBoxId) CommitExpression();
        if (code == ctl::en::kSetFocus) ShowSelectionValues();
        return 0;
      }
      if (lparam == 0 && ExecuteCommand(id)) return 0;
      break;
    }
    default:
      break;
  }
  return DialogBar::window_proc(message, wparam, lparam);
}

plat::Size VTreeDialogbar::calc_fixed_layout(bool horizontal) const {
  plat::Size size = DialogBar::calc_fixed_layout(horizontal);
  // Zero means the width has not been dragged yet, and the base class's width then applies.
  if (width_ > 0) size.cx = width_;
  return size;
}

// A press on the edge or the split only records the start and captures the mouse; the new width or
// ratio is worked out once, on release. False means the message was not for a splitter and goes on
// to the base class.
bool VTreeDialogbar::OnSplitterMouse(uint32_t message, ui::LParam lparam) {
  const plat::Point at{ui::x_of(lparam), ui::y_of(lparam)};
  const plat::Rect client = client_rect();
  if (message == ui::msg::kLButtonDown) {
    VDataBarLayout::Result layout;
    layout.split = split_;
    layout.tree = split_band_;
    if (VDataBarLayout::IsOnEdge(client, at)) {
      splitter_ = 1;
    } else if (GetCurrentTree() != nullptr && VDataBarLayout::IsOnSplit(layout, at)) {
      splitter_ = 2;
    } else {
      return false;
    }
    splitter_press_ = at;
    ui::set_capture(handle());
    return true;
  }
  // A release without a splitter press before it is not consumed.
  if (splitter_ == 0) return false;
  const int which = splitter_;
  // The drag is marked as over before the capture is released and the layout runs, so messages
  // those cause do not see it still going on.
  splitter_ = 0;
  if (ui::capture_window() == handle()) ui::release_capture();
  if (which == 1) {
    const int32_t frame_width = frame() != nullptr && frame()->has_window()
                                    ? frame()->client_rect().width()
                                    : client.width();
    // The drag distance is release minus press: pressed at x = 200 and released at 260, the bar is
    // asked to grow by 60. The result is not let below kMinBarWidth and is stored for
    // calc_fixed_layout.
    width_ = std::max(
        VDataBarLayout::kMinBarWidth,
        VDataBarLayout::WidthFromDrag(client.width(), at.x - splitter_press_.x, frame_width));
    if (frame() != nullptr && frame()->has_window()) frame()->recalc_layout();
  } else {
    ratio_ = VDataBarLayout::RatioFromDrag(ratio_, at.y, splitter_press_.y, split_, tab_row_bottom_,
                                           client.bottom);
    RecalcLayout();
  }
  return true;
}

// Runs while the members are still whole: cells and observations go first, then the pages with
// their trees, then the list, and the base class last. The cleared tab handle makes later calls to
// AddTab, SetCurrentTab and RecalcLayout do nothing.
void VTreeDialogbar::on_window_destroyed() {
  cells_.Clear();
  if (observing_) {
    ObserveClock(nullptr);
    if (tracker_ != nullptr) StopObserving(tracker_);
    observing_ = false;
  }
  pages_.DestroyAll();
  list_.reset();
  tab_ = value_box_ = expression_box_ = plat::kNullHandle;
  DialogBar::on_window_destroyed();
}

ui::LResult VTreeDialogbar::OnNotify(ui::LParam lparam) {
  const auto* header = reinterpret_cast<const ctl::NotifyHeader*>(lparam);
  if (header == nullptr) return 0;
  const uintptr_t id = header->id_from;
  if (id == kTabControlId && header->code == ctl::tcn::kSelChange) {
    OnTabClicked();
    return 0;
  }
  if (id >= kFirstTreeId && id <= kLastTreeId) {
    VDataTreeCtrl* tree = GetCurrentTree();
    // Notifications from trees not in front are dropped, for example when UpdateSource selects a
    // folder on a hidden page, so they cannot refill the list on behalf of another page.
    if (tree == nullptr || header->from != tree->handle()) return 0;
    switch (header->code) {
      case ctl::tvn::kSelChanged:
        OnTreeSelectionChanged();
        return 0;
      case ctl::nm::kDblClk:
        // A nonzero result tells the tree to skip its own double-click action, which would open or
        // close the branch.
        return OnDoubleClick(header->from) ? 1 : 0;
      case ctl::nm::kRClick: {
        // A right click acts on the item under the mouse.
        const auto target = static_cast<VDataTreeCtrl::Item>(
            ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kDropHilite, 0));
        // Zero when the click hit no item; the selection then stays.
        if (target != 0) {
          ui::send_message(tree->handle(), ctl::tvm::kSelectItem, ctl::tvgn::kCaret,
                           static_cast<ui::LParam>(target));
        }
        return 0;
      }
      default:
        return 0;
    }
  }
  if (id == kValueListId && list_ && header->from == list_->handle()) {
    switch (header->code) {
      case ctl::lvn::kItemChanged:
        ShowSelectionValues();
        return 0;
      case ctl::lvn::kColumnClick: {
        if (list_shows_links_) return 0;
        const auto* notify = reinterpret_cast<const ctl::ListNotify*>(lparam);
        // The column clicked and the current filter together give the new filter, so it has to be
        // stored before the list is filled again.
        context_filter_ = cells_.ToggledFilter(context_filter_, notify->sub_item);
        FillValueList(nullptr);
        return 0;
      }
      case ctl::nm::kDblClk:
        return OnDoubleClick(header->from) ? 1 : 0;
      default:
        return 0;
    }
  }
  return 0;
}

void VTreeDialogbar::OnTabClicked() {
  // The notification comes after the control has switched, so this reads the tab just clicked.
  const auto tab = static_cast<int32_t>(ui::send_message(tab_, ctl::tcm::kGetCurSel, 0, 0));
  pages_.OnTabClicked(tab, VReportServices::Get().GetActiveReport());
}

// Refills the list for the new folder and tells the active report which trial it lies in.
void VTreeDialogbar::OnTreeSelectionChanged() {
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  // Cleared first, so a folder outside any trial, or no folder at all, leaves the report without a
  // selected trial.
  if (report != nullptr) report->SetSelectedTrial(nullptr);
  // The filter was chosen for the previous folder's values and must be reset before the list is
  // filled.
  context_filter_ = -1;
  VTreeNode* folder = SelectedFolder();
  FillValueList(folder);
  if (folder == nullptr || report == nullptr) return;
  if (VTreeNode* trial = folder->FindAncestorOfType(1)) {
    // The tree in front may show another source than the active report, and a trial of that source
    // must not become the report's selection.
    if (trial->GetDataSource() == report) report->SetSelectedTrial(trial);
  }
}
