#pragma once
// Code "DC": one coordinate of a vector channel, or of one of the first two vectors of a
// vector-triple channel (a force plate's force and moment). Components 1 to 3 are x, y and z
// (of the triple's first vector); 4 to 6 are x, y and z of the triple's second vector. A live
// channel gives the coordinate of its latest sample whatever the frame.
//
// Record: version 1, the base byte, the component (u32).
//
// User-interface thread only.

#include "datamodel/VDouble.h"
#include "derived/VDataFunction.h"

class VDataFunctionGetComponent : public VDataFunction {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataFunctionGetComponent(uint32_t component = 0);

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // The label, "(", the component's description, ")".
  std::string MakeLabel(const VString* label) const override;
  // The common short label with the component.
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

  uint32_t GetComponent() const { return component_; }

 private:
  VDouble result_;
  uint32_t component_;
};
