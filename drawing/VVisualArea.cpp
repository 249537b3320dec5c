/*
 * Computes a visual's rectangle from its parent's rectangle, its anchors and its measured size,
 * and tracks how much of it has to be drawn again. In a pass SetSize and ApplyBounds supply the
 * inputs, UpdateRect then computes the rectangle and picks the redraw state by comparing it with
 * the one drawn last, and Paint draws and records the new place. An anchor on a sibling asks that
 * sibling for an edge, which computes the sibling's rectangle on the spot if its layout flag is
 * clear. Save stores sibling anchors as indexes; after Load they stay without effect until
 * ResolveAttachments has turned the indexes into targets.
 */
#include "drawing/VVisualArea.h"

#include <algorithm>

#include "datamodel/VRange.h"
#include "platform/base/AsciiCase.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Screen.h"
#include "units/VUnit.h"

// ---------------------------------------------------------------- anchors

namespace {

// A sibling anchor whose target was not found answers as if the side had no anchor; the area
// asks Usable() before it reads one.
int32_t Edge(VVisualArea* target, int32_t (VVisualArea::*edge)()) {
  // The edge call can change the target: it computes the target's rectangle first when that has
  // not been done since its layout flag was cleared.
  return target ? (target->*edge)() : 0;
}

}  // namespace

// Each anchor answers on both axes, but left and right slots read only GetX and top and bottom
// slots only GetY. The letter therefore matters on its own axis: a 'B' anchor put in a left slot
// yields the target's left edge, and an 'R' anchor in a top slot yields its top.
int32_t VVisualAttachLeft::GetX() const { return Edge(GetTarget(), &VVisualArea::GetLeft); }
int32_t VVisualAttachLeft::GetY() const { return Edge(GetTarget(), &VVisualArea::GetTop); }
int32_t VVisualAttachRight::GetX() const { return Edge(GetTarget(), &VVisualArea::GetRight); }
int32_t VVisualAttachRight::GetY() const { return Edge(GetTarget(), &VVisualArea::GetTop); }
int32_t VVisualAttachTop::GetX() const { return Edge(GetTarget(), &VVisualArea::GetLeft); }
int32_t VVisualAttachTop::GetY() const { return Edge(GetTarget(), &VVisualArea::GetTop); }
int32_t VVisualAttachBottom::GetX() const { return Edge(GetTarget(), &VVisualArea::GetLeft); }
int32_t VVisualAttachBottom::GetY() const { return Edge(GetTarget(), &VVisualArea::GetBottom); }

// Save writes these letters and Load passes them back here, so changing one breaks stored layouts.
// Load also relies on null for the 0 that marks a side without an anchor.
std::unique_ptr<VVisualAttach> VVisualAttach::Create(char kind) {
  switch (kind) {
    case 'L':
      return std::make_unique<VVisualAttachLeft>();
    case 'R':
      return std::make_unique<VVisualAttachRight>();
    case 'T':
      return std::make_unique<VVisualAttachTop>();
    case 'B':
      return std::make_unique<VVisualAttachBottom>();
    case 'H':
      return std::make_unique<VVisualAttachBorderHorizontal>();
    case 'V':
      return std::make_unique<VVisualAttachBorderVertical>();
    default:
      return nullptr;
  }
}

namespace {

// Also decides whether an index follows the letter in the record, so Save and Load must both go by
// it.
bool IsSiblingKind(char kind) { return kind == 'L' || kind == 'R' || kind == 'T' || kind == 'B'; }

// The anchor when it can answer: a border anchor always, a sibling anchor once it has a target.
const VVisualAttach* Usable(const std::unique_ptr<VVisualAttach>& attach) {
  if (!attach) return nullptr;
  if (IsSiblingKind(attach->GetKind()) && !attach->GetTarget()) return nullptr;
  return attach.get();
}

}  // namespace

// ---------------------------------------------------------------- area

VVisualArea::~VVisualArea() = default;

