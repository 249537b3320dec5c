/*
 * Holds a number with its variance and a multimap from target objects to the rules that carry the
 * number to them and back. Bindings enter through Bind, which registers a dependency in both
 * directions, and normally leave through Unbind, which withdraws it. The static functions start
 * from some element, find its subject's parameters folder and work on the parameters in it.
 * Reading a record creates no bindings: it fills parallel lists of paths and rules, and
 * ResolveReferences must run afterwards, when the targets can be found, to turn them into
 * bindings.
 */
#include "subjectmodel/VDataParameter.h"

#include <algorithm>
#include <utility>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "units/VUnitManager.h"

namespace {

// The Subject Data node of an element: itself or above it (a data object asks its folder).
VTreeNode* SubjectNodeOf(VDataBarElement* element) {
  if (!element) return nullptr;
  auto* folder = dynamic_cast<VTreeNode*>(element);
  if (!folder) folder = element->GetParent();
  return folder ? folder->FindSubjectNode(false) : nullptr;
}

// Null when the element is null, has no subject above it or the subject has no such folder;
// callers treat each case as a subject without parameters.
VTreeNode* ParametersFolderOf(VDataBarElement* element) {
  VTreeNode* subject = SubjectNodeOf(element);
  return subject ? subject->FindNodeOfType(element_type::kSubjectParameters) : nullptr;
}

// An unknown kind gives null, which AddBinding ignores. The size rule is the one that takes no
// component.
std::unique_ptr<VParameterUpdate> MakeRule(const std::string& kind, int32_t component,
                                           double factor) {
  if (kind == VSegmentSizeParameterUpdate::kKindName)
    return std::make_unique<VSegmentSizeParameterUpdate>(factor);
  if (kind == VSegmentPositionParameterUpdate::kKindName)
    return std::make_unique<VSegmentPositionParameterUpdate>(component, factor);
  if (kind == VJointPositionParameterUpdate::kKindName)
    return std::make_unique<VJointPositionParameterUpdate>(component, factor);
  if (kind == VMarkerPositionParameterUpdate::kKindName)
    return std::make_unique<VMarkerPositionParameterUpdate>(component, factor);
  return nullptr;
}

// Makes a fresh object marked as set, so that callers can hand it over without sharing the one
// they read from.
std::unique_ptr<VDouble> SetDouble(double number, VUnit* unit) {
  auto value = std::make_unique<VDouble>(number, unit);
  value->SetStatus(VType::kStatusSet);
  return value;
}

}  // namespace

VDataParameter::VDataParameter(const VDouble& value, const VDouble& variance) {
  SetElementType(element_type::kSubjectParameters);
  std::unique_ptr<VDouble> number;
  if (value.IsSet()) {
    number = SetDouble(value.GetValue(), value.GetUnit());
  } else {
    // The status stays unset although a number is present, so GetValue gives 0 while
    // HasSetValueAndVariance gives false.
    number = std::make_unique<VDouble>(0.0, VUnitManager::Instance().FindUnit("mm"));
    number->SetStatus(VType::kStatusUnset);
  }
  std::unique_ptr<VDouble> spread;
  if (variance.IsSet()) spread = SetDouble(variance.GetValue(), variance.GetUnit());
  // The base version is called directly because this class's own SetValueAt ignores an unset
  // VDouble, which would leave a new parameter without its placeholder value.
  VDataSingleValue::SetValueAt(0, std::move(number), std::move(spread));
}

// Unbind erases the entry it is given, so taking the first one repeatedly empties the map. The
// targets are treated as alive, which withdraws the dependency on both sides before the rules are
// destroyed.
VDataParameter::~VDataParameter() {
  while (!bindings_.empty()) Unbind(bindings_.begin(), true);
}

VRef<VDataBarElement> VDataParameter::CreateInstance() const {
  return MakeRef<VDataParameter>(VDouble(), VDouble());
}

// ---------------------------------------------------------------- value

double VDataParameter::GetValue() const { return GetValueAt(0).AsDouble(); }

