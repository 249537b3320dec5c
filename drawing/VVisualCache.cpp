/*
 * Keeps an ordered list of child visuals and passes properties, commands, hit tests, layout,
 * drawing and records through to them; as the grid cache it also arranges its graph panes as a
 * page with a title and a key. Each list entry holds a reference, taken in Adopt and given back in
 * Drop or the destructor. Children are painted from first to last and hit-tested from last to
 * first, so the topmost one answers. Walks in which a child may leave the tree use a copy of the
 * list with references of its own. Layout sets the page flag and the key and title rectangles that
 * menus and mouse handling consult, and a later Draw clears them.
 */
#include "drawing/VVisualCache.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/StockObjects.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/DrawingStrings.h"
#include "resources/strings/FoundationStrings.h"

namespace {

using drawing::StartsWith;

// Property codes the caches answer or pass on.
constexpr int32_t kPropertyTitleColour = 47;
// ExpandPlaceholder asks for this property to learn the label of the cycle shown.
constexpr int32_t kPropertyCycleLabel = 79;

// Commands of the thumbnail page.
constexpr uint32_t kCommandThumbnailLayout = 33172;
constexpr uint32_t kCommandPageTitle = 33238;
constexpr uint32_t kCommandKey = 33239;
// The graph context menus, whose pop-up at this position holds the page's label commands.
constexpr uint32_t kContextMenuId = 141;
// Positions count from 0, so this is the eighth entry of the menu resource; moving entries there
// means changing this number.
constexpr int kLabelsPosition = 7;

// An "AxesCache" written before graph-trace rulers existed stores them as plain rulers.
const char* const kRulerCode = "RUL";
const char* const kGraphTraceRulerCode = "GRL";

std::string LoadString(uint32_t id) { return plat::res::load_string(id); }

}  // namespace

// One context's box in the key. LayoutPage measures the entries and collects them by row, and
// DrawKeyRow draws a row only once it is complete, since centring needs the width of the whole
// row.
struct VVisualCache::KeyEntry {
  std::string text;
  plat::Size extent;
  plat::gfx::Pen pen;
  bool filled = false;
};

// One set of settings is shared by all caches, so reading a grid cache's record changes the
// spacing for every other one as well.
VVisualCache::ThumbnailSettings& VVisualCache::GetThumbnailSettings() {
  static ThumbnailSettings settings;
  return settings;
}

// The presentation mode is looked up at each call, but callers store the result, so a later change
// of preferences does not reach values already copied.
int32_t VVisualCache::LabelSize() {
  const VPreferences& prefs = VPreferences::Instance();
  return prefs.presentation_mode ? prefs.graph_label_size_presentation : prefs.graph_label_size;
}

uint32_t VVisualCache::LabelColour() {
  const VPreferences& prefs = VPreferences::Instance();
  return prefs.presentation_mode ? prefs.label_colour_presentation : prefs.label_colour;
}

// The stored font sizes are 50 times the preference, so a label size of 10 becomes 500. Load uses
// the same factor for records without font sizes.
VVisualCache::VVisualCache()
    : key_font_size_(LabelSize() * 50),
      key_colour_(LabelColour()),
      title_font_size_(LabelSize() * 50),
      title_colour_(LabelColour()) {
  SetStretch(1, 1);
}

VVisualCache::VVisualCache(std::string name) : VVisualCache() { SetName(std::move(name)); }

VVisualCache::~VVisualCache() {
  // The list is emptied before any child is released, so a call that comes back to this cache
  // meanwhile finds no half-destroyed children. A child that has another parent by now keeps it.
  std::vector<VVisual*> children;
  children.swap(children_);
  for (VVisual* child : children) {
    if (child->GetParentVisual() == this) child->SetParentVisual(nullptr);
    child->Release();
  }
}

const std::string& VVisualCache::GetClassCode() const {
  static const std::string code = "CAC";
  return code;
}

// ---------------------------------------------------------------- children

void VVisualCache::Adopt(std::vector<VVisual*>::iterator before, VVisual* visual) {
  // The order matters: when OnAttached runs, the visual is already in the list, referenced and
  // linked to its parent. The insertion can move the list's storage, so iterators from before the
  // call must not be used afterwards.
  children_.insert(before, visual);
  visual->AddRef();
  visual->SetParentVisual(this);
  visual->OnAttached();
}

void VVisualCache::Drop(std::vector<VVisual*>::iterator at) {
  // The pointer is read before its entry is erased, and the release comes last because it may
  // destroy the child. Later children move up by one, so a loop that calls this must not advance
  // its index.
  VVisual* child = *at;
  children_.erase(at);
  if (child->GetParentVisual() == this) child->SetParentVisual(nullptr);
  child->Release();
}

// The cache takes its own reference; a caller that created the visual still has to release the one
// it holds, as AppendEmptyGraphPane does.
int32_t VVisualCache::AddChild(VVisual* visual) {
  if (!visual) return 0;
  Adopt(children_.end(), visual);
  Invalidate(kStateChildChanged);
  GetRoot()->Update(23, nullptr);
  return 1;
}

// The order decides both what is painted on top and which cell a graph pane gets, hence the layout
// state. Positions out of range, or twice the same, are ignored.
void VVisualCache::SwapChildren(int32_t a, int32_t b) {
  const int32_t count = GetChildCount();
  if (a < 0 || b < 0 || a >= count || b >= count || a == b) return;
  std::swap(children_[static_cast<size_t>(a)], children_[static_cast<size_t>(b)]);
  Invalidate(kStateLayout);
}

// Unlike AddChild this asks only for the cursors to be redrawn and does not notify the root, so
// the costlier content beneath is not painted again.
int32_t VVisualCache::AddCursor(VVisual* visual) {
  if (!visual) return 0;
  Adopt(children_.end(), visual);
  Invalidate(kStateCursors);
  return 1;
}

