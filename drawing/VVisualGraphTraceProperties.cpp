// What a graph trace answers beyond its axes, modes and width: the deviation settings, removal
// by name, the selection passes, the preferred range, the information and export texts, the
// context tag, the Pos/Neg descriptor, the context's settings, the data path, the selection by a
// name part (find), the trace style and the selected series of a phase plot.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintColour.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VisualCodes.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// The default number of points of a trace's text export.
constexpr int32_t kDefaultExportPoints = 51;

// The text handed to the find command (36501) while it passes through a tree.
std::string* g_find_text = nullptr;

// Gives null when the value is not a VString, so the property answers below can refuse such a
// value instead of writing into it.
VString* TextOf(VType& value) { return dynamic_cast<VString*>(&value); }

}  // namespace

// ---------------------------------------------------------------- find

void VVisualGraphTrace::SelectByNamePart(VVisual* tree, const std::string& text) {
  if (!tree) return;
  // The global points at a local copy, which stays alive until OnCommand has returned. The former
  // pointer is put back afterwards, so a find started within another find leaves the outer text in
  // place, and outside a find the pointer is null again.
  std::string held = text;
  std::string* previous = g_find_text;
  g_find_text = &held;
  tree->OnCommand(kCommandFind, 0);
  g_find_text = previous;
}

// Builds the text that a find searches: trial name, trial description, then context name, joined
// without separators. Parts whose trial or context is absent are left out, so the result may be
// empty.
std::string VVisualGraphTrace::GetNamePart() const {
  std::string part;
  if (VTreeNode* trial = TrialOf(GetData())) {
    part += trial->GetName(false);
    part += trial->GetDescriptionText();
  }
  if (context_) part += context_->GetName(false);
  return part;
}

// Turns the find text into this trace's selection. The outcome replaces the earlier selection: a
// trace that does not match is deselected, and an empty or absent text deselects too, although an
// empty string would be found in any name. The comparison is a plain, case-sensitive substring
// search.
bool VVisualGraphTrace::RunFind() {
  const std::string text = g_find_text ? *g_find_text : std::string();
  SetSelected(!text.empty() && GetNamePart().find(text) != std::string::npos ? 1 : 0);
  Invalidate(kStateContent);
  return true;
}

// ---------------------------------------------------------------- deviation settings

bool VVisualGraphTrace::TakesDeviationSettings() const {
  if (!GetData()) return false;
  if (display_mode_ != kModeAverage && samples_.GetDeviations().empty()) return false;
  return GetSelected() != 0 || option_flag_ != 0;
}

// The result says whether the code belongs to the deviation group, not whether something changed.
// A trace that does not take the settings still answers true, so SetBehaviourProperty stops there
// and does not try the code against its own cases.
bool VVisualGraphTrace::SetDeviationSetting(int32_t code, const VType& value) {
  // The band, line and style codes are tested as one range, so their numeric order matters: a code
  // placed between kPropertyShadeBand and kPropertyStdevLineStyle would be accepted here and land
  // in the default branch as a line style.
  if (code != kPropertyShadeColour && (code < kPropertyShadeBand || code > kPropertyStdevLineStyle))
    return false;
  if (!TakesDeviationSettings()) return true;
  // Colours travel as signed integers and are cast back to unsigned. GetDeviationSetting casts the
  // other way, so a colour with its top bit set survives the round trip.
  const int32_t n = value.AsInt();
  switch (code) {
    case kPropertyShadeColour:
      shade_colour_ = static_cast<uint32_t>(n);
      break;
    case kPropertyShadeBand:
      shade_band_ = n != 0;
      break;
    case kPropertyShowStdevLines:
      show_deviation_lines_ = n != 0;
      break;
    case kPropertyShowAverageLine:
      show_average_line_ = n != 0;
      break;
    case kPropertyStdevLineColour:
      deviation_line_colour_ = static_cast<uint32_t>(n);
      break;
    default:
      deviation_line_style_ = n;
      break;
  }
  Invalidate(kStateLayout);
  return true;
}