// Null also when a deviation exists but is not a VDouble.
const VDouble* VDataParameter::GetVariance() const {
  return HasDeviation() ? dynamic_cast<const VDouble*>(&GetDeviationAt(0)) : nullptr;
}

bool VDataParameter::HasSetValueAndVariance() const {
  const VDouble* variance = GetVariance();
  return GetValueAt(0).IsSet() && variance && variance->IsSet();
}

VUnit* VDataParameter::GetUnit() const {
  if (HasValues()) return GetValueAt(0).GetUnit();
  return VUnitManager::GetDefaultUnit();
}

// A null argument means "keep what is there". The base call takes ownership of both objects, so
// the kept half is cloned and passed in again: storing 5 with a null variance on a parameter whose
// variance is 1e20 leaves 1e20 in place.
void VDataParameter::StoreValue(const VDouble* value, const VDouble* variance) {
  std::unique_ptr<VType> number =
      value ? SetDouble(value->GetValue(), value->GetUnit()) : GetValueAt(0).Clone();
  std::unique_ptr<VType> spread;
  if (variance) {
    spread = SetDouble(variance->GetValue(), variance->GetUnit());
  } else if (HasDeviation()) {
    spread = GetMutableDeviation()->Clone();
  }
  VDataSingleValue::SetValueAt(0, std::move(number), std::move(spread));
}

// The index is ignored, as there is a single value. StoreValue copies the numbers, so the objects
// passed in are freed on return.
void VDataParameter::SetValueAt(int32_t, std::unique_ptr<VType> value,
                                std::unique_ptr<VType> deviation) {
  if (auto* number = dynamic_cast<VDouble*>(value.get()); number && number->IsSet()) {
    auto* spread = dynamic_cast<VDouble*>(deviation.get());
    // A missing, unset or differently typed deviation becomes null, so the parameter keeps the
    // variance it had.
    StoreValue(number, spread && spread->IsSet() ? spread : nullptr);
    return;
  }
  // A Gaussian carries its own variance, so the separate deviation argument plays no part here.
  if (auto* gaussian = dynamic_cast<VDoubleGaussian*>(value.get())) {
    const VDouble mean(gaussian->GetMean(), gaussian->GetUnit());
    const VDouble variance(gaussian->GetVariance(), gaussian->GetUnit());
    StoreValue(&mean, &variance);
  }
}

// ---------------------------------------------------------------- bindings

void VDataParameter::Bind(VData* target, std::unique_ptr<VParameterUpdate> rule) {
  // Order numbers count up and are not handed out twice, so two bindings of one parameter cannot
  // tie when sorted.
  Bind(target, std::move(rule), next_order_++);
}

// The target must not be null. The dependency pair is registered once per binding, even when the
// target already has others here, and Unbind takes back one pair per binding to match.
void VDataParameter::Bind(VData* target, std::unique_ptr<VParameterUpdate> rule, uint64_t order) {
  DependOn(target);
  target->DependOn(this);
  SBinding binding;
  binding.node = target;
  binding.rule = std::move(rule);
  binding.order = order;
  bindings_.emplace(target, std::move(binding));
}