// Looks in this cache first and then down through the child caches, stopping at the first that
// removed the visual. The removal may destroy it, so a caller that needs it afterwards must hold a
// reference.
int32_t VVisualCache::RemoveChild(VVisual* visual) {
  auto it = std::find(children_.begin(), children_.end(), visual);
  if (it != children_.end()) {
    Drop(it);
    Invalidate(kStateLayout);
    return 1;
  }
  int32_t result = 0;
  for (VVisual* child : children_) {
    auto* cache = dynamic_cast<VVisualCache*>(child);
    // A nested removal alters only the nested cache's list, so the walk over this list stays
    // valid.
    if (cache && (result = cache->RemoveChild(visual)) != 0) break;
  }
  GetRoot()->Update(23, nullptr);
  return result;
}

int32_t VVisualCache::IndexOfChild(const VVisual* child) const {
  auto it = std::find(children_.begin(), children_.end(), child);
  return it == children_.end() ? -1 : static_cast<int32_t>(it - children_.begin());
}

VVisual* VVisualCache::ChildAt(int32_t position) const {
  if (position < 0 || position >= GetChildCount()) return nullptr;
  return children_[static_cast<size_t>(position)];
}

// ---------------------------------------------------------------- searches and selection

void VVisualCache::DeselectAll() {
  for (VVisual* child : children_) child->DeselectAll();
}

// Depth first, with the cache itself before its children: a selected cache hides any selection
// beneath it.
VVisual* VVisualCache::FindSelected() {
  if (GetSelected()) return this;
  for (VVisual* child : children_) {
    if (VVisual* found = child->FindSelected()) return found;
  }
  return nullptr;
}

VVisual* VVisualCache::FindByName(const std::string* name) {
  if (!name) return nullptr;
  if (GetName() == *name) return this;
  for (VVisual* child : children_) {
    if (VVisual* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

VVisual* VVisualCache::FindByIndex(const uint16_t* index) {
  if (!index) return nullptr;
  if (GetIndex() == *index) return this;
  for (VVisual* child : children_) {
    if (VVisual* found = child->FindByIndex(index)) return found;
  }
  return nullptr;
}

// The cache takes its index before its children, and all share one counter, so the numbers follow
// the tree from the top down.
void VVisualCache::AssignIndices(uint16_t* counter) {
  VVisual::AssignIndices(counter);
  for (VVisual* child : children_) child->AssignIndices(counter);
}

VVisual* VVisualCache::HitTest(int32_t x, int32_t y) {
  // Backwards, because the child painted last lies on top and should be the one that is hit.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (VVisual* hit = (*it)->HitTest(x, y)) return hit;
  }
  return nullptr;
}

VVisual* VVisualCache::HitTestFocus(int32_t x, int32_t y) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (VVisual* hit = (*it)->HitTestFocus(x, y)) return hit;
  }
  return nullptr;
}

VVisual* VVisualCache::HitTestPane(int32_t x, int32_t y) {
  if (IsGridCache()) {
    // The key and the title belong to the page itself, so they are tested before the panes. Both
    // rectangles are empty unless a page has been laid out.
    const plat::Point p{x, y};
    if ((key_flag_ && key_rect_.contains(p)) || title_rect_.contains(p)) return this;
  }
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (VVisual* hit = (*it)->HitTestPane(x, y)) return hit;
  }
  return nullptr;
}

// ---------------------------------------------------------------- properties and commands

int32_t VVisualCache::ApplyTraceStyle(const std::string& label, uint32_t& colour, int32_t& style,
                                      int32_t& asked) {
  // The first child that answers 0 ends the walk and passes the 0 up. The colour, style and asked
  // flag are references, so what one child writes is what the next one sees.
  for (VVisual* child : children_) {
    if (child->ApplyTraceStyle(label, colour, style, asked) == 0) return 0;
  }
  return 1;
}

void VVisualCache::CollectProperties(int32_t code, std::vector<std::string>& out) {
  for (VVisual* child : children_) child->CollectProperties(code, out);
}

void VVisualCache::SetProperty(int32_t code, const VType& value) {
  if (IsGridCache()) {
    if (code == kPropertyKeyShown) {
      key_flag_ = static_cast<uint8_t>(value.AsInt() != 0);
      return;
    }
    // Unlike the key flag above, the colour is also passed on to the children.
    if (code == kPropertyTitleColour) title_colour_ = static_cast<uint32_t>(value.AsInt());
  }
  // A property may take children out (a trace removed by its label, a graph that goes with its
  // last trace): the walk holds its own list and references, and skips a child that has left the
  // list meanwhile.
  const std::vector<VVisual*> children = children_;
  for (VVisual* child : children) child->AddRef();
  // Take children A, B and C, where A's handling removes B. B is then no longer found and is
  // skipped, while C, now at index 1 instead of 2, is still found by the search and gets the
  // property.
  for (size_t i = 0; i < children.size(); ++i) {
    VVisual* child = children[i];
    // Found at once in its place while nothing left the list.
    const bool here = (i < children_.size() && children_[i] == child) ||
                      std::find(children_.begin(), children_.end(), child) != children_.end();
    if (here) child->SetProperty(code, value);
  }
  for (VVisual* child : children) child->Release();
}

int32_t VVisualCache::GetProperty(int32_t code, VType& value) {
  if (IsGridCache() && code == kPropertyKeyShown) {
    value.AssignInteger(VInteger(key_flag_, nullptr));
    return 1;
  }
  // The first child that answers 1 settles the value; children after it are not asked.
  for (VVisual* child : children_) {
    if (child->GetProperty(code, value) == 1) return 1;
  }
  return 0;
}