// Answers 1 with the integer filled in, or 0 with the value untouched when the trace does not take
// these settings. The caller must already have checked the code, because whatever is not named in
// the switch is answered with the line style.
int32_t VVisualGraphTrace::GetDeviationSetting(int32_t code, VType& value) {
  if (!TakesDeviationSettings()) return 0;
  int32_t n = 0;
  switch (code) {
    case kPropertyShadeColour:
      n = static_cast<int32_t>(shade_colour_);
      break;
    case kPropertyShadeBand:
      n = shade_band_ ? 1 : 0;
      break;
    case kPropertyShowStdevLines:
      n = show_deviation_lines_ ? 1 : 0;
      break;
    case kPropertyShowAverageLine:
      n = show_average_line_ ? 1 : 0;
      break;
    case kPropertyStdevLineColour:
      n = static_cast<int32_t>(deviation_line_colour_);
      break;
    default:
      n = deviation_line_style_;
      break;
  }
  value.AssignInteger(VInteger(n, nullptr));
  return 1;
}

// ---------------------------------------------------------------- properties set

bool VVisualGraphTrace::SetBehaviourProperty(int32_t code, const VType& value) {
  if (SetDeviationSetting(code, value)) return true;
  VVisual* root = GetRoot();
  switch (code) {
    case kPropertyRemoveByName: {
      const std::string text = VString(value).GetText();
      // The text may be the trace's label or its context's name. The context comparison demands a
      // nonempty text, so a context without a name is not matched by an empty request.
      const bool named =
          text == GetLabel() || (!text.empty() && context_ && text == context_->GetName(false));
      VVisual* parent = GetParentVisual();
      // The last trace of a graph stays.
      if (!named || !parent || parent->GetChildCount() <= 1) return true;
      // The removal is the last step: the method returns at once and touches no member after the
      // parent has let go of this trace.
      parent->RemoveChild(this);
      return true;
    }
    case kPropertySideBySideCommit:
      CommitSideBySide();
      return true;
    case kPropertyRealTimeFrames:
      TakeAwaitedData();
      return true;
    case kPropertySelectAll:
      // The value carries the new selection state, so 0 clears it. A hidden trace, or one with
      // option_flag_ set, keeps its selection and goes through CommitSideBySide instead.
      if (visible_ && option_flag_ == 0) {
        SetSelected(value.AsInt());
        Invalidate(kStateContent);
      } else {
        CommitSideBySide();
      }
      return true;
    case kPropertyPreferredRange: {
      // The stored range is looked up under the short label that the function makes from the
      // trace's name. Without a function there is no label to look up, and the range counts as not
      // set.
      VDataFunction* function = GetDataFunction();
      const VString label(GetName());
      const SRange preferred =
          function ? VPreferences::Instance().GetVariableRange(function->MakeShortLabel(&label))
                   : SRange::Empty();
      // With no preferred range stored, the same value is passed on as a
      // kPropertyContextAppearance request, and the axes stay as they are.
      if (!preferred.IsSet()) {
        SetOtherProperty(kPropertyContextAppearance, value);
        return true;
      }
      const VRange range(preferred.minimum, preferred.maximum, const_cast<VUnit*>(preferred.unit));
      // The requested axis, the current axis and the display range are set together, so the three
      // agree after this step.
      requested_value_axis_ = range;
      value_axis_ = range;
      display_range_ = range;
      if (root != this) {
        VVisual* parent = GetParentVisual();
        // The root is told the graph's name before the range, so this graph is already the current
        // one when the value axis arrives. A trace that is its own root has nobody to tell.
        root->SetProperty(kPropertyCurrentGraph, VString(parent ? parent->GetName() : ""));
        root->SetProperty(kPropertyValueAxis, range);
      }
      return true;
    }
    default:
      return false;
  }
}

// Hands a changed side-by-side count to the root once. In another display mode it returns early
// and leaves the pending flag standing, so the count can still be committed after a return to
// side-by-side mode.
void VVisualGraphTrace::CommitSideBySide() {
  if (!side_by_side_pending_ || display_mode_ != kModeSideBySide) return;
  if (VVisual* root = GetRoot(); root != this)
    root->SetProperty(kPropertySideBySideCount, VInteger(side_by_side_count_, nullptr));
  Invalidate(kStateContent);
  side_by_side_pending_ = false;
}