VVisualArea* VVisualArea::GetParentArea() const {
  return dynamic_cast<VVisualArea*>(GetParentVisual());
}

// The string is static because a reference to it is returned.
const std::string& VVisualArea::GetClassCode() const {
  static const std::string code = "ARE";
  return code;
}

// The parent is told first, so along a chain of areas the change is handled from the top down.
int VVisualArea::Notify(int code, VHint* hint) {
  if (VVisual* parent = GetParentVisual()) parent->Notify(code, hint);
  return VObservationNode::Notify(code, hint);
}

// With an empty last_drawn_, Erase fills nothing, and UpdateRect finds that a non-empty rectangle
// differs from it.
void VVisualArea::Layout(plat::gfx::DeviceContext&, const plat::Rect&, plat::Rect*) {
  last_drawn_ = {};
}

// The kind passed up is often not the kind received. For example, kStateContent on a clean area
// sets it to 4 and sends kStateChildChanged to the parent, which sets itself to 2 and sends
// kStateRedraw further up. The early returns keep a weaker request from replacing a pending
// stronger state, and also end the climb there. An area without a parent area does nothing here.
void VVisualArea::Invalidate(int32_t kind) {
  VVisualArea* parent = GetParentArea();
  if (!parent) return;
  switch (kind) {
    // The area's own state stays as it is; it becomes kStateLayout later, when UpdateRect is
    // handed that state from the parent.
    case kStateLayout:
      parent->Invalidate(kStateLayout);
      return;
    case kStateChildChanged:
      if (state_ == kStateLayout) return;
      state_ = kStateChildChanged;
      parent->Invalidate(kStateRedraw);
      return;
    case kStateRedraw:
      if (state_ == kStateLayout || state_ == kStateChildChanged) return;
      state_ = kStateRedraw;
      parent->Invalidate(kStateRedraw);
      return;
    case kStateContent:
      if (state_ == kStateLayout || state_ == kStateChildChanged) return;
      state_ = kStateContent;
      parent->Invalidate(kStateChildChanged);
      return;
    case kStateLight:
      if (state_ == kStateLayout || state_ == kStateChildChanged || state_ == kStateContent) return;
      state_ = kStateLight;
      parent->Invalidate(kStateChildChanged);
      return;
    case kStateCursors:
      if (state_ != kStateClean) return;
      state_ = kStateCursors;
      parent->Invalidate(kStateCursors);
      return;
    case kStateRealTime:
      if (state_ != kStateClean && state_ != kStateRealTime) return;
      state_ = kStateRealTime;
      parent->Invalidate(kStateRealTime);
      return;
    default:
      return;
  }
}

plat::Rect VVisualArea::GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  if (state_ == kStateClean) return rect;
  return rect.united(Erase(dc));
}

plat::Rect VVisualArea::Erase(plat::gfx::DeviceContext& dc) {
  if (!last_drawn_.is_empty()) dc.fill_solid_rect(last_drawn_, dc.bk_color());
  return last_drawn_;
}

// While an area asks its anchors for an edge, an anchor chain that comes back to it (two areas
// anchored to each other) is answered from its rectangle instead of asking the anchors again,
// which would never end.
class VVisualArea::AnchorQuestion {
 public:
  explicit AnchorQuestion(VVisualArea& area) : area_(area) { area_.asking_anchor_ = true; }
  // Resetting to false is enough because guards never nest on one area: each edge method returns
  // before making one when the flag is already set.
  ~AnchorQuestion() { area_.asking_anchor_ = false; }
  AnchorQuestion(const AnchorQuestion&) = delete;
  AnchorQuestion& operator=(const AnchorQuestion&) = delete;

 private:
  VVisualArea& area_;
};

void VVisualArea::EnsureLaidOut() {
  if (!laid_out_) rect_ = ComputeRect();
}

