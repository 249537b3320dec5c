/*
 * Parses a call by name and computes its result from the values of its argument operands. Parse
 * looks the name up in kNames, fills arguments_ and stores the index and count; Evaluate fetches
 * the argument values and lets Compute switch on that index. A result goes into one of three
 * holders, for a number, a vector or a transform, and GetStoredValue picks the one that is set.
 * That choice works because Evaluate unsets all three holders before computing.
 */
#include "derived/expr/VEntityFunction.h"

#include <cmath>
#include <cstring>

#include "derived/expr/ExpressionText.h"
#include "derived/expr/VectorArithmetic.h"
#include "resources/strings/ExpressionStrings.h"
#include "units/VUnitManager.h"

namespace {

// The enumerators are positions in kNames and kCounts, so all three must keep the same order.
// kAxis1 to kAxis3 must also stay consecutive, because Compute subtracts kAxis1 to get an axis
// number.
enum Function {
  kNoFunc,
  kSin,
  kCos,
  kTan,
  kAsin,
  kAcos,
  kAtan,
  kAtan2,
  kSqrt,
  kNorm,
  kPerp,
  kChord,
  kNormalise,
  kCrossProd,
  kDist,
  kComp,
  kAxis1,
  kAxis2,
  kAxis3,
  kOrigin0,
  kOriginO,
  kAttitude,
  kRot,
  kAlign
};

// The names are held in fixed fields of 24 characters, the counts beside them.
constexpr char kNames[VEntityFunction::kFunctionCount][24] = {
    "NOFUNC", "SIN",  "COS",  "TAN",   "ASIN",      "ACOS",      "ATAN", "ATAN2",
    "SQRT",   "NORM", "PERP", "CHORD", "NORMALISE", "CROSSPROD", "DIST", "COMP",
    "1",      "2",    "3",    "0",     "O",         "ATTITUDE",  "ROT",  "ALIGN"};
// No count may exceed kMaxArguments, the size of arguments_ and of the value array in Evaluate.
constexpr int32_t kCounts[VEntityFunction::kFunctionCount] = {0, 1, 1, 1, 1, 1, 1, 2, 1, 3, 3, 4,
                                                              1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 3, 4};

double Number(const VType& value) { return value.AsVDouble().AsDouble(); }

VUnit* Unit(const char* key) { return VUnitManager::Instance().FindUnit(key); }

}  // namespace

const char* VEntityFunction::GetFunctionName(int index) {
  return index >= 0 && index < kFunctionCount ? kNames[index] : "";
}

int VEntityFunction::GetArgumentCount(int index) {
  return index >= 0 && index < kFunctionCount ? kCounts[index] : 0;
}

VEntityFunction::VEntityFunction() = default;
VEntityFunction::~VEntityFunction() = default;

std::unique_ptr<VEntity> VEntityFunction::CreateNew() const {
  return std::make_unique<VEntityFunction>();
}

VType* VEntityFunction::GetStoredValue() {
  if (transform_result_.IsSet()) return &transform_result_;
  if (vector_result_.IsSet()) return &vector_result_;
  return &number_result_;
}

// The first argument that can supply a data object answers for the whole function, so the order of
// arguments matters here.
VData* VEntityFunction::GetDataNode(bool want_series) const {
  for (const auto& argument : arguments_) {
    if (!argument) continue;
    if (VData* data = argument->GetDataNode(want_series)) return data;
  }
  return nullptr;
}

void VEntityFunction::CollectOwnDataNodes(std::vector<VData*>& nodes) const {
  for (const auto& argument : arguments_) {
    if (argument) argument->CollectDataNodes(nodes);
  }
}

void VEntityFunction::ResetInnerCaches() {
  for (const auto& argument : arguments_) {
    if (argument) argument->ResetCaches();
  }
}

