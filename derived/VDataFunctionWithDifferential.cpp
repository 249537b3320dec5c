/*
 * Turns a series into spline tables in two steps: Precompute gathers the valid samples, fits them
 * once and fills a table for each derivative order, then GetDerivative reads a table by the
 * frame's offset in the input's span. GetDerivative fits nothing itself, so Precompute has to
 * succeed first. The flag computed_ links the two, and FreeCache resets it together with the
 * tables.
 */
#include "derived/VDataFunctionWithDifferential.h"

#include <cmath>

#include "datamodel/VData.h"
#include "derived/VSampleAccess.h"
#include "derived/VSplineTable.h"
#include "derived/VTypePredicate.h"
#include "foundation/VObjectStreamer.h"
#include "platform/ui/Cursor.h"

VDataFunctionWithDifferential::VDataFunctionWithDifferential(int32_t half_order, int32_t mode,
                                                             int32_t highest_derivative,
                                                             double mode_value)
    : half_order_(half_order),
      mode_(mode),
      highest_derivative_(highest_derivative),
      mode_value_(mode_value) {}

VDataFunctionWithDifferential::~VDataFunctionWithDifferential() = default;

const VType* VDataFunctionWithDifferential::Evaluate(VData&, int32_t, bool) {
  result_ = VDouble();
  return &result_;
}

std::string& VDataFunctionWithDifferential::GetTypeCode(std::string& text) const {
  text = "DD";
  return text;
}

std::string VDataFunctionWithDifferential::MakeLabel(const VString* label) const {
  return LabelText(label);
}

std::string VDataFunctionWithDifferential::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

void VDataFunctionWithDifferential::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  stream.WriteInt(half_order_);
  stream.WriteInt(mode_);
  stream.WriteDouble(mode_value_);
  stream.WriteInt(highest_derivative_);
  // The base part closes the record; Load has to read the fields in this same order.
  VDataFunction::Save(stream);
}

void VDataFunctionWithDifferential::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  // The tables belong to the old parameters, so they go before the new ones are read.
  FreeCache();
  stream.ReadInt(half_order_);
  stream.ReadInt(mode_);
  stream.ReadDouble(mode_value_);
  stream.ReadInt(highest_derivative_);
  VDataFunction::Load(stream);
}

void VDataFunctionWithDifferential::FreeCache() {
  tables_.clear();
  frame_count_ = 0;
  computed_ = false;
}

void VDataFunctionWithDifferential::InvalidateCache() { FreeCache(); }

VUnit* VDataFunctionWithDifferential::GetUnit() const { return result_unit_; }

std::unique_ptr<VDataFunction> VDataFunctionWithDifferential::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionWithDifferential>(half_order_, mode_, highest_derivative_,
                                                         mode_value_);
}

bool VDataFunctionWithDifferential::Precompute(VData& data, const VTypePredicate* converter,
                                               bool deviation) {
  // Once the tables exist, the data, converter and deviation arguments are ignored; a caller that
  // changes one of them must free the cache first.
  if (computed_ || data.GetSubKind() != 0) return computed_;
  plat::ui::WaitCursor wait;
  FreeCache();
  const std::optional<VFrameSpan> span = VFrameSpan::Of(data);
  if (!span) return false;
  // A record may carry any number; only the derivatives a spline has are tabulated.
  if (highest_derivative_ < 0 || highest_derivative_ > kMaxDerivative) return false;

  VSplinePoints points;
  for (int32_t frame = span->first; frame <= span->last; ++frame) {
    const VType& sample = SampleAt(data, frame, deviation);
    const VDouble number = converter ? converter->Convert(sample) : sample.AsVDouble();
    // A scalar series hands a missing sample out as a set not-a-number.
    if (!number.IsSet() || std::isnan(number.GetValue())) continue;
    // A skipped frame adds no point, but later points keep their own times, so a gap keeps its
    // true width in the fit.
    points.Append(frame, span->TimeOf(frame), number.GetValue());
  }
  points.Fit(half_order_, mode_, mode_value_);

  // Order 0 is the value itself, so a highest derivative of 2 needs three tables.
  tables_.resize(static_cast<size_t>(highest_derivative_) + 1);
  for (int32_t d = 0; d <= highest_derivative_; ++d)
    points.Tabulate(*span, d, tables_[static_cast<size_t>(d)]);
  frame_count_ = static_cast<uint32_t>(span->Count());
  // Set whatever the fit made of the points, so a fit that failed is not repeated at each call.
  computed_ = true;
  return true;
}

void VDataFunctionWithDifferential::GetDerivative(VDouble& result, VData& data, int32_t frame,
                                                  int32_t n, bool) {
  // Cleared first, so that each early return below hands out an unset value.
  result = VDouble();
  if (n < 0 || n > highest_derivative_ || data.GetSubKind() != 0 || !computed_) return;
  const std::optional<VFrameSpan> span = VFrameSpan::Of(data);
  if (!span || !span->Contains(frame)) return;
  // Tables start at the span's first frame: with a span from 101 to 200, frame 105 reads index 4.
  const auto index = static_cast<size_t>(frame - span->first);
  const std::vector<double>& table = tables_[static_cast<size_t>(n)];
  // The span is taken from the data now, while the table has the length it had at the fit; a
  // longer span could otherwise index past its end.
  if (index >= table.size()) return;
  result_unit_ = DerivativeUnit(data.GetUnit(), n);
  result = VDouble(table[index], result_unit_);
}
