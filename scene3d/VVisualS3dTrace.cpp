/*
 * Leaves posed copies of the parent's appearance along its motion. The bits in frame_bits_ mark
 * the traced frames, while copies_ and copy_frames_ hold, index for index, the appearances that
 * exist now; the marks outlive dropped copies, so SetTime can make them again. New copies come
 * from SetTime through AddCopyAtFrame, or from Load, which makes them without a scene and leaves
 * it to AttachToScene to hang them. Save turns the marks into runs placed by cycle and fraction,
 * and Load turns these back into frames of the series at hand.
 */
#include "scene3d/VVisualS3dTrace.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/VAppearence.h"
#include "units/VUnit.h"

namespace {

// Scale and offset of a series' frame unit: frame = (t - offset) * scale.
void FrameUnit(const VDataTimeSeries& series, double& scale, double& offset) {
  // Without a unit, scale 1 and offset 0 make the time itself the frame number.
  const VUnit* unit = series.GetRange().GetUnit();
  scale = unit ? unit->GetScale() : 1.0;
  offset = unit ? unit->GetOffset() : 0.0;
}

int32_t FrameOfSeriesTime(const VDataTimeSeries& series, double t) {
  double scale = 1.0;
  double offset = 0.0;
  FrameUnit(series, scale, offset);
  return VVisualS3d::FrameOfTime(t, scale, offset);
}

}  // namespace

VVisualS3dTrace::VVisualS3dTrace(int32_t frame) : VVisualS3d(nullptr, 0) { SetFrame(frame); }

VVisualS3dTrace::~VVisualS3dTrace() { DropCopies(); }

const std::string& VVisualS3dTrace::GetClassCode() const {
  static const std::string code = "TRC";
  return code;
}

VVisualS3d* VVisualS3dTrace::GetTracedParent() {
  return dynamic_cast<VVisualS3d*>(GetParentVisual());
}

VDataTimeSeries* VVisualS3dTrace::GetParentSeries() {
  VVisualS3d* parent = GetTracedParent();
  return parent ? dynamic_cast<VDataTimeSeries*>(parent->GetData()) : nullptr;
}

// With scale 100 and offset 0.5, frame 50 lies at 50 / 100 + 0.5 = 1.0. A zero scale cannot be
// divided by and gives the offset.
double VVisualS3dTrace::TimeOfFrame(const VDataTimeSeries& series, int32_t frame) const {
  double scale = 1.0;
  double offset = 0.0;
  FrameUnit(series, scale, offset);
  return scale != 0.0 ? frame / scale + offset : offset;
}

int32_t VVisualS3dTrace::FrameOfTimeTruncated(const VDataTimeSeries& series, double t) const {
  double scale = 1.0;
  double offset = 0.0;
  FrameUnit(series, scale, offset);
  const double frame = std::trunc((t - offset) * scale);
  // Converting a double outside the int32 range is undefined, so such values are settled first:
  // too large gives INT32_MAX, too small or NaN gives 0. The negated test is what catches NaN,
  // which fails both comparisons.
  if (!(frame > static_cast<double>(INT32_MIN) && frame < static_cast<double>(INT32_MAX)))
    return frame > 0 ? INT32_MAX : 0;
  return static_cast<int32_t>(frame);
}

// One bit per frame, rounded up to whole bytes: 20 frames take 3 bytes. bits_made_ is set even for
// a series without values, so SetTime does not repeat this at each change.
void VVisualS3dTrace::MakeFrameBits(const VDataTimeSeries& series) {
  const int32_t count = std::max(series.GetValueCount(), 0);
  frame_bits_.assign(static_cast<size_t>(count / 8 + (count % 8 != 0 ? 1 : 0)), 0);
  bits_made_ = true;
}

void VVisualS3dTrace::SetBit(int32_t frame) {
  if (frame < 0 || static_cast<size_t>(frame / 8) >= frame_bits_.size()) return;
  // Frame 10 is bit 2 of byte 1, mask 4.
  frame_bits_[static_cast<size_t>(frame / 8)] |= static_cast<uint8_t>(1u << (frame % 8));
}

// Answers from the marks, not from copies_: after DropAppearance a frame can be marked while no
// copy of it exists.
bool VVisualS3dTrace::HasCopyAt(int32_t frame) const {
  if (frame < 0 || static_cast<size_t>(frame / 8) >= frame_bits_.size()) return false;
  return (frame_bits_[static_cast<size_t>(frame / 8)] >> (frame % 8)) & 1u;
}

// ---------------------------------------------------------------- copies

