#pragma once
// Code "DF": the distance between the trace's node and a second node at the same time: the
// second node's frame is found from the time of the trace's frame through both frame units.
// With both component indices set, the difference of one coordinate of each: coordinate
// `first` (1 x, 2 y, 3 z) of the trace's node less coordinate `second` of the second node.
//
// The function observes the second node: its end empties the reference, its replacement is
// followed.
//
// Record: version 1, the second node's reference, the first and the second index (i32 each),
// without the base byte.
//
// User-interface thread only.

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionReference.h"

class VDataFunctionDifference : public VDataFunction, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataFunctionDifference(VData* second = nullptr, int32_t first_index = 0,
                                   int32_t second_index = 0);
  ~VDataFunctionDifference() override;

  // Values are used whatever `deviation` asks.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // The label, "(first)" when set, "-", the second node's name, "(second)" when set; the
  // label's text without a second node.
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  // The second node's unit; the default unit without one.
  VUnit* GetUnit() const override;
  // The second node of the same name under the tree node and both indices; null for a null
  // node.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  bool TakeAwaitedReferences() override { return second_.TakeAwaited(); }

  int Update(int code, VHint* hint) override;

  // The second node's frame at the time of the input's frame.
  static int32_t MatchingFrame(const VData& input, const VData& second, int32_t frame);

  VData* GetSecond() const { return second_.Get(); }
  void SetSecond(VData* node) { second_.Bind(node); }
  int32_t GetFirstIndex() const { return first_index_; }
  int32_t GetSecondIndex() const { return second_index_; }

 private:
  VDataFunctionReference second_;
  int32_t first_index_;
  int32_t second_index_;
  VDouble result_;
};
