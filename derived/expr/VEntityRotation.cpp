/*
 * Evaluates a "<...>" operand to three angles, taken from one or two transforms or from three
 * numbers. Parse splits the items and keeps a trailing axis-order token apart from the operands.
 * Evaluate sorts the item values by kind and passes transforms to Decompose, which extracts Euler
 * angles and compares solutions through Unwrap. Decompose reads and rewrites previous_, so its
 * result can depend on the frames evaluated before.
 */
#include "derived/expr/VEntityRotation.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VDouble.h"
#include "datamodel/VMatrix.h"
#include "derived/expr/ExpressionText.h"
#include "resources/strings/ExpressionStrings.h"
#include "units/VUnitManager.h"

namespace {

// The system's own values of half a turn, a turn and its inverse.
constexpr double kHalfTurn = 3.1415926535;
constexpr double kTurn = 6.283185307;
constexpr double kInverseTurn = 0.15915494309644432;
// Below this the middle angle is taken as at gimbal lock (2 to the power -19).
constexpr double kGimbalEpsilon = 1.9073486328125e-06;

}  // namespace

VEntityRotation::VEntityRotation() = default;
VEntityRotation::~VEntityRotation() = default;

std::unique_ptr<VEntity> VEntityRotation::CreateNew() const {
  return std::make_unique<VEntityRotation>();
}

// The first item that can supply a data object answers for the whole operand.
VData* VEntityRotation::GetDataNode(bool want_series) const {
  for (const auto& item : items_) {
    if (!item) continue;
    if (VData* data = item->GetDataNode(want_series)) return data;
  }
  return nullptr;
}

void VEntityRotation::CollectOwnDataNodes(std::vector<VData*>& nodes) const {
  for (const auto& item : items_) {
    if (item) item->CollectDataNodes(nodes);
  }
}

void VEntityRotation::ResetInnerCaches() {
  for (const auto& item : items_) {
    if (item) item->ResetCaches();
  }
}

bool VEntityRotation::Parse(std::string& text, VTreeNode* context) {
  if (text.empty() || text[0] != '<') return false;
  text.erase(0, 1);
  if (expr_text::Find(text, '>') < 0)
    expr_text::Fail(expr_text::Message(resources::ids::kExpressionUnmatchedBracket, {">", "<"}));
  try {
    int last = -1;
    // The loop ends at the item closed by '>', and last keeps its position. For "<T1,xyz>" item 0
    // is "T1" and item 1 is "xyz", so last is 1.
    for (int i = 0; i < 3 && last < 0; ++i) {
      const int c = FindTopLevel(text, ',');
      const int d = expr_text::Find(text, '>');
      std::string item;
      // The test c < d keeps a comma after the '>' from being taken as a separator. The third item
      // skips it and runs up to the '>'.
      if (i < 2 && 0 < c && c < d) {
        item = expr_text::Before(text, c);
        text = expr_text::From(text, c + 1);
      } else {
        if (d <= 0) expr_text::Fail(text);
        item = expr_text::Before(text, d);
        text = expr_text::From(text, d + 1);
        last = i;
      }
      expr_text::Trim(item);
      // An order token fills axis_order_ and creates no operand, so Evaluate finds its slot empty
      // unless something was there before.
      if (expr_text::IsAxisOrderToken(item)) {
        axis_order_ = item;
        if (last != i) {
          expr_text::Fail(expr_text::Message(resources::ids::kExpressionAxesOrderNotLast, {text}));
        }
      } else {
        items_[i] = ParseOperand(item, context);
      }
    }
    if (last == 0) {
      expr_text::Fail(expr_text::Message(resources::ids::kExpressionTooFewArguments, {"<>", "2"}));
    }
    // Evaluate reads all three slots, so a third item from an earlier parse must not remain.
    if (last == 1) items_[2].reset();
  } catch (...) {
    for (auto& item : items_) item.reset();
    throw;
  }
  return VEntity::Parse(text, context);
}