bool VVisualS3dTrace::RoomForCopy() {
  if (copies_.size() < kMaxCopies) return true;
  if (!limit_told_) {
    // Set before the box opens, so that a call arriving while it is open does not open another.
    limit_told_ = true;
    VVisualS3d* parent = GetTracedParent();
    const std::string name = parent ? parent->GetName() : GetName();
    plat::prompt::message_box(
        LoadMessageText(resources::ids::kTraceLimitReached, {name, std::to_string(kMaxCopies)}),
        plat::prompt::kOk, plat::prompt::kIconWarning);
  }
  return false;
}

std::unique_ptr<VAppearence> VVisualS3dTrace::MakeCopy(VVisualS3d& parent, VEventContext* context,
                                                       int32_t frame) {
  std::unique_ptr<VAppearence> copy = parent.CreateAppearance();
  if (!copy) return nullptr;
  uint32_t colour = parent.GetColour();
  auto* series = dynamic_cast<VDataTimeSeries*>(parent.GetData());
  // A copy takes the colour of the cycle its own frame lies in; the parent's colour serves when
  // there is no context or no time series.
  if (context && series) colour = context->GetCycleColourAtTime(TimeOfFrame(*series, frame));
  copy->SetColour(colour);
  copy->SetDrawMode(parent.GetDrawMode());
  copy->SetHighlight(false);
  if (!parent.UpdateAppearance(*copy, frame)) return nullptr;
  return copy;
}

// Under the subject's node the copies move and turn with the subject; they are added to the scene
// directly only when that node is absent. A null scene means the one the parent's node is in.
void VVisualS3dTrace::HangCopy(VAppearence& copy, VVisualS3d& parent, CS3dScene* scene) {
  CS3dNode* node = copy.GetNode();
  if (!node) return;
  VVisualS3d* subject = GetSubject();
  CS3dNode* subject_node =
      subject && subject->GetAppearance() ? subject->GetAppearance()->GetNode() : nullptr;
  if (!scene && parent.GetAppearance() && parent.GetAppearance()->GetNode())
    scene = parent.GetAppearance()->GetNode()->GetScene();
  if (subject_node) {
    subject_node->AppendChild(node);
    if (scene) node->SetScene(scene, 0);
  } else if (scene) {
    scene->AddNode(node);
  }
  copy.SetVisible(IsVisible());
}

void VVisualS3dTrace::AddCopyAtFrame(VVisualS3d& parent, VEventContext* context, int32_t frame) {
  if (!parent.GetAppearance() || !RoomForCopy()) return;
  std::unique_ptr<VAppearence> copy = MakeCopy(parent, context, frame);
  if (!copy) return;
  HangCopy(*copy, parent, nullptr);
  // Marked only once the copy exists, so a frame whose pose failed can be tried again. The two
  // lists grow together because UpdateColours pairs them by index.
  SetBit(frame);
  copies_.push_back(std::move(copy));
  copy_frames_.push_back(frame);
}

void VVisualS3dTrace::DropCopies() {
  // A copy's node leaves its parent node as it goes.
  copies_.clear();
  copy_frames_.clear();
  pending_attach_ = false;
}

void VVisualS3dTrace::DropAppearance() {
  // The frames stay marked: the next time change makes the copies again.
  DropCopies();
  VVisualS3d::DropAppearance();
}

void VVisualS3dTrace::Clear() {
  frame_bits_.clear();
  bits_made_ = false;
  // A negative frame also stops the tracing: SetTime then returns without storing a new one.
  SetFrame(-1);
  DropCopies();
  limit_told_ = false;
}

// ---------------------------------------------------------------- following the parent

