/*
 * Filters a channel on demand: Evaluate has ComputeTables fit a spline to each coordinate needed,
 * then reads the frame's value from the tables, or combines three of them into a length. An empty
 * table is the sign that a fit is due, so whatever changes a fit parameter must call FreeCache, as
 * Load and SetApplyTwice do. The unit is set with the tables and belongs to the derivative order
 * put out.
 */
#include "derived/VDataFunctionWolteringFilter.h"

#include <cmath>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "derived/VSplineTable.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DataFunctionStrings.h"

namespace {

// The value at a frame as a vector: a scalar is the x coordinate; a missing sample (a scalar
// series hands one out as a set not-a-number) gives none.
std::optional<C3Vector> SampleVector(const VType& value) {
  if (!value.IsSet()) return std::nullopt;
  if (value.IsDouble()) {
    const double x = value.AsDouble();
    if (std::isnan(x)) return std::nullopt;
    return C3Vector(x, 0.0, 0.0);
  }
  const VVector vector = value.AsVVector();
  if (!vector.IsSet()) return std::nullopt;
  return vector.GetVector();
}

double Coordinate(const C3Vector& v, int32_t component) {
  // Anything but 1 or 2 gives z, so the caller has to keep the component within 1 to 3.
  return component == 1 ? v.x : component == 2 ? v.y : v.z;
}

// The names of the derivatives 0, 1 and 2, loaded once per run.
const std::string& DerivativeName(int32_t derivative) {
  static const std::array<std::string, 3> kNames = {
      plat::res::load_string(resources::ids::kDerivativePosition),
      plat::res::load_string(resources::ids::kDerivativeVelocity),
      plat::res::load_string(resources::ids::kDerivativeAcceleration)};
  static const std::string kNone;
  // An order outside 0 to 2 gets the empty name, which is static as well, so the returned
  // reference stays valid.
  return derivative >= 0 && derivative < 3 ? kNames[static_cast<size_t>(derivative)] : kNone;
}

}  // namespace

VDataFunctionWolteringFilter::VDataFunctionWolteringFilter(int32_t half_order, int32_t mode,
                                                           int32_t derivative, int32_t component,
                                                           double mode_value)
    : half_order_(half_order),
      mode_(mode),
      derivative_(derivative),
      component_(component),
      mode_value_(mode_value) {
  // Called for its side effect: the first filter constructed loads the names.
  DerivativeName(0);
}

VDataFunctionWolteringFilter::~VDataFunctionWolteringFilter() = default;

bool VDataFunctionWolteringFilter::TablesReady() const {
  // Component k lives in table k - 1, so component 2 needs only tables_[1]; component 0 needs all
  // three.
  if (component_ >= 1 && component_ <= 3)
    return !tables_[static_cast<size_t>(component_ - 1)].empty();
  return !tables_[0].empty() && !tables_[1].empty() && !tables_[2].empty();
}

const VType* VDataFunctionWolteringFilter::Evaluate(VData& data, int32_t frame, bool) {
  result_ = VDouble();
  // A loaded record can hold any component. This test keeps the index component_ - 1 below within
  // the three tables.
  if (component_ < 0 || component_ > 3) return &result_;
  const std::optional<VFrameSpan> span = VFrameSpan::Of(data);
  if (!span) return &result_;
  // The fit happens here, at the first frame asked for; later frames only read the tables.
  if (!TablesReady()) ComputeTables(data);
  if (!TablesReady() || !span->Contains(frame)) return &result_;
  const auto index = static_cast<size_t>(frame - span->first);
  // Tables of another input's span answer no frame they do not hold.
  if (index >= frame_count_) return &result_;
  double value = 0.0;
  if (component_ == 0) {
    const double x = tables_[0][index], y = tables_[1][index], z = tables_[2][index];
    // Each coordinate is differentiated before the length is taken, so derivative 1 gives the
    // speed and not the rate at which the length changes. Velocities of 3, 4 and 12 give 13.
    value = std::sqrt(x * x + y * y + z * z);
  } else {
    value = tables_[static_cast<size_t>(component_ - 1)][index];
  }
  result_ = VDouble(value, result_unit_ ? result_unit_ : data.GetUnit());
  return &result_;
}

