#include "derived/expr/VEntity.h"

#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "derived/expr/ExpressionText.h"
#include "derived/expr/VEntityBracket.h"
#include "derived/expr/VEntityConstant.h"
#include "derived/expr/VEntityDataObject.h"
#include "derived/expr/VEntityFunction.h"
#include "derived/expr/VEntityRotation.h"
#include "derived/expr/VEntitySegment.h"
#include "derived/expr/VEntityVector.h"
#include "derived/expr/VOperator.h"

namespace {

// One prototype of each operand kind, in the order the kinds are tried.
std::vector<std::unique_ptr<VEntity>>& OperandPrototypes() {
  static std::vector<std::unique_ptr<VEntity>> prototypes;
  return prototypes;
}

// One prototype of each operator, in the order they are matched.
std::vector<std::unique_ptr<VOperator>>& OperatorPrototypes() {
  static std::vector<std::unique_ptr<VOperator>> prototypes;
  return prototypes;
}

void BuildOperandPrototypes() {
  auto& list = OperandPrototypes();
  if (!list.empty()) return;
  list.push_back(std::make_unique<VEntitySegment>());
  list.push_back(std::make_unique<VEntityBracket>());
  list.push_back(std::make_unique<VEntityVector>());
  list.push_back(std::make_unique<VEntityRotation>());
  list.push_back(std::make_unique<VEntityFunction>());
  list.push_back(std::make_unique<VEntityDataObject>());
  list.push_back(std::make_unique<VEntityConstant>());
}

void BuildOperatorPrototypes() {
  auto& list = OperatorPrototypes();
  if (!list.empty()) return;
  list.push_back(std::make_unique<VOperatorDivide>());
  list.push_back(std::make_unique<VOperatorMinus>());
  list.push_back(std::make_unique<VOperatorMultiply>());
  list.push_back(std::make_unique<VOperatorPlus>());
}

}  // namespace

VEntity::VEntity() = default;

VEntity::~VEntity() {
  // The rest of the chain is let go of one operand at a time, so that a long chain does not
  // nest one destructor call per operand.
  std::unique_ptr<VEntity> rest = std::move(next_);
  while (rest) rest = std::move(rest->next_);
}

VType* VEntity::SharedNoValue() {
  return const_cast<VNoValue*>(&VTypeRegistry::Instance().GetNoValue());
}

bool VEntity::HoldsValue(const VType* value) { return value && value->IsSet(); }

// ---------------------------------------------------------------- parsing

int VEntity::FindTopLevel(const std::string& text, char c) {
  int p = expr_text::Find(text, c);
  if (p < 0) return -1;
  static constexpr char kPairs[4][2] = {{'{', '}'}, {'(', ')'}, {'[', ']'}, {'<', '>'}};
  for (const auto& pair : kPairs) {
    const int open = expr_text::Find(text, pair[0]);
    if (open < 0 || open >= p) continue;
    const int close = expr_text::Find(text, pair[1], open + 1);
    if (close > p) {
      p = expr_text::Find(text, c, close + 1);
      if (p < 0) return -1;
    }
  }
  return p;
}

bool VEntity::ParseSigned(VEntity& operand, std::string& text, VTreeNode* context) {
  expr_text::TrimLeft(text);
  if (text.empty()) return false;
  // The text is worked on in place rather than as a copy, so that the operands nested in a long
  // text do not each hold the rest of it: a kind that does not accept leaves the text as it was,
  // and the sign is put back for the next kind.
  operand.negate_ = text[0] == '-' ? 1 : 0;
  if (operand.negate_) {
    text.erase(0, 1);
    expr_text::TrimLeft(text);
  }
  if (operand.Parse(text, context)) return true;
  if (operand.negate_) text.insert(0, 1, '-');
  return false;
}