void VVisualS3dTrace::SetTime(double t) {
  VVisualS3d* parent = GetTracedParent();
  VDataTimeSeries* series = GetParentSeries();
  if (!parent || !series) return;
  if (!bits_made_) MakeFrameBits(*series);
  // Marks without copies call for a rebuild, and this time change does nothing else: it stores the
  // new frame without tracing the step. While the parent has no appearance no copy is made, and
  // the next call tries again.
  if (copies_.empty()) {
    size_t marked = 0;
    for (uint8_t byte : frame_bits_) marked += static_cast<size_t>(__builtin_popcount(byte));
    if (marked > 0) {
      // A trace just read, or one whose copies went with the appearances: make them again.
      VEventContext* context = GetEventContext();
      const int32_t count = static_cast<int32_t>(frame_bits_.size() * 8);
      // The bound in the loop condition ends the rebuild before RoomForCopy would show its
      // message.
      for (int32_t f = 0; f < count && copies_.size() < kMaxCopies; ++f) {
        if (HasCopyAt(f)) AddCopyAtFrame(*parent, context, f);
      }
      SetFrame(FrameOfSeriesTime(*series, t));
      return;
    }
  }
  const int32_t from = GetFrame();
  if (from < 0) return;
  const int32_t to = FrameOfSeriesTime(*series, t);
  // Stored before the selection test, so that movement made while the parent is unselected is not
  // traced later in one jump.
  SetFrame(to);
  if (!parent->GetSelected() || to < 0 || to == from) return;
  const bool all = VPreferences::Instance().show_all_frames_in_trace != 0;
  VEventContext* context = GetEventContext();
  // Only the data's frames can be copied: a time far past them visits no more than they are.
  const int64_t count = series->GetValueCount();
  int64_t first = from;
  // The new frame is left out, as the parent itself shows it. With all frames, 10 to 13 copies 10,
  // 11 and 12, and 13 back to 10 copies 13, 12 and 11; otherwise only the starting frame is
  // visited.
  int64_t last = all ? to : (to > from ? from + 1 : from - 1);
  const int64_t step = to > from ? 1 : -1;
  if (step > 0) {
    // With 100 data frames and all frames wanted, a step from 98 to 5000 copies 98 and 99, and one
    // from 5000 back to 97 copies 99 and 98.
    last = std::min(last, count);
  } else {
    first = std::min<int64_t>(first, count - 1);
    last = std::max<int64_t>(last, -1);
  }
  for (int64_t f = first; step > 0 ? f < last : f > last; f += step) {
    if (HasCopyAt(static_cast<int32_t>(f))) continue;
    // Tested here as well as in AddCopyAtFrame, so that a full trace ends the loop instead of
    // trying each remaining frame.
    if (!RoomForCopy()) break;
    AddCopyAtFrame(*parent, context, static_cast<int32_t>(f));
  }
}

int32_t VVisualS3dTrace::AttachToScene(CS3dScene* scene) {
  // Copies made by Load are not in a scene yet. The flag is cleared afterwards so that a later
  // attach does not hang them a second time.
  if (pending_attach_) {
    if (VVisualS3d* parent = GetTracedParent()) {
      for (std::unique_ptr<VAppearence>& copy : copies_) HangCopy(*copy, *parent, scene);
    }
    pending_attach_ = false;
  }
  VVisualS3d::AttachToScene(scene);
  return 1;
}

void VVisualS3dTrace::UpdateColours() {
  VVisualS3d* parent = GetTracedParent();
  VDataTimeSeries* series = GetParentSeries();
  if (parent) {
    VEventContext* context = GetEventContext();
    for (size_t i = 0; i < copies_.size(); ++i) {
      uint32_t colour = parent->GetColour();
      if (context && series)
        colour = context->GetCycleColourAtTime(TimeOfFrame(*series, copy_frames_[i]));
      copies_[i]->SetColour(colour);
    }
  }
  VVisualS3d::UpdateColours();
}

void VVisualS3dTrace::OnVisibilityChanged() {
  for (std::unique_ptr<VAppearence>& copy : copies_) copy->SetVisible(IsVisible());
}

void VVisualS3dTrace::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisual* parent = GetParentVisual();
  if (parent && parent->GetSelected()) {
    if (auto where = menu.find(kCommandTrace))
      where.menu->check(kCommandTrace, plat::menu::kChecked);
  }
  VVisualS3d::AddContextMenuItems(menu, x, y);
}

// ---------------------------------------------------------------- the record

void VVisualS3dTrace::Save(VObjectStreamer& stream) {
  stream.WriteByte(kTraceVersion);
  VVisualS3d::Save(stream);
  VDataTimeSeries* series = GetParentSeries();
  VEventContext* context = GetEventContext();
  struct Run {
    int32_t start;
    int32_t end;
  };
  // Runs are half open: frames 3, 4, 5 and 9 become 3 to 6 and 9 to 10.
  std::vector<Run> runs;
  const int32_t count = series ? series->GetValueCount() : 0;
  for (int32_t f = 0; f < count; ++f) {
    if (!HasCopyAt(f)) continue;
    if (!runs.empty() && runs.back().end == f) {
      runs.back().end = f + 1;
    } else {
      runs.push_back({f, f + 1});
    }
  }
  stream.WriteLong(static_cast<int32_t>(runs.size()));
  // The series can be dereferenced because runs exist only when there is one. A frame at time 1.5
  // in a cycle from 1.0 to 2.0 is written as that cycle's index and 0.5.
  auto write_point = [&](int32_t frame) {
    const double t = TimeOfFrame(*series, frame);
    int32_t cycle = -1;
    VRange range;
    if (context) {
      int32_t number = -1;
      range = context->GetCycleRangeAtTime(t, &number, -1);
      if (range.IsSet()) cycle = number;
    }
    if (cycle < 0) range = series->GetRange();
    const double length = range.IsSet() ? range.GetMaximum() - range.GetMinimum() : 0.0;
    const double fraction = length != 0.0 ? (t - range.GetMinimum()) / length : 0.0;
    stream.WriteLong(cycle);
    stream.WriteDouble(fraction);
  };
  for (const Run& run : runs) {
    write_point(run.start);
    write_point(run.end);
  }
}

