#pragma once
// The expression language as the data model's expression values reach it
// (datamodel/VExpressionServices.h): texts parse into operand chains (VEntity.h), which answer
// values frame by frame. The start-up calls RegisterExpressionServices once; it may be called
// again. User-interface thread only.

#include <memory>
#include <string>

#include "datamodel/VExpressionServices.h"

class VEntity;

// A parsed expression: owns the chain's first operand.
class VEntityChain : public VExpressionChain {
 public:
  explicit VEntityChain(std::unique_ptr<VEntity> first);
  ~VEntityChain() override;

  // The value at the frame; the shared no-value when the chain has no value object there.
  const VType& GetValue(int32_t frame, int32_t real_time) override;
  VData* GetDataNode(bool want_series) const override;
  void CollectDataNodes(std::vector<VData*>& nodes) const override;
  int32_t GetCachedFrame() const override;
  const VType* GetCachedValue() const override;
  // Forgets the cached results of every operand, inner chains included.
  void ResetCache() override;

  VEntity& GetFirst() const { return *first_; }

 private:
  std::unique_ptr<VEntity> first_;
};

// The language's parser: a text and the subject folder whose data the names refer to.
class VExpressionLanguage : public VExpressionParser {
 public:
  // Null when the text holds no operand; throws VExpressionError with the message to show.
  std::unique_ptr<VExpressionChain> Parse(const std::string& text, VTreeNode& subject) override;
  void FreePrototypes() override;
};

// Installs the derived data's services into the layers below at start-up: the language's parser
// into the expression services, and the envelope that turns a muscle's EMG channel into its
// activation (VDataMuscle).
void RegisterExpressionServices();
