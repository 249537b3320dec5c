/*
 * Holds what all nodes of a pane tree have in common: creation from a type code, requests a node
 * passes to its parent, and the shared part of the stored record. The near-empty bodies are the
 * answers of a node that does not support an operation; an empty rectangle, false or null tells
 * the caller that nothing was done. A resize request is turned into an absolute size and handed to
 * the parent, which divides the space.
 */
#include "views/VSplitPaneBase.h"

#include <algorithm>

#include "foundation/VObjectStreamer.h"
#include "views/VSplitPane.h"
#include "views/VSplitPaneView.h"

VSplitPaneBase::Owned VSplitPaneBase::Create(std::string_view type_code) {
  if (type_code == "HO") return std::make_unique<VSplitPaneHorizontal>();
  if (type_code == "VE") return std::make_unique<VSplitPaneVertical>();
  if (type_code == "VI") return std::make_unique<VSplitPaneView>();
  return nullptr;
}

plat::Rect VSplitPaneBase::ResizeBy(VSplitPaneBase*, int32_t, int32_t) { return {}; }

plat::Rect VSplitPaneBase::GrowBy(int32_t dx, int32_t dy) {
  if (!parent_) return {};
  return parent_->ResizeChild(this, width_ + dx, height_ + dy);
}

// The size is measured from this pane's fixed top left corner: with x_ at 100, an x of 250 asks
// for a width of 150.
plat::Rect VSplitPaneBase::MoveEdgeTo(int32_t x, int32_t y) {
  if (!parent_) return {};
  const int32_t width = x == kUnchanged ? width_ : x - x_;
  const int32_t height = y == kUnchanged ? height_ : y - y_;
  return parent_->ResizeChild(this, width, height);
}

plat::Rect VSplitPaneBase::RemovePane(VSplitPaneBase*, bool, Owned*) { return {}; }

int32_t VSplitPaneBase::HitHorizontalBars(plat::Point, std::vector<VSplitPaneBase*>*) { return 0; }
int32_t VSplitPaneBase::HitVerticalBars(plat::Point, std::vector<VSplitPaneBase*>*) { return 0; }
void VSplitPaneBase::SetMinSize(int32_t, int32_t) {}
plat::Rect VSplitPaneBase::InsertAt(Owned&, int32_t) { return {}; }
int32_t VSplitPaneBase::GetDropSide(plat::Point) const { return kNoSide; }

// A null parent leaves the root slot alone; a node that becomes the root gets its slot through
// SetRootSlot.
void VSplitPaneBase::SetParent(VSplitPane* parent) {
  parent_ = parent;
  if (parent) root_slot_ = nullptr;
}

plat::Rect VSplitPaneBase::ReplaceChild(VSplitPaneBase*, Owned&, bool, Owned*) { return {}; }
plat::Rect VSplitPaneBase::InsertChildBefore(Owned&, VSplitPaneBase*) { return {}; }
plat::Rect VSplitPaneBase::InsertChildAfter(Owned&, VSplitPaneBase*) { return {}; }
bool VSplitPaneBase::FitChild(VSplitPaneBase*) { return false; }
void VSplitPaneBase::EqualizeChild(VSplitPaneBase*) {}
// The pane arrives by value, so a refused one is destroyed here, while the insert methods take a
// reference and leave it with the caller.
bool VSplitPaneBase::AddChild(Owned) { return false; }
bool VSplitPaneBase::SetSize(int32_t, int32_t) { return false; }
void VSplitPaneBase::AddView(plat::fw::View*) {}
VSplitPaneBase* VSplitPaneBase::FindPaneByViewClass(const plat::fw::RuntimeClass&) {
  return nullptr;
}
VSplitPaneBase* VSplitPaneBase::FindPaneByViewWindow(plat::Handle) { return nullptr; }
VSplitPaneBase* VSplitPaneBase::PaneAtPoint(plat::Point) { return nullptr; }
void VSplitPaneBase::Draw(plat::gfx::DeviceContext&, const plat::Rect&) {}
void VSplitPaneBase::DrawTracker(plat::gfx::DeviceContext&) {}

void VSplitPaneBase::TakeFairShare() {
  if (parent_) parent_->EqualizeChild(this);
}

void VSplitPaneBase::CollectViews(std::vector<plat::fw::View*>&) const {}
void VSplitPaneBase::CollectPanes(std::vector<VSplitPaneBase*>&) {}
bool VSplitPaneBase::HasView(const plat::fw::View*) const { return false; }
plat::Rect VSplitPaneBase::SelectTabAt(plat::Point) { return {}; }
plat::Rect VSplitPaneBase::ResizeChild(VSplitPaneBase*, int32_t, int32_t) { return {}; }

void VSplitPaneBase::Read(VObjectStreamer& stream) { ReadBase(stream); }
void VSplitPaneBase::Write(VObjectStreamer& stream) { WriteBase(stream); }

// Takes the largest value per axis on the way to the root, not the sum: 30 spare in the pane and
// 100 in its parent give 100. The two axes may come from different nodes, and the start at 0 keeps
// the result from going negative.
plat::Size VSplitPaneBase::FreeRoom() const {
  plat::Size room{0, 0};
  for (const VSplitPaneBase* pane = this; pane; pane = pane->parent_) {
    const auto [min_width, min_height] = pane->GetMinSize();
    room.cx = std::max(room.cx, pane->width_ - min_width);
    room.cy = std::max(room.cy, pane->height_ - min_height);
  }
  return room;
}

void VSplitPaneBase::ReadVersion(VObjectStreamer& stream) {
  // Zero differs from kRecordVersion, so a read that leaves the byte untouched also counts as an
  // unknown version.
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
}

void VSplitPaneBase::ReadBase(VObjectStreamer& stream) {
  ReadVersion(stream);
  stream.ReadDouble(weight_);
  stream.ReadInt(width_);
  stream.ReadInt(height_);
}

// ReadBase reads the fields in this same order; change both together, along with kRecordVersion.
void VSplitPaneBase::WriteBase(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  stream.WriteDouble(weight_);
  stream.WriteInt(width_);
  stream.WriteInt(height_);
}