// The multimap iterates by target address, so entries are sorted by their order number instead:
// entries met as 2, 0, 1 come out as 0, 1, 2. The result points into bindings_, so an entry must
// not be erased while the list is in use.
std::vector<VDataParameter::BindingMap::value_type*> VDataParameter::InBindingOrder() {
  std::vector<BindingMap::value_type*> ordered;
  for (auto& entry : bindings_) ordered.push_back(&entry);
  std::sort(ordered.begin(), ordered.end(),
            [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
  return ordered;
}

// The rule is moved out first because erasing the entry would destroy it. A caller that drops the
// returned pointer destroys the rule. With target_alive false the target's pointer is not
// dereferenced, as the object is already going.
std::unique_ptr<VParameterUpdate> VDataParameter::Unbind(BindingMap::iterator it,
                                                         bool target_alive) {
  std::unique_ptr<VParameterUpdate> rule = std::move(it->second.rule);
  // A target that goes takes itself out of every list.
  if (target_alive) {
    StopDependingOn(it->first);
    it->first->StopDependingOn(this);
  }
  bindings_.erase(it);
  // The rule still exists here and is compared by address, so this can follow the erase.
  ForgetPending(rule.get());
  return rule;
}

void VDataParameter::ForgetPending(const VParameterUpdate* rule) {
  // Walks from the back so that an erase does not shift entries still to be checked. Both lists
  // lose the same index: forgetting B in A, B, C removes index 1 from each and leaves A, C paired
  // with their own paths.
  for (size_t i = pending_rules_.size(); i-- > 0;) {
    if (pending_rules_[i] != rule) continue;
    pending_rules_.erase(pending_rules_.begin() + static_cast<std::ptrdiff_t>(i));
    pending_paths_.erase(pending_paths_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// A null target or rule is ignored without a trace.
void VDataParameter::AddBinding(VData* target, std::unique_ptr<VParameterUpdate> rule) {
  if (!target || !rule) return;
  // The raw pointer is taken before ownership moves into Bind. It stays valid afterwards because
  // moving a unique_ptr does not move the rule itself.
  pending_rules_.push_back(rule.get());
  pending_paths_.push_back(target->GetPath(true, 0));
  Bind(target, std::move(rule));
}

VParameterUpdate* VDataParameter::FindBinding(const VData* target, const std::string& kind,
                                              int32_t component) const {
  // The const_cast serves the lookup alone, since the map's key type is a non-const pointer; the
  // target is not changed.
  auto [first, last] = bindings_.equal_range(const_cast<VData*>(target));
  for (auto it = first; it != last; ++it) {
    const VParameterUpdate& rule = *it->second.rule;
    if (kind == rule.GetKindName() && rule.GetComponent() == component)
      return it->second.rule.get();
  }
  return nullptr;
}

// Searches the parameters of the target's subject, this one included if it is among them. If
// another parameter holds the size binding of a segment with factor 0.5 and this is called with
// 0.7, the same rule object moves here and ends with 0.7. When nothing matches, nothing changes
// and no rule is made.
bool VDataParameter::TakeOverBinding(VData* target, const std::string& kind, int32_t component,
                                     double factor) {
  std::vector<VDataParameter*> parameters;
  CollectForSubject(target, parameters);
  for (VDataParameter* holder : parameters) {
    VParameterUpdate* rule = holder->FindBinding(target, kind, component);
    if (!rule) continue;
    if (holder != this) {
      auto [first, last] = holder->bindings_.equal_range(target);
      for (auto it = first; it != last; ++it) {
        if (it->second.rule.get() != rule) continue;
        // The moved binding takes this parameter's next order number, so it comes after those
        // already here. Unbind invalidates the iterator, hence the break; the pointer to the rule
        // stays good for SetFactor below.
        Bind(target, holder->Unbind(it, true));
        break;
      }
    }
    rule->SetFactor(factor);
    return true;
  }
  return false;
}

// Trying the takeover first keeps a quantity from being driven by a second rule of the same kind
// and component within the subject.
void VDataParameter::Bind(VData* target, const std::string& kind, int32_t component,
                          double factor) {
  if (!target || TakeOverBinding(target, kind, component, factor)) return;
  AddBinding(target, MakeRule(kind, component, factor));
}

void VDataParameter::BindSegmentSize(VData* segment, double factor) {
  // A size has no component, and -1 is the value that FindSegmentSizeBinding searches for as well.
  Bind(segment, VSegmentSizeParameterUpdate::kKindName, -1, factor);
}

void VDataParameter::BindSegmentPosition(VData* segment, int32_t component, double factor) {
  Bind(segment, VSegmentPositionParameterUpdate::kKindName, component, factor);
}

void VDataParameter::BindJointPosition(VData* joint, int32_t component, double factor) {
  Bind(joint, VJointPositionParameterUpdate::kKindName, component, factor);
}

void VDataParameter::BindMarkerPosition(VData* marker, int32_t component, double factor) {
  Bind(marker, VMarkerPositionParameterUpdate::kKindName, component, factor);
}

// Rules run in the order they were bound, so where two touch the same quantity the later one acts
// on the earlier one's result. A rule must not remove bindings of this parameter while it runs.
void VDataParameter::ApplyBindings() {
  for (auto* entry : InBindingOrder()) entry->second.rule->Apply(*this, entry->first);
}

void VDataParameter::UpdateBindings(bool fuse) {
  for (auto* entry : InBindingOrder()) entry->second.rule->Update(*this, entry->first, fuse);
}

// ---------------------------------------------------------------- subjects

VDataParameter* VDataParameter::FindByName(VDataBarElement* element, const std::string& name) {
  VTreeNode* subject = SubjectNodeOf(element);
  if (!subject) return nullptr;
  // Null also when the name belongs to a data object that is not a parameter.
  return dynamic_cast<VDataParameter*>(subject->FindData(name, false, true));
}

void VDataParameter::CollectForSubject(VDataBarElement* element,
                                       std::vector<VDataParameter*>& list) {
  // Clearing comes before the folder check so that a missing folder gives an empty list rather
  // than old entries.
  list.clear();
  VTreeNode* folder = ParametersFolderOf(element);
  if (!folder) return;
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    // Other data in the folder is skipped, so a position in the list can differ from the position
    // in the folder. The pointers do not own the parameters.
    if (auto* parameter = dynamic_cast<VDataParameter*>(folder->GetData(i)))
      list.push_back(parameter);
  }
}

// Values come out in the order SetSubjectValues expects, so a vector read here can be written back
// while the folder is unchanged. Without a folder the vector becomes empty.
void VDataParameter::GetSubjectValues(VDataBarElement* element, std::vector<double>& values) {
  std::vector<VDataParameter*> parameters;
  CollectForSubject(element, parameters);
  values.resize(parameters.size());
  for (size_t i = 0; i < parameters.size(); ++i) values[i] = parameters[i]->GetValue();
}

void VDataParameter::SetSubjectValues(VDataBarElement* element, const std::vector<double>& values) {
  std::vector<VDataParameter*> parameters;
  CollectForSubject(element, parameters);
  // The shorter side decides: three values for five parameters change the first three, and surplus
  // values are ignored.
  const size_t count = std::min(parameters.size(), values.size());
  for (size_t i = 0; i < count; ++i) {
    VDataParameter* parameter = parameters[i];
    parameter->SetValueAt(0, SetDouble(values[i], VUnitManager::GetDefaultUnit()),
                          SetDouble(kExactVariance, VUnitManager::GetDefaultUnit()));
    parameter->SetPopulation(1);
  }
}

void VDataParameter::RemoveUnbound(VDataBarElement* element) {
  VTreeNode* folder = ParametersFolderOf(element);
  if (!folder) return;
  std::vector<VDataParameter*> parameters;
  // The parameters are collected before any is removed, because taking elements out of the folder
  // while counting through it would shift the positions of the rest.
  CollectForSubject(element, parameters);
  for (VDataParameter* parameter : parameters) {
    // Measurements stay even without a binding.
    if (dynamic_cast<VDataSubjectMeasurement*>(parameter) || !parameter->bindings_.empty())
      continue;
    folder->RemoveElement(parameter);
  }
}

void VDataParameter::ApplyAllInSubject(VDataBarElement* element) {
  std::vector<VDataParameter*> parameters;
  CollectForSubject(element, parameters);
  for (VDataParameter* parameter : parameters) parameter->ApplyBindings();
}

void VDataParameter::UpdateAllInSubject(VDataBarElement* element, bool fuse) {
  std::vector<VDataParameter*> parameters;
  CollectForSubject(element, parameters);
  for (VDataParameter* parameter : parameters) parameter->UpdateBindings(fuse);
}

void VDataParameter::RemoveBindingsOf(VData* target) {
  if (!target) return;
  std::vector<VDataParameter*> parameters;
  CollectForSubject(target, parameters);
  for (VDataParameter* parameter : parameters) {
    while (true) {
      // The lookup starts again after each removal because Unbind erases the entry found. A target
      // with three bindings here takes three rounds, and the fourth lookup ends the loop.
      auto found = parameter->bindings_.find(target);
      if (found == parameter->bindings_.end()) break;
      parameter->Unbind(found, true);
    }
  }
}

VDataParameter* VDataParameter::FindBindingInSubject(VData* node, const std::string& kind,
                                                     int32_t component, double& factor) {
  if (!node) return nullptr;
  std::vector<VDataParameter*> parameters;
  CollectForSubject(node, parameters);
  for (VDataParameter* parameter : parameters) {
    if (VParameterUpdate* rule = parameter->FindBinding(node, kind, component)) {
      // The factor is written only on a match, so the caller's variable keeps its content when
      // null is returned.
      factor = rule->GetFactor();
      return parameter;
    }
  }
  return nullptr;
}

VDataParameter* VDataParameter::FindSegmentSizeBinding(VData* segment, double& factor) {
  return FindBindingInSubject(segment, VSegmentSizeParameterUpdate::kKindName, -1, factor);
}

VDataParameter* VDataParameter::FindSegmentPositionBinding(VData* segment, int32_t component,
                                                           double& factor) {
  return FindBindingInSubject(segment, VSegmentPositionParameterUpdate::kKindName, component,
                              factor);
}

VDataParameter* VDataParameter::FindJointPositionBinding(VData* joint, int32_t component,
                                                         double& factor) {
  return FindBindingInSubject(joint, VJointPositionParameterUpdate::kKindName, component, factor);
}

VDataParameter* VDataParameter::FindMarkerPositionBinding(VData* marker, int32_t component,
                                                          double& factor) {
  return FindBindingInSubject(marker, VMarkerPositionParameterUpdate::kKindName, component, factor);
}

// ---------------------------------------------------------------- data object

int VDataParameter::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  if (code == kCodeReplacedDependentsOnly && sender) {
    const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
    // The hint's pointer is cast without a type check, so a sender of this code must put a VData
    // there.
    auto* replacement = pointer ? static_cast<VData*>(pointer->GetPointer()) : nullptr;
    if (replacement) {
      // Each binding of the sender moves to the replacement. Inserting into a multimap leaves
      // iterators valid, and a new entry that lands further on is passed over because its node is
      // the replacement.
      for (auto it = bindings_.begin(); it != bindings_.end();) {
        if (it->second.node != sender) {
          ++it;
          continue;
        }
        VData* target = it->first;
        // Rule and order are saved before the erase destroys them. The old order goes to Bind, so
        // a binding that was second among three is still second afterwards.
        std::unique_ptr<VParameterUpdate> rule = std::move(it->second.rule);
        const uint64_t order = it->second.order;
        StopDependingOn(target);
        target->StopDependingOn(this);
        it = bindings_.erase(it);
        Bind(replacement, std::move(rule), order);
      }
    }
  } else if (code == kCodeSourceGone && sender) {
    // One notice drops one binding. The target is going, so Unbind is told not to call it, and the
    // loop must stop because the iterator is no longer valid.
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
      if (it->second.node != sender) continue;
      Unbind(it, false);
      break;
    }
  }
  // Targets depend on their parameters too: a change that comes back here stops.
  if (updating_) return 0;
  // While the flag is set, a change returning from a target ends with 0 above instead of being
  // passed on again.
  updating_ = true;
  const int result = VDataSingleValue::Update(code, hint);
  updating_ = false;
  return result;
}

VVisual* VDataParameter::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind == kViewWorkspace) return nullptr;
  return VDataSingleValue::CreateVisual(view_kind, parent);
}

