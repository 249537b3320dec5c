#pragma once
// A value computed from an expression over the subject's data (virtual points, segments,
// scalars). The expression language belongs to the derived-data subsystem; this object keeps
// the expression text and the kind of edit that made it, and reads and writes them.
//
// Record: the whole time-series record first, then version byte 2, the expression, the kind
// (u32; version 1 has none). Reading clears the not-yet-placed flag.
//
// User-interface thread only.

#include <string>

#include "datamodel/VDataTimeSeries.h"

class VDataExpressionValue : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  explicit VDataExpressionValue(std::string expression = {});

  const std::string& GetExpression() const { return expression_; }
  void SetExpressionText(std::string expression) { expression_ = std::move(expression); }
  // The command of the subject's "Add" menu that made the object (0 for scripts and files).
  uint32_t GetKind() const { return kind_; }
  void SetKind(uint32_t kind) { kind_ = kind; }
  bool IsNotYetPlaced() const { return not_yet_placed_ != 0; }
  int32_t GetSubKind() const override { return real_time_; }
  // A graph (kind 2) gets a graph trace, or a scrolling trace when the expression reads live
  // data.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  std::string GetClassName() const override { return "VDataExpressionValue"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataExpressionValue() override;

 private:
  std::string expression_;
  uint32_t kind_ = 0;
  int32_t time_varying_ = 1;
  int32_t real_time_ = 0;
  int32_t not_yet_placed_ = 1;
};