// ---------------------------------------------------------------- properties asked

int32_t VVisualGraphTrace::GetBehaviourProperty(int32_t code, VType& value, bool& known) {
  known = true;
  if (code == kPropertyShadeColour ||
      (code >= kPropertyShadeBand && code <= kPropertyStdevLineStyle))
    return GetDeviationSetting(code, value);
  switch (code) {
    case kPropertyInfoText: {
      VString* text = TextOf(value);
      if (!GetSelected() || !text) return 0;
      // The text is shared by the traces asked in turn. The first selected trace finds it empty
      // and writes its own information; a second one finds it filled and replaces it with the
      // kMultiplePicking text.
      if (!text->GetText().empty()) {
        text->SetText(plat::res::load_string(resources::ids::kMultiplePicking));
      } else {
        text->SetText(GetInfoText().GetText());
      }
      return 0;
    }
    // Same question as kPropertyPosNeg, except that a hidden trace stays out of it.
    case kPropertyPosNegVisible:
      if (!visible_) return 0;
      [[fallthrough]];
    case kPropertyPosNeg: {
      VString* text = TextOf(value);
      if (!text) return 0;
      VDataFunction* function = GetDataFunction();
      const VString label(GetName());
      const std::string own =
          function ? VPreferences::Instance().GetVariablePosNeg(function->MakeShortLabel(&label))
                   : std::string();
      // Compares this trace's descriptor with the one collected so far. If the text holds "A" and
      // this trace has "A", the answer is 0; if it has "B" or none, the answer is 1 and "A" stays
      // in the text. An empty text takes over this trace's descriptor.
      if (!text->GetText().empty() && text->GetText() != own) return 1;
      text->SetText(own);
      return 0;
    }
    case kPropertyContextSettings:
      return EditContextSettingsOfData(value);
    case kPropertyExportText: {
      VString* text = TextOf(value);
      // The export is added to what the text already holds, so asking several traces with one
      // value collects their blocks one after another.
      if (text) AppendExportText(*text);
      return 0;
    }
    case kPropertyContextTag:
      return ContextTag(value);
    case kPropertyDataPath:
      if (!GetData()) return 0;
      value.AssignString(VString(GetData()->GetPath(true, 0)));
      return 1;
    case kPropertySideBySideCommit:
      // Answers 1 as long as a side-by-side count waits for CommitSideBySide.
      if (!side_by_side_pending_) return 0;
      value.AssignInteger(VInteger(1, nullptr));
      return 1;
    default:
      known = false;
      return 0;
  }
}

// The name line is always present; the descriptions of the data and the context and the function's
// parameters follow where they exist.
VString VVisualGraphTrace::GetInfoText() {
  std::string text =
      plat::res::load_string(resources::ids::kTraceNameText) + ": " + GetName() + "\r\n";
  if (GetData()) text += GetData()->GetDescription();
  if (context_) text += context_->GetDescription();
  if (VDataFunction* function = GetDataFunction()) {
    std::string parameters;
    text += function->GetParameterText(parameters);
  }
  return VString(text);
}

