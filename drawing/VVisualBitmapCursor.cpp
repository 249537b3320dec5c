/*
 * Draws a small bitmap at a position on an axis and turns drags, double-clicks and menu commands
 * on it into changes of an event's time or of the replay limits. Draw prepares the picture if
 * needed, copies the screen beneath into second_ and lays the mask and image over it; Erase copies
 * that patch back, so a drawn marker must be erased before it is drawn elsewhere. AttachData binds
 * the marker to a value and observes it, Update follows that value's moves, replacement and end,
 * and Unbind stops the observation. A menu pass decides which marker is selected, and OnCommand
 * acts only on a selected one.
 */
#include "drawing/VVisualBitmapCursor.h"

#include <utility>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VHintPointer.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualBar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RasterOp.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"

namespace {

// Just the low 16 bits count as the resource id, so 0x10000 is the same as no bitmap. Null comes
// back for a zero id or a missing resource, and callers must be ready for it.
std::shared_ptr<plat::gfx::Bitmap> LoadBitmap(uint32_t id) {
  if ((id & 0xFFFF) == 0) return nullptr;
  const std::span<const uint8_t> bytes = plat::res::load_bitmap(id & 0xFFFF);
  if (bytes.empty()) return nullptr;
  return plat::gfx::decode_bmp(bytes);
}

// The event times of every event bar under the visual.
void CollectBarEventTimes(VVisual* visual, std::vector<double>& times) {
  if (!visual) return;
  // The walk stops at a bar, because the bar gives the times of its markers itself. Times of
  // several bars are simply appended, so they are neither sorted nor free of duplicates.
  if (auto* bar = dynamic_cast<VVisualBar*>(visual)) {
    bar->CollectEventTimes(times);
    return;
  }
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    CollectBarEventTimes(visual->ChildAt(i), times);
}

// The time is written only on success; on false it keeps what the caller had put there.
bool RootTime(VVisual* root, int32_t code, double& time) {
  VDouble value;
  if (root) root->GetProperty(code, value);
  if (!value.IsSet()) return false;
  time = value.AsDouble();
  return true;
}

}  // namespace

VVisualBitmapCursor::VVisualBitmapCursor() : VVisualCursor(0, kHorizontal) { SetAlignment(0); }

// The mode decides which member receives the loaded bitmap: a mask-and-image pair is already in
// its final form, while a plain image waits in second_ until PreparePicture has split it. A failed
// load is not final, since PreparePicture tries again.
VVisualBitmapCursor::VVisualBitmapCursor(int32_t position_code, int32_t orientation,
                                         uint32_t bitmap_id, int32_t mode, uint32_t colour)
    : VVisualCursor(position_code, orientation), bitmap_id_(bitmap_id), mode_(mode) {
  SetColour(colour);
  if (mode_ == kModeMaskAndImage) {
    mask_and_image_ = LoadBitmap(bitmap_id_);
  } else {
    second_ = LoadBitmap(bitmap_id_);
  }
}

// The observation has to end with the marker, or the value would go on notifying a destroyed
// object.
VVisualBitmapCursor::~VVisualBitmapCursor() { Unbind(); }

const std::string& VVisualBitmapCursor::GetClassCode() const {
  static const std::string code = "BIT";
  return code;
}

// Does nothing when the marker is unbound, so callers need not test first. The position stays as
// it was.
void VVisualBitmapCursor::Unbind() {
  if (!value_) return;
  StopObserving(value_);
  value_ = nullptr;
}

// An unbound marker, or one bound to a value that is not an event instant, fails the cast and
// answers false without touching the time.
bool VVisualBitmapCursor::GetEventTime(double& time) const {
  auto* event = dynamic_cast<VDataEventInstant*>(value_);
  if (!event) return false;
  const VType& value = event->GetValueAt(0);
  if (!value.IsSet()) return false;
  time = value.AsDouble();
  return true;
}

