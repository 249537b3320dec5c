#pragma once
// Code "CM": the centre of mass of kinematic segments: the trace's node (counted first) and a
// list of further segments, each segment's mass centre placed by its pose at the frame and
// weighed by its mass. The result is the whole vector or one coordinate, in "m".
//
// The function observes the listed segments; a segment that goes leaves the list. A segment
// that a record names and that is not there yet (a live segment, in a report opened before the
// stream is connected) stays listed without its node, and counts once it is there.
//
// Record: version 1, the segment count (u32), a reference per segment, the output (u32),
// without the base byte.
//
// User-interface thread only.

#include <memory>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "datamodel/VVector.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionReference.h"

class C3Matrix;

class VDataFunctionMassCentre : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  enum Output : uint32_t { kX = 0, kY = 1, kZ = 2, kVector = 3 };

  explicit VDataFunctionMassCentre(const std::vector<VData*>& segments = {},
                                   uint32_t output = kVector);
  ~VDataFunctionMassCentre() override;

  // The coordinate for outputs 0 to 2 when the centre has a value, else the centre vector.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // "Center of Mass Trajectory" and " (X)", " (Y)" or " (Z)".
  std::string MakeLabel(const VString* label) const override;
  // The label's text up to its first "(" (unless that is its first character).
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  // "m".
  VUnit* GetUnit() const override;
  // The segments of the same names under the tree node (those not found are dropped) and the
  // output; null for a null node.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  bool TakeAwaitedReferences() override;

  int Update(int code, VHint* hint) override;

  // Appends a segment (only a kinematic segment is taken).
  void AddSegment(VData* segment);
  size_t GetSegmentCount() const { return segments_.size(); }
  VData* GetSegment(size_t index) const;
  uint32_t GetOutput() const { return output_; }

 private:
  // The pose of a segment at the frame; false without one.
  static bool PoseAt(const VData& segment, int32_t frame, C3Matrix& pose);

  std::vector<std::unique_ptr<VDataFunctionReference>> segments_;
  uint32_t output_;
  VVector centre_;
  VDouble coordinate_;
};