void VDataFunctionWolteringFilter::ComputeTables(VData& data) {
  const std::optional<VFrameSpan> span = VFrameSpan::Of(data);
  if (!span) return;
  plat::ui::WaitCursor wait;
  FreeCache();
  // Worked out once from the input's unit and used for both passes; mode_value_ stays as it was
  // set, for the record and the parameter text.
  const double mode_value = FitModeValue(mode_, mode_value_, data.GetUnit());
  for (int32_t coordinate = 1; coordinate <= 3; ++coordinate) {
    // Component 0 fits all three coordinates, any other just its own, which saves two fits.
    if (component_ != 0 && component_ != coordinate) continue;
    std::vector<double>& table = tables_[static_cast<size_t>(coordinate - 1)];
    const int32_t passes = apply_twice_ ? 2 : 1;
    for (int32_t pass = 1; pass <= passes; ++pass) {
      VSplinePoints points;
      for (int32_t frame = span->first; frame <= span->last; ++frame) {
        // The second pass still reads the input, only to skip the same missing frames: values that
        // the first pass bridged do not become points of the second fit.
        const std::optional<C3Vector> sample = SampleVector(data.GetValueAt(frame));
        if (!sample) continue;
        // The second pass smooths the first pass's output, found at the frame's offset in the
        // span.
        const double y = pass == 1 ? Coordinate(*sample, coordinate)
                                   : table[static_cast<size_t>(frame - span->first)];
        points.Append(frame, span->TimeOf(frame), y);
      }
      points.Fit(half_order_, mode_, mode_value);
      std::vector<double> output;
      // The derivative is taken in the first pass alone. With derivative 1 the table then holds
      // velocities, and differentiating again would put accelerations under a velocity unit.
      points.Tabulate(*span, pass == 1 ? derivative_ : 0, output);
      // Replaced only after the fit, since the second pass reads its points from this table.
      table = std::move(output);
    }
  }
  frame_count_ = static_cast<uint32_t>(span->Count());
  // A negative order counts as 0 here and leaves the input's unit undivided.
  result_unit_ = DerivativeUnit(data.GetUnit(), derivative_ > 0 ? derivative_ : 0);
}

std::string& VDataFunctionWolteringFilter::GetTypeCode(std::string& text) const {
  text = "DW";
  return text;
}

std::string& VDataFunctionWolteringFilter::GetParameterText(std::string& text) const {
  text = LoadMessageText(resources::ids::kFilterDerivative, {std::to_string(derivative_)});
  text += "\r\n";
  if (mode_ == 2) {
    text += plat::res::load_string(resources::ids::kFilterUsedGcv);
  } else {
    // Every mode except 2 is reported this way, with the mode value in thousandths and the rest
    // cut off: 20.0 shows as 20000, 0.0015 as 1.
    const auto parameter = static_cast<int32_t>(mode_value_ * 1000.0);
    text += LoadMessageText(resources::ids::kFilterUsedMse, {std::to_string(parameter)});
  }
  text += "\r\n";
  return text;
}

std::string VDataFunctionWolteringFilter::MakeShortLabel(const VString* label) const {
  return ShortLabelWithIndex(label, component_);
}

std::string VDataFunctionWolteringFilter::MakeLabel(const VString* label) const {
  const std::string short_label = MakeShortLabel(label);
  // The description is looked up by the short label, which carries the component, and by the
  // label's unit; a missing label passes a null unit.
  const std::string description = VPreferences::Instance().GetComponentDescription(
      short_label, label ? label->GetUnit() : nullptr);
  return LabelText(label) + "(" + DerivativeName(derivative_) + " " + description + ")";
}

void VDataFunctionWolteringFilter::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  stream.WriteInt(half_order_);
  stream.WriteInt(mode_);
  stream.WriteDouble(mode_value_);
  stream.WriteInt(derivative_);
  stream.WriteInt(component_);
  stream.WriteBool(apply_twice_ ? 1 : 0);
  VDataFunction::Save(stream);
}

void VDataFunctionWolteringFilter::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  // The tables are freed before any parameter changes, so the flag can be read straight into
  // apply_twice_ without SetApplyTwice.
  FreeCache();
  stream.ReadInt(half_order_);
  stream.ReadInt(mode_);
  stream.ReadDouble(mode_value_);
  stream.ReadInt(derivative_);
  stream.ReadInt(component_);
  stream.ReadBool(apply_twice_);
  VDataFunction::Load(stream);
}

void VDataFunctionWolteringFilter::CheckOptionMenuItems(plat::menu::Menu& menu) {
  if (apply_twice_) menu.check(kCommandApplyTwice, plat::menu::kByCommand | plat::menu::kChecked);
}

bool VDataFunctionWolteringFilter::OnOptionCommand(uint32_t command) {
  // False tells the caller that the command was not one of this function's.
  if (command != kCommandApplyTwice) return false;
  SetApplyTwice(!apply_twice_);
  return true;
}

void VDataFunctionWolteringFilter::SetApplyTwice(bool apply_twice) {
  // Setting the same value again keeps the tables and spares a new fit.
  if (apply_twice == apply_twice_) return;
  FreeCache();
  apply_twice_ = apply_twice;
}

void VDataFunctionWolteringFilter::FreeCache() {
  // Emptying the tables is what makes TablesReady fail and the next Evaluate fit again. The unit
  // is kept, so GetUnit still answers with the last one until then.
  for (std::vector<double>& table : tables_) table.clear();
  frame_count_ = 0;
}

void VDataFunctionWolteringFilter::InvalidateCache() { FreeCache(); }

VUnit* VDataFunctionWolteringFilter::GetUnit() const { return result_unit_; }

std::unique_ptr<VDataFunction> VDataFunctionWolteringFilter::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionWolteringFilter>(half_order_, mode_, derivative_, component_,
                                                        mode_value_);
}