int VVisualBitmapCursor::Update(int code, VHint* hint) {
  // Changes 0 and 44 matter only when the bound value itself sent them; the same code from another
  // sender is ignored.
  const bool from_value = hint && value_ && hint->GetSender() == value_;
  if (code == kCodeDestroyed) {
    if (!from_value) return 0;
    // Unbinding comes before the removal, while this object surely still exists. After RemoveChild
    // no member may be touched.
    Unbind();
    // The marker goes with its event; the parent's reference may be the last one.
    if (VVisual* parent = GetParentVisual()) parent->RemoveChild(this);
    return 0;
  }
  // The new time travels in the hint, so the value is not read again. A hint of another type
  // leaves the marker where it is.
  if (code == kCodeEventMoved) {
    if (auto* moved = dynamic_cast<VHintDouble*>(hint)) {
      SetPosition(moved->GetValue());
      Invalidate(kStateCursors);
    }
    return 0;
  }
  if (code == kCodeReplaced && from_value) {
    auto* replaced = dynamic_cast<VHintPointer*>(hint);
    // The pointer in the hint is taken as a VDataSingleValue without a check, so a sender of code
    // 44 must put exactly that type in it. Without a pointer the marker ends up unbound.
    auto* next = replaced ? static_cast<VDataSingleValue*>(replaced->GetPointer()) : nullptr;
    Unbind();
    if (next) {
      value_ = next;
      Observe(value_);
    }
  }
  return 0;
}

void VVisualBitmapCursor::SetProperty(int32_t code, const VType& value) {
  // An event's time changes through its event (change 39); every marker of the bar hears the
  // property, so only the marker being dragged follows it.
  if (code == kPropertyEventTime && GetPositionCode() == kPropertyEventTime) {
    // Returning here also keeps the value from the base class, so markers that are not being
    // dragged do not move at all.
    if (!dragging_ || !value.IsSet()) return;
    SetPosition(VDouble(value.AsDouble(), value.GetUnit()));
    Invalidate(kStateCursors);
    return;
  }
  VVisualCursor::SetProperty(code, value);
}

uint32_t VVisualBitmapCursor::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  if (action == kMouseDragStart) dragging_ = true;
  // The exchange stands before the test of the position code, so a drop clears the drag flag for
  // every kind of marker. A drop without a preceding drag start moves no event.
  if (action == kMouseDrop && std::exchange(dragging_, false) &&
      GetPositionCode() == kPropertyEventTime) {
    auto* event = dynamic_cast<VDataEventInstant*>(value_);
    if (GetPosition().IsSet() && event) VDrawingServices::Get().MoveEvent(*event, GetPosition());
  }
  if ((GetPositionCode() == kPropertyReplayStart || GetPositionCode() == kPropertyReplayEnd) &&
      action == kMouseLeftDoubleClick) {
    SnapReplayMarker();
  }
  return VVisualCursor::OnMouse(action, flags, x, y);
}

// Looks among all bar events for the one next to the marker on the side of the current time. With
// the start marker at 1.0, the current time 3.0 and events at 0.5, 2.0 and 4.0, the start goes to
// 2.0; an end marker at 5.0 would go to 4.0. With no event in between, nothing moves.
void VVisualBitmapCursor::SnapReplayMarker() {
  VVisual* root = GetRoot();
  double now = 0.0;
  // A marker that is its own root stands in no tree, so there is neither a current time to ask for
  // nor a bar to search.
  if (root == this || !GetPosition().IsSet() || !RootTime(root, kPropertyCurrentTime, now)) return;
  std::vector<double> times;
  CollectBarEventTimes(root, times);
  if (times.empty()) return;
  const double position = GetPosition().AsDouble();
  const VUnit* unit = GetPosition().GetUnit();
  if (GetPositionCode() == kPropertyReplayStart) {
    bool found = false;
    double next = 0.0;
    for (double t : times) {
      // The comparison is strict, so an event exactly at the marker is passed over and repeated
      // double-clicks step from event to event. The found flag lets the first candidate in
      // whatever its value, so the initial 0.0 never competes with real times.
      if (t > position && (!found || t < next)) {
        next = t;
        found = true;
      }
    }
    // An event exactly at the current time is still accepted. The result is set as a property of
    // the root, not just on this marker, so the rest of the tree can take it too.
    if (found && next <= now)
      root->SetProperty(kPropertyReplayStart, VDouble(next, const_cast<VUnit*>(unit)));
  } else {
    bool found = false;
    double previous = 0.0;
    for (double t : times) {
      if (t < position && (!found || t > previous)) {
        previous = t;
        found = true;
      }
    }
    if (found && previous >= now)
      root->SetProperty(kPropertyReplayEnd, VDouble(previous, const_cast<VUnit*>(unit)));
  }
}