plat::Rect VVisualArea::ComputeRect() {
  VVisualArea* parent = GetParentArea();
  if (!parent) return rect_;
  // While the edges are asked, rect_ holds the parent's rectangle, which is what a side without an
  // anchor falls back on. The parent's rect_ is read as it stands, so a parent has to be computed
  // before its children.
  rect_ = parent->rect_;
  // Must be set before the edge calls: each runs EnsureLaidOut, which would otherwise enter
  // ComputeRect again without end.
  laid_out_ = 1;
  const int32_t top = GetTop();
  const int32_t left = GetLeft();
  const int32_t right = GetRight();
  const int32_t bottom = GetBottom();
  // The edges are outer ones, so the insets come off here. With a left anchor at 10, insets of 5
  // and a measured width of 100, the outer width is 110, the edges are 10 and 120, and the
  // rectangle runs from 15 to 115, again 100 wide.
  return {left + insets_.left, top + insets_.top, right - insets_.right, bottom - insets_.bottom};
}

int32_t VVisualArea::GetLeft() {
  EnsureLaidOut();
  if (asking_anchor_) return rect_.left;
  const AnchorQuestion asking(*this);
  if (const VVisualAttach* left = Usable(attachments_[kSlotLeft])) return left->GetX();
  // A stretched area does not hang from its right anchor by its width; that anchor only sets the
  // right edge.
  if (stretch_x_) return rect_.left;
  if (const VVisualAttach* right = Usable(attachments_[kSlotRight]))
    return right->GetX() - outer_width_;
  return rect_.left;
}

// Without stretch the left anchor wins and the right one is ignored, matching GetLeft. With
// anchors at 10 and 200 and an outer width of 110, the right edge is 120 unstretched and 200
// stretched.
int32_t VVisualArea::GetRight() {
  EnsureLaidOut();
  if (asking_anchor_) return rect_.right;
  const AnchorQuestion asking(*this);
  const VVisualAttach* left = Usable(attachments_[kSlotLeft]);
  const VVisualAttach* right = Usable(attachments_[kSlotRight]);
  if (stretch_x_) return right ? right->GetX() : rect_.right;
  if (left) return left->GetX() + outer_width_;
  if (right) return right->GetX();
  return rect_.left + outer_width_;
}

int32_t VVisualArea::GetTop() {
  EnsureLaidOut();
  if (asking_anchor_) return rect_.top;
  const AnchorQuestion asking(*this);
  if (const VVisualAttach* top = Usable(attachments_[kSlotTop])) return top->GetY();
  if (stretch_y_) return rect_.top;
  if (const VVisualAttach* bottom = Usable(attachments_[kSlotBottom]))
    return bottom->GetY() - outer_height_;
  return rect_.top;
}

int32_t VVisualArea::GetBottom() {
  EnsureLaidOut();
  if (asking_anchor_) return rect_.bottom;
  const AnchorQuestion asking(*this);
  const VVisualAttach* top = Usable(attachments_[kSlotTop]);
  const VVisualAttach* bottom = Usable(attachments_[kSlotBottom]);
  if (stretch_y_) return bottom ? bottom->GetY() : rect_.bottom;
  if (top) return top->GetY() + outer_height_;
  if (bottom) return bottom->GetY();
  return rect_.top + outer_height_;
}

void VVisualArea::ApplyBounds(const plat::Rect& bounds) {
  if (attachments_[kSlotLeft]) attachments_[kSlotLeft]->SetBorder(bounds.left);
  if (attachments_[kSlotRight]) attachments_[kSlotRight]->SetBorder(bounds.right);
  if (attachments_[kSlotTop]) attachments_[kSlotTop]->SetBorder(bounds.top);
  if (attachments_[kSlotBottom]) attachments_[kSlotBottom]->SetBorder(bounds.bottom);
}

