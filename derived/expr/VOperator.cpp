/*
 * Computes the binary operators on numbers, vectors and transforms. Apply picks a handler from the
 * kinds of the two values, and the operator classes override the handlers for the pairs they
 * define. An override computes the plain result and writes it, mostly through a Store function,
 * into a member of the operator, so a caller that needs the value for longer must copy it before
 * the operator is applied again.
 */
#include "derived/expr/VOperator.h"

#include "derived/expr/ExpressionText.h"
#include "derived/expr/VEntity.h"
#include "derived/expr/VectorArithmetic.h"

// The transform result is left out here; StoreTransform marks it as set itself.
VOperator::VOperator() {
  vector_result_.SetStatus(VType::kStatusSet);
  number_result_.SetStatus(VType::kStatusSet);
}

VOperator::~VOperator() = default;

// The trimming stays even when the symbol differs: for '*', " *b" becomes "b" and matches; for
// '+', it becomes "*b" and does not.
bool VOperator::Match(std::string& text) const {
  expr_text::TrimLeft(text);
  if (text.empty() || text[0] != GetSymbol()) return false;
  text.erase(0, 1);
  return true;
}

// The order of the operands matters: a vector times 2 is scaled, but 2 times a vector falls
// through to the no-value, as does a vector with a transform on its right.
const VType* VOperator::Apply(const VType* a, const VType* b) {
  if (!a || !b) return VEntity::SharedNoValue();
  if (a->IsMatrix()) {
    if (b->IsMatrix()) return ApplyTransformTransform(*a, *b);
    if (b->IsVector()) return ApplyTransformVector(*a, *b);
    if (b->IsDouble()) return ApplyTransformScalar(*a, *b);
    return VEntity::SharedNoValue();
  }
  if (a->IsVector()) {
    if (b->IsVector()) return ApplyVectorVector(*a, *b);
    if (b->IsDouble()) return ApplyVectorScalar(*a, *b);
    return VEntity::SharedNoValue();
  }
  if (a->IsDouble() && b->IsDouble()) return ApplyScalarScalar(*a, *b);
  return VEntity::SharedNoValue();
}

// The defaults answer for pairs an operator does not override; division, for example, keeps four
// of these six.
const VType* VOperator::ApplyScalarScalar(const VType&, const VType&) {
  return VEntity::SharedNoValue();
}
const VType* VOperator::ApplyVectorScalar(const VType&, const VType&) {
  return VEntity::SharedNoValue();
}
const VType* VOperator::ApplyVectorVector(const VType&, const VType&) {
  return VEntity::SharedNoValue();
}
const VType* VOperator::ApplyTransformScalar(const VType&, const VType&) {
  return VEntity::SharedNoValue();
}
const VType* VOperator::ApplyTransformVector(const VType&, const VType&) {
  return VEntity::SharedNoValue();
}
const VType* VOperator::ApplyTransformTransform(const VType&, const VType&) {
  return VEntity::SharedNoValue();
}

const VType* VOperator::StoreNumber(double value, const VType& a, const VType& b) {
  // SetUnitFrom comes after the assignment, so that the choice between both operands' units has
  // the last word over a's unit given here.
  number_result_.AssignDouble(VDouble(value, a.GetUnit()));
  number_result_.SetUnitFrom(a, b);
  return &number_result_;
}

const VType* VOperator::StoreVector(const C3Vector& value, const VType& a, const VType& b) {
  vector_result_.AssignVector(VVector(value, a.GetUnit()));
  vector_result_.SetUnitFrom(a, b);
  return &vector_result_;
}

const VType* VOperator::StoreMovedOrigin(const VType& a, const C3Vector& offset, const VType& b) {
  transform_result_.AssignMatrix(a.AsVMatrix());
  // Only the origin changes and the rest of a is kept: origin (1, 0, 0) with offset (0, 2, 0)
  // gives (1, 2, 0).
  transform_result_.Translation() = expr_math::Add(transform_result_.Translation(), offset);
  transform_result_.SetUnitFrom(a, b);
  return &transform_result_;
}

const VType* VOperator::StoreTransform(const C3Matrix& value, const VType& a, const VType& b) {
  transform_result_.AssignMatrix(VMatrix(value, a.GetUnit()));
  transform_result_.SetStatus(VType::kStatusSet);
  transform_result_.SetUnitFrom(a, b);
  return &transform_result_;
}

// ---------------------------------------------------------------- +

