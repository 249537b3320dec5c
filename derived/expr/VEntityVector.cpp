/*
 * Joins three component operands between braces into one vector. Parse cuts the text into exactly
 * three parts and hands what follows the '}' to VEntity::Parse. Evaluate asks each component for
 * its number at the frame and writes it into result_.
 */
#include "derived/expr/VEntityVector.h"

#include "datamodel/VDouble.h"
#include "derived/expr/ExpressionText.h"
#include "resources/strings/ExpressionStrings.h"
#include "units/VUnitManager.h"

VEntityVector::VEntityVector() = default;
VEntityVector::~VEntityVector() = default;

std::unique_ptr<VEntity> VEntityVector::CreateNew() const {
  return std::make_unique<VEntityVector>();
}

VData* VEntityVector::GetDataNode(bool want_series) const {
  for (const auto& component : components_) {
    if (!component) continue;
    if (VData* data = component->GetDataNode(want_series)) return data;
  }
  return nullptr;
}

void VEntityVector::CollectOwnDataNodes(std::vector<VData*>& nodes) const {
  for (const auto& component : components_) {
    if (component) component->CollectDataNodes(nodes);
  }
}

void VEntityVector::ResetInnerCaches() {
  for (const auto& component : components_) {
    if (component) component->ResetCaches();
  }
}

bool VEntityVector::Parse(std::string& text, VTreeNode* context) {
  if (text.empty() || text[0] != '{') return false;
  text.erase(0, 1);
  if (expr_text::Find(text, '}') < 0)
    expr_text::Fail(expr_text::Message(resources::ids::kExpressionUnmatchedBracket, {"}", "{"}));
  try {
    for (int i = 0; i < 3; ++i) {
      const int c = FindTopLevel(text, ',');
      const int d = expr_text::Find(text, '}');
      std::string component;
      // The first two components must end at a comma before the '}' and the third at the '}'
      // itself, so "{1,2}" is an error at its second part. From "{1,2,3}*2" the text "*2" is left
      // over.
      if (i < 2 && 0 < c && c < d) {
        component = expr_text::Before(text, c);
        text = expr_text::From(text, c + 1);
      } else if (i == 2 && d >= 1) {
        component = expr_text::Before(text, d);
        text = expr_text::From(text, d + 1);
      } else {
        expr_text::Fail(text);
      }
      components_[i] = ParseOperand(component, context);
    }
  } catch (...) {
    for (auto& component : components_) component.reset();
    throw;
  }
  return VEntity::Parse(text, context);
}

const VType* VEntityVector::Evaluate(int32_t frame, int32_t refresh) {
  result_.SetStatus(VType::kStatusSet);
  // The vector is labelled "mm" whatever units its components carry.
  result_.SetUnit(VUnitManager::Instance().FindUnit("mm"));
  for (int i = 0; i < 3; ++i) {
    // An empty slot leaves the whole vector without a value.
    if (!components_[i]) {
      result_.SetStatus(VType::kStatusUnset);
      break;
    }
    const VType* value = components_[i]->GetValue(frame, refresh);
    // A component that returns null does not unset the vector; its coordinate takes the number of
    // a default VDouble.
    result_[i] = value ? value->AsVDouble().AsDouble() : VDouble().AsDouble();
  }
  return VEntity::Evaluate(frame, refresh);
}
