/*
 * Divides a rectangle among a row or column of panes, which may be splits themselves, so that a
 * layout is a tree in which a split owns its children. Extents are measured along the split's
 * axis, where the children share the space, and across it, where they all have the split's extent.
 * A child has both a size in pixels and a weight, its share of the extent: SetSize turns weights
 * into pixels, UpdateWeights pixels into weights. Layout then places the children from their
 * sizes, so it must follow a size change. Operations that return a rectangle report the changed
 * area, and an empty one means refusal or no change.
 */
#include "views/VSplitPane.h"

#include <algorithm>

#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace {

// What a division may leave uncovered of a minimum, against rounding.
constexpr double kWeightTolerance = 1e-9;
// Splits nested deeper than this in a record are no layout anyone made; a damaged file stops
// there with the format error rather than running out of stack.
constexpr int32_t kMaxRecordDepth = 64;
// How deep the split records being read are nested (user-interface thread only).
int32_t g_record_depth = 0;

// Counts one level for as long as it lives, so the depth also falls back when reading is left
// early or by an exception.
class RecordDepth {
 public:
  RecordDepth() { ++g_record_depth; }
  ~RecordDepth() { --g_record_depth; }
  RecordDepth(const RecordDepth&) = delete;
  RecordDepth& operator=(const RecordDepth&) = delete;
};

}  // namespace

VSplitPane::~VSplitPane() = default;

// Looks at direct children only; a pane deeper in the tree gives -1, as null does.
int32_t VSplitPane::IndexOf(const VSplitPaneBase* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int32_t>(i);
  }
  return -1;
}

void VSplitPane::SizeChild(VSplitPaneBase& child, int32_t along) {
  plat::Size size;
  SetAlong(size, along);
  SetCross(size, CrossExtent(GetWidth(), GetHeight()));
  child.SetSize(size.cx, size.cy);
}

// Appends without sizing or weighting anything, so SetSize and Layout have to follow. Null is
// refused.
bool VSplitPane::AddChild(Owned pane) {
  if (!pane) return false;
  pane->SetParent(this);
  children_.push_back(std::move(pane));
  return true;
}

// Minimums add up along the axis, and the largest counts across it: side by side, 100x50 and 80x70
// need 180x70. A split without children needs nothing.
std::pair<int32_t, int32_t> VSplitPane::GetMinSize() const {
  int32_t along = 0;
  int32_t cross = 0;
  for (const Owned& child : children_) {
    const auto [w, h] = child->GetMinSize();
    along += AlongExtent(w, h);
    cross = std::max(cross, CrossExtent(w, h));
  }
  plat::Size size;
  SetAlong(size, along);
  SetCross(size, cross);
  return {size.cx, size.cy};
}

