/*
 * Measures a muscle's path by adding up the straight stretches between its points and, for the
 * ratio kinds, divides the sum by a reference length. Prepare finds that divisor once, on the
 * first evaluation, and the prepared_ flag keeps it until InvalidateCache. The predicate defined
 * here applies the same measure to single samples, which lets the spline-based muscle functions
 * work on lengths instead of paths.
 */
#include "derived/VDataFunctionMuscleLength.h"

#include <cmath>
#include <limits>

#include "datamodel/VMusclePointArray.h"
#include "datamodel/VString.h"
#include "derived/VSampleAccess.h"
#include "derived/VTypePredicateMuscleLength.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataMuscle.h"
#include "units/VUnitManager.h"

namespace {

// Subject-model data answer this frame with the pose of the model itself.
constexpr int32_t kModelFrame = std::numeric_limits<int32_t>::min();

}  // namespace

VDouble VTypePredicateMuscleLength::Convert(const VType& value) const {
  // A copied path always has its status set: the value itself tells whether there is one.
  if (!value.IsSet()) return VDouble();
  return VDouble(PathLength(value.AsVMusclePointArray()), value.GetUnit());
}

// Points (0,0,0), (3,4,0) and (3,4,12) give 5 + 12 = 17. A path of no points or one point has
// length 0, which is still a value.
double VTypePredicateMuscleLength::PathLength(const VMusclePointArray& path) {
  const std::vector<VMusclePointType>& points = path.GetPoints();
  double length = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    const double dx = points[i].x - points[i - 1].x;
    const double dy = points[i].y - points[i - 1].y;
    const double dz = points[i].z - points[i - 1].z;
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

VDataFunctionMuscleLength::VDataFunctionMuscleLength(int32_t kind) { SetKind(kind); }

// Keeps kind and unit in step; a kind outside 0 to 2 has no unit. The divisor is left alone, so a
// change of kind after an evaluation needs InvalidateCache as well, as in Load.
void VDataFunctionMuscleLength::SetKind(int32_t kind) {
  kind_ = kind;
  static const char* const kUnits[] = {"m", "L/L(anat)", "L/L(opt)"};
  result_unit_ = kind >= 0 && kind <= 2 ? VUnitManager::Instance().FindUnit(kUnits[kind]) : nullptr;
}

void VDataFunctionMuscleLength::Prepare(VData& data) {
  // The flag is set before the muscle test, so a node that is not a muscle is also looked at only
  // once and keeps the divisor 1.
  if (prepared_) return;
  prepared_ = true;
  auto* muscle = dynamic_cast<VDataMuscle*>(&data);
  if (!muscle) return;
  if (kind_ == kAnatomical) {
    const VType& path = SampleAt(data, kModelFrame, false);
    // Without a path in the model's pose the divisor is 1, which leaves the length undivided.
    normaliser_ =
        path.IsSet() ? VTypePredicateMuscleLength::PathLength(path.AsVMusclePointArray()) : 1.0;
  } else if (kind_ == kOptimal) {
    // The factor brings the fibre length to the scale of the path: 80 becomes 0.08, and a path of
    // 0.1 then gives the ratio 1.25.
    normaliser_ = muscle->GetDefinition().optimal_fibre_length * 0.001;
  }
}

const VType* VDataFunctionMuscleLength::Evaluate(VData& data, int32_t frame, bool deviation) {
  result_ = VDouble();
  // Runs before the frame is sampled, so the reference to the frame's path is not held while
  // Prepare takes its own sample.
  Prepare(data);
  const VType& path = SampleAt(data, frame, deviation);
  if (!path.IsSet()) return &result_;
  double length = VTypePredicateMuscleLength::PathLength(path.AsVMusclePointArray());
  if (kind_ != kAbsolute) {
    // A muscle whose anatomical or optimal length is zero has no ratio.
    if (normaliser_ == 0.0) return &result_;
    length /= normaliser_;
  }
  result_ = VDouble(length, result_unit_);
  return &result_;
}

std::string& VDataFunctionMuscleLength::GetTypeCode(std::string& text) const {
  text = "ML";
  return text;
}

std::string VDataFunctionMuscleLength::MakeLabel(const VString* label) const {
  return LabelText(label) + " (" + plat::res::load_string(resources::ids::kQuantityLength) + ")";
}

std::string VDataFunctionMuscleLength::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

void VDataFunctionMuscleLength::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  VDataFunction::Save(stream);
  stream.WriteUInt(static_cast<uint32_t>(kind_));
}

void VDataFunctionMuscleLength::Load(VObjectStreamer& stream) {
  const uint8_t version = ReadVersion(stream, 1, kRecordVersion);
  VDataFunction::Load(stream);
  uint32_t kind = 0;
  // A version 1 record stops before the kind, so nothing may be read for it and the kind stays 0.
  if (version >= 2) stream.ReadUInt(kind);
  SetKind(static_cast<int32_t>(kind));
  InvalidateCache();
}

std::unique_ptr<VDataFunction> VDataFunctionMuscleLength::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionMuscleLength>(kind_);
}

void VDataFunctionMuscleLength::InvalidateCache() {
  normaliser_ = 1.0;
  prepared_ = false;
}