std::unique_ptr<VEntity> VEntity::ParseOperand(std::string& text, VTreeNode* context) {
  // Every operand nests the parse of the rest of its chain and of its inner chains, and
  // evaluation nests as deep: a text nested deeper than this is refused with what is left of it
  // rather than exhausting the stack.
  static int depth = 0;
  if (depth >= kMaxNesting) {
    expr_text::TrimLeft(text);
    if (text.empty()) return nullptr;
    expr_text::Fail(text);
  }
  struct DepthScope {
    DepthScope() { ++depth; }
    ~DepthScope() { --depth; }
  } scope;

  BuildOperandPrototypes();
  for (const auto& prototype : OperandPrototypes()) {
    std::unique_ptr<VEntity> candidate = prototype->CreateNew();
    // A candidate that throws is deleted on the way out and the message passes on.
    if (ParseSigned(*candidate, text, context)) return candidate;
  }
  return nullptr;
}

std::unique_ptr<VOperator> VEntity::ParseOperator(std::string& text) {
  BuildOperatorPrototypes();
  for (const auto& prototype : OperatorPrototypes()) {
    if (prototype->Match(text)) return prototype->CreateNew();
  }
  return nullptr;
}

void VEntity::FreePrototypes() {
  OperandPrototypes().clear();
  OperatorPrototypes().clear();
}

bool VEntity::Parse(std::string& text, VTreeNode* context) {
  try {
    operator_ = ParseOperator(text);
    next_ = ParseOperand(text, context);
  } catch (...) {
    operator_.reset();
    next_.reset();
    throw;
  }
  return true;
}

// ---------------------------------------------------------------- evaluation

const VType* VEntity::GetValue(int32_t frame, int32_t refresh) {
  if (frame == cached_frame_ && refresh == 0 && HoldsValue(result_)) return result_;
  Evaluate(frame, refresh);
  Reduce(1);
  Reduce(2);
  if (HoldsValue(result_)) cached_frame_ = frame;
  return result_;
}

const VType* VEntity::Evaluate(int32_t frame, int32_t refresh) {
  if (negate_) {
    if (VType* value = GetStoredValue()) {
      if (value->IsDouble()) {
        auto* number = static_cast<VDouble*>(value);
        // A number operand keeps its negated value: it changes sign only while positive.
        if (!IsConstant() || number->GetValue() > 0.0) number->SetValue(-number->AsDouble());
      } else if (value->IsVector()) {
        auto* vector = dynamic_cast<C3Vector*>(value);
        if (vector) *vector = C3Vector(-vector->x, -vector->y, -vector->z);
      }
    }
  }
  if (next_ && operator_) next_->Evaluate(frame, refresh);
  work_next_ = next_.get();
  work_operator_ = operator_.get();
  result_ = GetStoredValue();
  return result_;
}

const VType* VEntity::Reduce(int level) {
  if (!work_next_ || !work_operator_) return result_;
  if (work_operator_->GetPrecedence() != level) {
    work_next_->Reduce(level);
    return result_;
  }
  const VType* left = result_ ? result_ : GetStoredValue();
  const VType* right = work_next_->Reduce(level);
  result_ = work_operator_->Apply(left, right);
  // The consumed operand drops out of the chain being reduced.
  VEntity* consumed = work_next_;
  work_operator_ = consumed->work_operator_;
  work_next_ = consumed->work_next_;
  return result_;
}

void VEntity::ResetCache() {
  cached_frame_ = -1;
  result_ = nullptr;
}

void VEntity::ResetCaches() {
  for (VEntity* operand = this; operand; operand = operand->next_.get()) {
    operand->ResetCache();
    operand->ResetInnerCaches();
  }
}

// ---------------------------------------------------------------- data objects

VData* VEntity::GetDataNode(bool want_series) const {
  return next_ ? next_->GetDataNode(want_series) : nullptr;
}

void VEntity::CollectDataNodes(std::vector<VData*>& nodes) const {
  for (const VEntity* operand = this; operand; operand = operand->next_.get())
    operand->CollectOwnDataNodes(nodes);
}