// On false some of the three times may already have been written, so callers must not use them
// then.
bool VVisualBitmapCursor::ReplayTimes(double& start, double& now, double& end) {
  VVisual* root = GetRoot();
  if (root == this || !GetPosition().IsSet()) return false;
  return RootTime(root, kPropertyReplayStart, start) && RootTime(root, kPropertyCurrentTime, now) &&
         RootTime(root, kPropertyReplayEnd, end);
}

// The start may lie at the current time but not after it, must stay before the end and must differ
// from the present start. With start 0, current time 2 and end 5, a marker at 2 qualifies, while
// markers at 0 and 3 do not.
bool VVisualBitmapCursor::CanSetReplayStart() {
  double start = 0.0;
  double now = 0.0;
  double end = 0.0;
  if (!ReplayTimes(start, now, end)) return false;
  const double p = GetPosition().AsDouble();
  return p <= now && p < end && p != start;
}

// Mirror of CanSetReplayStart: with start 0, current time 2 and end 5, a marker at 2 or 4
// qualifies, while markers at 1 and 5 do not.
bool VVisualBitmapCursor::CanSetReplayEnd() {
  double start = 0.0;
  double now = 0.0;
  double end = 0.0;
  if (!ReplayTimes(start, now, end)) return false;
  const double p = GetPosition().AsDouble();
  return p >= now && p > start && p != end;
}

void VVisualBitmapCursor::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  // Of markers lying over one another the first under the pointer takes the click: its items
  // come once, and a command reaches that event alone.
  const bool taken = GetPositionCode() == kPropertyEventTime &&
                     menu.text(kCommandSetReplayStart, mf::kByCommand).has_value();
  const bool hit = HitTest(x, y) == this && !taken;
  // The selection is set or cleared on each marker the menu pass reaches, so one left over from an
  // earlier menu does not receive the next command.
  SetSelected(hit ? 1 : 0);
  if (!hit || GetPositionCode() != kPropertyEventTime) return;
  // An item that cannot be used is greyed but still appended. Its presence is what tells the
  // markers visited later that the click is already taken.
  menu.append(mf::kString | (CanSetReplayStart() ? 0u : mf::kGrayed), kCommandSetReplayStart,
              plat::res::load_string(kCommandSetReplayStart));
  menu.append(mf::kString | (CanSetReplayEnd() ? 0u : mf::kGrayed), kCommandSetReplayEnd,
              plat::res::load_string(kCommandSetReplayEnd));
}