int32_t VVisualCache::OnCommand(uint32_t id, int32_t extra) {
  if (IsGridCache() &&
      (id == kCommandThumbnailLayout || id == kCommandPageTitle || id == kCommandKey)) {
    if (id == kCommandThumbnailLayout)
      ThumbnailLayoutDialog();
    else
      KeyTitleDialog(id == kCommandPageTitle);
    return 1;
  }
  // A command may take children out (Remove, Cut, a trace that goes with its labels): the walk
  // holds its own list and references, and skips a child that has left meanwhile.
  const std::vector<VVisual*> children = children_;
  for (VVisual* child : children) child->AddRef();
  int32_t handled = 0;
  for (VVisual* child : children) {
    // The parent link is enough to tell whether a child is still here, because Drop clears it. One
    // child handling the command does not stop the others from getting it too.
    if (child->GetParentVisual() == this && child->OnCommand(id, extra)) handled = 1;
  }
  for (VVisual* child : children) child->Release();
  return handled;
}

int32_t VVisualCache::IsCommandEnabled(uint32_t id) {
  for (VVisual* child : children_) {
    if (child->IsCommandEnabled(id)) return 1;
  }
  return 0;
}

uint32_t VVisualCache::OnMouse(int32_t action, uint32_t, int32_t x, int32_t y) {
  if (action != kMouseLeftDoubleClick) return 0;
  const plat::Point p{x, y};
  // The key is tested before the title. A point outside both answers 0, which leaves the
  // double-click to others.
  if (key_flag_ && key_rect_.contains(p)) {
    KeyTitleDialog(false);
  } else if (title_rect_.contains(p)) {
    KeyTitleDialog(true);
  } else {
    return 0;
  }
  Invalidate(kStateContent);
  return 1;
}

void VVisualCache::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  for (VVisual* child : children_) child->AddContextMenuItems(menu, x, y);
  if (!IsGridCache()) return;
  namespace mf = plat::menu;
  menu_point_ = {x, y};
  if (laid_out_page_) {
    const std::string text = LoadString(resources::ids::kCommandThumbnailLayout);
    // The text can hold two parts divided by a line break, and the menu shows the second:
    // "Hint\nLayout" gives "Layout". A text without a break is shown whole.
    const size_t line_break = text.find('\n');
    menu.append(mf::kString, kCommandThumbnailLayout,
                line_break == std::string::npos ? text : text.substr(line_break + 1));
  }
  // The "Labels" pop-up of the graph context menus, once per menu.
  std::unique_ptr<mf::Menu> context = mf::Menu::load(kContextMenuId);
  mf::Menu* labels = context ? context->sub_menu(kLabelsPosition) : nullptr;
  if (!labels) return;
  const std::string labels_text = context->text(kLabelsPosition, mf::kByPosition).value_or("");
  // The caption is the mark that the pop-up is already there, so several grid caches filling one
  // menu add it once.
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.text(static_cast<uint32_t>(i), mf::kByPosition) == labels_text) return;
  }
  // A copy is needed because the loaded menu owns its sub-menu and goes at the end of this method,
  // while the pop-up lives on in the caller's menu.
  std::unique_ptr<mf::Menu> popup = labels->clone();
  if (!laid_out_page_) {
    // Title and key exist only on a laid-out page, so their commands are greyed after an ordinary
    // Draw.
    popup->enable(kCommandPageTitle, mf::kByCommand | mf::kGrayed);
    popup->enable(kCommandKey, mf::kByCommand | mf::kGrayed);
  }
  menu.append_popup(mf::kPopup, std::move(popup), labels_text);
  menu.append(mf::kSeparator);
}

void VVisualCache::CollectRanges(int32_t code, std::vector<VRange>& list) {
  for (VVisual* child : children_) {
    if (auto* area = dynamic_cast<VVisualArea*>(child)) area->CollectRanges(code, list);
  }
}

void VVisualCache::ResolveAttachments() {
  for (VVisual* child : children_) child->ResolveAttachments();
  VVisualArea::ResolveAttachments();
}

