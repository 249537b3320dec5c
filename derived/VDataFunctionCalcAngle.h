#pragma once
// Code "AN": the angle between two vectors built from marker positions, in 3-D or projected onto
// a coordinate plane. With input I and slots S0, S1, S2: u = S0 - I, w = S1 - S2, and the angle
// from u to w about the normal n (S3 - S4 when slots 3 and 4 are bound, else u x w). For three
// markers A, B, C on B's trace (slots A, B, C) it is the angle at B, from 0 to pi.
//
// The function observes the nodes of its five slots; a slot whose node goes is emptied, one
// whose node is replaced follows the replacement.
//
// Record: version 2, the references of slots 0 to 4 and the plane as an int32, without the base
// byte. A version 1 record (from before the plane was kept) holds no plane: its function works in
// 3-D.
//
// User-interface thread only.

#include <array>

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionReference.h"

class VDataFunctionCalcAngle : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 2;
  // The oldest record read: one without the plane.
  static constexpr uint8_t kRecordVersionWithoutPlane = 1;
  static constexpr int32_t kSlotCount = 5;

  enum Plane : int32_t { kPlaneXY = 0, kPlaneXZ = 1, kPlaneYZ = 2, kSpace = 3 };

  explicit VDataFunctionCalcAngle(VData* slot0 = nullptr, VData* slot1 = nullptr,
                                  VData* slot2 = nullptr, VData* slot3 = nullptr,
                                  VData* slot4 = nullptr, int32_t plane = kSpace);
  ~VDataFunctionCalcAngle() override;

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // With slots 0 to 2 bound: the label, "-", slot 0's name, "/", slot 1's, "-", slot 2's;
  // otherwise the label's text.
  std::string MakeShortLabel(const VString* label) const override;
  // The short label, then " (xy)", " (xz)" or " (yz)" for a projection.
  std::string MakeLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  // "deg".
  VUnit* GetUnit() const override;
  // The nodes of the same names under the tree node and the same plane; null for a null node.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  bool TakeAwaitedReferences() override;

  int Update(int code, VHint* hint) override;

  // Unbinds the slot's node and binds the new one (none for null).
  void SetInput(int32_t slot, VData* node);
  VData* GetInput(int32_t slot) const;
  void SetPlane(int32_t plane) { plane_ = plane; }
  int32_t GetPlane() const { return plane_; }

 private:
  std::array<VDataFunctionReference, kSlotCount> slots_;
  VDouble result_;
  int32_t plane_;
};