// Adds this trace's rows to the collected text in one of two ways: average mode samples the mean
// across cycles, and the other modes, or an average without a usable reference cycle, read the
// stored samples.
void VVisualGraphTrace::AppendExportText(VString& collected) {
  if (!GetData()) return;
  // The time of sample 0, from which AppendExportBlock counts sample positions.
  const double origin = time_range_.IsSet() ? time_range_.GetMinimum() : 0.0;
  // The cycle average is written as it is drawn: the mean across the cycles shown, and under it
  // their standard deviation, at the same share of each cycle as of the cycle the window shows.
  if (display_mode_ == kModeAverage && context_ && window_.IsSet()) {
    const std::vector<VGraphSpan> cycles = ShownCycles();
    const double start = window_.GetMinimum();
    const VGraphSpan* reference = nullptr;
    for (const VGraphSpan& cycle : cycles) {
      // The loop does not stop at the first hit, so a start on a shared border takes the later
      // entry: with cycles 0 to 1 and 1 to 2 in that order, a start of 1 refers to the second.
      if (cycle.minimum <= start && start <= cycle.maximum) reference = &cycle;
    }
    // A reference cycle of zero width has no share to measure a time against, so it falls through
    // to the plain sample export.
    if (reference && reference->Width() > 0.0) {
      AppendExportRows(collected, *GetData(), GetName(), window_, shade_band_, sampled_unit_,
                       [&](double time, double* deviation) {
                         double spread = 0.0;
                         const double mean =
                             samples_.CycleMeanAndStdev(time, &spread, cycles, *reference);
                         // An undefined spread is written as 0 here, whereas an undefined mean
                         // stays NaN and becomes an empty column. The pointer is null when no
                         // deviation row was asked for.
                         if (deviation) *deviation = std::isnan(spread) ? 0.0 : spread;
                         return mean;
                       });
      return;
    }
  }
  // The samples are the function's values: they are written in its unit.
  AppendExportBlock(collected, *GetData(), GetName(), window_, origin, samples_.GetRate(),
                    samples_.GetValues(), shade_band_ ? &samples_.GetDeviations() : nullptr,
                    sampled_unit_);
}

// Feeds stored samples to AppendExportRows by turning a time into a sample position. With origin
// 2.0 and rate 100, time 2.5 reads position 50. A null deviations pointer leaves the second row
// out; an empty vector keeps that row and fills it with zeros.
void VVisualGraphTrace::AppendExportBlock(VString& collected, VData& data, const std::string& name,
                                          const VRange& window, double origin, double rate,
                                          const std::vector<double>& values,
                                          const std::vector<double>* deviations,
                                          VUnit* values_unit) {
  AppendExportRows(collected, data, name, window, deviations != nullptr, values_unit,
                   [&](double time, double* deviation) {
                     const double position = (time - origin) * rate;
                     // This pointer is set only when deviations was not null, because the same
                     // test was passed on as with_deviations; that is why deviations can be
                     // dereferenced here.
                     if (deviation) {
                       *deviation =
                           deviations->empty() ? 0.0 : InterpolateSamples(*deviations, position);
                     }
                     return InterpolateSamples(values, position);
                   });
}

// Writes one tab-separated block: four leading columns (trial, name, ignore-deviation flag, unit
// symbol), then n values. Blocks are parted by a line break, which is put in front of a new block
// so that the collected text does not begin with one.
void VVisualGraphTrace::AppendExportRows(VString& collected, VData& data, const std::string& name,
                                         const VRange& window, bool with_deviations,
                                         VUnit* values_unit, const ExportSampler& sample_at) {
  std::string text = collected.GetText();
  if (!text.empty()) text += "\r\n";
  // The unit of the values passed in wins over the data's own, and the default unit is the last
  // resort. It gives both the symbol column and the conversion of each number to text.
  VUnit* unit = values_unit      ? values_unit
                : data.GetUnit() ? data.GetUnit()
                                 : VUnitManager::GetDefaultUnit();
  VTreeNode* trial = TrialOf(&data);
  char flag[16];
  std::snprintf(flag, sizeof flag, "%d", data.GetIgnoreStdev());
  text += (trial ? trial->GetName(false) : std::string()) + "\t" + name + "\t" + flag + "\t" +
          (unit ? unit->GetSymbol() : std::string()) + "\t";
  int32_t n = VPreferences::Instance().average_sample_points;
  if (n <= 0) n = kDefaultExportPoints;
  const double width = window.IsSet() ? window.GetMaximum() - window.GetMinimum() : 0.0;
  const double start = window.IsSet() ? window.GetMinimum() : 0.0;
  // One point stands at the window's start: the step divides by n - 1.
  const auto time_of = [&](int32_t i) {
    // Both ends of the window are sampled: with n = 51 and a window from 0 to 2 the step is 0.04,
    // and point 50 falls on 2. A single point stands at the start, which also avoids dividing by
    // zero. With no window set, all points fall on time 0.
    return n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) * width + start : start;
  };
  const auto append = [&](double v) {
    // A missing value still writes its tab, otherwise the later values would slide one column to
    // the left.
    if (std::isnan(v)) {
      text += "\t";
      return;
    }
    text += VDouble(v, unit).AsVString(false).GetText() + "\t";
  };
  // Sized once before sampling, since the sampler writes through pointers to its elements. The
  // spreads are kept until the row of values is finished, as they form a row of their own.
  std::vector<double> spreads(static_cast<size_t>(n), 0.0);
  for (int32_t i = 0; i < n; ++i)
    append(sample_at(time_of(i), with_deviations ? &spreads[static_cast<size_t>(i)] : nullptr));
  if (with_deviations) {
    // Four empty columns stand under the leading ones, so each spread lines up with its value
    // above.
    text += "\r\n\t\t\t\t";
    for (double spread : spreads) append(spread);
  }
  collected.SetText(text);
}