// Sizes smaller than the minimum are raised to it. The weights then decide the division, except
// that a child short of its minimum takes weight from the others. Positions are not touched, so
// the caller has to call Layout.
bool VSplitPane::SetSize(int32_t width, int32_t height) {
  const auto [min_width, min_height] = GetMinSize();
  StoreSize(std::max(width, min_width), std::max(height, min_height));
  const size_t n = children_.size();
  if (n == 0) return true;

  const int32_t own_along = AlongExtent(GetWidth(), GetHeight());
  std::vector<double> weights(n);
  std::vector<double> minimums(n);
  bool collapsed = false;
  for (size_t i = 0; i < n; ++i) {
    weights[i] = children_[i]->GetWeight();
    // Minimums become fractions of the extent, to be comparable with weights: 300 of 400 pixels is
    // 0.75.
    minimums[i] = own_along == 0 ? 0.0 : static_cast<double>(MinAlongOf(*children_[i])) / own_along;
    if (AlongOf(*children_[i]) < 1) collapsed = true;
  }
  // A child without extent has no weight worth keeping: everybody starts again equal.
  if (collapsed) std::fill(weights.begin(), weights.end(), 1.0 / static_cast<double>(n));

  // Donors are asked in child order and keep their own minimum. With 400 pixels, weights 0.5 and
  // 0.5 and minimums 300 and 50, the first child lacks 0.25 and the second can spare 0.375, which
  // gives 0.75 and 0.25, or 300 and 100 pixels. A child just raised has nothing to spare, so later
  // rounds cannot undo it.
  for (size_t i = 0; i < n; ++i) {
    double shortfall = minimums[i] - weights[i];
    if (shortfall <= 0.0) continue;
    for (size_t j = 0; j < n && shortfall > 0.0; ++j) {
      if (j == i) continue;
      const double spare = weights[j] - minimums[j];
      if (spare <= 0.0) continue;
      const double given = std::min(spare, shortfall);
      weights[j] -= given;
      weights[i] += given;
      shortfall -= given;
    }
    // The split's own size is already stored at this point, but no child has been given a new size
    // or weight.
    if (shortfall > kWeightTolerance) return false;
  }

  // Edges from the running sum: the children fill the extent exactly.
  const int32_t cross = CrossExtent(GetWidth(), GetHeight());
  double sum = 0.0;
  int32_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    VSplitPaneBase& child = *children_[i];
    sum += own_along * weights[i];
    // Three equal weights over 100 pixels give the edges 33, 67 and 100, hence sizes of 33, 34 and
    // 33. Rounding each size separately would give 33 three times and lose a pixel.
    const auto edge = static_cast<int32_t>(sum + 0.5);
    plat::Size size;
    SetAlong(size, edge - previous);
    SetCross(size, cross);
    child.SetWeight(weights[i]);
    // Children whose size stays the same are skipped, which spares their whole subtree another
    // division.
    if (size.cx != child.GetWidth() || size.cy != child.GetHeight())
      child.SetSize(size.cx, size.cy);
    previous = edge;
  }
  return true;
}

// Places the children one after the other without a gap, starting at the split's corner. A child
// gets its position before its own Layout runs, because a nested split starts from that position.
bool VSplitPane::Layout() {
  if (children_.empty()) return false;
  plat::Point at{GetX(), GetY()};
  for (const Owned& child : children_) {
    child->SetPosition(at.x, at.y);
    child->Layout();
    if (GetOrientation() == kStacked) {
      at.y += child->GetHeight();
    } else {
      at.x += child->GetWidth();
    }
  }
  return true;
}

// The reverse of SetSize: after sizes were changed directly, the weights must be brought into
// line, or the next SetSize would restore the old proportions. Without an extent the weights
// become 0.
void VSplitPane::UpdateWeights() {
  const int32_t own_along = AlongExtent(GetWidth(), GetHeight());
  for (const Owned& child : children_) {
    child->SetWeight(own_along == 0 ? 0.0 : static_cast<double>(AlongOf(*child)) / own_along);
  }
}

// ---------------------------------------------------------------- bars

int32_t VSplitPane::HitOwnBars(plat::Point point, std::vector<VSplitPaneBase*>* list) {
  const bool stacked = GetOrientation() == kStacked;
  // Within 2 pixels beyond the split's extent across the bars.
  const int32_t across = stacked ? point.x : point.y;
  const int32_t low = stacked ? GetX() : GetY();
  const int32_t extent = stacked ? GetWidth() : GetHeight();
  if (across < low - 2 || across > low + extent + 2) return 0;
  const int32_t along = stacked ? point.y : point.x;
  int32_t hits = 0;
  // There is one bar fewer than there are children, and a hit is recorded as the pane before the
  // bar. With a null list the hits are just counted.
  for (size_t i = 0; i + 1 < children_.size(); ++i) {
    const plat::Rect p = children_[i]->GetRect();
    const plat::Rect q = children_[i + 1]->GetRect();
    const int32_t p_end = stacked ? p.bottom : p.right;
    const int32_t q_start = stacked ? q.top : q.left;
    // Three pixels on either side count as the bar: where one pane ends and the next starts at
    // 200, 197 to 203 hit.
    if (p_end - 3 <= along && along <= q_start + 3) {
      ++hits;
      if (list) list->push_back(children_[i].get());
    }
  }
  return hits;
}