bool VEntityFunction::Parse(std::string& text, VTreeNode* context) {
  // A bracket at position 0 has no name before it, so such text is left for another kind of
  // operand. A missing ')' is an error even before the name is known to be a function.
  const int c = expr_text::Find(text, '(');
  const int d = expr_text::Find(text, ')');
  if (c <= 0) return false;
  if (d < 0)
    expr_text::Fail(expr_text::Message(resources::ids::kExpressionUnmatchedBracket, {")", "("}));

  std::string name = expr_text::Before(text, c);
  expr_text::TrimRight(name);
  int index = -1;
  for (int i = 0; i < kFunctionCount; ++i) {
    if (name == kNames[i]) {
      index = i;
      break;
    }
  }
  if (index < 0) return false;

  const int count = kCounts[index];
  // The arguments are cut from a copy. The text itself stays whole until they have all been read,
  // which keeps d valid as a position in it.
  std::string arguments = expr_text::From(text, c + 1);
  try {
    for (int j = 0; j < count; ++j) {
      expr_text::TrimLeft(arguments);
      const int f = expr_text::Find(arguments, ')');
      // The last argument runs to the first ')', the earlier ones to the next top-level comma. A
      // comma found beyond that ')' belongs to later text, which means that the call has too few
      // arguments.
      int g = f;
      if (j < count - 1) {
        g = FindTopLevel(arguments, ',');
        if (f < g)
          expr_text::Fail(expr_text::Message(resources::ids::kExpressionArgumentCount, {name}));
      }
      const std::string argument_text = expr_text::Before(arguments, g);
      // ParseOperand gets its own copy, so that the error message can quote the argument as it was
      // written.
      std::string argument = argument_text;
      arguments_[j] = ParseOperand(argument, context);
      if (!arguments_[j]) {
        expr_text::Fail(
            expr_text::Message(resources::ids::kExpressionInvalidArgument, {name, argument_text}));
      }
      arguments = g < 0 ? std::string() : expr_text::From(arguments, g + 1);
    }
  } catch (...) {
    // A failed parse leaves no arguments behind, not even those already read.
    for (auto& argument : arguments_) argument.reset();
    throw;
  }

  // For "SIN(x)*2" d is 5, so "*2" goes on to VEntity::Parse.
  text = expr_text::From(text, d + 1);
  function_index_ = index;
  argument_count_ = count;
  return VEntity::Parse(text, context);
}

const VType* VEntityFunction::Evaluate(int32_t frame, int32_t refresh) {
  // A transform or vector left from an earlier frame would hide a new number in GetStoredValue.
  // Function "1" can switch holders this way: it gives a vector for a transform and a number for a
  // vector.
  number_result_.SetStatus(VType::kStatusUnset);
  vector_result_.SetStatus(VType::kStatusUnset);
  transform_result_.SetStatus(VType::kStatusUnset);

  std::array<const VType*, kMaxArguments> values{};
  bool complete = true;
  for (int i = 0; i < argument_count_; ++i) {
    values[i] = arguments_[i] ? arguments_[i]->GetValue(frame, refresh) : nullptr;
    // The loop does not stop at a missing value, so the remaining arguments are still evaluated at
    // this frame.
    if (!HoldsValue(values[i])) complete = false;
  }
  if (complete) Compute(values);
  return VEntity::Evaluate(frame, refresh);
}

