/*
 * Runs one graph pane of a report page: it holds curves as child visuals, titles itself from their
 * names and takes part in dragging, menus and the saved record. Control arrives mainly as numbered
 * properties and commands; a pane acts on its own codes and passes most of them on through the
 * base class. Panes find each other through the root, which is sent the title of the graph to
 * activate, and the pane whose name matches sets active_. An empty frame_rect_ marks a pane that
 * currently has no place on the page, and many branches depend on it. Save and Load must agree on
 * field order.
 */
#include "drawing/VVisualGraphCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionIdentity.h"
#include "drawing/IGraphPageEditor.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferenceStorage.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DrawingStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// Properties a pane takes, answers or collects.
constexpr int32_t kPropertyValueRange = 4;
constexpr int32_t kPropertyTracesShown = 14;
constexpr int32_t kPropertyGraphTitles = 26;
constexpr int32_t kPropertyActiveGraph = 27;
constexpr int32_t kPropertyActiveTimeRange = 28;
constexpr int32_t kPropertyActiveValueRange = 29;
constexpr int32_t kPropertyTitle = 30;
constexpr int32_t kPropertySelectGraph = 31;
constexpr int32_t kPropertyDeleteGraph = 33;
constexpr int32_t kPropertyDescriptors = 38;
constexpr int32_t kPropertyAverageTraces = 40;
constexpr int32_t kPropertyFrameColour = 46;
constexpr int32_t kPropertyLabelColours = 47;
constexpr int32_t kPropertyActiveTopString = 64;
constexpr int32_t kPropertyActiveBottomString = 65;
constexpr int32_t kPropertyRestoreSpan = 89;
constexpr int32_t kPropertyQuantityB = 95;
constexpr int32_t kPropertyQuantityA = 96;
constexpr int32_t kPropertyAutomaticTitle = 102;

constexpr int kCodeGraphDoubleClicked = 22;

constexpr uint32_t kCommandAverageTraces = 33128;
constexpr uint32_t kCommandShowTemporal = 33282;
constexpr uint32_t kCommandAddParameter = 33283;
constexpr uint32_t kCommandDisplayUnits = 33285;
constexpr uint32_t kCommandGraphTitle = 33240;
constexpr uint32_t kCommandGraphAxis = 33241;
constexpr uint32_t kCommandBottomLabel = 33242;

constexpr double kNudge = 1.1920928955078125e-07;
constexpr const char* kMultipleGraphs = "Multiple Graphs";

std::string ValueText(const VType& value) { return value.AsVString(false).GetText(); }

uint32_t Colour(const VType& value) { return static_cast<uint32_t>(value.AsInt()); }

int32_t ReadLabelDefault(const char* name, int32_t fallback) {
  return VPreferenceStorage::ReadInt("", kPreferencesSection, name, fallback);
}

std::string ReadLabelFont(const char* name) {
  return VPreferenceStorage::ReadString("", kPreferencesSection, name, "Arial");
}

// The position of the first capital letter after the first character; npos for none.
size_t NextCapital(const std::string& text) {
  // Starts at 1, so cutting a text at the answer shortens it by at least one character. The
  // shrinking loop in TitleFromChildren needs that to come to an end.
  for (size_t i = 1; i < text.size(); ++i) {
    if (std::isupper(static_cast<unsigned char>(text[i]))) return i;
  }
  return std::string::npos;
}

// Keeps the order of first appearance, which fixes the order of prefixes and bracketed items in a
// title.
void AppendDistinct(std::vector<std::string>& items, const std::string& item) {
  if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string joined;
  for (const std::string& item : items) {
    // Tests the text built so far, not the position, so an empty first item brings no separator:
    // "" and "R" joined with "," give "R".
    if (!joined.empty()) joined += separator;
    joined += item;
  }
  return joined;
}

}  // namespace

VVisualGraphCache::VVisualGraphCache() { InitDefaults(); }

VVisualGraphCache::VVisualGraphCache(std::string name) : VVisualCache(std::move(name)) {
  InitDefaults();
}

VVisualGraphCache::~VVisualGraphCache() {
  // The root node keeps a plain pointer to the dragged pane. Clearing it here stops later drag
  // messages from comparing against, or using, a destroyed pane.
  if (VVisualRootNode::GetDraggedGraph() == this) VVisualRootNode::SetDraggedGraph(nullptr);
}

void VVisualGraphCache::InitDefaults() {
  const VPreferences& prefs = VPreferences::Instance();
  const bool presentation = prefs.presentation_mode != 0;
  fixed_aspect_ = prefs.fixed_aspect_ratio;
  aspect_ratio_ = std::atof(prefs.aspect_ratio.c_str());
  // Written as a negated test so that zero, negative numbers and NaN all fall back to 1. Text that
  // atof can't parse gives 0 and ends here too.
  if (!(aspect_ratio_ > 0.0)) aspect_ratio_ = 1.0;
  coarse_grid_colour_ =
      presentation ? prefs.coarse_grid_colour_presentation : prefs.coarse_grid_colour;
  fine_grid_colour_ = presentation ? prefs.fine_grid_colour_presentation : prefs.fine_grid_colour;
  frame_colour_ = presentation ? prefs.axis_colour_presentation : prefs.axis_colour;
  const uint32_t label = presentation ? prefs.label_colour_presentation : prefs.label_colour;
  side_label_colour_ = top_label_colour_ = bottom_label_colour_ = label;
  parameter_names_ = VPreferences::Instance().GetParameterNames();
  parameter_texts_ = VPreferences::Instance().GetParameterTranslations();
  LabelDefaults();
}

// The fallbacks for sizes and mark lengths (400, 400, 300, 10, 1000) are the same numbers Load
// puts in for records too old to hold these fields. Change them in both places or old and new
// graphs will differ.
void VVisualGraphCache::LabelDefaults() {
  bottom_font_ = ReadLabelFont("Bottom Label");
  top_font_ = ReadLabelFont("Top Label");
  side_font_ = ReadLabelFont("Side Label");
  bottom_label_size_ = static_cast<uint32_t>(ReadLabelDefault("Bottom Label Size", 400));
  top_label_size_ = static_cast<uint32_t>(ReadLabelDefault("Top Label Size", 400));
  side_label_size_ = static_cast<uint32_t>(ReadLabelDefault("Side Label Size", 300));
  vertical_side_label_ = ReadLabelDefault("Vertical Side Label", 0);
  time_mark_length_ = ReadLabelDefault("Horizontal Mark Size", 10);
  value_line_length_ = ReadLabelDefault("Vertical Mark Size", 1000);
  // Kept within 0 to 100, the same limits SetProperty applies to this value.
  time_mark_spacing_ = std::clamp<double>(ReadLabelDefault("Horizontal Tick Spacing", 0), 0, 100);
}

// ---------------------------------------------------------------- titles

std::string VVisualGraphCache::MakeNameUnique(std::string text) {
  // Titles must differ because panes are picked out by title alone when a graph is activated,
  // selected or deleted. A clash adds one asterisk at a time: with "Knee" and "Knee*" taken, the
  // answer is "Knee**".
  std::vector<std::string> titles;
  if (VVisual* root = GetRoot()) root->CollectProperties(kPropertyGraphTitles, titles);
  // The pane's own title is not a clash.
  if (GetChildCount() > 0) {
    // A pane reports its title only while it has children, hence the test on the count. Just one
    // entry is erased, so a second pane that has the same title still counts as a clash.
    auto own = std::find(titles.begin(), titles.end(), GetName());
    if (own != titles.end()) titles.erase(own);
  }
  while (std::find(titles.begin(), titles.end(), text) != titles.end()) text += "*";
  return text;
}