const VType* VEntityRotation::Evaluate(int32_t frame, int32_t refresh) {
  result_.SetStatus(VType::kStatusUnset);
  result_.SetUnit(VUnitManager::Instance().FindUnit("deg"));
  VMatrix transforms[2];
  VVector direction;
  VDouble numbers[3];
  // Values are sorted by kind and position: transforms count in the first two items, a vector in
  // the second, numbers in all three. A value that does not fit leaves its slot unset, and the
  // tests below then see it as missing.
  for (int i = 0; i < 3; ++i) {
    if (!items_[i]) continue;
    const VType* value = items_[i]->GetValue(frame, refresh);
    if (!value) continue;
    if (value->IsMatrix() && i < 2) {
      transforms[i] = value->AsVMatrix();
    } else if (value->IsVector() && i == 1) {
      direction = value->AsVVector();
    } else if (value->IsDouble()) {
      numbers[i] = value->AsVDouble();
    }
  }

  if (transforms[0].IsSet()) {
    if (!transforms[1].IsSet() && !direction.IsSet()) {
      // A single transform is taken relative to the global frame.
      transforms[1] = transforms[0];
      transforms[0] = VMatrix(C3Matrix());
    }
    if (transforms[1].IsSet()) {
      result_.SetVector(Decompose(transforms[0], transforms[1]));
      result_.SetStatus(VType::kStatusSet);
    }
  } else if (numbers[0].IsSet() && numbers[1].IsSet() && numbers[2].IsSet()) {
    result_.SetVector(
        C3Vector(numbers[0].GetValue(), numbers[1].GetValue(), numbers[2].GetValue()));
    result_.SetStatus(VType::kStatusSet);
  }
  return VEntity::Evaluate(frame, refresh);
}

// Adds the whole number of turns that brings an angle nearest to its previous value. With previous
// 3.0 and angle -3.1, n is floor(1.47) = 1 and the angle becomes about 3.183, leaving a difference
// of 0.183.
double VEntityRotation::Unwrap(double angles[3]) const {
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double n = std::floor((previous_[i] - angles[i] + kHalfTurn) * kInverseTurn);
    angles[i] += n * kTurn;
    largest = std::max(largest, std::fabs(previous_[i] - angles[i]));
  }
  return largest;
}