void VVisualCache::PurgeOrphans() {
  for (size_t i = 0; i < children_.size();) {
    VVisual* child = children_[i];
    // The child purges its own children before it is asked, so its answer reflects what it has
    // lost. After a Drop the index stays, because the next child has moved into this place.
    child->PurgeOrphans();
    if (child->IsOrphan()) {
      Drop(children_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

// ---------------------------------------------------------------- layout and drawing

void VVisualCache::Measure(plat::gfx::DeviceContext& dc) {
  for (VVisual* child : children_) {
    if (auto* area = dynamic_cast<VVisualArea*>(child)) area->Measure(dc);
  }
}

void VVisualCache::ClearLayoutFlag() {
  VVisualArea::ClearLayoutFlag();
  for (VVisual* child : children_) {
    if (auto* area = dynamic_cast<VVisualArea*>(child)) area->ClearLayoutFlag();
  }
}

void VVisualCache::UpdateRect(const plat::Rect& rect, int32_t parent_state) {
  // The cache's own rectangle and state are settled first, since the children are given these
  // results and not the arguments.
  VVisualArea::UpdateRect(rect, parent_state);
  for (VVisual* child : children_) {
    if (auto* area = dynamic_cast<VVisualArea*>(child)) area->UpdateRect(GetRect(), GetState());
  }
}

void VVisualCache::ApplyBounds(const plat::Rect& bounds) {
  const plat::Rect& m = GetInsets();
  // Every child gets the same inner rectangle, so children lie over one another and do not share
  // the space out. Bounds from 0 to 100 with insets of 5 give 5 to 95.
  const plat::Rect inner{bounds.left + m.left, bounds.top + m.top, bounds.right - m.right,
                         bounds.bottom - m.bottom};
  VVisualArea::ApplyBounds(inner);
  for (VVisual* child : children_) {
    if (auto* area = dynamic_cast<VVisualArea*>(child)) area->ApplyBounds(inner);
  }
}

plat::Rect VVisualCache::Erase(plat::gfx::DeviceContext& dc) {
  // A cache that has not moved has nothing of its own to erase; its children are still visited by
  // GetDirtyRect.
  if (GetState() != kStateMoved) return {};
  return VVisualArea::Erase(dc);
}

plat::Rect VVisualCache::GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  // A cache in layout state redraws all of itself; what its siblings found so far stays in.
  if (GetState() == kStateLayout) return rect.united(GetRect());
  plat::Rect dirty = VVisualArea::GetDirtyRect(dc, rect);
  // Erasing may take a child out of the tree (a deleted label or marker goes at its erase): the
  // walk holds its own list and references.
  const std::vector<VVisual*> children(children_.rbegin(), children_.rend());
  for (VVisual* child : children) child->AddRef();
  // The walk goes from the last drawn to the first because markers restore the pixels they
  // covered. If B was drawn over A, B's saved patch contains A; erasing A first would bring it
  // back with B's patch. Each child receives the rectangle gathered so far and adds to it.
  for (VVisual* child : children) {
    if (auto* area = dynamic_cast<VVisualArea*>(child)) dirty = area->GetDirtyRect(dc, dirty);
  }
  for (VVisual* child : children) child->Release();
  return dirty;
}

plat::Rect VVisualCache::Draw(plat::gfx::DeviceContext& dc) {
  const int32_t state = GetState();
  if (state == kStateClean) return {};
  // An ordinary drawing is not a page, so the page flag and the clickable key and title areas of
  // an earlier Layout no longer apply.
  laid_out_page_ = 0;
  key_rect_ = {};
  title_rect_ = {};
  const plat::gfx::Region clip(dc.to_device(GetRect()));
  dc.select_clip_region(&clip);
  plat::Rect drawn;
  for (size_t i = 0; i < children_.size(); ++i) {
    VVisual* child = children_[i];
    const bool is_cache = dynamic_cast<VVisualCache*>(child) != nullptr;
    const bool is_cursor = dynamic_cast<VVisualCursor*>(child) != nullptr;
    // In the cursor state everything but cursors is passed over. In the real-time state nested
    // caches are entered as well, since real-time traces may lie inside them.
    if (state == kStateCursors && !is_cursor) continue;
    if (state == kStateRealTime && !is_cache && !is_cursor &&
        !dynamic_cast<VVisualRTTrace*>(child)) {
      continue;
    }
    drawn = drawn.united(child->Paint(dc, GetRect()));
    // A child cache selects its own clip region while it draws; without this its later siblings
    // would be clipped to that child's rectangle.
    if (is_cache) dc.select_clip_region(&clip);
  }
  return drawn;
}

// With an extent the call only asks for the size needed; without one it draws. Children of a cache
// that is not the grid each get the whole page.
void VVisualCache::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page,
                          plat::Rect* extent) {
  laid_out_page_ = 1;
  SetLastDrawn({});
  key_rect_ = {};
  title_rect_ = {};
  if (IsGridCache()) {
    LayoutPage(dc, page, extent);
  } else {
    for (size_t i = 0; i < children_.size(); ++i) {
      if (auto* area = dynamic_cast<VVisualArea*>(children_[i])) area->Layout(dc, page, extent);
    }
  }
  // The children have just been laid out, so the next Draw returns at once unless something
  // invalidates the cache first.
  SetState(kStateClean);
}

// ---------------------------------------------------------------- the thumbnail page

int32_t VVisualCache::CountGraphPanes() const {
  return static_cast<int32_t>(std::count_if(children_.begin(), children_.end(), [](VVisual* v) {
    return dynamic_cast<VVisualGraphCache*>(v) != nullptr;
  }));
}

bool VVisualCache::RemoveEmptyGraphPanes() {
  bool removed = false;
  for (size_t i = 0; i < children_.size();) {
    auto* pane = dynamic_cast<VVisualGraphCache*>(children_[i]);
    if (pane && pane->GetChildCount() == 0) {
      // The list shrinks under the loop, so the index advances only past panes that stay.
      RemoveChild(pane);
      removed = true;
      continue;
    }
    ++i;
  }
  return removed;
}

void VVisualCache::AppendEmptyGraphPane() {
  VVisualGraphCache* pane = new VVisualGraphCache;
  AddChild(pane);
  // Gives up the creator's reference; the one AddChild took keeps the pane.
  pane->Release();
}

// Splits a rectangle into n cells in about the square root of n bands. The cells come band by
// band, in the order in which the panes take them.
std::vector<plat::Rect> VVisualCache::SplitGrid(const plat::Rect& rect, int32_t n) {
  if (n <= 1) return {rect};
  // Rounded to the nearest whole number: 7 panes have a root of 2.65 and give 3 bands of 2.33
  // cells on average.
  const int32_t bands = static_cast<int32_t>(std::sqrt(static_cast<double>(n)) + 0.5);
  const double per_band = static_cast<double>(n) / bands;
  // Bands across the longer side: vertical strips of a tall rectangle, horizontal ones of a
  // wide one.
  const bool vertical_strips = rect.height() >= rect.width();
  const int32_t divided = vertical_strips ? rect.width() : rect.height();
  std::vector<plat::Rect> cells;
  cells.reserve(static_cast<size_t>(n));
  int32_t placed = 0;
  for (int32_t i = 0; i < bands; ++i) {
    // Each edge is computed from the full length, so neighbouring bands share it and rounding
    // leaves no gap: 200 pixels in 3 bands give edges at 0, 66, 133 and 200.
    const int32_t from = i * divided / bands;
    const int32_t to = (i + 1) * divided / bands;
    const plat::Rect band =
        vertical_strips ? plat::Rect{rect.left + from, rect.top, rect.left + to, rect.bottom}
                        : plat::Rect{rect.left, rect.top + from, rect.right, rect.top + to};
    // The running total is rounded, not each band, so the counts add up to n: for 7 cells in 3
    // bands the totals are 2, 5 and 7, giving bands of 2, 3 and 2.
    const int32_t count = static_cast<int32_t>((i + 1) * per_band + 0.5) - placed;
    const bool stacked = band.height() >= band.width();
    const int32_t side = stacked ? band.height() : band.width();
    for (int32_t j = 0; j < count; ++j) {
      const int32_t a = j * side / count;
      const int32_t b = (j + 1) * side / count;
      cells.push_back(stacked ? plat::Rect{band.left, band.top + a, band.right, band.top + b}
                              : plat::Rect{band.left + a, band.top, band.left + b, band.bottom});
    }
    placed += std::max(count, 0);
  }
  return cells;
}

// With an extent, the page is the size wanted for one cell and the method computes the whole size
// without drawing or laying out panes. Steps 2 and 3 may add or remove empty panes in both cases,
// so even a size request can change the child list.
void VVisualCache::LayoutPage(plat::gfx::DeviceContext& dc, const plat::Rect& page,
                              plat::Rect* extent) {
  // 1. The graph panes.
  int32_t n = CountGraphPanes();
  if (n == 0) return;

  // 2. A fixed grid sheds empty panes when it is too small, and turns automatic when that is
  // not enough; a grid larger than the panes is filled with empty ones.
  if (columns_ > 0 && rows_ > 0) {
    // A 2 by 2 grid with 6 panes, 2 of them empty, sheds those and fits. With 5 filled panes it
    // cannot fit, so both members become 0 and the grid stays automatic from then on, also in a
    // saved record.
    if (columns_ * rows_ < n) {
      RemoveEmptyGraphPanes();
      n = CountGraphPanes();
      if (columns_ * rows_ < n) columns_ = rows_ = 0;
    }
    if (columns_ > 0 && rows_ > 0) {
      while (n < columns_ * rows_) {
        AppendEmptyGraphPane();
        ++n;
      }
    }
  }

  // 3. The automatic grid: empty panes go first, then empty panes are added until the count
  // divides by both sides of the most square grid.
  if (columns_ < 1 || rows_ < 1) {
    for (bool first = true;; first = false) {
      // Removing the empty panes may leave none at all, and a count of 0 would make the divisions
      // below fail.
      if (n == 0) return;
      const double root = std::sqrt(static_cast<double>(n));
      int32_t f = static_cast<int32_t>(std::floor(root));
      // A side of 1 divides every count, so 3 panes would pass as a single row. Raised to 2, the
      // side no longer divides 3 and a fourth pane is added for a 2 by 2 grid.
      if (f == 1) f = static_cast<int32_t>(std::ceil(root));
      const int32_t g = n == f * f ? f : static_cast<int32_t>(std::ceil(root));
      // With 5 filled panes the sides are 2 and 3 and 5 fits neither. The first round finds no
      // empty pane to remove, the second adds one, and 6 divides by both.
      if (n % f == 0 && n % g == 0) break;
      if (first) {
        RemoveEmptyGraphPanes();
      } else {
        AppendEmptyGraphPane();
      }
      n = CountGraphPanes();
    }
  }

  plat::Rect work = page;
  const int32_t saved = dc.save();
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);

  // 4. The page title, from the root's name.
  int32_t title_height = 0;
  if (!GetRoot()->GetName().empty()) {
    const std::string title = FormatTitle();
    dc.select_font(CreateAreaFont(dc, title_font_size_, false,
                                  title_font_name_.empty() ? "Arial" : title_font_name_));
    dc.set_text_color(title_colour_);
    const plat::Size size = dc.text_extent(title);
    // A size request measures the title but does not draw it. In both cases the work area loses
    // the title's height, so panes and key start below it.
    if (!extent) dc.text_out({(work.left + work.right) / 2 - size.cx / 2, work.top}, title);
    title_height = size.cy;
    title_rect_ = {work.left, work.top, work.right, work.top + size.cy};
    work.top += size.cy;
  }

  // 5. The room the panes' frames need.
  std::vector<VVisualGraphCache*> panes;
  for (VVisual* child : children_) {
    if (auto* pane = dynamic_cast<VVisualGraphCache*>(child)) panes.push_back(pane);
  }
  plat::Size frame;
  for (VVisualGraphCache* pane : panes) pane->MeasureFrame(dc, frame);

  // 6. A size request: one cell of the given size per pane.
  int32_t columns = columns_;
  int32_t rows = rows_;
  if (extent) {
    // These are local copies, so a size request does not fix an automatic grid. For 6 panes it
    // takes 2 columns and 3 rows; with a page of 200 by 100, a frame of 10 by 8 and a title 20
    // high, the extent is 420 by 344.
    if (columns == 0 || rows == 0) {
      columns = std::max(1, static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(n)))));
      rows = n / columns;
    }
    *extent = {0, 0, columns * (page.width() + frame.cx),
               rows * (page.height() + frame.cy) + title_height};
    work.right = extent->right;
    work.bottom = extent->bottom;
  }

  // 7. The key of the event contexts shown.
  if (key_flag_) {
    // The defaults come in only when all three parts are empty, so a key in which just one part
    // was cleared keeps that choice. The parts hold placeholders, expanded anew for each context.
    if (key_first_.empty() && key_second_.empty() && key_brackets_.empty()) {
      key_first_ = LoadString(resources::ids::kPlaceholderContext);
      key_second_ = LoadString(resources::ids::kPlaceholderFileDescription);
      key_brackets_ = LoadString(resources::ids::kPlaceholderFilename);
    }
    // Only the bottom edge is final here; the top is set after the last row, once the height of
    // the key is known.
    key_rect_ = work;
    std::vector<std::string> names;
    for (VVisual* child : children_) child->CollectProperties(kPropertyContextsShown, names);
    if (key_font_name_.empty()) {
      dc.select_font(
          plat::gfx::stock_font(plat::gfx::stock::SystemFont).value_or(plat::gfx::Font{}));
    } else {
      dc.select_font(CreateAreaFont(dc, key_font_size_, false, key_font_name_));
    }
    dc.set_text_color(key_colour_);
    const int32_t bottom_before = work.bottom;
    work.bottom -= 5;
    VDataSource* source = VDataModelServices::Get().GetActiveDataSource();
    IVisualClock* clock = VDrawingServices::Get().GetActiveClock();
    const double now = clock ? clock->GetCurrentTime() : 0.0;
    const std::string average = LoadString(resources::ids::kContextAverage);
    std::vector<KeyEntry> row;
    int32_t row_width = 5;
    for (const std::string& name : names) {
      auto* context = source ? dynamic_cast<VEventContext*>(source->FindData(name)) : nullptr;
      if (!context || context->IsPlaceholder()) continue;
      KeyEntry entry;
      entry.text = FormatKeyEntry(context, context->FindAncestorOfType(1));
      entry.extent = dc.text_extent(entry.text);
      // The width starts with a margin of 5 and each entry adds its text plus 7. On a page 200
      // wide, texts of 90 and 80 bring it to 189; one of 60 would make 256, so the row is drawn
      // and a new one starts at 60 + 12 = 72, the margin included.
      if (row_width + entry.extent.cx + 7 > page.width()) {
        DrawKeyRow(dc, work, page, row, row_width, extent != nullptr);
        row_width = entry.extent.cx + 12;
      } else {
        row_width += entry.extent.cx + 7;
      }
      int32_t number = -1;
      // The number stays -1 when the context has no cycle at the current time, and the entry then
      // gets a white pen.
      context->GetCycleRangeAtTime(now, &number, 0);
      const uint32_t colour = number >= 0 ? context->GetCycleColour(number) : 0xFFFFFFu;
      // The display mode serves directly as the pen style, with anything above 4 treated as 4.
      const uint32_t style = std::min<uint32_t>(context->GetDisplayMode(), 4);
      entry.pen = plat::gfx::Pen{style, 1, colour};
      entry.filled = context->GetDisplayName() == average;
      row.push_back(std::move(entry));
    }
    // The loop draws a row only when the next entry does not fit, so the last row is still waiting
    // here.
    DrawKeyRow(dc, work, page, row, row_width, extent != nullptr);
    key_rect_.top = work.bottom;
    // The extent grows by exactly what the key took. With a text height of 15, one row takes 15 +
    // 2 + 5, and with the 5 pixels at the bottom the key needs 27.
    if (extent) extent->bottom += bottom_before - work.bottom;
  }
  dc.restore(saved);

  // 8. The cells.
  std::vector<plat::Rect> cells;
  if (columns > 0 && rows > 0) {
    // Sized for the larger of the two counts, so that each pane finds an entry and each grid
    // position can be written.
    cells.assign(static_cast<size_t>(std::max(n, columns * rows)), plat::Rect{});
    const double w = work.width();
    const double h = work.height();
    for (int32_t c = 0; c < columns; ++c) {
      for (int32_t r = 0; r < rows; ++r) {
        // Cells run down the columns: with 3 rows, index 4 is the second column, second row. Edges
        // are computed in floating point from the full width, so 100 pixels in 3 columns give 0,
        // 33, 66 and 100 without gaps.
        cells[static_cast<size_t>(r + c * rows)] = {
            work.left + static_cast<int32_t>(c * w / columns),
            work.top + static_cast<int32_t>(r * h / rows),
            work.left + static_cast<int32_t>((c + 1) * w / columns),
            work.top + static_cast<int32_t>((r + 1) * h / rows)};
      }
    }
  } else {
    cells = SplitGrid(work, n);
  }

  // 9. Each pane in its cell, reaching to the cell of the pane it spans to.
  if (extent) return;
  for (size_t i = 0; i < panes.size() && i < cells.size(); ++i) {
    plat::Rect cell = cells[i];
    // The union of two cells is the rectangle around both: with 2 rows, pane 0 spanning to index 3
    // covers the first two columns in full. A negative or too large index leaves the pane in its
    // own cell.
    const int32_t span = panes[i]->GetSpanIndex();
    if (span >= 0 && static_cast<size_t>(span) < cells.size()) cell = cell.united(cells[span]);
    panes[i]->Layout(dc, cell, nullptr);
  }
}