// Tries the sources in order: a fixed title, a name containing " v ", the preset title from the
// preferences, then a title built from the children. The " v " name and the preset also fix the
// title, so curves added later leave it alone.
std::string VVisualGraphCache::MakeTitle(const std::string& name) {
  if (title_fixed_) return GetName();
  if (name.find(" v ") != std::string::npos) {
    title_fixed_ = 1;
    return MakeNameUnique(name);
  }
  const std::string preset = VPreferences::Instance().GetDefaultGraphTitle(name);
  if (!preset.empty()) {
    title_fixed_ = 1;
    return MakeNameUnique(preset);
  }
  // AddChild calls this after the child has joined, so the no-data title comes up just for a pane
  // that is really empty.
  if (GetChildCount() == 0) return kNoDataTitle;
  return MakeNameUnique(TitleFromChildren());
}

// Splits each child name at its first "(", finds a stem common to the front parts, then adds the
// differing prefixes and the bracketed texts. "LKneeAngles(Walk1)" and "RKneeAngles(Walk2)" give
// the stem "KneeAngles" and the title "(L,R)KneeAngles(Walk1,Walk2)".
std::string VVisualGraphCache::TitleFromChildren() const {
  std::vector<std::string> stems;
  std::string brackets;
  for (VVisual* child : Children()) {
    const std::string& name = child->GetName();
    const size_t open = name.find('(');
    // Without a bracket, open is npos and the whole name becomes the stem.
    stems.push_back(name.substr(0, open));
    if (open != std::string::npos) brackets += name.substr(open);
  }
  std::string stem = stems.empty() ? std::string() : stems.front();
  bool shrunk = false;
  // The stem is cut only from the front, so it stays a suffix of the first name. Names already
  // checked contained the longer stem and so contain the shorter one too, which is why one pass is
  // enough.
  for (size_t i = 1; i < stems.size() && !stem.empty(); ++i) {
    while (!stem.empty() && stems[i].find(stem) == std::string::npos) {
      const size_t capital = NextCapital(stem);
      // With no capital left to cut at, nothing is shared: "Knee" against "Hip" empties the stem
      // and the title becomes "Multiple Graphs".
      stem = capital == std::string::npos ? std::string() : stem.substr(capital);
      shrunk = true;
    }
  }
  std::string title;
  if (stem.empty()) {
    title = kMultipleGraphs;
  } else if (shrunk) {
    std::vector<std::string> prefixes;
    // The find can't fail here, because the loop above left a stem that occurs in each name. Text
    // that follows the stem in a longer name doesn't reach the title.
    for (const std::string& name : stems) AppendDistinct(prefixes, name.substr(0, name.find(stem)));
    title = "(" + Join(prefixes, ",") + ")" + stem;
  } else {
    title = stem;
  }

  // The bracketed texts: "(" dropped, each ")" a separator, every item once.
  std::vector<std::string> items;
  std::string item;
  for (char c : brackets) {
    if (c == '(') continue;
    if (c == ')') {
      if (!item.empty()) AppendDistinct(items, item);
      item.clear();
      continue;
    }
    item += c;
  }
  // Keeps a last item whose closing bracket is absent: "Knee(Walk" still yields the item "Walk",
  // and the title closes the bracket itself.
  if (!item.empty()) AppendDistinct(items, item);
  if (!items.empty()) title += "(" + Join(items, ",") + ")";
  return title;
}

// Children that aren't graph traces are passed over, so a pane without traces answers true.
bool VVisualGraphCache::AllTracesHaveContexts() const {
  for (VVisual* child : Children()) {
    auto* trace = dynamic_cast<VVisualGraphTrace*>(child);
    if (trace && !trace->HasEventContext()) return false;
  }
  return true;
}

// Looks in another trial for the counterparts of the curves shown here. For each event context of
// that trial, and once without any, it works out the names the present curves would have there,
// finds the series of those names and makes visuals for the ones not yet shown.
void VVisualGraphCache::AddTrialData(VTreeNode* node) {
  if (!node) return;
  VTreeNode* trial = element_type::IsTrial(node->GetElementType())
                         ? node
                         : node->FindAncestorOfType(element_type::kFile);
  if (!trial) return;
  std::vector<VEventContext*> contexts;
  if (VTreeNode* events = trial->FindNodeOfType(element_type::kEvents)) {
    for (int32_t i = 0; i < events->GetChildCount(); ++i) {
      if (auto* context = dynamic_cast<VEventContext*>(events->GetChild(i)))
        contexts.push_back(context);
    }
  }
  contexts.push_back(nullptr);  // and once without a context

  // Compares data objects, not names, so equally named series of two trials count as different.
  const auto shown = [&](const VData* data) {
    for (VVisual* child : Children()) {
      auto* trace = dynamic_cast<VVisualGraphTrace*>(child);
      if (trace && trace->GetData() == data) return true;
    }
    return false;
  };
  for (VEventContext* context : contexts) {
    struct Wanted {
      std::string name;
      VDataFunction* function;
    };
    // Filled completely before the first visual is made, so the loop over Children() is finished
    // before CreateVisual is handed this pane as its target.
    std::vector<Wanted> wanted;
    const auto want = [&](const std::string& name, VDataFunction* function) {
      if (name.empty()) return;
      // The first curve asking for a name wins, and its function is the one copied. Later curves
      // that lead to the same name add nothing.
      for (const Wanted& w : wanted) {
        if (w.name == name) return;
      }
      wanted.push_back({name, function});
    };
    for (VVisual* child : Children()) {
      auto* trace = dynamic_cast<VVisualGraphTrace*>(child);
      VData* data = trace ? trace->GetData() : nullptr;
      if (!data) continue;
      auto* function = dynamic_cast<VDataFunction*>(trace->GetFunction());
      if (context) {
        const VEventContext* named = function ? function->GetEventContext() : nullptr;
        // A function bound to an event context carries over just to the context of the same name:
        // one bound to "Left" is skipped while "Right" is being handled. A function without a
        // context goes with any of them.
        if (named && named->GetName(false) != context->GetName(false)) continue;
        // The context set on the trace takes precedence over the one stored with its data, and
        // TranslateName needs it to know which context the present name refers to.
        const VEventContext* own =
            trace->GetContext() ? trace->GetContext() : data->GetEventContext();
        want(context->TranslateName(data->GetName(false), own), function);
      } else {
        // Both forms are asked for, since the other trial may hold the series under the plain name
        // or under the full one. When the two are equal, the second request is dropped as a
        // duplicate.
        want(data->GetNameWithoutContext(false), function);
        want(data->GetName(false), function);
      }
    }
    for (const Wanted& w : wanted) {
      auto* series = dynamic_cast<VDataTimeSeries*>(trial->FindData(w.name, false, true));
      if (!series || shown(series)) continue;
      std::unique_ptr<VDataFunction> function;
      // The new series gets its own copy, made for the new trial, so the existing trace keeps its
      // function. If there is nothing to copy, or no copy comes back, the identity function stands
      // in.
      if (w.function) function = VVisualGraphTrace::CopyFunction(*w.function, trial);
      if (!function) function = std::make_unique<VDataFunctionIdentity>();
      // release() ends the hold of the unique_ptr, so from here on the function is in the series'
      // hands.
      series->SetFunction(function.release());
      series->CreateVisual(VData::kViewGraph, this);
      // With this preference on, the root is asked for a time axis of one whole cycle, 0 to 100
      // percent, after each series added.
      if (VPreferences::Instance().automatically_normalize) {
        if (VVisual* root = GetRoot(); root != this)
          root->SetProperty(kPropertyTimeRange,
                            VRange(0, 100, VUnitManager::Instance().GetPercentUnit()));
      }
    }
    Invalidate(kStateContent);
  }
}