// Collects from the children alone; the subclass below adds the split's own bars.
int32_t VSplitPane::HitHorizontalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) {
  int32_t hits = 0;
  for (const Owned& child : children_) hits += child->HitHorizontalBars(point, list);
  return hits;
}

int32_t VSplitPane::HitVerticalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) {
  int32_t hits = 0;
  for (const Owned& child : children_) hits += child->HitVerticalBars(point, list);
  return hits;
}

// Own bars are added after those of nested splits, so the list runs from the inner splits to the
// outer.
int32_t VSplitPaneHorizontal::HitHorizontalBars(plat::Point point,
                                                std::vector<VSplitPaneBase*>* list) {
  return VSplitPane::HitHorizontalBars(point, list) + VSplitPane::HitOwnBars(point, list);
}

int32_t VSplitPaneVertical::HitVerticalBars(plat::Point point, std::vector<VSplitPaneBase*>* list) {
  return VSplitPane::HitVerticalBars(point, list) + VSplitPane::HitOwnBars(point, list);
}

// Moves the space between two panes so that the child reaches the wanted size, while the extent of
// the split along its axis stays the same. The result covers what changed, and is empty if nothing
// could.
plat::Rect VSplitPane::ResizeChild(VSplitPaneBase* child, int32_t width, int32_t height) {
  const int32_t index = IndexOf(child);
  if (index < 0) return {};
  plat::Rect changed;
  // A change across the axis is the split's own change, which its parent decides.
  if (CrossExtent(width, height) != CrossExtent(child->GetWidth(), child->GetHeight()) &&
      GetParent()) {
    plat::Size size{GetWidth(), GetHeight()};
    SetCross(size, CrossExtent(width, height));
    changed = GetParent()->ResizeChild(this, size.cx, size.cy);
  }
  // Positive when the child is to grow, negative when it is to shrink.
  const int32_t delta = AlongExtent(width, height) - AlongOf(*child);
  if (delta == 0) return changed;

  // The nearest pane at or before the child that can take the change, and the nearest after it
  // that can give it up, both without going below their minimum.
  VSplitPaneBase* taker = nullptr;
  // A shrinking child that is already at its minimum passes the change on to a pane before it.
  for (int32_t i = index; i >= 0 && !taker; --i) {
    VSplitPaneBase& pane = *children_[static_cast<size_t>(i)];
    if (AlongOf(pane) + delta >= MinAlongOf(pane)) taker = &pane;
  }
  VSplitPaneBase* giver = nullptr;
  // Take widths of 200, 100 and 300 with minimums of 50, 90 and 50, and let the first grow by 30.
  // The second would fall to 70, below its 90, so the third gives: 230, 100 and 270.
  for (size_t i = static_cast<size_t>(index) + 1; i < children_.size() && !giver; ++i) {
    VSplitPaneBase& pane = *children_[i];
    if (AlongOf(pane) - delta >= MinAlongOf(pane)) giver = &pane;
  }
  // The last child has no pane after it, so along the axis nothing changes for it.
  if (!taker || !giver) return changed;

  const int32_t taker_along = AlongOf(*taker) + delta;
  const int32_t giver_along = AlongOf(*giver) - delta;
  // One pane gains exactly what the other loses, so the sum of the extents stays the same. Layout
  // then moves the panes in between, and the weights follow the new sizes.
  SizeChild(*taker, taker_along);
  SizeChild(*giver, giver_along);
  Layout();
  UpdateWeights();
  // Spans from the taker's corner to the giver's far corner, as the panes between them have moved
  // too.
  return changed.united(
      {taker->GetX(), taker->GetY(), giver->GetRect().right, giver->GetRect().bottom});
}

// ---------------------------------------------------------------- growing and fitting

