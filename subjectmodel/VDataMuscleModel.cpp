/*
 * Keeps a muscle model as plain data, a kind and four curves, and turns it into a computing model
 * on demand. GetModel builds that model at the first request and keeps it, and ComputeForce passes
 * its arguments through to it. SetKind, SetCurve and Read discard the built model, so a reference
 * from GetModel must not be held across them.
 */
#include "subjectmodel/VDataMuscleModel.h"

#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VMuscleModelDiscrete.h"
#include "subjectmodel/VMuscleModelHill.h"

VDataMuscleModel::VDataMuscleModel() = default;
VDataMuscleModel::~VDataMuscleModel() = default;

void VDataMuscleModel::SetKind(std::string kind) {
  kind_ = std::move(kind);
  model_.reset();
}

void VDataMuscleModel::SetCurve(size_t index, Curve curve) {
  // An index of 4 or more throws std::out_of_range here, before anything has changed.
  curves_.at(index) = std::move(curve);
  model_.reset();
}

VMuscleModel& VDataMuscleModel::GetModel() {
  if (model_) return *model_;
  if (kind_ == "HILL") {
    model_ = std::make_unique<VMuscleModelHill>();
    return *model_;
  }
  // Any kind other than "HILL" ends up here, "NONE" included.
  auto discrete = std::make_unique<VMuscleModelDiscrete>();
  for (size_t i = 0; i < curves_.size(); ++i) {
    std::vector<double> x;
    std::vector<double> y;
    for (const auto& [a, b] : curves_[i]) {
      x.push_back(a);
      y.push_back(b);
    }
    // The position in curves_ is used as the ECurve value, so the two orders must agree.
    discrete->GetCurve(static_cast<VMuscleModelDiscrete::ECurve>(i)).SetPoints(x, y);
  }
  // Runs after the loop because it needs all four curves in place.
  discrete->UpdateThresholds();
  model_ = std::move(discrete);
  return *model_;
}

bool VDataMuscleModel::ComputeForce(const VMuscleParameters& parameters, double length,
                                    double velocity, double activation, double& force,
                                    bool rigid_velocity) {
  return GetModel().ComputeForce(parameters, length, velocity, activation, force, rigid_velocity);
}

VRef<VDataBarElement> VDataMuscleModel::CreateInstance() const {
  return MakeRef<VDataMuscleModel>();
}

void VDataMuscleModel::Write(VObjectStreamer& stream) {
  VData::Write(stream);
  stream.WriteByte(kOwnRecordVersion);
  stream.WriteString(kind_);
  if (kind_ != "DISC") return;
  for (const Curve& curve : curves_) {
    stream.WriteUInt(static_cast<uint32_t>(curve.size()));
    for (const auto& [x, y] : curve) stream.WriteDouble(x).WriteDouble(y);
  }
}

void VDataMuscleModel::Read(VObjectStreamer& stream) {
  model_.reset();
  VData::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kOwnRecordVersion) stream.FailUnknownVersion(version);
  if (version == 1) return;
  std::string kind;
  stream.ReadString(kind);
  if (kind == "HILL") {
    kind_ = kind;
    for (Curve& curve : curves_) curve.clear();
    return;
  }
  if (kind != "DISC") return;
  kind_ = kind;
  for (Curve& curve : curves_) {
    curve.clear();
    uint32_t count = 0;
    stream.ReadUInt(count);
    // Both numbers are read before a point can be skipped, which keeps the stream in step: (0,1),
    // (0,2), (1,3) consumes three points and stores (0,1), (1,3).
    for (uint32_t i = 0; i < count; ++i) {
      double x = 0;
      double y = 0;
      stream.ReadDouble(x).ReadDouble(y);
      // A repeated abscissa keeps its first point.
      if (!curve.empty() && curve.back().first == x) continue;
      curve.emplace_back(x, y);
    }
  }
}