int32_t VVisualGraphCache::AddChild(VVisual* visual) {
  if (!VVisualCache::AddChild(visual)) return 0;
  // The order matters. The child must be in place before MakeTitle reads the children, and the new
  // name must be set before the root is told, since the pane recognises itself as the active graph
  // by comparing that text with its name.
  SetName(MakeTitle(visual->GetName()));
  if (VVisual* root = GetRoot(); root != this)
    root->SetProperty(kPropertyActiveGraph, VString(GetName()));
  return 1;
}

int32_t VVisualGraphCache::RemoveChild(VVisual* visual) {
  const int32_t removed = VVisualCache::RemoveChild(visual);
  // Taking out the last child deletes the pane, which may drop the last reference to it. After
  // this call nothing but the local result is read, and callers that go on using the pane must
  // hold a reference of their own, as DropOnto does.
  if (removed && GetChildCount() == 0) DeleteGraph();
  return removed;
}

namespace {

// The first graph that still shows something becomes the active one, and the time range is
// sent round again.
void HandOnActiveGraph(VVisual& root) {
  std::vector<std::string> titles;
  root.CollectProperties(kPropertyGraphTitles, titles);
  if (titles.empty())
    root.SetProperty(kPropertyGraphTitles, VString(VVisualGraphCache::kNoDataTitle));
  else
    root.SetProperty(kPropertyActiveGraph, VString(titles.front()));
  // Sent after the new graph has been made active, because a pane whose frame is empty stores a
  // time range only while it is active.
  VRange shown;
  root.GetProperty(kPropertyTimeRange, shown);
  root.SetProperty(kPropertyTimeRange, shown);
}

}  // namespace

void VVisualGraphCache::DeleteGraph() {
  // Read before anything is removed, because the removal can change the flag or destroy the pane.
  const bool was_active = active_ != 0;
  VVisual* root = GetRoot();
  if (root == this) root = nullptr;
  // A pane without a frame or without curves leaves its parent altogether. One that is laid out
  // and has curves is merely emptied and keeps its cell. The emptying goes through the base class'
  // RemoveChild, as this class' own would call DeleteGraph again at the last child.
  if (frame_rect_.is_empty() || GetChildCount() == 0) {
    VVisual* parent = GetParentVisual();
    if (!parent) return;
    // Kept alive until the end: the parent may hold the last reference.
    AddRef();
    parent->RemoveChild(this);
    // Done after the pane has left the parent, so its title is no longer among those the next
    // active graph is chosen from.
    if (was_active && root) HandOnActiveGraph(*root);
    Release();
    return;
  }
  while (GetChildCount() > 0) VVisualCache::RemoveChild(ChildAt(GetChildCount() - 1));
  if (was_active && root) HandOnActiveGraph(*root);
}

void VVisualGraphCache::Activate(bool active) {
  active_ = active ? 1 : 0;
  // Passes the flag to the base class as 1 or 0, so that showing the traces goes along with the
  // pane being active.
  VVisualCache::SetProperty(kPropertyTracesShown, VInteger(active_, nullptr));
}

// ---------------------------------------------------------------- hit tests and dragging

VVisual* VVisualGraphCache::HitTest(int32_t x, int32_t y) {
  VVisual* hit = VVisualCache::HitTest(x, y);
  if (hit) {
    // A hit has a side effect: the root receives this pane's value range, and a pane that is
    // active stores the value range it is sent.
    if (VVisual* root = GetRoot(); root != this)
      root->SetProperty(kPropertyValueRange, value_range_);
  }
  return hit;
}

// While the pane has a frame, its title, side and bottom bands count as part of it, so a drop on a
// label finds the same pane as a drop on the curves.
VVisual* VVisualGraphCache::HitTestPane(int32_t x, int32_t y) {
  const plat::Point point{x, y};
  if (frame_rect_.contains(point)) return this;
  if (!frame_rect_.is_empty() &&
      (title_band_.contains(point) || side_band_.contains(point) || bottom_band_.contains(point)))
    return this;
  return VVisualCache::HitTestPane(x, y);
}

// Asks the parent, so the answer may be this pane or a sibling. It is null when there is no parent
// or when the visual found isn't a graph pane.
VVisualGraphCache* VVisualGraphCache::PaneAt(int32_t x, int32_t y) const {
  VVisual* parent = GetParentVisual();
  return parent ? dynamic_cast<VVisualGraphCache*>(parent->HitTestPane(x, y)) : nullptr;
}

// Call this before changing anything, so the snapshot holds the state to go back to. It does
// nothing when the root isn't a VVisualRootNode.
void VVisualGraphCache::TakeUndoSnapshot() {
  if (auto* root = dynamic_cast<VVisualRootNode*>(GetRoot())) root->SaveUndoSnapshot();
}

uint32_t VVisualGraphCache::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  switch (action) {
    case kMouseLeftDown:
    case kMouseRightDown:
      // A press on an empty pane doesn't make it active, so the active graph remains one that has
      // curves.
      if (InFrame(x, y) && GetChildCount() > 0) {
        if (VVisual* root = GetRoot(); root != this)
          root->SetProperty(kPropertyActiveGraph, VString(GetName()));
        Invalidate(kStateContent);
      }
      return 0;
    case kMouseLeftDoubleClick: {
      if (InFrame(x, y)) {
        // Up through the page to the root, whose view leaves the page for this graph.
        Notify(kCodeGraphDoubleClicked, nullptr);
        return 1;
      }
      // The label bands mean something only for a pane that has a frame. Each band opens its own
      // dialog, and a double click elsewhere is answered with 0.
      if (frame_rect_.is_empty()) return 0;
      const plat::Point point{x, y};
      if (side_band_.contains(point)) {
        AxisDialog();
      } else if (title_band_.contains(point)) {
        TitleDialog();
      } else if (bottom_band_.contains(point)) {
        BottomLabelDialog();
      } else {
        return 0;
      }
      return 1;
    }
    case kMouseDragStart:
      if (!InFrame(x, y)) return 0;
      // Remembered in the root node, not in the pane. Later moves are answered only by the pane
      // recorded here.
      VVisualRootNode::SetDraggedGraph(this);
      return kMouseCapture;
    // Changes nothing and just reports what a drop at this point would mean. The right button is
    // tested before the target's contents, because a right-button drop swaps cells whether or not
    // the target holds curves.
    case kMouseDragMove: {
      if (VVisualRootNode::GetDraggedGraph() != this) return 0;
      VVisualGraphCache* target = PaneAt(x, y);
      if (!target) return kDragOverNoGraph;
      if (target == this) return kDragOverItself;
      if (flags & kRightButton) return kDragRightButton;
      const bool full = GetChildCount() > 0;
      if (full && target->GetChildCount() == 0) return kDragOverEmptyGraph;
      const VUnit* mine = value_range_.GetUnit();
      const VUnit* theirs = target->value_range_.GetUnit();
      // Curves may join another graph only if both value axes measure the same quantity. Different
      // units of one quantity pass, and an axis without a unit doesn't.
      const bool same_quantity = mine && theirs && theirs->IsQuantity(mine->GetQuantityName());
      if (full && target->graph_kind_ == graph_kind_ && same_quantity && (flags & kLeftButton))
        return kDragMerges;
      // A pane that can't take the curves gives the same answer as hovering over the pane itself.
      return kDragOverItself;
    }
    case kMouseDrop: {
      VVisualGraphCache* target = PaneAt(x, y);
      // Cleared before the early returns below, so that no drop leaves a pane recorded as being
      // dragged.
      if (VVisualRootNode::GetDraggedGraph() == this) VVisualRootNode::SetDraggedGraph(nullptr);
      if (target == this || !(flags & (kLeftButton | kRightButton))) return kDropNothing;
      if (flags & kRightButton) {
        if (target) {
          // A right-button drop exchanges the two cells, while one outside any pane deletes the
          // graph through DropOnto.
          SwapInGrid(target);
          Invalidate(kStateLayout);
        } else {
          DropOnto(nullptr);
        }
        return kDropDone;
      }
      if (target && target->GetChildCount() == 0) {
        TakeUndoSnapshot();
        // A left-button drop on an empty pane moves no curves. The pane just notes the index of
        // the target among the parent's children and leaves the rest to the layout. A value of 0
        // or more here also makes the context menu offer the restore command.
        if (VVisual* parent = GetParentVisual()) span_index_ = parent->IndexOfChild(target);
        Invalidate(kStateLayout);
        return kDropDone;
      }
      if (target) {
        const VUnit* mine = value_range_.GetUnit();
        const VUnit* theirs = target->value_range_.GetUnit();
        const bool same_quantity = mine && theirs && theirs->IsQuantity(mine->GetQuantityName());
        // Nothing is moved when kind or quantity differ, yet the drop counts as dealt with.
        if (target->graph_kind_ != graph_kind_ || !same_quantity) return kDropDone;
      }
      // A null target, meaning the drop fell outside any pane, makes DropOnto delete the graph.
      DropOnto(target);
      return kDropDone;
    }
    default:
      return VVisualCache::OnMouse(action, flags, x, y);
  }
}