bool VSplitPane::FitChild(VSplitPaneBase* child) {
  const int32_t own_along = AlongExtent(GetWidth(), GetHeight());
  // How far the children exceed the split: 200, 150 and 100 in an extent of 400 give 50. Zero or
  // less means that they fit and nobody has to shrink.
  int32_t excess = -own_along;
  for (const Owned& pane : children_) excess += AlongOf(*pane);

  std::vector<int32_t> along(children_.size());
  for (size_t i = 0; i < children_.size(); ++i) along[i] = AlongOf(*children_[i]);
  // The number of panes still to be asked, without the child being fitted, which keeps its size.
  // It is at least 1 whenever the loop divides by it.
  size_t others = children_.size() - (IndexOf(child) >= 0 ? 1 : 0);
  // First pass: equal shares of what is still open; second: whatever is left above minimum.
  for (size_t i = 0; i < children_.size() && excess > 0; ++i) {
    if (children_[i].get() == child) continue;
    // What a pane cannot give rolls on to the next: of 50 the first of two panes is asked for 25;
    // if it has just 10 to give, the second is asked for the remaining 40.
    const int32_t share = excess / static_cast<int32_t>(others);
    --others;
    // The upper bound relies on the pane being no smaller than its minimum already.
    const int32_t given = std::clamp(share, 0, along[i] - MinAlongOf(*children_[i]));
    along[i] -= given;
    excess -= given;
  }
  // Needed when a later pane gave less than its share: the earlier ones may still have room, and
  // are now asked for all that is left.
  for (size_t i = 0; i < children_.size() && excess > 0; ++i) {
    if (children_[i].get() == child) continue;
    const int32_t given = std::clamp(excess, 0, along[i] - MinAlongOf(*children_[i]));
    along[i] -= given;
    excess -= given;
  }
  // Until here the new extents exist only in the local list, so a refusal leaves the children as
  // they were.
  if (excess > 0) return false;
  for (size_t i = 0; i < children_.size(); ++i) SizeChild(*children_[i], along[i]);
  UpdateWeights();
  return true;
}

// Grows this split by dx and dy on behalf of a child and passes on to the parent what the parent
// must grow by in turn. A split without a parent does not grow; it can only make the others yield,
// and returns an empty rectangle if they cannot.
plat::Rect VSplitPane::ResizeBy(VSplitPaneBase* child, int32_t dx, int32_t dy) {
  VSplitPane* parent = GetParent();
  if (!parent || (dx == 0 && dy == 0)) {
    if (!FitChild(child)) return {};
    Layout();
    return GetRect();
  }
  const int32_t old_width = GetWidth();
  const int32_t old_height = GetHeight();
  StoreSize(old_width + dx, old_height + dy);
  FitChild(child);
  // What the parent cannot find by shrinking its other children is passed up.
  const auto [parent_min_width, parent_min_height] = parent->GetMinSize();
  // What the parent has above its minimum. With an extent of 500, a minimum of 450 and a growth of
  // 80, the room is 50 and the parent must itself grow by 30.
  const int32_t room = parent->AlongExtent(parent->GetWidth(), parent->GetHeight()) -
                       parent->AlongExtent(parent_min_width, parent_min_height);
  const int32_t needed = std::max(0, parent->AlongExtent(dx, dy) - room);
  plat::Size growth{0, 0};
  parent->SetAlong(growth, needed);
  // Across the parent's axis every child has the parent's extent: growing there takes the
  // parent with it, or the children of a split would no longer fit it.
  const int32_t parent_cross = parent->CrossExtent(parent->GetWidth(), parent->GetHeight());
  parent->SetCross(growth,
                   std::max(0, parent->CrossExtent(GetWidth(), GetHeight()) - parent_cross));
  const plat::Rect result = parent->ResizeBy(this, growth.cx, growth.cy);
  // On refusal the old size comes back, and SetSize divides it among the children again, since
  // FitChild may have changed them.
  if (result.is_empty()) {
    StoreSize(old_width, old_height);
    SetSize(old_width, old_height);
  }
  return result;
}

