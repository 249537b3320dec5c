#pragma once
// The rules that tie a model parameter to one model quantity: a segment's size, or one
// coordinate of a segment's, joint's or model marker's position. Apply pushes the parameter
// into the quantity; Update takes the quantity back into the parameter (fused with the
// parameter's own estimate, or replacing it). The factor is the sign the name was written with
// in the model file (+1, or -1 for a leading "-").
//
// Record: factor (f64), the kind name as characters ("SegmentSize", "SegmentPosition",
// "JointPosition", "MarkerPosition"), and for the position kinds the component (u32: 0 x, 1 y,
// 2 z). An unknown kind name, or a component past z, yields no rule.
//
// A rule belongs to exactly one parameter's bindings at a time. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

class VData;
class VDataParameter;
class VObjectStreamer;
class VVectorGaussian;

class VParameterUpdate {
 public:
  virtual ~VParameterUpdate() = default;
  // Pushes the parameter into the target's model quantity; nothing unless the target has the
  // rule's class and the parameter's value and variance are both set.
  virtual void Apply(VDataParameter& parameter, VData* target) = 0;
  // Takes the target's model quantity back into the parameter (fused with it when asked);
  // nothing for a subject measurement, a parameter without variance or a target of another
  // class. The parameter's population becomes 1.
  virtual void Update(VDataParameter& parameter, VData* target, bool fuse) = 0;
  virtual const char* GetKindName() const = 0;
  // The coordinate of a position kind; -1 for the size.
  virtual int32_t GetComponent() const { return -1; }

  double GetFactor() const { return factor_; }
  void SetFactor(double factor) { factor_ = factor; }

  void Write(VObjectStreamer& stream) const;
  static std::unique_ptr<VParameterUpdate> ReadFrom(VObjectStreamer& stream);

 protected:
  explicit VParameterUpdate(double factor) : factor_(factor) {}

 private:
  double factor_;
};

class VSegmentSizeParameterUpdate : public VParameterUpdate {
 public:
  static constexpr const char* kKindName = "SegmentSize";
  explicit VSegmentSizeParameterUpdate(double factor) : VParameterUpdate(factor) {}
  void Apply(VDataParameter& parameter, VData* target) override;
  void Update(VDataParameter& parameter, VData* target, bool fuse) override;
  const char* GetKindName() const override { return kKindName; }
};

// One coordinate of a position; the kinds differ in the target's class only.
class VPositionParameterUpdate : public VParameterUpdate {
 public:
  void Apply(VDataParameter& parameter, VData* target) override;
  void Update(VDataParameter& parameter, VData* target, bool fuse) override;
  int32_t GetComponent() const override { return component_; }

 protected:
  VPositionParameterUpdate(int32_t component, double factor);
  // The target's position estimate, or false when the target is not of the rule's class.
  virtual bool GetPosition(VData* target, VVectorGaussian& position) const = 0;
  // The member itself, observations included.
  virtual bool CopyPosition(VData* target, VVectorGaussian& position) const = 0;
  virtual void FusePosition(VData* target, const VVectorGaussian& position) const = 0;

 private:
  int32_t component_;
};

class VSegmentPositionParameterUpdate : public VPositionParameterUpdate {
 public:
  static constexpr const char* kKindName = "SegmentPosition";
  VSegmentPositionParameterUpdate(int32_t component, double factor)
      : VPositionParameterUpdate(component, factor) {}
  const char* GetKindName() const override { return kKindName; }

 protected:
  bool GetPosition(VData* target, VVectorGaussian& position) const override;
  bool CopyPosition(VData* target, VVectorGaussian& position) const override;
  void FusePosition(VData* target, const VVectorGaussian& position) const override;
};

class VJointPositionParameterUpdate : public VPositionParameterUpdate {
 public:
  static constexpr const char* kKindName = "JointPosition";
  VJointPositionParameterUpdate(int32_t component, double factor)
      : VPositionParameterUpdate(component, factor) {}
  const char* GetKindName() const override { return kKindName; }

 protected:
  bool GetPosition(VData* target, VVectorGaussian& position) const override;
  bool CopyPosition(VData* target, VVectorGaussian& position) const override;
  void FusePosition(VData* target, const VVectorGaussian& position) const override;
};

class VMarkerPositionParameterUpdate : public VPositionParameterUpdate {
 public:
  static constexpr const char* kKindName = "MarkerPosition";
  VMarkerPositionParameterUpdate(int32_t component, double factor)
      : VPositionParameterUpdate(component, factor) {}
  const char* GetKindName() const override { return kKindName; }

 protected:
  bool GetPosition(VData* target, VVectorGaussian& position) const override;
  bool CopyPosition(VData* target, VVectorGaussian& position) const override;
  void FusePosition(VData* target, const VVectorGaussian& position) const override;
};
