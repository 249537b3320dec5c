#pragma once
// A named parameter of a subject's kinematic model, in the subject's "Subject Parameters"
// folder: a value with a unit and a variance (the single value's value and deviation), and the
// bindings that tie it to model quantities (a segment's size, one coordinate of a segment's,
// joint's or marker's position), each with a sign factor.
//
// Bindings are kept as read (target path and rule) until the model code binds them; they are
// written back unchanged.
//
// Record (version 1): version byte, the single-value record, the binding count (u32), and per
// binding a present flag and, when present, the target's key path and the rule: factor (f64),
// kind name ("SegmentSize", "SegmentPosition", "JointPosition", "MarkerPosition") and, for the
// three position kinds, the component (u32). A rule of another kind name has no component.
//
// User-interface thread only.

#include <string>
#include <vector>

#include "datamodel/VDataSingleValue.h"

class VDouble;

class VDataParameter : public VDataSingleValue {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  // A binding as stored: the target's key path and its rule.
  struct SBinding {
    std::string target_path;
    double factor = 1.0;
    std::string kind;
    uint32_t component = 0;
    bool operator==(const SBinding&) const = default;
  };

  // A set value keeps its number and unit; an unset one gives 0 "mm", unset. A set variance
  // gives the parameter one.
  VDataParameter(const VDouble& value, const VDouble& variance);

  const std::vector<SBinding>& GetBindings() const { return bindings_; }
  void AddBinding(SBinding binding) { bindings_.push_back(std::move(binding)); }
  // Whether the kind name is one of the position rules, which carry a component.
  static bool IsPositionKind(const std::string& kind);
  // Whether the kind name is one of the four rules.
  static bool IsKnownKind(const std::string& kind);

  int32_t GetValueCount() const override { return 1; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataParameter"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataParameter() override;
  // The parameter's own fields after the version byte (the single-value record and bindings).
  void ReadBody(VObjectStreamer& stream);
  void WriteBody(VObjectStreamer& stream);

 private:
  std::vector<SBinding> bindings_;
};