// Draws one centred row at the bottom of the work area and moves that bottom up, so each further
// row lies above the one before. When only measuring, nothing is drawn but the same room is taken,
// which keeps size request and drawing in step.
void VVisualCache::DrawKeyRow(plat::gfx::DeviceContext& dc, plat::Rect& work,
                              const plat::Rect& page, std::vector<KeyEntry>& row, int32_t row_width,
                              bool measure_only) {
  const int32_t text_height = dc.text_metrics().height;
  const int32_t h = text_height + 2;
  // The row width already counts the left margin of 5 and the gap after each entry, so the first
  // box starts 5 pixels into the centred row.
  int32_t x = page.left + (page.width() - row_width) / 2 + 5;
  for (const KeyEntry& entry : row) {
    if (!measure_only) {
      const plat::Rect box{x, work.bottom - h, x + entry.extent.cx + 2, work.bottom};
      if (entry.filled) {
        // On a black ground the colour is merged with OR, on others masked with AND; AND on black
        // would leave the fill invisible. The former drawing mode is put back for the outlined
        // boxes that may follow.
        const plat::gfx::Rop2 before =
            dc.set_rop2(dc.bk_color() == 0 ? plat::gfx::Rop2::MergePen : plat::gfx::Rop2::MaskPen);
        dc.select_pen(plat::gfx::Pen::null());
        dc.select_brush(plat::gfx::Brush::solid(entry.pen.color));
        // A rectangle drawn with a null pen comes out one pixel smaller on the right and bottom,
        // so it is enlarged to match the outlined boxes.
        dc.rectangle({box.left, box.top, box.right + 1, box.bottom + 1});
        dc.set_rop2(before);
      } else {
        dc.select_pen(entry.pen);
        dc.select_brush(plat::gfx::Brush::null());
        dc.rectangle(box);
      }
      dc.text_out({x + 1, work.bottom - h + 1}, entry.text);
    }
    x += entry.extent.cx + 7;
  }
  work.bottom -= h + 5;
  row.clear();
}