bool VDataParameter::ResolveReferences() {
  // AddBinding fills the pending lists too, so their having entries does not mean that something
  // waits. Existing bindings show that there is nothing to resolve.
  if (!bindings_.empty() || pending_paths_.empty()) return true;
  // The lists are moved aside because the loop refills the members with the entries that do bind.
  // With paths A, B, C and B not found, A and C are bound in that order and listed again, and B's
  // rule is destroyed at the end.
  std::vector<std::string> paths = std::move(pending_paths_);
  std::vector<VParameterUpdate*> rules = std::move(pending_rules_);
  pending_paths_.clear();
  pending_rules_.clear();
  for (size_t i = 0; i < paths.size() && i < rules.size(); ++i) {
    auto* target = dynamic_cast<VData*>(VDataModelServices::Get().FindApplicationData(paths[i]));
    // The pending list holds plain pointers, so the owning entry has to be found before the rule
    // can be handed to Bind.
    auto owned = std::find_if(unbound_rules_.begin(), unbound_rules_.end(),
                              [&](const auto& rule) { return rule.get() == rules[i]; });
    // A path that finds nothing drops its binding.
    if (!target || owned == unbound_rules_.end()) continue;
    // Ownership leaves the list before the erase, which would otherwise delete the rule.
    std::unique_ptr<VParameterUpdate> rule = std::move(*owned);
    unbound_rules_.erase(owned);
    pending_paths_.push_back(paths[i]);
    pending_rules_.push_back(rule.get());
    Bind(target, std::move(rule));
  }
  unbound_rules_.clear();
  return true;
}