// The insets are added in at this moment, so SetInsets has to come first; changing them later
// leaves the outer size as it was.
void VVisualArea::SetSize(plat::Size size) {
  // Summed wide and kept to what a pane can show: a size measured from a damaged layout never
  // overflows the rectangles made from it.
  const auto outer = [](int64_t a, int64_t b, int64_t inner) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b + inner, -kMaxExtent, kMaxExtent));
  };
  outer_width_ = outer(insets_.left, insets_.right, size.cx);
  outer_height_ = outer(insets_.top, insets_.bottom, size.cy);
}

void VVisualArea::UpdateRect(const plat::Rect&, int32_t parent_state) {
  rect_ = ComputeRect();
  // When the parent was laid out anew the area takes that state even if its rectangle is
  // unchanged.
  if (parent_state == kStateLayout) {
    state_ = kStateLayout;
    return;
  }
  // An area that has not moved keeps its pending state, so a content or light change is still
  // there for the paint that follows.
  if (rect_ == last_drawn_) {
    if (state_ == 8) state_ = kStateClean;
    return;
  }
  state_ = kStateMoved;
  // Written directly rather than through Invalidate, so nothing is passed above the parent.
  if (VVisualArea* parent = GetParentArea()) parent->state_ = kStateChildChanged;
}

plat::Rect VVisualArea::Paint(plat::gfx::DeviceContext& dc, const plat::Rect&) {
  const plat::Rect drawn = Draw(dc);
  // Recorded after Draw, so that Draw can still read the previous place; the next UpdateRect and
  // Erase work from this value.
  last_drawn_ = rect_;
  state_ = kStateClean;
  return drawn;
}

// Sides and slots number left and right the other way round: kSideRight is 0 but kSlotRight is 1.
// A side must not be used as an index directly, and callers check for -1 first.
int32_t VVisualArea::SlotOfSide(int32_t side) {
  switch (side) {
    case kSideRight:
      return kSlotRight;
    case kSideLeft:
      return kSlotLeft;
    case kSideTop:
      return kSlotTop;
    case kSideBottom:
      return kSlotBottom;
    default:
      return -1;
  }
}

VVisualAttach* VVisualArea::GetAttachment(int32_t side) const {
  const int32_t slot = SlotOfSide(side);
  return slot < 0 ? nullptr : attachments_[static_cast<size_t>(slot)].get();
}

void VVisualArea::AttachToBorder(int32_t side) {
  const int32_t slot = SlotOfSide(side);
  if (slot < 0) return;
  const bool vertical = side == kSideRight || side == kSideLeft;
  // The anchor previously in the slot is destroyed, so a pointer obtained from GetAttachment for
  // this side is no longer valid.
  attachments_[static_cast<size_t>(slot)] = VVisualAttach::Create(vertical ? 'V' : 'H');
}

void VVisualArea::AttachToSibling(int32_t side, VVisualArea* target, int32_t edge) {
  const int32_t slot = SlotOfSide(side);
  // Indexed by the kSide values, so the order has to follow those constants: edge 0 is the right
  // one.
  static constexpr char kKindOfEdge[] = {'R', 'L', 'T', 'B'};
  if (slot < 0 || edge < 0 || edge > 3) return;
  std::unique_ptr<VVisualAttach> attach = VVisualAttach::Create(kKindOfEdge[edge]);
  attach->SetTarget(target);
  attachments_[static_cast<size_t>(slot)] = std::move(attach);
}

plat::gfx::Font VVisualArea::CreateAreaFont(const plat::gfx::DeviceContext& dc, int32_t size,
                                            bool vertical, const std::string& face) {
  plat::gfx::Font font;
  font.face = face.empty() ? std::string("Arial") : face;
  // size / 5 tenths of a point = size / 50 points; a negative height asks for the em size.
  const int32_t dpi = dc.device_caps(plat::gfx::device_cap::LogPixelsY);
  // Adding 1800, half of the divisor 3600, rounds to the nearest pixel. Size 500 is 10 points; at
  // 96 dpi that gives (48000 + 1800) / 3600 = 13, so the height is -13.
  font.height = -static_cast<int32_t>((static_cast<int64_t>(size) * dpi + 50 * 36) / (50 * 72));
  if (vertical) {
    font.escapement = 900;
    font.orientation = 900;
  }
  return font;
}