// Raises a child that is below an equal share up to that share, at the cost of the others. A child
// at or above it is left alone.
void VSplitPane::EqualizeChild(VSplitPaneBase* child) {
  const size_t n = children_.size();
  if (n == 0 || IndexOf(child) < 0) return;
  const double share = 1.0 / static_cast<double>(n);
  if (child->GetWeight() >= share) return;
  double missing = share - child->GetWeight();
  double weight = share;
  if (n > 1) {
    // The most one pane gives. With three panes the share is 0.333 and the most 0.167: a child at
    // 0.1 beside 0.6 and 0.3 takes 0.167 from the first and 0.067 from the second, leaving 0.333,
    // 0.433 and 0.233.
    const double most = share / static_cast<double>(n - 1);
    for (const Owned& other : children_) {
      if (other.get() == child || missing <= 0.0) continue;
      // A pane this light would be left with nothing, so it is passed over.
      if (other->GetWeight() <= most) continue;
      const double given = std::min(most, missing);
      other->SetWeight(other->GetWeight() - given);
      missing -= given;
    }
  }
  // Whatever the others could not give is taken off again, so the sum of the weights does not
  // change.
  child->SetWeight(weight - std::max(missing, 0.0));
  SetSize(GetWidth(), GetHeight());
  Layout();
}

// ---------------------------------------------------------------- insertion, removal

plat::Rect VSplitPane::InsertChildAt(Owned& pane, size_t index) {
  // The raw pointer is kept because the move into the list empties the caller's pane.
  VSplitPaneBase* inserted = pane.get();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(pane));
  inserted->SetParent(this);
  // The pane must start from nothing, as the next step grows it by its whole minimum size.
  if (inserted->GetWidth() != 0 || inserted->GetHeight() != 0) inserted->StoreSize(0, 0);
  const auto [min_width, min_height] = inserted->GetMinSize();
  // The request climbs through the parent set above, so this split and those over it make room or
  // refuse.
  const plat::Rect result = inserted->ResizeBy(inserted, min_width, min_height);
  // On refusal the pane is taken out again and handed back to the caller without a parent.
  if (result.is_empty()) {
    const int32_t at = IndexOf(inserted);
    pane = std::move(children_[static_cast<size_t>(at)]);
    children_.erase(children_.begin() + at);
    pane->SetParent(nullptr);
  }
  return result;
}

// A null pane, or a reference that is not a direct child, gives an empty rectangle, and the pane
// stays with the caller.
plat::Rect VSplitPane::InsertChildBefore(Owned& pane, VSplitPaneBase* reference) {
  const int32_t index = IndexOf(reference);
  if (!pane || index < 0) return {};
  return InsertChildAt(pane, static_cast<size_t>(index));
}

plat::Rect VSplitPane::InsertChildAfter(Owned& pane, VSplitPaneBase* reference) {
  const int32_t index = IndexOf(reference);
  if (!pane || index < 0) return {};
  return InsertChildAt(pane, static_cast<size_t>(index) + 1);
}