C3Vector VEntityRotation::Decompose(const C3Matrix& m0, const C3Matrix& m1) {
  // Q = R1 R0^T: the axes of the second transform expressed in those of the first (rows are
  // axes), so that the angles between two segments do not depend on how the pair stands in
  // the laboratory. With the first transform the identity Q is the second's rotation.
  C3Matrix reference = m0;
  // With unit rows the transpose is the inverse rotation. The second transform keeps its scale: a
  // length common to its axes cancels between the two arguments of atan2.
  for (int row = 0; row < 3; ++row) reference[row].Normalise();
  reference.Translation() = C3Vector();
  reference.Transpose();
  C3Matrix q = m1;
  q.Translation() = C3Vector();
  q.Multiply(reference);
  const auto at = [&q](int i, int j) { return q[i][j]; };

  // A short or empty order reads as '\0', so an operand without an order token falls to key 0,
  // xyz.
  const auto order = [this](size_t i) { return i < axis_order_.size() ? axis_order_[i] : '\0'; };
  // The first letter gives 0, 2 or 4 and a final x adds one: "yzx" is 2 + 1 = 3 and "zyx" 4 + 1 =
  // 5. "xzy" gets its 1 from the z in the middle.
  int key = order(0) == 'y' ? 2 : order(0) == 'z' ? 4 : order(1) == 'z' ? 1 : 0;
  if (order(2) == 'x') key += 1;

  // The angles are stored by axis, a[0] about x, a[1] about y and a[2] about z, whatever the
  // order.
  double a[3] = {0.0, 0.0, 0.0};
  double c = 0.0;
  switch (key) {
    case 0:  // xyz
      // In each case c is the size of the middle angle's cosine, scaled by the axis length. As it
      // is not negative, atan2 keeps the middle angle within a quarter turn of zero.
      c = std::sqrt(at(0, 0) * at(0, 0) + at(0, 1) * at(0, 1));
      a[1] = std::atan2(-at(0, 2), c);
      if (c > kGimbalEpsilon) {
        a[0] = std::atan2(at(1, 2), at(2, 2));
        a[2] = std::atan2(at(0, 1), at(0, 0));
      } else {
        // At gimbal lock the first and last axes line up and only their combined turn is known.
        // The last axis of the order gets zero and the first takes the whole turn; the other five
        // cases do the same with their own axes.
        a[2] = 0.0;
        a[0] = std::atan2(-at(2, 1), at(1, 1));
      }
      break;
    case 1:  // xzy
      c = std::sqrt(at(0, 0) * at(0, 0) + at(0, 2) * at(0, 2));
      a[2] = std::atan2(at(0, 1), c);
      if (c > kGimbalEpsilon) {
        a[1] = std::atan2(-at(0, 2), at(0, 0));
        a[0] = std::atan2(-at(2, 1), at(1, 1));
      } else {
        a[1] = 0.0;
        a[0] = std::atan2(at(1, 2), at(2, 2));
      }
      break;
    case 2:  // yxz
      c = std::sqrt(at(1, 0) * at(1, 0) + at(1, 1) * at(1, 1));
      a[0] = std::atan2(at(1, 2), c);
      if (c > kGimbalEpsilon) {
        a[1] = std::atan2(-at(0, 2), at(2, 2));
        a[2] = std::atan2(-at(1, 0), at(1, 1));
      } else {
        a[2] = 0.0;
        a[1] = std::atan2(at(2, 0), at(0, 0));
      }
      break;
    case 3:  // yzx
      c = std::sqrt(at(1, 1) * at(1, 1) + at(1, 2) * at(1, 2));
      a[2] = std::atan2(-at(1, 0), c);
      if (c > kGimbalEpsilon) {
        a[1] = std::atan2(at(2, 0), at(0, 0));
        a[0] = std::atan2(at(1, 2), at(1, 1));
      } else {
        a[0] = 0.0;
        a[1] = std::atan2(-at(0, 2), at(2, 2));
      }
      break;
    case 4:  // zxy
      c = std::sqrt(at(2, 0) * at(2, 0) + at(2, 2) * at(2, 2));
      a[0] = std::atan2(-at(2, 1), c);
      if (c > kGimbalEpsilon) {
        a[1] = std::atan2(at(2, 0), at(2, 2));
        a[2] = std::atan2(at(0, 1), at(1, 1));
      } else {
        a[1] = 0.0;
        a[2] = std::atan2(-at(1, 0), at(0, 0));
      }
      break;
    default:  // zyx
      c = std::sqrt(at(2, 1) * at(2, 1) + at(2, 2) * at(2, 2));
      a[1] = std::atan2(at(2, 0), c);
      if (c > kGimbalEpsilon) {
        a[0] = std::atan2(-at(2, 1), at(2, 2));
        a[2] = std::atan2(-at(1, 0), at(0, 0));
      } else {
        a[0] = 0.0;
        a[2] = std::atan2(at(0, 1), at(1, 1));
      }
      break;
  }

  if (key == 0 || key == 2 || key == 5) {
    // Of the two Euler solutions the one nearer the previous angles is taken.
    const double extracted[3] = {a[0], a[1], a[2]};
    const double first = Unwrap(a);
    // In the order xyz, adding half a turn to the outer angles and taking half a turn minus the
    // middle one gives the same orientation: (0.1, 0.2, 0.3) equals about (3.242, 2.942, 3.442).
    // With previous angles (3.2, 2.9, 3.4) the largest differences are 3.1 and 0.042, so the
    // second set is taken.
    a[0] += kHalfTurn;
    a[1] = kHalfTurn - extracted[1];
    a[2] += kHalfTurn;
    const double second = Unwrap(a);
    if (second > first) std::copy(extracted, extracted + 3, a);
  }
  // Stored for the next call. Before the first one the values are zero unless SetPreviousAngles
  // gave others, so the first choice favours small angles.
  previous_ = {a[0], a[1], a[2]};
  return C3Vector(a[0], a[1], a[2]);
}