// Finds the trial through the data's first owner: that node itself if it is a trial, otherwise its
// nearest match upwards. Null data, data without owners and an owner outside a trial all give
// null.
VTreeNode* VVisualGraphTrace::TrialOf(VData* data) {
  VTreeNode* folder = data && data->GetOwnerCount() > 0 ? data->GetOwner(0) : nullptr;
  if (!folder) return nullptr;
  if (folder->GetElementType() == kTrialType) return folder;
  return folder->FindAncestorOfType(kTrialType);
}

// Takes the trial's name, then the data's own name, and the fallback only when there is no data. A
// context is added in brackets, as in "Walk (Left)".
std::string VVisualGraphTrace::TrialLabel(VData* data, VEventContext* context,
                                          const std::string& fallback) {
  VTreeNode* trial = TrialOf(data);
  std::string label = trial ? trial->GetName(false) : data ? data->GetName(false) : fallback;
  if (context) label += " (" + context->GetName(false) + ")";
  return label;
}

// Reads a sample vector at a fractional position. With samples 2 and 4, x = 0.25 gives 0.75 * 2 +
// 0.25 * 4 = 2.5. Positions outside the samples give NaN, with no extrapolation.
double VVisualGraphTrace::InterpolateSamples(const std::vector<double>& samples, double x) {
  // A point worked out from times lands a rounding step off the sample it stands on (the
  // window's ends, a point a frame): that sample, whatever its neighbour holds, so that a sample
  // beside a missing one keeps its number.
  constexpr double kRounding = 1e-6;
  const double last = samples.empty() ? 0.0 : static_cast<double>(samples.size() - 1);
  const double nearest = std::round(x);
  // Snapping has to come before the range test: a position of -1e-9, or one just past the last
  // sample, would otherwise be rejected as outside.
  if (std::abs(x - nearest) < kRounding) x = nearest;
  // The negated comparison also catches a NaN position, which must not reach the cast to an index
  // below.
  if (samples.empty() || !(x >= 0.0) || x > last) return NAN;
  const auto i = static_cast<size_t>(x);
  const double f = x - static_cast<double>(i);
  // The neighbour is left out when the fraction is 0, because 0 times NaN is NaN and would wipe
  // out a valid sample.
  if (f > 0.0 && i + 1 < samples.size()) return (1.0 - f) * samples[i] + f * samples[i + 1];
  return samples[i];
}

// Settles one tag for several traces of a context. If the context is named "Left" and the cycle at
// the current time is the third, "Left" becomes "Left3" with answer 0; a trace that finds "Left3"
// and is in cycle 3 agrees with 0; one in cycle 4 writes "Left?" and answers 1. A text that does
// not begin with the context's name is left alone.
int32_t VVisualGraphTrace::ContextTag(VType& value) {
  VString* text = TextOf(value);
  if (!text || !context_) return 0;
  const std::string given = text->GetText();
  const std::string name = context_->GetName(false);
  if (given.compare(0, name.size(), name) != 0) return 0;
  // These modes show no single current cycle, so a fixed ending takes the place of the number and
  // the answer is 1 straight away.
  switch (display_mode_) {
    case kModeAllOverlaid:
      text->SetText(name + "ALL");
      return 1;
    case kModeAverage:
      text->SetText(name + "AVG");
      return 1;
    case kModeSideBySide:
      text->SetText(name + "MUL");
      return 1;
    default:
      break;
  }
  VDouble now;
  if (VVisual* root = GetRoot(); root != this) root->GetProperty(kPropertyCurrentTime, now);
  // Cycle numbers in the tag count from 1, so 0 stands for no current time or no cycle at that
  // time.
  int32_t number = 0;
  if (now.IsSet()) {
    const double t = context_->MapTimeToPartner(now.AsDouble(), true);
    int32_t index = -1;
    if (context_->FindCycleAtTime(t, &index, VEventContext::kHiddenMask) && index >= 0)
      number = index + 1;
  }
  const std::string rest = given.substr(name.size());
  if (rest.empty()) {
    text->SetText(name + std::to_string(number));
    return 0;
  }
  if (rest == std::to_string(number)) return 0;
  text->SetText(name + "?");
  return 1;
}