int32_t VVisualBitmapCursor::OnCommand(uint32_t id, int32_t) {
  if (!GetSelected()) return 0;
  // Deleting the event can send change 0 back to this marker and take it out of the tree, so the
  // method returns at once. If nothing was deleted, the command is left to others.
  if (id == kCommandRemoveEvent && !VDataModelServices::Get().IsViewer()) {
    auto* event = dynamic_cast<VDataEventInstant*>(value_);
    if (event && VDrawingServices::Get().DeleteEvent(*event)) return 1;
  }
  if (GetPositionCode() != kPropertyEventTime) return 0;
  VVisual* root = GetRoot();
  if (id == kCommandSetReplayStart) {
    // The limits are tested again, because the greying only reflects the moment the menu was
    // built. The command counts as handled even when the test fails.
    if (CanSetReplayStart()) root->SetProperty(kPropertyReplayStart, GetPosition());
    return 1;
  }
  if (id == kCommandSetReplayEnd) {
    if (CanSetReplayEnd()) root->SetProperty(kPropertyReplayEnd, GetPosition());
    return 1;
  }
  return 0;
}

void VVisualBitmapCursor::AttachData(VData* data) {
  auto* value = dynamic_cast<VDataSingleValue*>(data);
  // Attaching the bound value again changes nothing, which keeps it from being observed twice.
  // Null, or data that is not a single value, unbinds the marker.
  if (value == value_) return;
  Unbind();
  if (!value) return;
  value_ = value;
  Observe(value_);
  const VType& time = value_->GetValueAt(0);
  if (time.IsSet()) SetPosition(VDouble(time.AsDouble(), time.GetUnit()));
}

// Brings both modes to one form, the AND mask on the left and the image on the right, and then
// turns second_ into the save-under bitmap. When the bitmap cannot be loaded the prepared flag
// stays clear, so Draw shows nothing and the next Draw tries again.
void VVisualBitmapCursor::PreparePicture() {
  if (GetPrepared()) return;
  if (mode_ == kModeImage) {
    if (!second_) second_ = LoadBitmap(bitmap_id_);
    if (!second_) return;
    const int32_t w = second_->width();
    const int32_t h = second_->height();
    mask_and_image_ = plat::gfx::Bitmap::create({2 * w, h});
    for (int32_t i = 0; i < h; ++i) {
      for (int32_t j = 0; j < w; ++j) {
        const plat::Color c = second_->pixel(j, i);
        const bool clear = c == kTransparent;
        // A clear pixel becomes white in the mask and black in the image: the screen AND white, OR
        // black, is the screen unchanged. An opaque pixel becomes black and its colour: the screen
        // AND black is black, OR the colour is the colour.
        mask_and_image_->set_pixel(j, i, clear ? 0xFFFFFF : 0x000000);
        mask_and_image_->set_pixel(j + w, i, clear ? 0x000000 : c);
      }
    }
  } else {
    if (!mask_and_image_) mask_and_image_ = LoadBitmap(bitmap_id_);
    if (!mask_and_image_) return;
    const int32_t w = mask_and_image_->width() / 2;
    const int32_t h = mask_and_image_->height();
    for (int32_t i = 0; i < h; ++i) {
      for (int32_t j = w; j < 2 * w; ++j) {
        // The yellow is overwritten in place, so a later change of tint cannot find these pixels
        // here again; TintAgainstGround therefore goes back to the resource.
        if (mask_and_image_->pixel(j, i) == kTransparent)
          mask_and_image_->set_pixel(j, i, GetColour() & 0xFFFFFF);
      }
    }
  }
  // This has to come last, because in mode 0 the image read above was itself in second_. The lower
  // limit of 1 keeps the size usable when half the width rounds to 0.
  second_ = plat::gfx::Bitmap::create(
      {std::max(1, mask_and_image_->width() / 2), std::max(1, mask_and_image_->height())});
  SetPrepared(1);
}

namespace {

// Whether two colours are too near for a mark in one to be seen on the other.
bool LooksAlike(uint32_t a, uint32_t b) {
  // The limit is inclusive and each channel must keep it: 0xFF against 0xBF differs by 64 and is
  // alike, 0xFF against 0xBE differs by 65 and is not. The top byte is not compared.
  constexpr int32_t kNear = 0x40;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t difference =
        static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
    if (difference > kNear || difference < -kNear) return false;
  }
  return true;
}

