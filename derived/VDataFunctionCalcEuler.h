#pragma once
// Code "EU": one of the three Euler angles of a segment (the trace's data node) relative to a
// reference segment, in one of six rotation orders. The orientations come from live segments
// (their rotation vectors), from marker trajectories (an origin marker whose name ends in "O"
// and the "P", "A" and "L" markers of the same base name in the same folder), or from the
// transforms the two nodes hold.
//
// The line of "RealTimeModelConfig.txt" (program folder) that starts with "<label>/<reference>"
// may name the rotation order ("XYZ" .. "ZYX") and which angle each component reports with what
// sign ("xyzXYZ": upper case +1, lower case -1); it is read on the first MakeLabel.
//
// The function observes the reference node and the six markers it found, so that their end or
// replacement never leaves a pointer behind. An evaluation that cannot compute (no reference,
// markers or values missing, a damaged order or component) gives no value.
//
// Record: version 3, component (i32), rotation order (one character 0..5), the reference, the
// axis text (string), the sign (double), the base byte. Version 1 lacks axis text and sign,
// version 2 the sign.
//
// User-interface thread only.

#include <array>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionReference.h"

class C3Matrix;

class VDataFunctionCalcEuler : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 3;
  static constexpr const char* kConfigFile = "RealTimeModelConfig.txt";

  enum Order : int32_t { kXYZ = 0, kXZY, kYXZ, kYZX, kZXY, kZYX };

  // The reference node (may be null), the rotation order and the component (1, 2 or 3).
  explicit VDataFunctionCalcEuler(VData* reference = nullptr, int32_t order = kXYZ,
                                  int32_t component = 1);
  ~VDataFunctionCalcEuler() override;

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // The label, "/", the reference's name, "(", the component's description, ")". The first call
  // reads the configuration file.
  std::string MakeLabel(const VString* label) const override;
  // The common short label with the component.
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  // Adds the "Euler Order" pop-up with the current order and "Flip" checked.
  void CheckOptionMenuItems(plat::menu::Menu& menu) override;
  // The orders and "Flip".
  bool OnOptionCommand(uint32_t command) override;
  // "deg".
  VUnit* GetUnit() const override;
  // The reference of the same name under the tree node, the same order and component; sign,
  // axis text and order text start afresh. Null for a null node.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  bool TakeAwaitedReferences() override;

  int Update(int code, VHint* hint) override;

  // Decomposes M (the reference's axes against the segment's) into the angles about X, Y and Z
  // in the order; false for an order outside 0..5.
  static bool Decompose(const C3Matrix& m, int32_t order, double angles[3]);

  VData* GetReference() const { return reference_.Get(); }
  int32_t GetOrder() const { return order_; }
  int32_t GetComponent() const { return component_; }
  double GetSign() const { return sign_; }
  const std::string& GetAxisText() const { return axis_text_; }
  const std::string& GetOrderText() const { return order_text_; }
  // Whether the six markers of the trajectory case are found.
  bool HasMarkers() const;

 private:
  // Finds the P, A and L markers of the segment and of the reference; false (none kept) when
  // any is missing.
  bool FindMarkers(VData& data);
  void ClearMarkers();
  // The rotation of the origin marker's frame from its P, A and L markers; false without all
  // four values.
  static bool MarkerRotation(VData& origin, const VDataFunctionReference* markers, int32_t frame,
                             C3Matrix& rotation);
  void ReadConfiguration(const std::string& key) const;

  VDataFunctionReference reference_;
  // P, A, L of the segment, then P, A, L of the reference.
  std::array<VDataFunctionReference, 6> markers_;
  // The configuration file read by the first MakeLabel may set it.
  mutable int32_t order_;
  VDouble result_;
  int32_t component_;
  double angles_[3] = {0.0, 0.0, 0.0};
  double previous_[3] = {0.0, 0.0, 0.0};
  // Read by the first MakeLabel, which callers make on a const function.
  mutable bool config_read_ = false;
  mutable std::string order_text_;
  mutable std::string axis_text_;
  double sign_ = 1.0;
  bool sign_set_ = false;
};