std::string VVisualCache::FormatTitle() {
  VVisual* root = GetRoot();
  // Works on copies, because expanding may rewrite the text when a data field is chosen. Writing
  // the name and the brackets back keeps that choice, so the user is not asked again at the next
  // layout.
  std::string name = root->GetName();
  const std::string title = ExpandPlaceholder(nullptr, nullptr, name);
  root->SetName(name);
  std::string brackets_text = title_brackets_;
  const std::string brackets = ExpandPlaceholder(nullptr, nullptr, brackets_text);
  title_brackets_ = brackets_text;
  return brackets.empty() ? title : title + " (" + brackets + ")";
}

// Joins the parts that are not empty: "Left", "Walk" and "T3" give "Left Walk (T3)", and without
// the second part "Left (T3)".
std::string VVisualCache::FormatKeyEntry(VEventContext* context, VTreeNode* trial) {
  const std::string first = ExpandPlaceholder(context, trial, key_first_);
  const std::string second = ExpandPlaceholder(context, trial, key_second_);
  const std::string brackets = ExpandPlaceholder(context, trial, key_brackets_);
  const std::string tail = brackets.empty() ? std::string() : " (" + brackets + ")";
  if (!first.empty() && !second.empty()) return first + " " + second + tail;
  if (!first.empty()) return first + tail;
  return second + tail;
}