// ---------------------------------------------------------------- interpolation

double VVisualGraphTrace::InterpolateValue(double x) const {
  return InterpolateSamples(samples_.GetValues(), x);
}

double VVisualGraphTrace::InterpolateValueAndDeviation(double x, double& deviation) const {
  deviation =
      samples_.GetDeviations().empty() ? 0.0 : InterpolateSamples(samples_.GetDeviations(), x);
  return InterpolateSamples(samples_.GetValues(), x);
}

// ---------------------------------------------------------------- trace style

int32_t VVisualGraphTrace::ApplyTraceStyle(const std::string& label, uint32_t& colour,
                                           int32_t& style, int32_t& asked) {
  if (label != GetLabel()) return 1;
  if (asked == 0) {
    ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
    // The editor works on local copies, so a cancelled edit leaves the caller's colour and style
    // as they were.
    uint32_t chosen_colour = GetColour();
    int32_t chosen_style = line_style_;
    if (!editor || !editor->EditAppearance(chosen_colour, chosen_style)) return 0;
    colour = chosen_colour;
    style = chosen_style;
    asked = 1;
  }
  SetColour(colour);
  line_style_ = style;
  // The notice goes out after the trace has taken the colour, so a listener that reads the trace
  // back finds the new one.
  VHintColour hint(colour, this);
  Notify(kCodeColourChanged, &hint);
  Invalidate(kStateContent);
  return 1;
}

// ---------------------------------------------------------------- selected series

bool VVisualGraphTrace::GetSelectedSeries(SSelectedSeries& series) const {
  if (!GetData() || !GetSelected()) return false;
  series.path = GetData()->GetPath(true, 0);
  VDataFunction* function = GetDataFunction();
  // The copy measures on the nodes this one does: a function that refers to other data (an angle
  // between markers, a distance, a centre of mass) finds them again by name in the same trial;
  // without a node it would come back empty, and the plot would show the bare series instead.
  VTreeNode* trial = TrialOf(GetData());
  // Data outside a trial falls back to its first owner, so the copied function still gets a node
  // to search from.
  if (!trial && GetData()->GetOwnerCount() > 0) trial = GetData()->GetOwner(0);
  series.function = function ? CopyFunction(*function, trial) : nullptr;
  return true;
}

std::unique_ptr<VDataFunction> VVisualGraphTrace::CopyFunction(const VDataFunction& function,
                                                               VTreeNode* tree) {
  std::unique_ptr<VDataFunction> copy = function.CloneFor(tree);
  // A filter's clone starts with one pass: "Apply filter twice" goes with it.
  const auto* filter = dynamic_cast<const VDataFunctionWolteringFilter*>(&function);
  auto* copied = dynamic_cast<VDataFunctionWolteringFilter*>(copy.get());
  if (filter && copied) copied->SetApplyTwice(filter->GetApplyTwice());
  return copy;
}

// Appends in tree order and does not clear the list first. The walk stops at a trace and does not
// look at its children.
void VVisualGraphTrace::CollectSelectedSeries(VVisual* tree, std::vector<SSelectedSeries>& list) {
  if (!tree) return;
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(tree)) {
    SSelectedSeries series;
    if (trace->GetSelectedSeries(series)) list.push_back(std::move(series));
    return;
  }
  for (int32_t i = 0; i < tree->GetChildCount(); ++i) CollectSelectedSeries(tree->ChildAt(i), list);
}