// ---------------------------------------------------------------- record

void VVisualArea::Save(VObjectStreamer& stream) {
  stream.WriteByte(kAreaRecordVersion);
  VVisual::Save(stream);
  stream.WriteBool(horizontal_);
  stream.WriteBool(stretch_x_);
  stream.WriteBool(stretch_y_);
  stream.WriteByte(static_cast<uint8_t>(alignment_));
  // The record order is left, right, top, bottom, unlike the rectangle's own left, top, right,
  // bottom; Load puts them back in place.
  stream.WriteLong(insets_.left);
  stream.WriteLong(insets_.right);
  stream.WriteLong(insets_.top);
  stream.WriteLong(insets_.bottom);
  for (const std::unique_ptr<VVisualAttach>& attach : attachments_) {
    // A sibling anchor without a target is stored as no anchor: its letter would promise an
    // index that is not there, and the reader would lose its place in the stream.
    if (!attach || (IsSiblingKind(attach->GetKind()) && !attach->GetTarget())) {
      stream.WriteChar(0);
      continue;
    }
    stream.WriteChar(attach->GetKind());
    if (IsSiblingKind(attach->GetKind())) stream.WriteUShort(attach->GetTarget()->GetIndex());
  }
}

// The outer size and the rectangle are not in the record, so a loaded area needs SetSize and a
// layout pass before its edges mean anything.
void VVisualArea::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kAreaRecordVersion) stream.FailUnknownVersion(version);
  VVisual::Load(stream);
  stream.ReadBool(horizontal_);
  stream.ReadBool(stretch_x_);
  stream.ReadBool(stretch_y_);
  uint8_t alignment = 0;
  stream.ReadByte(alignment);
  alignment_ = alignment;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  stream.ReadLong(left).ReadLong(right).ReadLong(top).ReadLong(bottom);
  // A damaged layout's insets are kept to what a pane can show.
  const auto drawable = [](int32_t v) { return std::clamp(v, -kMaxExtent, kMaxExtent); };
  insets_ = {drawable(left), drawable(top), drawable(right), drawable(bottom)};
  for (std::unique_ptr<VVisualAttach>& attach : attachments_) {
    char kind = 0;
    stream.ReadChar(kind);
    attach = VVisualAttach::Create(kind);
    if (attach && IsSiblingKind(kind)) {
      uint16_t index = 0;
      stream.ReadUShort(index);
      attach->SetTargetIndex(index);
    }
  }
}

// Runs once the whole tree is loaded, since a target may come later in the stream than the area
// anchored to it. An index that leads to no area gives a null target, and that side then counts as
// having no anchor.
void VVisualArea::ResolveAttachments() {
  VVisual* root = GetRoot();
  for (std::unique_ptr<VVisualAttach>& attach : attachments_) {
    if (!attach || attach->GetTargetIndex() == 0) continue;
    const uint16_t index = attach->GetTargetIndex();
    attach->SetTarget(dynamic_cast<VVisualArea*>(root->FindByIndex(&index)));
  }
}

// The first range of a unit stays and later ones are dropped. If the list holds a unit named
// "Volt" with symbol "V", a range whose unit is named "volt" or "V" is left out, while one named
// "v" is added, because symbols are compared with case.
void VVisualArea::AddDistinctRange(std::vector<VRange>& list, const VRange& range) {
  if (!range.IsSet()) return;
  const VUnit* unit = range.GetUnit();
  const std::string name = unit ? unit->GetName() : std::string();
  for (const VRange& held : list) {
    const VUnit* other = held.GetUnit();
    // A held range without a unit never keeps a new one out.
    if (!other) continue;
    if (plat::ascii_equal_ignoring_case(other->GetName(), name) || other->GetSymbol() == name)
      return;
  }
  list.push_back(range);
}