// Replaces a text that begins with a known placeholder by the value it stands for and returns any
// other text unchanged. The text is also an output: the data-field branch may rewrite it, so
// callers must pass the stored string, or copy the result back.
std::string VVisualCache::ExpandPlaceholder(VEventContext* context, VTreeNode* trial,
                                            std::string& text) {
  if (StartsWith(text, LoadString(resources::ids::kPlaceholderContext))) {
    return context ? context->GetDisplayName() : std::string();
  }
  if (StartsWith(text, LoadString(resources::ids::kPlaceholderCycleNumber))) {
    if (!context) return {};
    const std::string context_name = context->GetDisplayName();
    // The answer starts as the context's name, so when no child supplies a label the rest below is
    // empty.
    VString answer(context_name);
    GetProperty(kPropertyCycleLabel, answer);
    const std::string label = answer.GetText();
    // Cuts the context's name off the front of the label: "Left 2" for the context "Left" leaves "
    // 2", which then stands between the two cycle texts, followed by the number of cycles.
    const std::string rest =
        label.size() > context_name.size() ? label.substr(context_name.size()) : std::string();
    return cycle_first_ + rest + cycle_middle_ + std::to_string(context->GetCycleCount());
  }
  if (StartsWith(text, LoadString(resources::ids::kPlaceholderFilename))) {
    return trial ? trial->GetDisplayName() : std::string();
  }
  if (StartsWith(text, LoadString(resources::ids::kPlaceholderFileDescription))) {
    return trial ? trial->GetDescriptionText() : std::string();
  }
  const std::string data_field = LoadString(resources::ids::kPlaceholderDataField);
  if (StartsWith(text, data_field)) {
    // The rest of the text names the field ("table/field"). The data-management control is
    // asked for the trial's value, which is kept with the node; without the control the value
    // kept is used.
    if (text.size() == data_field.size()) ChooseDataField(trial, text);
    const std::string reference = text.substr(data_field.size());
    if (reference.empty()) {
      // No field was chosen, so the text becomes the empty placeholder and later expansions return
      // nothing instead of asking again.
      text = LoadString(resources::ids::kPlaceholderEmpty);
      return {};
    }
    VTreeNode* node = trial;
    // Without a trial, as for the page title, the root of the active data source serves as the
    // node whose kept value is read.
    if (!node) {
      VDataSource* source = VDataModelServices::Get().GetActiveDataSource();
      node = source ? source->GetRoot() : nullptr;
    }
    // The search starts at 1 so that the table name has at least one character. "Subject/Height"
    // gives the table "Subject" and the field "Height"; without a slash the control is not asked
    // and the kept value is used.
    const size_t slash = reference.find('/', 1);
    IDataManagementControl* control = IDataManagementControl::Get();
    if (control && trial && slash != std::string::npos) {
      const std::optional<std::string> answer = control->GetDiscreteDataFromPath(
          trial->FindNodeFile(), reference.substr(0, slash), reference.substr(slash + 1));
      if (answer) {
        if (node) node->SetAttribute(reference, *answer);
        return *answer;
      }
    }
    return node ? node->GetAttribute(reference) : std::string();
  }
  if (StartsWith(text, LoadString(resources::ids::kPlaceholderEmpty))) return {};
  return text;
}

// ---------------------------------------------------------------- record

void VVisualCache::Save(VObjectStreamer& stream) {
  // Load reads these fields in exactly this order. A new field needs a higher version and a
  // matching branch there, with a default for older records.
  stream.WriteByte(kCacheRecordVersion);
  VVisualArea::Save(stream);
  const bool grid = IsGridCache();
  stream.WriteBool(grid);
  // The shared spacing settings are written by the grid cache alone; the flag before them tells
  // Load whether they follow.
  if (grid) {
    const ThumbnailSettings& settings = GetThumbnailSettings();
    stream.WriteUShort(settings.bottom_label_space);
    stream.WriteUShort(settings.side_label_space);
    stream.WriteUShort(settings.top_label_space);
    stream.WriteUShort(settings.side_margin);
    stream.WriteUShort(settings.top_margin);
  }
  stream.WriteLong(key_font_size_);
  stream.WriteString(key_font_name_);
  stream.WriteLong(title_font_size_);
  stream.WriteString(title_font_name_);
  stream.WriteString(key_first_);
  stream.WriteString(key_second_);
  stream.WriteString(key_brackets_);
  stream.WriteShort(columns_);
  stream.WriteShort(rows_);
  stream.WriteChar(static_cast<char>(key_flag_));
  stream.WriteString(cycle_first_);
  stream.WriteString(cycle_middle_);
  stream.WriteString(title_brackets_);
  stream.WriteULong(key_colour_);
  stream.WriteULong(title_colour_);
  stream.WriteLong(GetChildCount());
  for (VVisual* child : children_) {
    // The class code precedes each child's record, because Load needs it to match or create the
    // child before it can read the rest.
    stream.WriteString(child->GetClassCode());
    child->Save(stream);
  }
}