// Moves the curves one at a time to the target, from the first on so that their order is kept. The
// undo snapshot comes first and covers the deletion as well as the move.
void VVisualGraphCache::DropOnto(VVisualGraphCache* target) {
  TakeUndoSnapshot();
  if (!target) {
    DeleteGraph();
    return;
  }
  // Kept alive: moving the last trace out deletes this pane.
  AddRef();
  while (GetChildCount() > 0) {
    VVisual* child = ChildAt(0);
    // Between RemoveChild and AddChild the curve may belong to no pane, so this reference keeps it
    // alive across the gap.
    child->AddRef();
    // This class' own RemoveChild is meant: at the last curve it deletes the emptied pane and
    // hands on the active graph.
    RemoveChild(child);
    target->AddChild(child);
    child->Release();
  }
  Release();
  // The pane itself may be gone after Release, so from here on only the target is touched.
  target->ShowAllTraces();
}

namespace {

// The range reaching over the curves' range and the range fixed for the axis, in the fixed
// range's unit, as the ruler's Full Range gives it; the curves' range alone when nothing is
// fixed or the fixed range measures another quantity.
VRange WithFixedRange(const VRange& curves, const VRange& fixed) {
  if (!curves.IsSet() || !fixed.IsSet() || !curves.GetUnit() || !fixed.GetUnit() ||
      !fixed.GetUnit()->IsQuantity(curves.GetUnit()->GetQuantityName()))
    return curves;
  // With curves from -5 to 40 and a fixed range of 0 to 60 in the same unit, the axis becomes -5
  // to 60. The fixed range is widened where needed and never narrowed.
  VRange united = fixed;
  united.Unite(curves);
  return united;
}

}  // namespace

void VVisualGraphCache::ShowAllTraces(const VRange& fixed_time, const VRange& fixed_value) {
  VVisual* root = GetRoot();
  if (root == this) return;
  // The graph that took the curves is the one shown, and its axes reach over every curve it now
  // holds, as when a series joins a graph from the data bar: a percent axis stays one.
  root->SetProperty(kPropertyActiveGraph, VString(GetName()));
  VRange time = time_range_;
  const VUnit* unit = time.GetUnit();
  if (!time.IsSet() || !unit || unit->GetSymbol() != "%") {
    // Emptied before asking, so that if no curve answers, the range stays unset and the old one
    // isn't sent out again.
    time = VRange();
    GetProperty(VVisualGraphTrace::kPropertyGraphTimeRange, time);
  }
  VRange value;
  // Goes through this class' GetProperty, which also adds room around constant curves lying on the
  // edge.
  GetProperty(VVisualGraphTrace::kPropertyGraphValueRange, value);
  if (time.IsSet()) root->SetProperty(kPropertyTimeRange, WithFixedRange(time, fixed_time));
  if (value.IsSet()) root->SetProperty(kPropertyValueRange, WithFixedRange(value, fixed_value));
}

void VVisualGraphCache::SwapInGrid(VVisualGraphCache* target) {
  TakeUndoSnapshot();
  auto* page = dynamic_cast<VVisualCache*>(GetParentVisual());
  // Positions can be exchanged only between two direct children of the same grid page. In other
  // cases the call ends without a change, though the snapshot has been taken by then.
  if (!page || !page->IsGridCache() || target->GetParentVisual() != page) return;
  const int32_t mine = page->IndexOfChild(this);
  const int32_t theirs = page->IndexOfChild(target);
  if (mine < 0 || theirs < 0) return;
  page->SwapChildren(mine, theirs);
}

// ---------------------------------------------------------------- axis texts

std::string VVisualGraphCache::FormatTickValue(double value, const VRange& range) {
  const VUnit* unit = range.GetUnit();
  const double offset = unit ? unit->GetOffset() : 0.0;
  const double scale = unit ? unit->GetScale() : 1.0;
  const double span = (range.GetMaximum() - range.GetMinimum() - offset) * scale;
  int c = 6;
  // The number of decimals follows the size of the span. With no offset and a scale of 1, a span
  // of 50 gives 1 + 5 = 6 and whole numbers, a span of 5 gives 5 and one decimal, and a span of
  // 0.005 gives -2 + 5 = 3 and three decimals. A span that is zero, negative or not finite keeps
  // 6.
  if (span > 0.0 && std::isfinite(span)) c = static_cast<int>(std::trunc(std::log10(span))) + 5;
  // Holds the index within the seven formats, since a span of 1000 would give 8.
  c = std::clamp(c, 0, 6);
  static const char* const kFormats[] = {"%2.6f", "%2.5f", "%2.4f", "%2.3f",
                                         "%2.2f", "%2.1f", "%2.0f"};
  char text[64];
  std::snprintf(text, sizeof text, kFormats[c], (value - offset) * scale);
  return text;
}

// A text equal to one of the resource strings is a placeholder and is replaced; any other text is
// shown as typed. The comparison is with the loaded string, so stored labels match only while
// those strings stay the same.
std::string VVisualGraphCache::FormatAxisText(const std::string& text, const VUnit* unit) {
  namespace ids = resources::ids;
  const auto is = [&](uint32_t id) { return text == plat::res::load_string(id); };
  if (is(ids::kAxisEmpty)) return {};
  if (is(ids::kAxisPositiveDescriptor) || is(ids::kAxisNegativeDescriptor)) {
    VString descriptors;
    const int32_t answer = GetProperty(kPropertyDescriptors, descriptors);
    const std::string& both = descriptors.GetText();
    // The search starts at 1, so a slash in first place doesn't count as the divider.
    // "Flexion/Extension" gives "Flexion" for the positive end and "Extension" for the negative
    // one.
    const size_t slash = both.find('/', 1);
    if (answer != 0 || both.empty() || slash == std::string::npos) return {};
    return is(ids::kAxisPositiveDescriptor) ? both.substr(0, slash) : both.substr(slash + 1);
  }
  if (is(ids::kAxisUnit)) return unit ? unit->GetName() : std::string();
  if (is(ids::kAxisUnitSymbol)) return unit ? unit->GetSymbol() : std::string();
  if (is(ids::kAxisUnitSymbolAndNumbers)) {
    // A side effect of asking for the text: this placeholder also switches on the numbers at the
    // ticks.
    tick_numbers_ = 1;
    return unit ? unit->GetSymbol() : std::string();
  }
  return text;
}

