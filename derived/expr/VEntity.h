#pragma once
// An operand of the expression language of expression values. An expression is a singly linked
// chain: operand, operator, operand, operator, operand ... Each operand owns the operator that
// follows it and the operand after that, so the first operand is the handle of the whole chain
// and deleting it deletes the chain. Operands inside brackets, vectors, functions, segments and
// rotations hold chains of their own.
//
// Parsing consumes the text from the front: each operand kind takes what it recognises and then
// (for most kinds) parses an operator and the next operand from what is left. Errors are thrown
// as VExpressionError with the text shown to the user. The operand kinds are tried in the order
// segment "[..]", bracket "(..)", vector "{..}", rotation "<..>", function NAME(..), data object
// (a name of the context folder's data) and number.
//
// Evaluation at a frame computes every operand's own value down the chain, then combines
// neighbours by precedence: first * and /, then + and -, each grouping from the right
// ('a-b-c' is a-(b-c)). A chain keeps the frame of its last result that held a value and answers
// the same frame again without evaluating.
//
// Values are VType objects in base units: numbers (VDouble), vectors (VVector) and transforms
// (VMatrix). A missing value is a value whose status is unset, never an error.
//
// User-interface thread only: the prototype lists are process-wide and unguarded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VData;
class VOperator;
class VTreeNode;
class VType;

class VEntity {
 public:
  // The deepest a text may nest operands: each operand of a chain counts one level, and so does
  // each operand of a chain inside a bracket, vector, function, segment or rotation.
  static constexpr int kMaxNesting = 1000;

  VEntity();
  virtual ~VEntity();
  VEntity(const VEntity&) = delete;
  VEntity& operator=(const VEntity&) = delete;

  // A new empty operand of the same kind.
  virtual std::unique_ptr<VEntity> CreateNew() const = 0;
  // The operand's own value as it stands after its last evaluation: never null except for a
  // closing bracket (and an empty bracket before its first evaluation).
  virtual VType* GetStoredValue() = 0;
  // The first data object the expression reads from this operand on; with want_series only a
  // time series counts. The base answers the following operand's answer.
  virtual VData* GetDataNode(bool want_series) const;
  virtual bool IsConstant() const { return false; }
  // Takes the operand's form from the front of the text; false when the text does not start
  // with this kind. The base parses the following operator and operand.
  virtual bool Parse(std::string& text, VTreeNode* context);
  // Computes the operand's own value at the frame, then the rest of the chain; the base applies
  // the sign and evaluates the following operand.
  virtual const VType* Evaluate(int32_t frame, int32_t refresh);
  // The data objects this operand reads itself or through its inner chains, in text order.
  virtual void CollectOwnDataNodes(std::vector<VData*>&) const {}
  // Forgets the cached results of the operand's inner chains.
  virtual void ResetInnerCaches() {}

  // The first operand of the chain parsed from the front of the text (which is consumed), or
  // null when the text is empty or no kind accepts it. The context folder's data objects (and
  // those of its sub-folders) are what names refer to. Throws VExpressionError.
  static std::unique_ptr<VEntity> ParseOperand(std::string& text, VTreeNode* context);
  // Deletes the operand and operator prototypes; the next parse builds them again.
  static void FreePrototypes();

  // The chain's value at the frame: owned by the chain, valid until its next evaluation or its
  // end; null only for a chain without any value object (an empty bracket). refresh non-zero
  // forbids cached results.
  const VType* GetValue(int32_t frame, int32_t refresh);
  // Combines this operand with the ones after it whose operators have the precedence `level`.
  const VType* Reduce(int level);

  int32_t GetCachedFrame() const { return cached_frame_; }
  const VType* GetResult() const { return result_; }
  // Forgets the cached result of this operand alone.
  void ResetCache();
  // Forgets the cached results of the chain from this operand on and of every inner chain, so
  // that data changed behind the expression are read again even at the same frame.
  void ResetCaches();
  // Every data object the chain reads from this operand on, inner chains included, in the
  // order of the text.
  void CollectDataNodes(std::vector<VData*>& nodes) const;

  VEntity* GetNext() const { return next_.get(); }
  VOperator* GetOperator() const { return operator_.get(); }
  bool IsNegated() const { return negate_ != 0; }

  // The position of the first c in the text that lies outside the first bracket group of each
  // kind { }, ( ), [ ], < > that opens before it; -1 when none.
  static int FindTopLevel(const std::string& text, char c);
  // Trims the front, takes a leading '-' as the operand's sign and lets the operand parse the
  // rest; when it accepts, the text becomes what it left.
  static bool ParseSigned(VEntity& operand, std::string& text, VTreeNode* context);
  // The operator at the front of the text (consumed), or null.
  static std::unique_ptr<VOperator> ParseOperator(std::string& text);

  // The shared value without a value. It answers no to every kind test, so nothing in the
  // language writes to it.
  static VType* SharedNoValue();

 protected:
  // Whether the value is present and set.
  static bool HoldsValue(const VType* value);

 private:
  std::unique_ptr<VEntity> next_;
  std::unique_ptr<VOperator> operator_;
  VEntity* work_next_ = nullptr;
  VOperator* work_operator_ = nullptr;
  int32_t cached_frame_ = -1;
  const VType* result_ = nullptr;
  int32_t negate_ = 0;
};