std::unique_ptr<VOperator> VOperatorPlus::CreateNew() const {
  return std::make_unique<VOperatorPlus>();
}
const VType* VOperatorPlus::ApplyScalarScalar(const VType& a, const VType& b) {
  return StoreNumber(a.AsDouble() + b.AsDouble(), a, b);
}
const VType* VOperatorPlus::ApplyVectorVector(const VType& a, const VType& b) {
  return StoreVector(expr_math::Add(a.AsVVector(), b.AsVVector()), a, b);
}
const VType* VOperatorPlus::ApplyTransformVector(const VType& a, const VType& b) {
  return StoreMovedOrigin(a, b.AsVVector(), b);
}
const VType* VOperatorPlus::ApplyTransformTransform(const VType& a, const VType& b) {
  // An element-wise sum, not a composition: identity plus identity has 2 on the diagonal.
  return StoreTransform(a.AsVMatrix() + b.AsVMatrix(), a, b);
}

// ---------------------------------------------------------------- -

std::unique_ptr<VOperator> VOperatorMinus::CreateNew() const {
  return std::make_unique<VOperatorMinus>();
}
const VType* VOperatorMinus::ApplyScalarScalar(const VType& a, const VType& b) {
  return StoreNumber(a.AsDouble() - b.AsDouble(), a, b);
}
const VType* VOperatorMinus::ApplyVectorVector(const VType& a, const VType& b) {
  return StoreVector(expr_math::Subtract(a.AsVVector(), b.AsVVector()), a, b);
}
const VType* VOperatorMinus::ApplyTransformVector(const VType& a, const VType& b) {
  // Subtraction adds the negated vector: origin (5, 5, 5) minus (1, 2, 3) gives (4, 3, 2).
  return StoreMovedOrigin(a, expr_math::Scaled(b.AsVVector(), -1.0), b);
}
const VType* VOperatorMinus::ApplyTransformTransform(const VType& a, const VType& b) {
  return StoreTransform(a.AsVMatrix() - b.AsVMatrix(), a, b);
}

// ---------------------------------------------------------------- *

std::unique_ptr<VOperator> VOperatorMultiply::CreateNew() const {
  return std::make_unique<VOperatorMultiply>();
}
const VType* VOperatorMultiply::ApplyScalarScalar(const VType& a, const VType& b) {
  return StoreNumber(a.AsDouble() * b.AsDouble(), a, b);
}
const VType* VOperatorMultiply::ApplyVectorScalar(const VType& a, const VType& b) {
  return StoreVector(expr_math::Scaled(a.AsVVector(), b.AsDouble()), a, b);
}
const VType* VOperatorMultiply::ApplyVectorVector(const VType& a, const VType& b) {
  // Two vectors give a number, so the number member is written: (1, 2, 3) with (4, 5, 6) gives 32.
  number_result_.SetValue(expr_math::Dot(a.AsVVector(), b.AsVVector()));
  number_result_.SetUnitFrom(a, b);
  return &number_result_;
}
const VType* VOperatorMultiply::ApplyTransformVector(const VType& a, const VType& b) {
  const VMatrix transform = a.AsVMatrix();
  const VVector point = b.AsVVector();
  // Transform overwrites its argument, so it works on a copy of the point. With no rotation and
  // translation (1, 0, 0), the point (0, 2, 0) becomes (1, 2, 0).
  C3Vector mapped = point;
  transform.Transform(mapped);
  // The result is b moved to another place, so it takes b's unit and a's is not consulted.
  vector_result_.AssignVector(VVector(mapped, b.GetUnit()));
  vector_result_.SetStatus(VType::kStatusSet);
  return &vector_result_;
}

// ---------------------------------------------------------------- /

std::unique_ptr<VOperator> VOperatorDivide::CreateNew() const {
  return std::make_unique<VOperatorDivide>();
}
const VType* VOperatorDivide::ApplyScalarScalar(const VType& a, const VType& b) {
  // A zero divisor is not turned into the no-value: 1 / 0 stores infinity and 0 / 0 stores NaN.
  return StoreNumber(a.AsDouble() / b.AsDouble(), a, b);
}
const VType* VOperatorDivide::ApplyVectorScalar(const VType& a, const VType& b) {
  // For (2, 4, 6) / 2 the factor is 0.5 and the result (1, 2, 3). With b zero the factor is
  // infinite, and a zero coordinate becomes NaN.
  return StoreVector(expr_math::Scaled(a.AsVVector(), 1.0 / b.AsDouble()), a, b);
}
