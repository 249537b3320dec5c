#pragma once
// A named parameter of a subject's kinematic model, in the subject's "Subject Parameters"
// folder (element type 53): a value with a unit (the single value's value, always a VDouble)
// and a variance (the single value's deviation, a VDouble: 1e20 unknown, 1e-20 exactly known),
// and the bindings that tie it to model quantities through rules (VParameterUpdate). One target
// may carry several bindings. Each binding is one mutual dependency between the parameter and
// its target, so that each learns when the other goes.
//
// After a read the bindings wait as pending target paths with their rules until
// ResolveReferences binds them; a path that finds nothing then is dropped. Until then a
// parameter written again writes the pending bindings back, so that a copy loses nothing.
//
// Changes do not circle: a change that comes back to a parameter while it passes one on (the
// parameter and its targets depend on each other) goes no further.
//
// Record (version 1): version byte, the single-value record, the binding count (u32), and per
// binding a present flag and, when present, the target's key path and the rule's record.
//
// User-interface thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataSingleValue.h"
#include "subjectmodel/VParameterUpdate.h"

class VDouble;

class VDataParameter : public VDataSingleValue {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;
  static constexpr double kUnknownVariance = 1e20;
  static constexpr double kExactVariance = 1e-20;

  // A set value keeps its number and unit; an unset one gives 0 "mm", unset. A set variance
  // gives the parameter a variance object.
  VDataParameter(const VDouble& value, const VDouble& variance);

  // --- bindings of this parameter
  // Registers the mutual dependency, lists the rule and the target's key path as pending and
  // binds the rule to the target (the parameter owns the rule).
  void AddBinding(VData* target, std::unique_ptr<VParameterUpdate> rule);
  // A binding of the kind on the target moves over from another parameter of the subject, or
  // a new rule is made; either way the rule takes the factor.
  void BindSegmentSize(VData* segment, double factor);
  void BindSegmentPosition(VData* segment, int32_t component, double factor);
  void BindJointPosition(VData* joint, int32_t component, double factor);
  void BindMarkerPosition(VData* marker, int32_t component, double factor);
  // Finds a binding of the kind (and component; -1 for the size) on the target among the
  // parameters of the target's subject, moves it to this parameter when another holds it and
  // sets its factor. True when one was found.
  bool TakeOverBinding(VData* target, const std::string& kind, int32_t component, double factor);
  void ApplyBindings();
  void UpdateBindings(bool fuse);
  size_t GetBindingCount() const { return bindings_.size(); }
  // The rule of the first binding of the kind (and component) on the target; null when none.
  VParameterUpdate* FindBinding(const VData* target, const std::string& kind,
                                int32_t component) const;
  // Calls the function with each binding's target and rule, in binding order.
  template <typename Function>
  void ForEachBinding(Function&& function) const {
    for (const auto& [target, binding] : bindings_) function(target, *binding.rule);
  }
  const std::vector<std::string>& GetPendingPaths() const { return pending_paths_; }

  // --- the parameter's value (base units)
  double GetValue() const;
  // Whether the value and a variance object are set.
  bool HasSetValueAndVariance() const;
  // The variance object, null when there is none.
  const VDouble* GetVariance() const;

  // --- the parameters of a subject ("element" is any element of the trial meant)
  // The parameter of the name (ignoring case) below the element's Subject Data node.
  static VDataParameter* FindByName(VDataBarElement* element, const std::string& name);
  // The parameters held directly by the first Subject Parameters folder below the element's
  // Subject Data node, in folder order; the list is emptied first.
  static void CollectForSubject(VDataBarElement* element, std::vector<VDataParameter*>& list);
  static void GetSubjectValues(VDataBarElement* element, std::vector<double>& values);
  // Each collected parameter takes the next value (default unit, set), variance 1e-20 and
  // population 1.
  static void SetSubjectValues(VDataBarElement* element, const std::vector<double>& values);
  // Takes out every parameter that is no subject measurement and has no binding.
  static void RemoveUnbound(VDataBarElement* element);
  // Drops every binding of the target from the parameters of its subject.
  static void RemoveBindingsOf(VData* target);
  static void ApplyAllInSubject(VDataBarElement* element);
  static void UpdateAllInSubject(VDataBarElement* element, bool fuse);
  // The first parameter of the node's subject bound to the quantity; its rule's factor goes to
  // `factor`. Null when none.
  static VDataParameter* FindSegmentSizeBinding(VData* segment, double& factor);
  static VDataParameter* FindSegmentPositionBinding(VData* segment, int32_t component,
                                                    double& factor);
  static VDataParameter* FindJointPositionBinding(VData* joint, int32_t component, double& factor);
  static VDataParameter* FindMarkerPositionBinding(VData* marker, int32_t component,
                                                   double& factor);

  // --- data-object operations
  // Codes 46 and 47 from targets (see the source); then the change goes on.
  int Update(int code, VHint* hint) override;
  // Workspace (kind 1): nothing. Others as a single value.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // Binds the pending targets when the parameter has no binding yet; always true.
  bool ResolveReferences() override;
  std::string GetDescription() const override;
  // The Subject Parameters folder below the node, then the folder of the parameter's own
  // type in it; made when missing.
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;
  int32_t GetValueCount() const override { return 1; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  // A set VDouble: the value, and the variance when the deviation is a set VDouble. A
  // VDoubleGaussian: mean and variance. Anything else: nothing.
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  VUnit* GetUnit() const override;

  std::string GetClassName() const override { return "VDataParameter"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataParameter() override;
  // Stores value and variance in base units with the unit; either may be left as it is.
  void StoreValue(const VDouble* value, const VDouble* variance);

 private:
  struct SBinding {
    // The target as the observation code knows it, kept so that a notice from a target that is
    // already going is recognised without converting its pointer.
    VObservationNode* node = nullptr;
    std::unique_ptr<VParameterUpdate> rule;
    // When the binding was made, among the parameter's bindings: they are applied, taken back
    // and written in this order, the same on every run, not in the order of their targets'
    // addresses.
    uint64_t order = 0;
  };
  using BindingMap = std::multimap<VData*, SBinding>;

  // A new binding comes after the others; a rebound one (its target replaced) keeps its place.
  void Bind(VData* target, std::unique_ptr<VParameterUpdate> rule);
  void Bind(VData* target, std::unique_ptr<VParameterUpdate> rule, uint64_t order);
  std::vector<BindingMap::value_type*> InBindingOrder();
  // Drops the binding's mutual dependency (when the target is still there) and hands the rule
  // back; the pending lists forget it.
  std::unique_ptr<VParameterUpdate> Unbind(BindingMap::iterator binding, bool target_alive);
  void ForgetPending(const VParameterUpdate* rule);
  void Bind(VData* target, const std::string& kind, int32_t component, double factor);
  static VDataParameter* FindBindingInSubject(VData* node, const std::string& kind,
                                              int32_t component, double& factor);

  BindingMap bindings_;
  uint64_t next_order_ = 0;
  std::vector<std::string> pending_paths_;
  std::vector<VParameterUpdate*> pending_rules_;
  // Rules read from a stream and not (yet) bound.
  std::vector<std::unique_ptr<VParameterUpdate>> unbound_rules_;
  bool updating_ = false;
};