double VVisualGraphCache::AutomaticValueStep(double start, double end, double offset,
                                             double scale) {
  // Brings the span to between 1 and 10 by powers of ten while the step follows it the other way.
  // With no offset and a scale of 1, a span of 45 becomes 4.5 with a step of 10, a span of 15
  // becomes 1.5 and its step of 10 is halved to 5, and a span of 1 gets a step of 0.1.
  double k = (end - start - offset) * scale;
  double step = 1.0;
  // A span that is zero, negative, infinite or NaN would loop without end or give a useless step,
  // so 1 is returned.
  if (!(std::isfinite(k) && k > 0.0)) return step;
  while (k > 10.0) {
    k *= 0.1;
    step *= 10.0;
  }
  if (k < 1.0) {
    while (k > 0.0 && k < 1.0) {
      step *= 0.1;
      k *= 10.0;
    }
  }
  if (k == 1.0)
    step *= 0.1;
  else if (k <= 2.0)
    step *= 0.5;
  return step;
}

std::vector<double> VVisualGraphCache::ValueLines(double start, double end, double offset,
                                                  double scale, double step) {
  std::vector<double> lines;
  // The negated comparisons also catch NaN. The division by scale further down is why a scale of
  // zero is refused here.
  if (!(step > 0.0) || !(scale != 0.0) || !std::isfinite(start) || !std::isfinite(end))
    return lines;
  const auto multiple = [&](double shown) {
    return shown < 0.0 ? std::trunc(shown / step - kNudge) : shown / step + kNudge;
  };
  const double first = (start - offset) * scale;
  const double last = (end - offset) * scale;
  // Counted, not summed: far from zero a small step no longer moves a sum, and a step far
  // below the span would give more lines than a graph can show.
  const double origin = step * multiple(first);
  constexpr double kMostLines = 10000;
  // Checked before the loop, and negated so that NaN fails as well. A step that would need more
  // than 10000 lines gives none at all.
  if (!std::isfinite(origin) || !((last - origin) / step <= kMostLines)) return lines;
  for (int32_t k = 0;; ++k) {
    const double m = origin + k * step;
    if (!(m < last)) break;
    const double n = step * multiple(m) / scale + offset;
    // Lines falling exactly on either end are left out, as they would lie on the frame.
    if (start < n && n < end) lines.push_back(n);
  }
  return lines;
}

// ---------------------------------------------------------------- properties

void VVisualGraphCache::SetProperty(int32_t code, const VType& value) {
  // Taken before the switch, so every case judges by the state in which the property arrived.
  // Cases that break go on to the base class with the value as received, while the time range, the
  // active graph and the deletion return on their own.
  const bool active = active_ != 0;
  switch (code) {
    case kPropertyTimeRange: {
      VRange range = value.AsVRange();
      // A pane that is neither active nor laid out keeps its stored range, but still hands the new
      // one to the base class below.
      if (active || !frame_rect_.is_empty()) {
        // Several cycles in turn (0 past 100 %) only for cycles side by side; a zoom around
        // the cycle (-50 .. 150 %) reaches the traces as it is.
        if (range.GetUnit() && range.GetUnit()->GetSymbol() == "%" &&
            range.GetMaximum() - range.GetMinimum() > 100.0 && range.GetMinimum() == 0.0) {
          bool side_by_side = false;
          for (VVisual* child : Children()) {
            auto* trace = dynamic_cast<VVisualGraphTrace*>(child);
            if (trace && trace->GetDisplayMode() == VVisualGraphTrace::kModeSideBySide)
              side_by_side = true;
          }
          // For example 0 to 250 percent is cut to 0 to 100 unless some trace is in side-by-side
          // mode.
          if (!side_by_side) range.Set(0.0, 100.0);
        }
        time_range_ = range;
      }
      // Hands on the range as possibly cut above, not the value received, so curves and axis
      // agree.
      VVisualCache::SetProperty(code, range);
      // A pane on a page of graphs that is not the active one is sent the range of the graph
      // made or shown now (the span of another trial, made later); its curves, hidden from it,
      // keep their own time. Its axis and time cursor keep that time too, the one the pane takes
      // when the report is read again. A share of the cycle stays as sent.
      if (!active && !frame_rect_.is_empty() && !drawing::IsPercent(range.GetUnit())) {
        VRange drawn;
        if (DrawnTimeWindow(range.GetUnit(), drawn)) time_range_ = drawn;
      }
      return;
    }
    case kPropertyValueRange:
      if (active) value_range_ = value.AsVRange();
      break;
    case kPropertyActiveGraph: {
      // Sent to all panes alike: the one with this title becomes active and the others switch
      // themselves off, so equal titles would leave two active graphs.
      const bool mine = ValueText(value) == GetName();
      const bool changed = mine != (active_ != 0);
      Activate(mine);
      if (mine) {
        if (VVisual* root = GetRoot(); root != this)
          root->SetProperty(kPropertyGraphTitles, VString(GetName()));
      }
      // A pane whose activation stays as it was keeps its place until the next layout, so the
      // second press of a double click finds the graph the first press made active.
      if (changed) frame_rect_ = {};
      Invalidate(kStateContent);
      return;
    }
    case kPropertyTitle:
      if (active) {
        std::string title = ValueText(value);
        if (title != GetName()) {
          // Clearing the title field brings back the automatic title. The fixed flag has to be
          // dropped first, or MakeTitle would just return the present name.
          if (title.empty()) {
            title_fixed_ = 0;
            title = MakeTitle(ChildAt(0) ? ChildAt(0)->GetName() : std::string());
          }
          SetName(MakeNameUnique(title));
          if (VVisual* root = GetRoot(); root != this)
            root->SetProperty(kPropertyGraphTitles, VString(GetName()));
        }
      }
      break;
    case kPropertySelectGraph:
      // Unlike the active-graph property, this one only switches on: panes with other titles keep
      // their state, and the frame stays as it is.
      if (ValueText(value) == GetName()) {
        Activate(true);
        Invalidate(kStateContent);
      }
      break;
    case kPropertyDeleteGraph:
      // Ends with return instead of passing the property on, because DeleteGraph may have released
      // the last reference to this pane.
      if (ValueText(value) == GetName()) DeleteGraph();
      return;
    case kPropertyFrameColour:
      frame_colour_ = Colour(value);
      break;
    case kPropertyLabelColours:
      side_label_colour_ = top_label_colour_ = bottom_label_colour_ = Colour(value);
      break;
    case kPropertyFixedAspect:
      fixed_aspect_ = value.AsInt();
      break;
    case kPropertyTimeMarkSpacing:
      time_mark_spacing_ = std::clamp(value.AsDouble(), 0.0, 100.0);
      break;
    case kPropertyAspectRatio:
      aspect_ratio_ = value.AsDouble();
      break;
    case kPropertyThickness:
      boundary_thickness_ = static_cast<uint32_t>(value.AsInt());
      break;
    case kPropertySideFont:
    case kPropertyTopFont:
    case kPropertyBottomFont:
      // An empty font name is ignored and the present font stays.
      if (!ValueText(value).empty()) {
        std::string& font = code == kPropertySideFont  ? side_font_
                            : code == kPropertyTopFont ? top_font_
                                                       : bottom_font_;
        font = ValueText(value);
        Invalidate(kStateContent);
      }
      break;
    case kPropertySideSize:
    case kPropertyTopSize:
    case kPropertyBottomSize:
      // An unset value leaves the size as it is, so a sender may pass on settings that were left
      // undecided.
      if (value.IsSet()) {
        uint32_t& size = code == kPropertySideSize  ? side_label_size_
                         : code == kPropertyTopSize ? top_label_size_
                                                    : bottom_label_size_;
        size = static_cast<uint32_t>(value.AsInt());
        Invalidate(kStateContent);
      }
      break;
    case kPropertyVerticalSide:
      if (value.IsSet()) {
        vertical_side_label_ = value.AsInt();
        Invalidate(kStateContent);
      }
      break;
    case kPropertyActiveTopString:
      if (active) top_string_ = ValueText(value);
      break;
    case kPropertyActiveBottomString:
      if (active) bottom_string_ = ValueText(value);
      break;
    case kPropertySideColour:
      side_label_colour_ = Colour(value);
      break;
    case kPropertyTopColour:
      top_label_colour_ = Colour(value);
      break;
    case kPropertyBottomColour:
      bottom_label_colour_ = Colour(value);
      break;
    case kPropertyTopString:
      top_string_ = ValueText(value);
      break;
    case kPropertyMiddleString:
      middle_string_ = ValueText(value);
      break;
    case kPropertyBottomString:
      bottom_string_ = ValueText(value);
      break;
    case kPropertyBottomLabel:
      bottom_label_ = ValueText(value);
      break;
    case kPropertyCoarseGrid:
      coarse_grid_colour_ = Colour(value);
      break;
    case kPropertyFineGrid:
      fine_grid_colour_ = Colour(value);
      break;
    case kPropertyTimeMarkLength:
      time_mark_length_ = value.AsInt();
      break;
    case kPropertyValueLineLength:
      value_line_length_ = value.AsInt();
      break;
    case kPropertyBackground:
      background_colour_ = Colour(value);
      break;
    case kPropertyRestoreSpan:
      // -1 stands for no chosen span. It undoes the index set when the pane was dropped on an
      // empty one.
      span_index_ = -1;
      Invalidate(kStateLayout);
      break;
    case kPropertyQuantityB:
    case kPropertyQuantityA:
      if (active && !IsLaidOut())
        (code == kPropertyQuantityA ? quantity_a_ : quantity_b_) = ValueText(value);
      break;
    case kPropertyAutomaticTitle:
      // Releases the title, then rebuilds it from the first trace. MakeTitle may fix it again at
      // once if that name contains " v " or has a preset.
      title_fixed_ = 0;
      for (VVisual* child : Children()) {
        if (!dynamic_cast<VVisualGraphTrace*>(child)) continue;
        SetName(MakeTitle(child->GetName()));
        break;
      }
      break;
    default:
      break;
  }
  VVisualCache::SetProperty(code, value);
}