// Takes a pane out of the tree, searching nested splits if it is no direct child. This split may
// be deleted on the way, so a caller must not use it afterwards without finding it again.
plat::Rect VSplitPane::RemovePane(VSplitPaneBase* pane, bool destroy, Owned* detached) {
  const int32_t index = IndexOf(pane);
  if (index < 0) {
    for (size_t i = 0; i < children_.size(); ++i) {
      const plat::Rect result = children_[i]->RemovePane(pane, destroy, detached);
      if (!result.is_empty()) return result;
    }
    return {};
  }

  Owned removed = std::move(children_[static_cast<size_t>(index)]);
  children_.erase(children_.begin() + index);
  // Activation moves to a remaining pane before the views of the removed one are destroyed.
  if (!children_.empty()) children_.front()->Activate();
  // Read now, because the pane may be gone when its weight is shared out below.
  const double freed = removed->GetWeight();
  if (destroy) {
    removed->DestroyViews();
    removed.reset();
  } else {
    removed->SetParent(nullptr);
    // Without a place to hand it to, the pane ends with the local owner.
    if (detached) *detached = std::move(removed);
  }

  // A local copy, since the returns below may come after this split has been deleted.
  const plat::Rect own = GetRect();
  if (children_.size() == 1) {
    // The last child takes the split's place; the split goes.
    Owned last = std::move(children_.front());
    // Removes the emptied slot, so that the split holds no null child while the parent replaces
    // and destroys it.
    children_.clear();
    if (VSplitPane* parent = GetParent()) {
      VSplitPaneBase* kept = last.get();
      const plat::Rect result = parent->ReplaceChild(this, last, true, nullptr);
      if (!result.is_empty()) return own;  // this split no longer exists
      // The parent refused the child: the split keeps it.
      children_.push_back(std::move(last));
      kept->SetParent(this);
      return own;
    }
    if (Owned* slot = GetRootSlot()) {
      // The last child must be fully set up as the new root before it goes into the slot, since
      // from that assignment on no member of this split may be touched.
      last->SetParent(nullptr);
      last->SetPosition(0, 0);
      last->SetSize(own.width(), own.height());
      last->Layout();
      last->SetRootSlot(slot);
      *slot = std::move(last);  // deletes this split
      return own;
    }
    // With neither a parent nor a root slot there is nowhere to move the child, so the split goes
    // on with one.
    children_.push_back(std::move(last));
  }
  if (!children_.empty()) {
    // The freed weight is shared equally: removing 0.2 from 0.5, 0.3 and 0.2 leaves 0.6 and 0.4,
    // which again add up to 1.
    const double share = freed / static_cast<double>(children_.size());
    for (const Owned& child : children_) child->SetWeight(child->GetWeight() + share);
  }
  SetSize(GetWidth(), GetHeight());
  Layout();
  return GetRect();
}

// Puts another pane in the place, position and weight of a direct child. On refusal the result is
// empty and both panes are back with their former owners.
plat::Rect VSplitPane::ReplaceChild(VSplitPaneBase* old_pane, Owned& replacement, bool destroy,
                                    Owned* detached) {
  const int32_t index = IndexOf(old_pane);
  if (index < 0 || !replacement) return {};
  const plat::Size previous{replacement->GetWidth(), replacement->GetHeight()};
  Owned old = std::move(children_[static_cast<size_t>(index)]);
  VSplitPaneBase* fresh = replacement.get();
  children_[static_cast<size_t>(index)] = std::move(replacement);
  fresh->SetParent(this);
  fresh->SetPosition(old->GetX(), old->GetY());
  fresh->SetWeight(old->GetWeight());

  bool placed = true;
  // A replacement of the same size disturbs nothing, so bringing the weights up to date is enough.
  if (previous.cx == old->GetWidth() && previous.cy == old->GetHeight()) {
    UpdateWeights();
  } else if (!fresh->SetSize(old->GetWidth(), old->GetHeight())) {
    // If the old pane's space is too small, the replacement asks for the size it came with, which
    // takes space from its neighbours.
    placed = !ResizeChild(fresh, previous.cx, previous.cy).is_empty();
  }
  if (!placed) {
    // The old pane never lost its parent or size, so putting it back is enough; the replacement
    // gets its former size again.
    replacement = std::move(children_[static_cast<size_t>(index)]);
    children_[static_cast<size_t>(index)] = std::move(old);
    replacement->SetParent(nullptr);
    replacement->SetSize(previous.cx, previous.cy);
    return {};
  }
  Layout();
  const plat::Rect result = GetRect();
  // The old pane is released last. It may be the very split whose RemovePane made this call, so
  // that split must not touch its members after a success.
  if (destroy) {
    old->DestroyViews();
    old.reset();
  } else {
    old->SetParent(nullptr);
    if (detached) *detached = std::move(old);
  }
  return result;
}

// ---------------------------------------------------------------- queries

void VSplitPane::Activate() {
  // Passes down to the first child of each nested split; an empty split activates nothing.
  if (!children_.empty()) children_.front()->Activate();
}

// Searches depth first in child order, so the first match wins when several panes show the same
// class.
VSplitPaneBase* VSplitPane::FindPaneByViewClass(const plat::fw::RuntimeClass& view_class) {
  for (const Owned& child : children_) {
    if (VSplitPaneBase* found = child->FindPaneByViewClass(view_class)) return found;
  }
  return nullptr;
}