// Black on a light ground, white on a dark one.
uint32_t ContrastTo(uint32_t colour) {
  // The three channels weigh the same and the threshold is 384. Yellow sums to 510 and gets black;
  // pure red sums to 255 and gets white, as does a grey of 0x80 in each channel, which just
  // reaches 384.
  const uint32_t sum = (colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF);
  return sum > 3 * 0x80 ? 0x000000 : 0xFFFFFF;
}

// A marker of mask and image (mode 1) in a colour of its own, drawn on a ground saved in
// `under` (the marker's size): where most of its opaque pixels would lie on a ground of nearly
// its colour (a filled cycle of the context's colour), its tinted pixels take black or white,
// whichever stands out from that ground; elsewhere its own colour. The marker is tinted afresh
// from its resource only when the tint changes.
void TintAgainstGround(plat::gfx::Bitmap& marker, const plat::gfx::Bitmap& under,
                       uint32_t bitmap_id, uint32_t own) {
  const int32_t w = marker.width() / 2;
  const int32_t h = marker.height();
  int32_t opaque = 0;
  int32_t hidden = 0;
  uint32_t ground = 0;
  plat::Point first{-1, -1};
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      if ((marker.pixel(j, i) & 0xFFFFFF) != 0) continue;  // white in the mask: transparent
      if (first.x < 0) first = {j, i};
      ++opaque;
      const uint32_t pixel = under.pixel(j, i) & 0xFFFFFF;
      if (LooksAlike(pixel, own)) {
        ++hidden;
        // The last pixel that resembled the marker's colour stands for the whole ground when the
        // contrast is chosen.
        ground = pixel;
      }
    }
  }
  // Without an opaque pixel `first` is still (-1, -1) and must not be used to read the marker
  // below.
  if (opaque == 0) return;
  // More than half of the opaque pixels must be hidden: of 10, 5 keep the marker's own colour and
  // 6 switch it to black or white.
  const uint32_t tint = 2 * hidden > opaque ? ContrastTo(ground) : own;
  // The first opaque pixel stands for the whole image: if it already has the wanted tint, the
  // reload is spared.
  if ((marker.pixel(first.x + w, first.y) & 0xFFFFFF) == tint) return;
  const std::shared_ptr<plat::gfx::Bitmap> original = LoadBitmap(bitmap_id);
  if (!original || original->width() != marker.width() || original->height() != h) return;
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = w; j < 2 * w; ++j) {
      const uint32_t pixel = original->pixel(j, i);
      marker.set_pixel(j, i, pixel == VVisualBitmapCursor::kTransparent ? tint : pixel);
    }
  }
}

}  // namespace