int32_t VVisualGraphCache::GetProperty(int32_t code, VType& value) {
  if (code == kPropertyTimeRange) {
    // A laid-out pane has its own time axis and answers with it; otherwise the root is asked for
    // the common one.
    if (IsLaidOut()) {
      value.AssignRange(time_range_);
      return 1;
    }
    // A root that asks its children in turn finds the pane already asking: no answer then.
    VVisual* root = GetRoot();
    if (root == this || asking_root_) return 0;
    // Set around the call and cleared straight after it. Without the flag, a root that asks its
    // children would come back here and the two would call each other endlessly.
    asking_root_ = true;
    const int32_t answered = root->GetProperty(code, value);
    asking_root_ = false;
    return answered;
  }
  if (code == kPropertyFixedAspect) {
    value.AssignInteger(VInteger(fixed_aspect_ ? 1 : 0, nullptr));
    return 1;
  }
  if (code == VVisualGraphTrace::kPropertyGraphValueRange) {
    const int32_t answered = VVisualCache::GetProperty(code, value);
    // Applied to the combined answer of the base class, since only then is it known which curves
    // lie on the outer edges.
    LeaveRoomForLevelTraces(value);
    return answered;
  }
  if (code == kPropertyTimeMarkSpacing && time_mark_spacing_ >= 0.0) {
    value.AssignDouble(VDouble(time_mark_spacing_));
    return 1;
  }
  // Codes in this switch are answered for the active graph; an inactive pane leaves them to the
  // base class.
  if (active_) {
    switch (code) {
      case kPropertyActiveGraph: {
        VString title(GetName());
        // The title carries the unit of the value axis, so whoever asks for the active graph
        // learns both in one call.
        title.SetUnit(value_range_.GetUnit());
        value.Assign(title);
        return 1;
      }
      case kPropertyActiveTimeRange:
        value.AssignRange(time_range_);
        return 1;
      case kPropertyActiveValueRange:
        value.AssignRange(value_range_);
        return 1;
      case kPropertyAverageTraces:
        value.AssignInteger(VInteger(average_traces_, nullptr));
        return 1;
      case kPropertyActiveTopString:
        value.Assign(VString(top_string_));
        return 1;
      case kPropertyActiveBottomString:
        value.Assign(VString(bottom_string_));
        return 1;
      case kPropertyAspectRatio:
        value.AssignDouble(VDouble(aspect_ratio_));
        return 1;
      case kPropertyThickness:
        value.AssignInteger(VInteger(static_cast<int32_t>(boundary_thickness_), nullptr));
        return 1;
      case kPropertyQuantityB:
        value.Assign(VString(quantity_b_));
        return 1;
      case kPropertyQuantityA:
        value.Assign(VString(quantity_a_));
        return 1;
      default:
        break;
    }
  }
  return VVisualCache::GetProperty(code, value);
}

void VVisualGraphCache::CollectProperties(int32_t code, std::vector<std::string>& out) {
  // Empty panes don't report a title. MakeNameUnique and HandOnActiveGraph rely on this: the first
  // when it looks for clashes, the second when it picks a graph that still shows something.
  if ((code == kPropertyGraphTitles || (code == kPropertyActiveGraph && active_)) &&
      GetChildCount() > 0)
    out.push_back(GetName());
  VVisualCache::CollectProperties(code, out);
}

int32_t VVisualGraphCache::OnCommand(uint32_t id, int32_t extra) {
  switch (id) {
    case kCommandDisplayUnits:
      // The flag is set by AddContextMenuItems on the pane the menu was opened over, so that pane
      // acts on the command and others pass it to the base class.
      if (!menu_with_parameters_) break;
      display_units_ = !display_units_;
      Invalidate(kStateLayout);
      return 1;
    case kCommandShowTemporal:
      if (frame_rect_.is_empty() || !menu_with_parameters_) break;
      show_temporal_ = !show_temporal_;
      Invalidate(kStateLayout);
      return 1;
    case kCommandAverageTraces:
      if (!active_ && frame_rect_.is_empty()) break;
      average_traces_ = !average_traces_;
      // There is no case for this code in SetProperty, so the new setting goes straight on to the
      // base class.
      SetProperty(kPropertyAverageTraces, VInteger(average_traces_, nullptr));
      return 1;
    case kCommandGraphTitle:
    case kCommandGraphAxis:
    case kCommandBottomLabel:
      // The labels of the active graph of a laid-out page.
      if (!active_ || !IsPageLaidOut()) break;
      if (id == kCommandGraphTitle)
        TitleDialog();
      else if (id == kCommandGraphAxis)
        AxisDialog();
      else
        BottomLabelDialog();
      return 1;
    case kCommandTraceAppearance:
      // A false answer means no trace is selected or no editor is available, and the command then
      // goes on to the base class.
      if (!active_ || !EditSelectedTraceStyle()) break;
      return 1;
    case kCommandAddParameter: {
      IGraphPageEditor* editor = IGraphPageEditor::Get();
      if (!menu_with_parameters_ || !editor) break;
      // Edits the two lists in place. Save pairs them by index, so they should stay equally long.
      editor->EditParameters(parameter_names_, parameter_texts_);
      Invalidate(kStateLayout);
      return 1;
    }
    default:
      break;
  }
  return VVisualCache::OnCommand(id, extra);
}