void VVisualCache::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // A record newer than this code is refused, as its layout cannot be known.
  if (version == 0 || version > kCacheRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  // The blocks follow the order of the fields in the record, not that of the versions, so they
  // must not be rearranged. An older record keeps the current shared settings here, while the
  // blocks below fall back to defaults.
  if (version >= 5) {
    int32_t grid = 0;
    stream.ReadBool(grid);
    if (grid) {
      ThumbnailSettings& settings = GetThumbnailSettings();
      stream.ReadUShort(settings.bottom_label_space);
      stream.ReadUShort(settings.side_label_space);
      stream.ReadUShort(settings.top_label_space);
      stream.ReadUShort(settings.side_margin);
      stream.ReadUShort(settings.top_margin);
    }
  }
  if (version >= 3) {
    stream.ReadLong(key_font_size_);
    stream.ReadString(key_font_name_);
    stream.ReadLong(title_font_size_);
    stream.ReadString(title_font_name_);
  } else {
    // Records before version 3 have no fonts, so the current preferences are taken in the same way
    // as in the constructor.
    key_font_size_ = title_font_size_ = LabelSize() * 50;
    key_font_name_.clear();
    title_font_name_.clear();
  }
  if (version >= 4) {
    stream.ReadString(key_first_);
    stream.ReadString(key_second_);
    stream.ReadString(key_brackets_);
  } else {
    key_first_.clear();
    key_second_.clear();
    key_brackets_.clear();
  }
  if (version >= 2) {
    char key = 0;
    stream.ReadShort(columns_);
    stream.ReadShort(rows_);
    stream.ReadChar(key);
    key_flag_ = static_cast<uint8_t>(key);
  } else {
    columns_ = rows_ = 0;
    key_flag_ = 0;
  }
  if (version >= 6) {
    stream.ReadString(cycle_first_);
    stream.ReadString(cycle_middle_);
  } else {
    cycle_first_.clear();
    cycle_middle_.clear();
  }
  if (version >= 7) {
    stream.ReadString(title_brackets_);
  } else {
    title_brackets_.clear();
  }
  if (version >= 8) {
    stream.ReadULong(key_colour_);
    stream.ReadULong(title_colour_);
  } else {
    // Before version 8 the colours were not stored; both take the current preference.
    key_colour_ = title_colour_ = LabelColour();
  }

  int32_t count = 0;
  stream.ReadLong(count);
  if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  const bool axes = GetName() == kAxesCacheName;
  bool rulers_converted = false;
  size_t next = 0;  // the next existing child to match
  for (int32_t i = 0; i < count; ++i) {
    std::string code;
    stream.ReadString(code);
    // An existing child of the same class is read in place, so pointers others hold to it stay
    // valid. With children A and B and a record of A and C, A is reused, B is dropped and a new C
    // takes its place.
    if (next < children_.size() && children_[next]->GetClassCode() == code) {
      children_[next++]->Load(stream);
      continue;
    }
    if (next < children_.size()) Drop(children_.begin() + static_cast<std::ptrdiff_t>(next));
    // An older "AxesCache" holds plain rulers where graph-trace rulers belong: the first ruler
    // (up to the first graph-trace ruler) is read as one.
    std::string made_code = code;
    if (axes && !rulers_converted) {
      if (code == kRulerCode) {
        made_code = kGraphTraceRulerCode;
        rulers_converted = true;
      } else if (code == kGraphTraceRulerCode) {
        rulers_converted = true;
      }
    }
    VVisual* visual = VVisualRegistry::Instance().CreateVisual(made_code);
    // A record's length is not stored, so a kind that cannot be made cannot be skipped.
    if (!visual) stream.Fail(resources::ids::kStreamUnknownFormat);
    // The visual is put into the tree before it reads its record, so its Load already has a
    // parent. The creator's reference is then given up, leaving the list's.
    Adopt(children_.begin() + static_cast<std::ptrdiff_t>(next), visual);
    visual->Release();
    ++next;
    visual->Load(stream);
  }
  while (children_.size() > next) Drop(children_.begin() + static_cast<std::ptrdiff_t>(next));
}

// ---------------------------------------------------------------- cursor cache

const std::string& VVisualCursorCache::GetClassCode() const {
  static const std::string code = "VCU";
  return code;
}

void VVisualCursorCache::Save(VObjectStreamer& stream) {
  // The version here is separate from that of the cache record nested inside, so the two can
  // change independently.
  stream.WriteByte(kCursorCacheRecordVersion);
  VVisualCache::Save(stream);
}

void VVisualCursorCache::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kCursorCacheRecordVersion) stream.FailUnknownVersion(version);
  VVisualCache::Load(stream);
}

plat::Rect VVisualCursorCache::Draw(plat::gfx::DeviceContext& dc) {
  // The base Draw returns at once for a clean cache. Raising the state makes it go through the
  // children on each pass, so the cursors are painted even when nothing was invalidated.
  if (GetState() == kStateClean) SetState(kStateChildChanged);
  return VVisualCache::Draw(dc);
}
