/*
 * Connects parsed operand chains to the data model's expression interfaces. Parse turns a text
 * into a chain, and the wrapper around it forwards requests to the chain's first operand.
 * Registration hands the parser and an envelope factory to the layers that call them.
 */
#include "derived/expr/VExpressionLanguage.h"

#include <memory>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VType.h"
#include "derived/VDataFunctionEnvelope.h"
#include "derived/expr/VEntity.h"
#include "subjectmodel/VDataMuscle.h"

// The operand must not be null: the methods dereference it unchecked, and Parse returns early when
// it got none.
VEntityChain::VEntityChain(std::unique_ptr<VEntity> first) : first_(std::move(first)) {}

VEntityChain::~VEntityChain() = default;

const VType& VEntityChain::GetValue(int32_t frame, int32_t real_time) {
  const VType* value = first_->GetValue(frame, real_time);
  return value ? *value : *VEntity::SharedNoValue();
}

VData* VEntityChain::GetDataNode(bool want_series) const {
  return first_->GetDataNode(want_series);
}

void VEntityChain::CollectDataNodes(std::vector<VData*>& nodes) const {
  first_->CollectDataNodes(nodes);
}

int32_t VEntityChain::GetCachedFrame() const { return first_->GetCachedFrame(); }

const VType* VEntityChain::GetCachedValue() const {
  // Frame -1 marks an empty cache; nothing is evaluated here.
  return first_->GetCachedFrame() == -1 ? nullptr : first_->GetResult();
}

void VEntityChain::ResetCache() { first_->ResetCaches(); }

std::unique_ptr<VExpressionChain> VExpressionLanguage::Parse(const std::string& text,
                                                             VTreeNode& subject) {
  std::string rest = text;
  std::unique_ptr<VEntity> first = VEntity::ParseOperand(rest, &subject);
  if (!first) return nullptr;
  return std::make_unique<VEntityChain>(std::move(first));
}

void VExpressionLanguage::FreePrototypes() { VEntity::FreePrototypes(); }

void RegisterExpressionServices() {
  // Static, so that the installed pointer stays valid after this function returns; a second call
  // installs the same object.
  static VExpressionLanguage language;
  VExpressionServices::InstallParser(&language);
  VDataMuscle::InstallEnvelopeMaker([]() -> std::unique_ptr<VDataFunctionBase> {
    return std::make_unique<VDataFunctionEnvelope>();
  });
}
