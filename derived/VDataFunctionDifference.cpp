/*
 * Gives the distance between two nodes at the same moment, or the difference of one chosen
 * coordinate of each. Evaluate takes the frame of the trace's node, has MatchingFrame convert it
 * to a frame of the second node, and works on the two vectors. Nothing is cached, so a changed
 * node or index takes effect at the next call.
 */
#include "derived/VDataFunctionDifference.h"

#include <cmath>
#include <limits>

#include "datamodel/VData.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

VDataFunctionDifference::VDataFunctionDifference(VData* second, int32_t first_index,
                                                 int32_t second_index)
    : second_(*this), first_index_(first_index), second_index_(second_index) {
  second_.Bind(second);
}

VDataFunctionDifference::~VDataFunctionDifference() { second_.Unbind(); }

int32_t VDataFunctionDifference::MatchingFrame(const VData& input, const VData& second,
                                               int32_t frame) {
  const VUnit* first_unit = input.GetTimeUnit();
  const VUnit* second_unit = second.GetTimeUnit();
  // Without both units there is no common time, so the same frame number is used for both nodes.
  if (!first_unit || !second_unit) return frame;
  // Frame 11 at 100 frames per second and offset 0 is 0.11 s, which at 50 per second is 5.5 and is
  // cut to frame 5.
  const double time = frame / first_unit->GetScale() + first_unit->GetOffset();
  // 2^-23 keeps a frame that lies on a whole number from truncating to the one before.
  const double other =
      (time - second_unit->GetOffset()) * second_unit->GetScale() + 1.1920928955078125e-7;
  constexpr double kLimit = std::numeric_limits<int32_t>::max();
  // Written as a negation so that not-a-number fails as well. Casting such a value, or one beyond
  // the int32 range, would be undefined.
  if (!(std::fabs(other) < kLimit)) return -1;
  return static_cast<int32_t>(other);
}

const VType* VDataFunctionDifference::Evaluate(VData& data, int32_t frame, bool) {
  result_ = VDouble();
  VData* second = second_.Get();
  if (!second) return &result_;
  const VVector b(second->GetValueAt(MatchingFrame(data, *second, frame)));
  const VVector a(data.GetValueAt(frame));
  if (!a.IsSet() || !b.IsSet()) return &result_;
  // One index of 0 is enough to select the distance, whatever the other holds.
  if (first_index_ == 0 || second_index_ == 0) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    result_ = VDouble(std::sqrt(dx * dx + dy * dy + dz * dz), second->GetUnit());
    return &result_;
  }
  // Load takes the indices unchecked, so they are checked here before they index the vectors.
  // Indices 1 and 3 give a.x - b.z.
  if (first_index_ < 1 || first_index_ > 3 || second_index_ < 1 || second_index_ > 3)
    return &result_;
  result_ = VDouble(a[first_index_ - 1] - b[second_index_ - 1], second->GetUnit());
  return &result_;
}

std::string& VDataFunctionDifference::GetTypeCode(std::string& text) const {
  text = "DF";
  return text;
}

// With both indices set the text looks like "LKNE(1)-RKNE(3)".
std::string VDataFunctionDifference::MakeShortLabel(const VString* label) const {
  std::string text = LabelText(label);
  const VData* second = second_.Get();
  if (!second) return text;
  if (first_index_ != 0) text += "(" + std::to_string(first_index_) + ")";
  text += "-" + second->GetDisplayName();
  if (second_index_ != 0) text += "(" + std::to_string(second_index_) + ")";
  return text;
}

std::string VDataFunctionDifference::MakeLabel(const VString* label) const {
  return MakeShortLabel(label);
}

// The base class writes nothing here, so Load must not call the base either, or it would read past
// this record.
void VDataFunctionDifference::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  second_.Write(stream);
  stream.WriteInt(first_index_);
  stream.WriteInt(second_index_);
}

void VDataFunctionDifference::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  second_.Read(stream);
  stream.ReadInt(first_index_);
  stream.ReadInt(second_index_);
}

VUnit* VDataFunctionDifference::GetUnit() const {
  const VData* second = second_.Get();
  if (!second) return VUnitManager::GetDefaultUnit();
  return second->GetUnit();
}

std::unique_ptr<VDataFunction> VDataFunctionDifference::CloneFor(VTreeNode* tree) const {
  if (!tree) return nullptr;
  auto clone = std::make_unique<VDataFunctionDifference>(nullptr, first_index_, second_index_);
  clone->second_.BindSameNameUnder(second_, tree);
  return clone;
}

int VDataFunctionDifference::Update(int code, VHint* hint) {
  // The answer can be ignored, because nothing else here depends on which node is bound.
  second_.OnNotify(code, hint);
  return VObservationNode::Update(code, hint);
}