// Runs only when all arguments hold a value. A case whose argument is of the wrong kind writes
// nothing, which leaves the function without a value.
void VEntityFunction::Compute(const std::array<const VType*, kMaxArguments>& values) {
  const VType* x = values[0];
  const auto set_number = [this](double value, VUnit* unit) {
    number_result_ = VDouble(value, unit);
  };
  const auto set_vector = [this](const C3Vector& value, VUnit* unit) {
    vector_result_.AssignVector(VVector(value, unit));
  };

  switch (function_index_) {
    case kSin:
      set_number(std::sin(Number(*x)), nullptr);
      break;
    case kCos:
      set_number(std::cos(Number(*x)), nullptr);
      break;
    case kTan:
      set_number(std::tan(Number(*x)), nullptr);
      break;
    case kAsin:
      // An argument outside -1 to 1 gives NaN here and in ACOS.
      set_number(std::asin(Number(*x)), Unit("deg"));
      break;
    case kAcos:
      set_number(std::acos(Number(*x)), Unit("deg"));
      break;
    case kAtan:
      set_number(std::atan(Number(*x)), Unit("deg"));
      break;
    case kAtan2:
      // The first argument is the ordinate: ATAN2(1, 0) is a quarter turn, about 1.5708 radians.
      set_number(std::atan2(Number(*values[0]), Number(*values[1])), Unit("deg"));
      break;
    case kSqrt:
      set_number(std::sqrt(Number(*x)), nullptr);
      break;
    // The unit normal of the plane through three points, as (b - a) x (c - a). Points (0,0,0),
    // (1,0,0) and (0,1,0) give (0,0,1); swapping the last two turns it round.
    case kNorm: {
      const VVector a = values[0]->AsVVector();
      const C3Vector normal = expr_math::Cross(expr_math::Subtract(values[1]->AsVVector(), a),
                                               expr_math::Subtract(values[2]->AsVVector(), a));
      set_vector(normal, values[0]->GetUnit());
      vector_result_.Normalise();
      break;
    }
    // The foot of the perpendicular from the first point to the line through the other two. For
    // (1,2,0), (0,0,0) and (4,0,0), t is 4 / 16 = 0.25 and the foot is (1,0,0). As t is not
    // limited to 0..1, the foot may lie outside the two points; if these coincide, 0 / 0 gives
    // NaN.
    case kPerp: {
      const VVector a = values[0]->AsVVector();
      const VVector b = values[1]->AsVVector();
      const C3Vector line = expr_math::Subtract(values[2]->AsVVector(), b);
      const double t = expr_math::Dot(expr_math::Subtract(a, b), line) / expr_math::Dot(line, line);
      set_vector(expr_math::Add(b, expr_math::Scaled(line, t)), values[0]->GetUnit());
      break;
    }
    // Finds the point P in the plane of A, B and C at distance r from A with a right angle at P
    // between A and B, on the side of AB away from C. With r = 3, A = (0,0,0), B = (5,0,0) and C =
    // (0,1,0), big_h is -16 / -25 = 0.64, h is -2.4 and u is 0.36, so P is (1.8,-2.4,0). This is
    // the corner of a 3-4-5 triangle.
    case kChord: {
      const double r = Number(*values[0]);
      const VVector a = values[1]->AsVVector();
      const C3Vector d = expr_math::Subtract(values[2]->AsVVector(), a);
      const C3Vector e = expr_math::Subtract(values[3]->AsVVector(), a);
      const double dd = expr_math::Dot(d, d), de = expr_math::Dot(d, e), ee = expr_math::Dot(e, e);
      const double big_h = (r * r - dd) / (de * de - dd * ee);
      // When r is longer than AB, big_h is negative and no such triangle exists. The sign is
      // turned before the root, which gives a point on C's side instead of NaN.
      const double k = big_h >= 0.0 ? -std::sqrt(big_h) : std::sqrt(-big_h);
      const double h = r * k;
      const double u = (r * r - h * de) / dd;
      set_vector(
          expr_math::Add(a, expr_math::Add(expr_math::Scaled(d, u), expr_math::Scaled(e, h))),
          values[1]->GetUnit());
      break;
    }
    case kNormalise: {
      const VVector value = x->AsVVector();
      set_vector(expr_math::Normalised(value), x->GetUnit());
      // The status follows the converted argument, so one that yields no vector does not pass for
      // a result.
      vector_result_.SetStatus(value.GetStatus());
      break;
    }
    case kCrossProd:
      set_vector(expr_math::Cross(values[0]->AsVVector(), values[1]->AsVVector()), nullptr);
      vector_result_.SetUnitFrom(*values[0], *values[1]);
      break;
    case kDist:
      number_result_.SetValue(
          expr_math::Subtract(values[1]->AsVVector(), values[0]->AsVVector()).Length());
      number_result_.SetUnitFrom(*values[0], *values[1]);
      break;
    // The part of a that lies along b: for a = (2,3,0) and b = (4,0,0) the factor is 8 / 16 = 0.5
    // and the result (2,0,0). A zero b gives NaN.
    case kComp: {
      const VVector a = values[0]->AsVVector();
      const VVector b = values[1]->AsVVector();
      set_vector(expr_math::Scaled(b, expr_math::Dot(a, b) / expr_math::Dot(b, b)), nullptr);
      vector_result_.SetUnitFrom(*values[0], *values[1]);
      break;
    }
    case kAxis1:
    case kAxis2:
    case kAxis3: {
      // Function "2" gives axis 1: the second row of a transform, or the second coordinate of a
      // vector.
      const int axis = function_index_ - kAxis1;
      if (x->IsMatrix()) {
        set_vector(x->AsVMatrix()[axis], x->GetUnit());
      } else if (x->IsVector()) {
        set_number(x->AsVVector()[axis], x->GetUnit());
      }
      break;
    }
    case kOrigin0:
    case kOriginO:
      if (x->IsMatrix()) set_vector(x->AsVMatrix().Translation(), Unit("m"));
      break;
    case kAttitude:
      if (x->IsMatrix()) {
        // Clearing the translation and bringing the rows to unit length leaves the orientation
        // alone. Segment frames need this, as their axes are as long as their first direction.
        VMatrix attitude = x->AsVMatrix();
        attitude.Translation() = C3Vector();
        for (int row = 0; row < 3; ++row) attitude[row].Normalise();
        transform_result_.AssignMatrix(attitude);
      }
      break;
    case kRot:
      if (x->IsMatrix()) {
        VMatrix rotated = x->AsVMatrix();
        // The origin is saved and put back, so that the transform turns in place whatever the
        // rotation does to its translation row.
        const C3Vector origin = rotated.Translation();
        rotated.Rotate(Number(*values[2]), values[1]->AsVVector());
        rotated.Translation() = origin;
        transform_result_.AssignMatrix(rotated);
      }
      break;
    case kNoFunc:
    case kAlign:
    default:
      break;
  }
}
