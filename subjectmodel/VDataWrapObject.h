#pragma once
// The data object of one wrap object of a subject's muscle set (element type 45): the kind of
// surface (0 point, 1 cylinder, 2 sphere, 3 ellipsoid), its placement on a segment (a matrix
// whose rows are the scaled axes and whose last row is the position), the constraint point, the
// segment it follows and the ranges of data in which it is active. The wrapping geometry itself
// belongs to the muscle machinery.
//
// Record (version 2; version 1 has no range list): version byte, kind (i32), the local matrix's
// and the constraint point's value records, the segment reference, the range count (u32) and per
// range a has-data flag and, with data, its path, component (i32) and the range's value record;
// then the time-series record. A range without data is not read back.
//
// User-interface thread only.

#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"

class VDataWrapObject : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  // A range of one data object's value (a component of a vector) inside which the wrap object
  // is active.
  struct SActiveRange {
    std::string data_path;
    int32_t component = 0;
    VRange range;
  };

  explicit VDataWrapObject(bool kinematic = false);

  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }
  const VMatrix& GetLocalMatrix() const { return local_matrix_; }
  void SetLocalMatrix(const VMatrix& matrix) { local_matrix_ = matrix; }
  const std::optional<std::string>& GetSegmentPath() const { return segment_path_; }
  void SetSegmentPath(std::optional<std::string> path) { segment_path_ = std::move(path); }
  const std::vector<SActiveRange>& GetActiveRanges() const { return active_ranges_; }
  void AddActiveRange(SActiveRange range) { active_ranges_.push_back(std::move(range)); }

  int32_t GetValueCount() const override { return 1; }
  int32_t GetSubKind() const override { return kinematic_ ? 1 : 0; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataWrapObject"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataWrapObject() override;

 private:
  int32_t kind_ = 0;
  VMatrix local_matrix_;
  VVector constraint_point_;
  std::optional<std::string> segment_path_;
  std::vector<SActiveRange> active_ranges_;
  bool kinematic_ = false;
  bool new_ = true;
};