VSplitPaneBase* VSplitPane::FindPaneByViewWindow(plat::Handle window) {
  for (const Owned& child : children_) {
    if (VSplitPaneBase* found = child->FindPaneByViewWindow(window)) return found;
  }
  return nullptr;
}

int32_t VSplitPane::CountSplits() const {
  // The split counts itself, so one without children gives 1.
  int32_t count = 1;
  for (const Owned& child : children_) count += child->CountSplits();
  return count;
}

int32_t VSplitPane::GetDepth() const {
  int32_t deepest = 0;
  for (const Owned& child : children_) deepest = std::max(deepest, child->GetDepth());
  return 1 + deepest;
}

// The first child to claim the point answers; a point claimed by none gives null.
VSplitPaneBase* VSplitPane::PaneAtPoint(plat::Point point) {
  for (const Owned& child : children_) {
    if (VSplitPaneBase* found = child->PaneAtPoint(point)) return found;
  }
  return nullptr;
}

void VSplitPane::Draw(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  for (const Owned& child : children_) child->Draw(dc, rect);
}

void VSplitPane::DrawTracker(plat::gfx::DeviceContext& dc) {
  for (const Owned& child : children_) child->DrawTracker(dc);
}

VSplitPaneBase* VSplitPane::GetLargestPane() {
  VSplitPaneBase* largest = nullptr;
  // Starting below zero lets a pane without area still be chosen, and the strict comparison below
  // keeps the earlier of two equal panes.
  int64_t largest_area = -1;
  for (const Owned& child : children_) {
    VSplitPaneBase* candidate = child->GetLargestPane();
    if (!candidate) continue;
    // Multiplied in 64 bits: 50000 by 50000 is 2500000000, more than 32 signed bits hold.
    const int64_t area = int64_t{candidate->GetWidth()} * candidate->GetHeight();
    if (area > largest_area) {
      largest = candidate;
      largest_area = area;
    }
  }
  return largest;
}

void VSplitPane::CollectViews(std::vector<plat::fw::View*>& views) const {
  for (const Owned& child : children_) child->CollectViews(views);
}

void VSplitPane::CollectPanes(std::vector<VSplitPaneBase*>& panes) {
  for (const Owned& child : children_) child->CollectPanes(panes);
}

bool VSplitPane::HasView(const plat::fw::View* view) const {
  return std::any_of(children_.begin(), children_.end(),
                     [view](const Owned& child) { return child->HasView(view); });
}

// Stops at the first child that reports a changed area; the ones after it are not asked.
plat::Rect VSplitPane::SelectTabAt(plat::Point point) {
  for (const Owned& child : children_) {
    const plat::Rect result = child->SelectTabAt(point);
    if (!result.is_empty()) return result;
  }
  return {};
}

// ---------------------------------------------------------------- record

void VSplitPane::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  WriteBase(stream);
  stream.WriteInt(static_cast<int32_t>(children_.size()));
  for (const Owned& child : children_) {
    stream.WriteString(child->GetTypeCode());
    child->Write(stream);
  }
}

void VSplitPane::Read(VObjectStreamer& stream) {
  const RecordDepth depth;
  // The outermost split counts as 1, so 64 nested levels pass and the 65th fails.
  if (g_record_depth > kMaxRecordDepth) stream.Fail(resources::ids::kStreamUnknownFormat);
  ReadVersion(stream);
  ReadBase(stream);
  // Reading replaces any children the split had. A count of zero or less reads none.
  children_.clear();
  int32_t count = 0;
  stream.ReadInt(count);
  for (int32_t i = 0; i < count; ++i) {
    std::string type_code;
    stream.ReadString(type_code);
    Owned child = Create(type_code);
    // Without a node for the code its record cannot be read past.
    if (!child) stream.Fail(resources::ids::kStreamUnknownFormat);
    // The child is linked into the tree before its own record is read, and the raw pointer stays
    // usable after the owner has moved into the list.
    child->SetParent(this);
    VSplitPaneBase* reading = child.get();
    children_.push_back(std::move(child));
    reading->Read(stream);
  }
}