// A curve of constant value that lies on the end of the range would be drawn on the frame, so the
// range is widened on that side. With 0 to 20 and a constant curve at 20, the room is 5 percent of
// 20 and the range becomes 0 to 21.
void VVisualGraphCache::LeaveRoomForLevelTraces(VType& value) const {
  // The part of the range's width (or of a lone level's size) left free beyond such a level.
  constexpr double kRoom = 0.05;
  VRange range = value.AsVRange();
  const VUnit* unit = range.GetUnit();
  if (!range.IsSet() || drawing::IsPercent(unit)) return;
  const double low = range.GetMinimum();
  const double high = range.GetMaximum();
  const double width = high - low;
  if (!std::isfinite(low) || !std::isfinite(high)) return;
  bool on_low = false;
  bool on_high = false;
  for (VVisual* child : Children()) {
    const auto* trace = dynamic_cast<const VVisualGraphTrace*>(child);
    if (!trace || !trace->IsVisible()) continue;
    const VRange& shown = trace->GetDisplayRange();
    if (!shown.IsSet() || shown.GetMinimum() != shown.GetMaximum() ||
        !drawing::SameQuantity(shown.GetUnit(), unit))
      continue;
    // Exact equality is meant: just a constant curve lying precisely on an end calls for room
    // there.
    on_low = on_low || shown.GetMinimum() == low;
    on_high = on_high || shown.GetMaximum() == high;
  }
  if (!on_low && !on_high) return;
  double room = width * kRoom;
  // A lone constant curve leaves a width of zero, so its own size is used: at 50 the room is 2.5
  // and the range 47.5 to 52.5. At zero that would give nothing either, hence 1, for a range of -1
  // to 1.
  if (!(room > 0.0)) room = low != 0.0 ? std::fabs(low) * kRoom : 1.0;
  range.Set(on_low ? low - room : low, on_high ? high + room : high);
  value.AssignRange(range);
}

VVisualGraphTrace* VVisualGraphCache::SelectedTrace() const {
  for (VVisual* child : Children()) {
    auto* trace = dynamic_cast<VVisualGraphTrace*>(child);
    if (trace && trace->GetSelected()) return trace;
  }
  return nullptr;
}

int32_t VVisualGraphCache::IsCommandEnabled(uint32_t id) {
  // The same conditions OnCommand needs to act: an active pane and a selected trace. Otherwise the
  // base class decides.
  if (id == kCommandTraceAppearance && active_ && SelectedTrace()) return 1;
  return VVisualCache::IsCommandEnabled(id);
}

bool VVisualGraphCache::EditSelectedTraceStyle() {
  VVisualGraphTrace* trace = SelectedTrace();
  ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
  if (!trace || !editor) return false;
  uint32_t colour = trace->GetColour();
  int32_t style = trace->GetLineStyle();
  ITraceAppearanceEditor::MatchParts parts;
  if (VTreeNode* trial = VVisualGraphTrace::TrialOf(trace->GetData())) {
    parts.folder = trial->GetName(false);
    parts.description = trial->GetDescriptionText();
  }
  if (VEventContext* context = trace->GetContext()) parts.context = context->GetName(false);
  // Leaving the editor without accepting still returns true, so that the command counts as handled
  // and isn't offered to the base class.
  if (!editor->EditTraceStyle(colour, style, parts)) return true;
  // The ticked parts are run together as folder, description and context with no separator, and
  // the traces are matched against that one text. With nothing ticked it stays empty and the style
  // goes through this pane alone.
  std::string wanted;
  if (parts.folder_ticked) wanted += parts.folder;
  if (parts.description_ticked) wanted += parts.description;
  if (parts.context_ticked) wanted += parts.context;
  const VInteger colour_value(static_cast<int32_t>(colour), nullptr);
  const VInteger style_value(style, nullptr);
  VVisual* root = GetRoot();
  if (!wanted.empty() && root) {
    // Every trace whose name holds the ticked parts takes the style, then none stays selected.
    VVisualGraphTrace::SelectByNamePart(root, wanted);
    root->SetProperty(VVisualGraphTrace::kPropertyColour, colour_value);
    root->SetProperty(VVisualGraphTrace::kPropertyLineStyle, style_value);
    VVisualGraphTrace::SelectByNamePart(root, std::string());
  } else {
    SetProperty(VVisualGraphTrace::kPropertyColour, colour_value);
    SetProperty(VVisualGraphTrace::kPropertyLineStyle, style_value);
  }
  Invalidate(kStateContent);
  return true;
}

void VVisualGraphCache::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  const auto text = [](uint32_t id) { return plat::res::load_string(id); };
  if (span_index_ >= 0) {
    // An entry of this command already in the menu is rewritten in place, so it doesn't appear
    // twice.
    if (menu.position_of(ids::kCommandRestoreLayout) >= 0) {
      menu.modify(ids::kCommandRestoreLayout, kByCommand | kString, ids::kCommandRestoreLayout,
                  text(ids::kCommandRestoreLayout));
    } else {
      if (!menu.empty()) menu.append(kSeparator);
      menu.append(kString, ids::kCommandRestoreLayout, text(ids::kCommandRestoreLayout));
    }
  }
  if (InFrame(x, y) && GetChildCount() > 0) {
    menu.append(kString | (show_temporal_ ? kChecked : 0u), ids::kCommandShowTemporalParams,
                text(ids::kCommandShowTemporalParams));
    // The unit and parameter entries concern the temporal parameters, so they are offered only
    // while those are shown.
    if (show_temporal_) {
      menu.append(kString | (display_units_ ? kChecked : 0u), ids::kCommandDisplayUnits,
                  text(ids::kCommandDisplayUnits));
      menu.append(kString, ids::kCommandAddParameter, text(ids::kCommandAddParameter));
    }
    menu.append(kSeparator);
    // Lets OnCommand know that the parameter commands belong to this pane.
    menu_with_parameters_ = 1;
  }
  VVisualCache::AddContextMenuItems(menu, x, y);
}

void VVisualGraphCache::Invalidate(int32_t kind) {
  VVisualArea* parent = GetParentArea();
  // A pane without a parent isn't marked either, so a change made before it joins a page leaves no
  // state behind.
  if (!parent) return;
  SetState(kind);
  parent->Invalidate(kind);
}

// ---------------------------------------------------------------- record

void VVisualGraphCache::Save(VObjectStreamer& stream) {
  // Always written at the newest version, so there are no branches on it here. The fields have no
  // tags and are known only by position: a new one needs a higher version number and a test at the
  // same place in Load.
  stream.WriteByte(kGraphRecordVersion);
  VVisualCache::Save(stream);
  stream.WriteBool(active_);
  stream.WriteBool(title_fixed_);
  stream.WriteValue(time_range_);
  stream.WriteValue(value_range_);
  stream.WriteULong(frame_colour_);
  stream.WriteULong(top_label_colour_);
  stream.WriteULong(side_label_colour_);
  stream.WriteLong(0);  // the spacing of older builds
  stream.WriteBool(fixed_aspect_);
  stream.WriteDouble(aspect_ratio_);
  stream.WriteULong(boundary_thickness_);
  stream.WriteULong(side_label_size_);
  stream.WriteString(side_font_);
  stream.WriteULong(top_label_size_);
  stream.WriteString(top_font_);
  stream.WriteBool(vertical_side_label_);
  stream.WriteString(top_string_);
  stream.WriteString(middle_string_);
  stream.WriteString(bottom_string_);
  stream.WriteString(bottom_label_);
  stream.WriteString(bottom_font_);
  stream.WriteULong(bottom_label_size_);
  stream.WriteULong(bottom_label_colour_);
  stream.WriteDouble(time_mark_spacing_);
  stream.WriteDouble(value_step_);
  stream.WriteULong(coarse_grid_colour_);
  stream.WriteULong(fine_grid_colour_);
  stream.WriteLong(time_mark_length_);
  stream.WriteLong(value_line_length_);
  stream.WriteULong(background_colour_);
  stream.WriteString(second_bottom_label_);
  stream.WriteShort(graph_kind_);
  stream.WriteLong(span_index_);
  stream.WriteString(quantity_b_);
  stream.WriteString(quantity_a_);
  stream.WriteBool(show_temporal_);
  stream.WriteBool(display_units_);
  // The lists are written only when the parameters are shown, and Load tests the same flag.
  // Anything added after this point would be missing from records that end here.
  if (!show_temporal_) return;
  // Names and texts are stored in pairs, so the shorter list sets the count and unpaired entries
  // are dropped.
  const size_t count = std::min(parameter_names_.size(), parameter_texts_.size());
  stream.WriteULong(static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    stream.WriteString(parameter_names_[i]);
    stream.WriteString(parameter_texts_[i]);
  }
}