void VVisualS3dTrace::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kTraceVersion) stream.FailUnknownVersion(version);
  // Must come before anything read is stored, since it resets the frame and drops marks and
  // copies.
  Clear();
  if (version == 3) VVisualS3d::Load(stream);
  VDataTimeSeries* series = GetParentSeries();
  // The bits need their size before frames are marked, because SetBit ignores frames outside them.
  if (series) MakeFrameBits(*series);
  if (version == 1) {
    int32_t size = 0;
    stream.ReadLong(size);
    if (size < 0) stream.Fail(resources::ids::kExceptionArrayOutOfBounds);
    if (size > 0) {
      int32_t frame = -1;
      stream.ReadLong(frame);
      SetFrame(frame);
      // The bytes past the parent's frames are read and dropped: the count is the file's.
      for (int32_t i = 0; i < size; ++i) {
        uint8_t byte = 0;
        stream.ReadByte(byte);
        if (static_cast<size_t>(i) < frame_bits_.size()) frame_bits_[static_cast<size_t>(i)] = byte;
      }
    }
  } else {
    int32_t runs = 0;
    stream.ReadLong(runs);
    if (runs < 0) stream.Fail(resources::ids::kExceptionArrayOutOfBounds);
    VEventContext* context = GetEventContext();
    const int32_t count = series ? series->GetValueCount() : 0;
    // Both values are read before the first return, so the stream stands at the next point even
    // when this one cannot be used.
    auto read_point = [&](bool end, int32_t& frame) {
      int32_t cycle = -1;
      double fraction = 0.0;
      stream.ReadLong(cycle);
      stream.ReadDouble(fraction);
      if (!series) return false;
      VRange range;
      if (context && cycle >= 0) {
        range = context->GetCycleRange(cycle, false);
      } else {
        range = series->GetRange();
        fraction = end ? std::min(fraction, 1.0) : std::max(fraction, 0.0);
      }
      if (!range.IsSet() || !std::isfinite(fraction)) return false;
      const double t = range.GetMinimum() + (range.GetMaximum() - range.GetMinimum()) * fraction;
      // The count itself is allowed, since a run's end is exclusive. With scale 100 and offset 0,
      // fraction 0.5 of a cycle from 1.0 to 2.0 gives frame 150; if the cycle's limits have
      // changed since saving, the frame moves with them.
      frame = std::clamp(FrameOfTimeTruncated(*series, t), 0, count);
      return true;
    };
    for (int32_t r = 0; r < runs; ++r) {
      int32_t first = 0;
      int32_t last = 0;
      // Two separate statements on purpose: joined by &&, a failed start would leave the end
      // unread and shift everything after it.
      const bool start_known = read_point(false, first);
      const bool end_known = read_point(true, last);
      if (!start_known || !end_known) continue;
      for (int32_t f = first; f < last; ++f) SetBit(f);
    }
  }
  // The copies are made now and hung in the scene at the next attach.
  VVisualS3d* parent = GetTracedParent();
  if (!parent || !series) return;
  VEventContext* context = GetEventContext();
  const int32_t count = series->GetValueCount();
  bool bounded = false;
  // MakeCopy is called directly because AddCopyAtFrame does nothing while the parent has no
  // appearance. A frame that cannot be posed or lies past the bound keeps its mark, so Save still
  // writes it.
  for (int32_t f = 0; f < count; ++f) {
    if (!HasCopyAt(f)) continue;
    if (copies_.size() >= kMaxCopies) {
      bounded = true;
      break;
    }
    std::unique_ptr<VAppearence> copy = MakeCopy(*parent, context, f);
    if (!copy) continue;
    copies_.push_back(std::move(copy));
    copy_frames_.push_back(f);
  }
  pending_attach_ = !copies_.empty();
  if (bounded) {
    // The notice goes to the stream's messages instead of a box, and the flag keeps RoomForCopy
    // from repeating it.
    limit_told_ = true;
    stream.AddMessage(LoadMessageText(resources::ids::kTraceLimitReached,
                                      {parent->GetName(), std::to_string(kMaxCopies)}));
  }
}
