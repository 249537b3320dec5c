#pragma once
// A binary operator of the expression language: '+', '-', '*' or '/'. Applied to two values it
// chooses by their kinds (transform, vector, number) and writes the result into one of its own
// three result values, which it reuses at every application; a pair of kinds the operator does
// not define gives the shared no-value. Results are in base units; their unit is the left
// operand's unless that is the default unit, then the right operand's (VType::SetUnitFrom).
//
// What each operator defines (a left, b right; "-" is no value):
//
//   op | num,num | vec,num  | vec,vec          | tr,num | tr,vec            | tr,tr
//   +  | a + b   | -        | a + b            | -      | origin moved by b | a + b (all 12)
//   -  | a - b   | -        | a - b            | -      | origin moved by -b| a - b (all 12)
//   *  | a x b   | a x b    | a . b (a number) | -      | b mapped by a     | -
//   /  | a / b   | a x 1/b  | -                | -      | -                 | -
//
// Precedence: 1 for * and / (combined first), 2 for + and -. User-interface thread only.

#include <memory>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"

class VOperator {
 public:
  VOperator();
  virtual ~VOperator();
  VOperator(const VOperator&) = delete;
  VOperator& operator=(const VOperator&) = delete;

  // The result for the two values (either may be null, which gives no value): one of the
  // operator's own values or the shared no-value, valid until the next application.
  virtual const VType* Apply(const VType* a, const VType* b);
  // Trims the front of the text; when the first character is the symbol, consumes it.
  virtual bool Match(std::string& text) const;
  virtual std::unique_ptr<VOperator> CreateNew() const = 0;
  virtual char GetSymbol() const = 0;
  virtual int GetPrecedence() const = 0;

  virtual const VType* ApplyScalarScalar(const VType& a, const VType& b);
  virtual const VType* ApplyVectorScalar(const VType& a, const VType& b);
  virtual const VType* ApplyVectorVector(const VType& a, const VType& b);
  virtual const VType* ApplyTransformScalar(const VType& a, const VType& b);
  virtual const VType* ApplyTransformVector(const VType& a, const VType& b);
  virtual const VType* ApplyTransformTransform(const VType& a, const VType& b);

 protected:
  // The number result: a's number op b's number, in a's unit (else b's); set.
  const VType* StoreNumber(double value, const VType& a, const VType& b);
  // The vector result: the coordinates, unit from a (else b); set.
  const VType* StoreVector(const C3Vector& value, const VType& a, const VType& b);
  // The transform result: a with its origin row moved by the offset; unit from a (else b).
  const VType* StoreMovedOrigin(const VType& a, const C3Vector& offset, const VType& b);
  // The transform result: the twelve values; set; unit from a (else b).
  const VType* StoreTransform(const C3Matrix& value, const VType& a, const VType& b);

  VMatrix transform_result_;
  VVector vector_result_;
  VDouble number_result_;
};

class VOperatorPlus : public VOperator {
 public:
  std::unique_ptr<VOperator> CreateNew() const override;
  char GetSymbol() const override { return '+'; }
  int GetPrecedence() const override { return 2; }
  const VType* ApplyScalarScalar(const VType& a, const VType& b) override;
  const VType* ApplyVectorVector(const VType& a, const VType& b) override;
  const VType* ApplyTransformVector(const VType& a, const VType& b) override;
  const VType* ApplyTransformTransform(const VType& a, const VType& b) override;
};

class VOperatorMinus : public VOperator {
 public:
  std::unique_ptr<VOperator> CreateNew() const override;
  char GetSymbol() const override { return '-'; }
  int GetPrecedence() const override { return 2; }
  const VType* ApplyScalarScalar(const VType& a, const VType& b) override;
  const VType* ApplyVectorVector(const VType& a, const VType& b) override;
  const VType* ApplyTransformVector(const VType& a, const VType& b) override;
  const VType* ApplyTransformTransform(const VType& a, const VType& b) override;
};

class VOperatorMultiply : public VOperator {
 public:
  std::unique_ptr<VOperator> CreateNew() const override;
  char GetSymbol() const override { return '*'; }
  int GetPrecedence() const override { return 1; }
  const VType* ApplyScalarScalar(const VType& a, const VType& b) override;
  const VType* ApplyVectorScalar(const VType& a, const VType& b) override;
  // The dot product, a number.
  const VType* ApplyVectorVector(const VType& a, const VType& b) override;
  // b mapped by a: p' = p R + t, in b's unit.
  const VType* ApplyTransformVector(const VType& a, const VType& b) override;
};

class VOperatorDivide : public VOperator {
 public:
  std::unique_ptr<VOperator> CreateNew() const override;
  char GetSymbol() const override { return '/'; }
  int GetPrecedence() const override { return 1; }
  const VType* ApplyScalarScalar(const VType& a, const VType& b) override;
  // Each coordinate times 1 / b.
  const VType* ApplyVectorScalar(const VType& a, const VType& b) override;
};