// Joins the time windows of the traces that measure the same quantity as the given unit: 0 to 2
// and 1 to 3 give 0 to 3. When it returns false, drawn has not been touched, so callers may keep
// their own range.
bool VVisualGraphCache::DrawnTimeWindow(const VUnit* like, VRange& drawn) {
  bool found = false;
  if (!like) return found;
  for (VVisual* child : Children()) {
    auto* trace = dynamic_cast<VVisualGraphTrace*>(child);
    if (!trace) continue;
    const VRange& window = trace->GetWindow();
    const VUnit* unit = window.GetUnit();
    // Windows of zero or negative width, or with NaN ends, are left out so they can't distort the
    // result.
    if (!unit || !unit->IsQuantity(like->GetQuantityName()) ||
        !(window.GetMaximum() > window.GetMinimum()))
      continue;
    if (!found) {
      drawn = VRange(window.GetMinimum(), window.GetMaximum(), window.GetUnit());
      found = true;
    } else {
      drawn.Set(std::min(drawn.GetMinimum(), window.GetMinimum()),
                std::max(drawn.GetMaximum(), window.GetMaximum()));
    }
  }
  return found;
}

void VVisualGraphCache::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kGraphRecordVersion) stream.FailUnknownVersion(version);
  // Has to come right after the version, as Save wrote it, and before DrawnTimeWindow, which reads
  // the windows of the traces.
  VVisualCache::Load(stream);
  stream.ReadBool(active_);
  stream.ReadBool(title_fixed_);
  VRange time_range;
  VRange value_range;
  stream.ReadValue(time_range);
  stream.ReadValue(value_range);
  // Stored directly, because SetProperty takes a value range only for an active pane and this one
  // may have been saved inactive. The time range is stored directly for the same sort of reason.
  value_range_ = value_range;
  // Each curve's record keeps the time it was drawn across. A graph behind another one took a
  // time range its hidden curves never took (on a page of graphs, the span of a graph made
  // later): that range spread over the curves here would draw them across a time they did not
  // show. A range in time is the one of the curves; a share of the cycle reaches them as saved.
  if (!drawing::IsPercent(time_range.GetUnit())) {
    VRange drawn;
    if (DrawnTimeWindow(time_range.GetUnit(), drawn)) time_range = drawn;
  }
  time_range_ = time_range;
  // These calls carry the ranges on to the curves; the pane's own fields are already set.
  SetProperty(kPropertyTimeRange, time_range);
  SetProperty(kPropertyValueRange, value_range);

  if (version >= 2) {
    stream.ReadULong(frame_colour_);
    stream.ReadULong(top_label_colour_);
  }
  // Records before version 6 have one colour for both labels, so the side label takes over the top
  // one.
  side_label_colour_ = top_label_colour_;
  if (version >= 6) stream.ReadULong(side_label_colour_);
  int32_t old_spacing = 0;
  if (version >= 3) {
    // Has to be read even when it isn't used, to keep the stream in step. The number itself serves
    // only records before version 8, where it becomes the time mark spacing.
    stream.ReadLong(old_spacing);
    stream.ReadBool(fixed_aspect_);
  }
  if (version >= 11) {
    stream.ReadDouble(aspect_ratio_);
    stream.ReadULong(boundary_thickness_);
  } else {
    aspect_ratio_ = std::atof(VPreferences::Instance().aspect_ratio.c_str());
    if (!(aspect_ratio_ > 0.0)) aspect_ratio_ = 1.0;
  }
  // Fixed numbers and not the preferences, so a record older than version 4 opens with the same
  // labels whatever the user has set.
  side_label_size_ = 300;
  side_font_ = "Arial";
  top_label_size_ = 400;
  top_font_ = "Arial";
  vertical_side_label_ = 0;
  if (version >= 4) {
    stream.ReadULong(side_label_size_);
    stream.ReadString(side_font_);
    stream.ReadULong(top_label_size_);
    stream.ReadString(top_font_);
    stream.ReadBool(vertical_side_label_);
  }
  if (version >= 5) {
    stream.ReadString(top_string_);
    stream.ReadString(middle_string_);
    stream.ReadString(bottom_string_);
  } else {
    // Older records get the placeholders that FormatAxisText resolves, so their axes show the
    // descriptors at the two ends and nothing in the middle.
    top_string_ = plat::res::load_string(resources::ids::kAxisPositiveDescriptor);
    middle_string_ = plat::res::load_string(resources::ids::kAxisEmpty);
    bottom_string_ = plat::res::load_string(resources::ids::kAxisNegativeDescriptor);
  }
  if (version >= 7) {
    stream.ReadString(bottom_label_);
    stream.ReadString(bottom_font_);
    stream.ReadULong(bottom_label_size_);
    stream.ReadULong(bottom_label_colour_);
  } else {
    bottom_label_.clear();
    bottom_font_ = "Arial";
    bottom_label_size_ = 400;
    // Relies on the top label colour having been read further up.
    bottom_label_colour_ = top_label_colour_;
  }
  if (version >= 8) {
    stream.ReadDouble(time_mark_spacing_);
    stream.ReadDouble(value_step_);
    stream.ReadULong(coarse_grid_colour_);
    stream.ReadULong(fine_grid_colour_);
    stream.ReadLong(time_mark_length_);
    stream.ReadLong(value_line_length_);
  } else {
    const VPreferences& prefs = VPreferences::Instance();
    const bool presentation = prefs.presentation_mode != 0;
    time_mark_spacing_ = old_spacing;
    value_step_ = 0.0;
    coarse_grid_colour_ =
        presentation ? prefs.coarse_grid_colour_presentation : prefs.coarse_grid_colour;
    fine_grid_colour_ = presentation ? prefs.fine_grid_colour_presentation : prefs.fine_grid_colour;
    time_mark_length_ = 10;
    value_line_length_ = 1000;
  }
  background_colour_ = kBackgroundFromDevice;
  // The tests follow the position of the fields in the record, not the order of the version
  // numbers: this one came with version 14 but stands before fields of version 9.
  if (version >= 14) stream.ReadULong(background_colour_);
  second_bottom_label_.clear();
  if (version >= 9) stream.ReadString(second_bottom_label_);
  graph_kind_ = 0;
  if (version >= 10) stream.ReadShort(graph_kind_);
  // Each of these fields is first given its default, so that a record too old to hold it doesn't
  // keep what the pane had before.
  span_index_ = -1;
  if (version >= 12) stream.ReadLong(span_index_);
  quantity_a_ = quantity_b_ = kQuantityAndUnit;
  if (version >= 13) {
    stream.ReadString(quantity_b_);
    stream.ReadString(quantity_a_);
  }
  show_temporal_ = 0;
  if (version >= 15) {
    stream.ReadBool(show_temporal_);
    stream.ReadBool(display_units_);
    // Mirrors the early return in Save. Without the flag no count was written, and reading one
    // would take bytes that belong to whatever follows.
    if (show_temporal_) {
      uint32_t count = 0;
      stream.ReadULong(count);
      std::vector<std::string> names;
      std::vector<std::string> texts;
      for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::string text;
        stream.ReadString(name);
        stream.ReadString(text);
        names.push_back(std::move(name));
        texts.push_back(std::move(text));
      }
      // Replaced only after both lists have been read. A record without parameters leaves the
      // lists taken from the preferences in place.
      parameter_names_ = std::move(names);
      parameter_texts_ = std::move(texts);
    }
  }
}
