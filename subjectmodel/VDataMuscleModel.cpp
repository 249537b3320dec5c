#include "subjectmodel/VDataMuscleModel.h"

#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VModelRecords.h"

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
