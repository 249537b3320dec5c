/*
 * Holds one default-made prototype of each value kind and makes new values by cloning the one
 * whose type name matches. The no-value and the zero value handed out are the first two prototypes
 * themselves, not copies. Construction asks the unit manager for its percent unit, to which the
 * normalised range is tied.
 */
#include "datamodel/VTypeRegistry.h"

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorArray.h"
#include "datamodel/VVectorGaussian.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/VZeroValue.h"
#include "units/VUnitManager.h"

namespace {
// The deleter is a function pointer that Instance fills with a lambda, because the registry's
// destructor is private and the default deleter could not call it.
std::unique_ptr<VTypeRegistry, void (*)(VTypeRegistry*)> g_registry{nullptr, nullptr};
}  // namespace

VTypeRegistry& VTypeRegistry::Instance() {
  if (!g_registry) g_registry = {new VTypeRegistry(), [](VTypeRegistry* r) { delete r; }};
  return *g_registry;
}

// References handed out earlier dangle after this, and a later Instance call builds a new
// registry.
void VTypeRegistry::Release() { g_registry.reset(); }

VTypeRegistry::VTypeRegistry() {
  // GetNoValue and GetZeroValue cast places 0 and 1 without a check, so these two must stay first;
  // new kinds go after them.
  prototypes_.push_back(std::make_unique<VNoValue>());
  prototypes_.push_back(std::make_unique<VZeroValue>());
  prototypes_.push_back(std::make_unique<VDouble>());
  prototypes_.push_back(std::make_unique<VInteger>());
  prototypes_.push_back(std::make_unique<VString>());
  prototypes_.push_back(std::make_unique<VMatrix>());
  prototypes_.push_back(std::make_unique<VVector>());
  prototypes_.push_back(std::make_unique<VRange>());
  prototypes_.push_back(std::make_unique<VVectorTriple>());
  prototypes_.push_back(std::make_unique<VBoundingBox>());
  prototypes_.push_back(std::make_unique<VVectorArray>());
  prototypes_.push_back(std::make_unique<VMusclePointType>());
  prototypes_.push_back(std::make_unique<VMusclePointArray>());
  prototypes_.push_back(std::make_unique<VDoubleGaussian>());
  prototypes_.push_back(std::make_unique<VVectorGaussian>());
  normalised_ = std::make_unique<VRange>(0.0, 100.0, VUnitManager::Instance().GetPercentUnit());
}

VTypeRegistry::~VTypeRegistry() = default;

std::unique_ptr<VType> VTypeRegistry::CreateByName(std::string_view name) const {
  for (const auto& prototype : prototypes_) {
    if (prototype->GetTypeName() == name) return prototype->Clone();
  }
  return nullptr;
}

const VNoValue& VTypeRegistry::GetNoValue() const {
  return static_cast<const VNoValue&>(*prototypes_[0]);
}

const VZeroValue& VTypeRegistry::GetZeroValue() const {
  return static_cast<const VZeroValue&>(*prototypes_[1]);
}