std::string VDataParameter::GetDescription() const { return VData::GetDescription(); }

VTreeNode* VDataParameter::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolders(folder, element_type::kSubjectParameters,
                                         GetElementType());
}

void VDataParameter::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataSingleValue::Write(stream);
  if (bindings_.empty() && !unbound_rules_.empty()) {
    // Read and not yet resolved: the bindings as they were read.
    stream.WriteUInt(static_cast<uint32_t>(pending_paths_.size()));
    for (size_t i = 0; i < pending_paths_.size(); ++i) {
      stream.WriteBool(1);
      stream.WriteString(pending_paths_[i]);
      // In this state the pointers refer to rules owned by unbound_rules_, and index i matches the
      // path just written.
      pending_rules_[i]->Write(stream);
    }
    return;
  }
  // The count includes entries written below as absent. Each still writes its flag, so a reader
  // that goes by the count stays in step.
  stream.WriteUInt(static_cast<uint32_t>(bindings_.size()));
  for (const auto* entry : InBindingOrder()) {
    const auto& [target, binding] = *entry;
    if (!target || !binding.rule) {
      stream.WriteBool(0);
      continue;
    }
    stream.WriteBool(1);
    // The path is asked for at writing time, in the style the stream wants, rather than taken from
    // the pending list.
    stream.WriteString(target->GetPath(true, stream.GetPathStyle()));
    binding.rule->Write(stream);
  }
}

void VDataParameter::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataSingleValue::Read(stream);
  while (!bindings_.empty()) Unbind(bindings_.begin(), true);
  // The old bindings are gone by now, which matters because ResolveReferences does nothing while
  // any binding exists. The waiting lists are emptied as well so that no entry of the earlier
  // state mixes with the new record.
  pending_paths_.clear();
  pending_rules_.clear();
  unbound_rules_.clear();
  uint32_t count = 0;
  stream.ReadUInt(count);
  for (uint32_t i = 0; i < count; ++i) {
    bool present = false;
    stream.ReadBool(present);
    // An absent entry consists of its flag alone, so there is nothing more to consume.
    if (!present) continue;
    std::string path;
    stream.ReadString(path);
    std::unique_ptr<VParameterUpdate> rule = VParameterUpdate::ReadFrom(stream);
    // A rule of an unknown kind binds nothing; the rest of the record goes on.
    if (!rule) continue;
    pending_paths_.push_back(std::move(path));
    // The three lists grow together, and the plain pointer is taken before the rule moves to its
    // owner. GetBindingCount stays 0 until ResolveReferences has run.
    pending_rules_.push_back(rule.get());
    unbound_rules_.push_back(std::move(rule));
  }
}