plat::Rect VVisualBitmapCursor::Draw(plat::gfx::DeviceContext& dc) {
  PreparePicture();
  // The drawn rectangle is emptied before the early exits, so a marker that ends up undrawn leaves
  // Erase nothing to restore.
  SetDrawnRect({});
  if (!GetPrepared() || !GetPosition().IsSet() || !GetAxisRange().IsSet()) return {};
  const double span = GetAxisRange().GetMaximum() - GetAxisRange().GetMinimum();
  // Written as a negation so that a span that is not a number is rejected along with zero and
  // negative ones.
  if (!(span > 0.0)) return {};
  const int32_t w = mask_and_image_->width() / 2;
  const int32_t h = mask_and_image_->height();
  const plat::Rect& area = GetRect();
  const int32_t p = ValueToPixel(GetPosition().AsDouble());
  plat::Rect drawn;
  if (!IsHorizontal()) {
    // With w = 9 and p = 100 the marker covers 91 to 100 before the position, 100 to 109 after it
    // and 96 to 105 when centred.
    drawn.left = anchor_ == kAnchorBefore ? p - w : anchor_ == kAnchorAfter ? p : p - w / 2;
    drawn.right = drawn.left + w;
    switch (GetAlignment()) {
      case 2:
        drawn.top = area.top;
        break;
      case 3:
        drawn.top = area.bottom - h;
        break;
      default:
        drawn.top = area.top + (area.bottom - area.top) / 2 - h / 2;
        break;
    }
    drawn.bottom = drawn.top + h;
  } else {
    drawn.top = anchor_ == 2 ? p - h : anchor_ == 3 ? p : p - h / 2;
    drawn.bottom = drawn.top + h;
    switch (GetAlignment()) {
      case 0:
        drawn.left = area.left;
        break;
      case 1:
        drawn.left = area.right - w;
        break;
      default:
        drawn.left = area.left + (area.right - area.left) / 2 - w / 2;
        break;
    }
    drawn.right = drawn.left + w;
  }
  {
    // The ground must be saved before anything is drawn over it. The block ends the memory context
    // before TintAgainstGround reads the pixels of second_.
    plat::gfx::DeviceContext under(second_);
    under.bit_blt({0, 0}, {w, h}, dc, drawn.top_left(), plat::gfx::rop::SrcCopy);
  }
  if (mode_ == kModeMaskAndImage)
    TintAgainstGround(*mask_and_image_, *second_, bitmap_id_, GetColour() & 0xFFFFFF);
  // The mask goes first: it blackens the opaque pixels, so that the OR of the image then gives
  // their exact colours.
  dc.bit_blt(drawn.top_left(), {w, h}, *mask_and_image_, {0, 0}, plat::gfx::rop::SrcAnd);
  dc.bit_blt(drawn.top_left(), {w, h}, *mask_and_image_, {w, 0}, plat::gfx::rop::SrcPaint);
  SetDrawnRect(drawn);
  return drawn;
}

plat::Rect VVisualBitmapCursor::Erase(plat::gfx::DeviceContext& dc) {
  // A copy, not a reference: the stored rectangle is emptied below, and the marker itself may go
  // with its removal, yet the place is still returned.
  const plat::Rect drawn = GetDrawnRect();
  if (drawn.is_empty() || !second_) return {};
  dc.bit_blt(drawn.top_left(), drawn.size(), *second_, {0, 0}, plat::gfx::rop::SrcCopy);
  SetDrawnRect({});
  if (GetRemoveAfterErase()) {
    VVisual* root = GetRoot();
    if (root != this) root->RemoveChild(this);
  }
  return drawn;
}

void VVisualBitmapCursor::Save(VObjectStreamer& stream) {
  stream.WriteByte(kBitmapRecordVersion);
  VVisualCursor::Save(stream);
  stream.WriteULong(bitmap_id_);
}

void VVisualBitmapCursor::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBitmapRecordVersion) stream.FailUnknownVersion(version);
  VVisualCursor::Load(stream);
  stream.ReadULong(bitmap_id_);
  mode_ = kModeImage;
  anchor_ = kAnchorCentred;
  // The old pictures go together with the prepared flag. If the flag stayed set, Draw would use
  // the null mask_and_image_ instead of loading the bitmap of the new id.
  mask_and_image_.reset();
  second_.reset();
  SetPrepared(0);
}

// Without a context the marker is black. It is attached before it is added, so it already has its
// position when the parent hears of it. The creator's reference is given up at the end: the
// returned pointer is held by the parent, not by the caller.
VVisual* MakeEventMarker(VDataEventInstant& event, uint32_t bitmap_id, VVisual* parent) {
  if (!parent) return nullptr;
  VEventContext* context = event.GetEventContext();
  const uint32_t colour = context ? context->GetColour() : 0;
  auto* marker =
      new VVisualBitmapCursor(VVisualBitmapCursor::kPropertyEventTime, VVisualCursor::kVertical,
                              bitmap_id, VVisualBitmapCursor::kModeMaskAndImage, colour);
  marker->AttachData(&event);
  parent->AddChild(marker);
  marker->Release();
  return marker;
}
