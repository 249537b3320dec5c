/*
 * Builds a coordinate frame from an origin and two directions written in square brackets. Parse
 * reads three operands and an axis-order token, Evaluate fetches the three vectors for a frame,
 * and MakeFrame turns them into a matrix. If one of the vectors is missing, result_ stays unset
 * and GetStoredValue answers with the shared no-value.
 */
#include "derived/expr/VEntitySegment.h"

#include "datamodel/VVector.h"
#include "derived/expr/ExpressionText.h"
#include "derived/expr/VectorArithmetic.h"
#include "resources/strings/ExpressionStrings.h"

VEntitySegment::VEntitySegment() = default;
VEntitySegment::~VEntitySegment() = default;

std::unique_ptr<VEntity> VEntitySegment::CreateNew() const {
  return std::make_unique<VEntitySegment>();
}

VType* VEntitySegment::GetStoredValue() {
  if (result_.IsSet()) return &result_;
  return SharedNoValue();
}

VData* VEntitySegment::GetDataNode(bool want_series) const {
  for (const auto& argument : arguments_) {
    if (!argument) continue;
    if (VData* data = argument->GetDataNode(want_series)) return data;
  }
  return nullptr;
}

void VEntitySegment::CollectOwnDataNodes(std::vector<VData*>& nodes) const {
  for (const auto& argument : arguments_) {
    if (argument) argument->CollectDataNodes(nodes);
  }
}

void VEntitySegment::ResetInnerCaches() {
  for (const auto& argument : arguments_) {
    if (argument) argument->ResetCaches();
  }
}

bool VEntitySegment::Parse(std::string& text, VTreeNode* context) {
  if (text.empty() || text[0] != '[') return false;
  if (expr_text::Find(text, ']') < 0)
    expr_text::Fail(expr_text::Message(resources::ids::kExpressionUnmatchedBracket, {"]", "["}));
  text.erase(0, 1);
  try {
    // The order token must follow, so each of the three arguments has to end in a top-level comma,
    // the third included.
    for (auto& argument : arguments_) {
      expr_text::TrimLeft(text);
      const int c = FindTopLevel(text, ',');
      if (c <= 0) expr_text::Fail(text);
      std::string argument_text = expr_text::Before(text, c);
      argument = ParseOperand(argument_text, context);
      text = expr_text::From(text, c + 1);
    }
    expr_text::TrimLeft(text);
    const int t = expr_text::Find(text, ']');
    if (t <= 0) expr_text::Fail(text);
    axis_order_ = expr_text::Before(text, t);
    text = expr_text::From(text, t + 1);
    if (!expr_text::IsAxisOrderToken(axis_order_)) expr_text::Fail(axis_order_);
  } catch (...) {
    for (auto& argument : arguments_) argument.reset();
    throw;
  }
  // What follows the "]" takes no part in the value.
  return true;
}

C3Matrix VEntitySegment::MakeFrame(const C3Vector& origin, const C3Vector& b, const C3Vector& c,
                                   const std::string& axis_order) {
  // r1 is perpendicular to both directions and r2 to b and r1, so b, r1, r2 form a right-handed
  // set even when b and c are not at right angles.
  const C3Vector r1 = expr_math::Cross(c, b);
  const C3Vector r2 = expr_math::Cross(b, r1);
  const C3Vector p[3] = {expr_math::Normalised(b), expr_math::Normalised(r1),
                         expr_math::Normalised(r2)};
  const auto negated = [](const C3Vector& v) { return expr_math::Scaled(v, -1.0); };
  const char o1 = axis_order.size() > 0 ? axis_order[0] : '\0';
  const char o2 = axis_order.size() > 1 ? axis_order[1] : '\0';
  const char o3 = axis_order.size() > 2 ? axis_order[2] : '\0';

  C3Vector rows[3] = {p[0], p[1], p[2]};
  // For "xyz" the rows stay as they are. "xzy" puts r1 on z, and r2 must then be negated on y to
  // keep the frame right-handed.
  if (o1 == 'x') {
    if (o2 != 'y') {
      rows[1] = negated(p[2]);
      rows[2] = p[1];
    }
  } else {
    const int k = o1 == 'y' ? 1 : 2;
    const C3Vector saved = rows[k];
    rows[k] = p[0];
    // This catches "zyx" and "yxz", where the axes trade places and x needs a minus sign. "yzx"
    // and "zxy" are cyclic shifts of xyz and need none: "yzx" gives x = r2, y = b, z = r1.
    if (o2 == 'y' || o3 == 'z') {
      rows[0] = negated(saved);
    } else if (o2 == 'z') {
      rows[0] = rows[2];
      rows[2] = saved;
    } else {
      rows[0] = rows[1];
      rows[1] = saved;
    }
  }
  C3Matrix frame(rows[0], rows[1], rows[2], origin);
  frame.Scale(b.Length());
  return frame;
}

const VType* VEntitySegment::Evaluate(int32_t frame, int32_t refresh) {
  result_.SetStatus(VType::kStatusUnset);
  // A null argument ends the work before any value is fetched, and the loop stops at the first one
  // that gives no vector.
  bool complete = arguments_[0] && arguments_[1] && arguments_[2];
  VVector points[3];
  for (int i = 0; complete && i < 3; ++i) {
    const VType* value = arguments_[i]->GetValue(frame, refresh);
    if (value) points[i] = value->AsVVector();
    if (!points[i].IsSet()) complete = false;
  }
  if (complete) {
    result_.SetMatrix(MakeFrame(points[0], points[1], points[2], axis_order_));
    result_.SetStatus(VType::kStatusSet);
  }
  return VEntity::Evaluate(frame, refresh);
}
