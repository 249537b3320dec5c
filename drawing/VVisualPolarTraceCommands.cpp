// The polar trace in the graph view's interaction: the mouse, its context menu, the commands of
// the "Trace" menu, its answers to the graph's property codes and the texts it shows.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintColour.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "derived/VDataFunction.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using drawing::IsPercent;
using drawing::SameQuantity;

// The range united with another; an unset range takes the other.
VRange United(VRange range, const VRange& other) {
  if (!range.IsSet()) return other;
  range.Unite(other);
  return range;
}

}  // namespace

// ---------------------------------------------------------------- mouse and menu

uint32_t VVisualPolarTrace::OnMouse(int32_t action, uint32_t flags, int32_t, int32_t) {
  VVisual* root = GetRoot();
  switch (action) {
    case kMouseLeftDoubleClick:
      // The click that comes before a double click may have toggled the selection off, so it is
      // set here outright. The command then goes straight to RunCommand, without the selection
      // test of OnCommand.
      SetSelected(1);
      RunCommand(kCommandExpand);
      return 0;
    case kMouseLeftClick: {
      // Read before DeselectAll clears it: a plain click on a selected trace has to turn it off,
      // and would otherwise find it unselected and select it again.
      const int32_t was = GetSelected();
      if (!(flags & kControlHeld)) root->DeselectAll();
      SetSelected(!was);
      if (x_context_) x_context_->NotifyShown(GetSelected() != 0);
      // Both axes may use one and the same context, which is then told only once.
      if (y_context_ && y_context_ != x_context_) y_context_->NotifyShown(GetSelected() != 0);
      Invalidate(kStateContent);
      return kMouseUpdateNow;
    }
    case kMouseRightClick:
      // A right click on a trace that is already selected leaves the others selected, so that the
      // menu can serve the whole group.
      if (!(flags & kControlHeld) && !GetSelected()) root->DeselectAll();
      SetSelected(1);
      Invalidate(kStateContent);
      return kMouseUpdateNow;
    default:
      return 0;
  }
}

int32_t VVisualPolarTrace::IsCommandEnabled(uint32_t id) {
  if (!GetSelected()) return 0;
  return id == kCommandRemove || id == 57634 || id == 57635 ? 1 : 0;
}

void VVisualPolarTrace::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  if (!GetLastDrawn().contains(plat::Point{x, y}) || !GetSelected() || !x_data_ || !y_data_) return;
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  if (!resource) return;
  // One "Trace" pop-up per menu; a second selected trace finds it there.
  const std::string title =
      resource->text(resources::ids::kTracePopup, mf::kByPosition).value_or("");
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.sub_menu(i) && menu.text(static_cast<uint32_t>(i), mf::kByPosition) == title) return;
  }
  const mf::Menu* popup = resource->sub_menu(resources::ids::kTracePopup);
  if (!popup) return;
  std::unique_ptr<mf::Menu> trace = popup->clone();
  // kCommandFirstContext is handed over as the base for the ids of the context items. RunCommand
  // subtracts it again, so a chosen id of kCommandFirstContext + 2 means context 2.
  const bool chosen = x_data_->AppendMenuItem(
      *trace, kCommandChooseContext, x_context_ ? x_context_->GetName(false) : std::string(),
      kCommandFirstContext);
  trace->check(cycle_kind_ == 0 ? kCommandAllCycles : kCommandKineticCycles,
               mf::kByCommand | mf::kChecked);
  // The item is exchanged for the pop-up of modes only when a context is chosen and the trace is
  // not drawn over its whole range. Otherwise it stays a plain item and is greyed.
  if (trace->position_of(kCommandContextSetting) >= 0) {
    const mf::Menu* context_popup = resource->sub_menu(resources::ids::kContextPopup);
    if (chosen && context_mode_ != kModeWholeRange && context_popup) {
      std::unique_ptr<mf::Menu> modes = context_popup->clone();
      // RunCommand has no case of its own for these two modes, so they are shown but cannot be
      // picked.
      modes->enable(kCommandAverage, mf::kByCommand | mf::kGrayed);
      modes->enable(kCommandSideBySide, mf::kByCommand | mf::kGrayed);
      modes->check(context_mode_ == kModeCurrent ? kCommandCurrent : kCommandAllOverlaid,
                   mf::kByCommand | mf::kChecked);
      const std::string text =
          resource->text(resources::ids::kContextPopup, mf::kByPosition).value_or("");
      trace->modify_popup(kCommandContextSetting, mf::kByCommand | mf::kPopup, std::move(modes),
                          text);
    } else {
      trace->enable(kCommandContextSetting, mf::kByCommand | mf::kGrayed);
    }
  }
  trace->enable(kCommandShadeStdev, mf::kByCommand | mf::kGrayed);
  if (!x_context_ || context_mode_ == kModeWholeRange) {
    trace->enable(kCommandContextAppearance, mf::kByCommand | mf::kGrayed);
  } else if (context_appearance_) {
    trace->check(kCommandContextAppearance, mf::kByCommand | mf::kChecked);
  }
  // No filter that could be applied twice is offered by these functions.
  trace->enable(kCommandFilterTwice, mf::kByCommand | mf::kGrayed);
  // The separator only divides this pop-up from items already there; an empty menu must not begin
  // with one.
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append_popup(mf::kPopup, std::move(trace), title);
}

// ---------------------------------------------------------------- commands

int32_t VVisualPolarTrace::OnCommand(uint32_t id, int32_t) {
  // The width commands also reach an unselected trace whose option_flag_ is set. Everything after
  // this block needs the selection.
  if (GetSelected() || option_flag_) {
    if (id == kCommandIncreaseWidth) {
      // A pen wider than this draws nothing useful and costs the whole pane.
      if (width_ < kMaximumWidth) ++width_;
      Invalidate(kStateContent);
      return 1;
    }
    if (id == kCommandDecreaseWidth && width_ > 1) {
      --width_;
      Invalidate(kStateContent);
      return 1;
    }
  }
  if (!GetSelected()) return 0;
  // RunLabelCommand answers -1 for an id that is not its own. Both 0 and 1 are final answers, so
  // the test is for not negative rather than for nonzero.
  if (const int32_t result = RunLabelCommand(id); result >= 0) return result;
  return RunCommand(id);
}

// Gives the x axis its nth context and leaves the y axis with the one it has. Without x data the
// context becomes null.
void VVisualPolarTrace::ChooseContext(int32_t n) {
  VEventContext* context = x_data_ ? x_data_->GetNthEvent(n) : nullptr;
  SetContexts(context, y_context_);
  UpdateWindows();
  // A percent range that arrives at SetHorizontalRange moves a trace from the whole range to the
  // current cycle, so a newly chosen context shows up in the drawing.
  GetRoot()->SetProperty(3, VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit()));
  Invalidate(kStateContent);
}

int32_t VVisualPolarTrace::RunCommand(uint32_t id) {
  VVisual* root = GetRoot();
  switch (id) {
    case kCommandExpand:
      root->SetProperty(3, VRange(x_value_range_));
      root->SetProperty(4, VRange(y_value_range_));
      // Set after the two ranges have gone to the root, so that the whole range wins over any
      // change of mode made while the root hands them on.
      context_mode_ = kModeWholeRange;
      break;
    case kCommandAppearance: {
      ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
      uint32_t colour = GetColour();
      auto style = static_cast<int32_t>(pen_style_);
      // The editor works on local copies, so a cancelled edit leaves the trace as it was. The
      // command still counts as handled.
      if (!editor || !editor->EditAppearance(colour, style)) return 1;
      SetColour(colour);
      // Only styles 0 to 4 are stored; a 7 from the editor becomes 4.
      pen_style_ = static_cast<uint32_t>(std::clamp(style, 0, 4));
      VHintColour hint(colour, this);
      Notify(kCodeColourChanged, &hint);
      break;
    }
    case kCommandRemove:
      RemoveFromParent();
      // Returns here instead of breaking out: once it has left its parent the trace may be gone,
      // and the Invalidate below must not run on it.
      return 1;
    case kCommandCurrent:
      context_mode_ = kModeCurrent;
      break;
    case kCommandAllOverlaid:
      context_mode_ = kModeAllOverlaid;
      break;
    case kCommandContextAppearance:
      context_appearance_ = !context_appearance_;
      break;
    default:
      if (id >= kCommandFirstContext && id <= kCommandLastContext) {
        const auto n = static_cast<int32_t>(id - kCommandFirstContext);
        ChooseContext(n);
        // The choice counts as taken only when a function takes the number as well.
        const bool taken = x_function_->OnOptionCommand(static_cast<uint32_t>(n)) ||
                           y_function_->OnOptionCommand(static_cast<uint32_t>(n));
        if (taken) Evaluate();
        return taken ? 1 : 0;
      }
      // An id unknown to the trace is offered to the x function first, and to the y function only
      // if the first declines. When one takes it, the samples no longer fit the function and are
      // evaluated again.
      if (x_function_->OnOptionCommand(id) || y_function_->OnOptionCommand(id)) {
        Evaluate();
        break;
      }
      return 0;
  }
  Invalidate(kStateContent);
  return 1;
}

// Called for one trace after another with the same colour, style and state. The first trace with
// the label finds state 0, asks the person and sets it to 1; later ones take the same choice
// without a dialog. The answer 0 means that no choice was made, 1 that the round can go on, also
// for a trace with another label.
int32_t VVisualPolarTrace::ApplyTraceStyle(const std::string& label, uint32_t& colour,
                                           int32_t& style, int32_t& state) {
  if (GetLabel() != label) return 1;
  if (state == 0) {
    ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
    colour = GetColour();
    style = static_cast<int32_t>(pen_style_);
    if (!editor || !editor->EditAppearance(colour, style)) return 0;
    state = 1;
  }
  SetColour(colour);
  pen_style_ = static_cast<uint32_t>(std::clamp(style, 0, 4));
  VHintColour hint(colour, this);
  Notify(kCodeColourChanged, &hint);
  Invalidate(kStateContent);
  return 1;
}

// ---------------------------------------------------------------- properties

void VVisualPolarTrace::ApplyDisplay(bool horizontal) {
  const VRange& request = horizontal ? x_request_ : y_request_;
  // Without a request, or while hidden, the axis keeps the display it had.
  if (!request.IsSet() || !shown_) return;
  const VRange& values = horizontal ? x_value_range_ : y_value_range_;
  VRange& display = horizontal ? x_display_ : y_display_;
  // A request in the quantity of the values is the display itself. One that is neither this nor a
  // time like the common range changes nothing.
  if (SameQuantity(request.GetUnit(), values.GetUnit())) {
    display = request;
    return;
  }
  if (!SameQuantity(request.GetUnit(), common_time_range_.GetUnit())) return;
  // A time span: the display takes the values the samples reach over it.
  const std::vector<double>& samples = horizontal ? x_samples_ : y_samples_;
  const VRange& times = horizontal ? x_time_range_ : y_time_range_;
  const double rate = horizontal ? x_rate_ : y_rate_;
  const auto n = static_cast<int64_t>(samples.size());
  // The ends become positions in the sample list. With samples from 2 s at 100 per second, a
  // request of 2.5 s to 3 s gives 50 and 100.
  const double from = (request.GetMinimum() - times.GetMinimum()) * rate;
  const double to = (request.GetMaximum() - times.GetMinimum()) * rate;
  // Converting a NaN or an infinity to an integer is undefined, so such a request is dropped
  // before the casts.
  if (!std::isfinite(from) || !std::isfinite(to)) return;
  // Positions 50 and 100 give the samples 51 to 100: the one right on the start is left out, the
  // one on the end is taken. A start well before the samples is held at -1 and so gives 0, and the
  // upper bound of 1e15 keeps the cast within 64 bits.
  const int64_t first =
      std::max<int64_t>(0, static_cast<int64_t>(std::clamp(from, -1.0, 1e15)) + 1);
  const int64_t last = std::min<int64_t>(n - 1, static_cast<int64_t>(std::clamp(to, -1.0, 1e15)));
  // A span that begins after the last sample, or an empty sample list, leaves the display
  // unchanged.
  if (first >= n) return;
  VRange reached;
  for (int64_t i = first; i <= last; ++i) {
    const double v = samples[static_cast<size_t>(i)];
    // A NaN must not start the range: later comparisons with it would all be false, and it would
    // stay as both ends.
    if (std::isnan(v)) continue;
    if (!reached.IsSet()) {
      reached = VRange(v, v, values.GetUnit());
    } else {
      reached.Set(std::min(reached.GetMinimum(), v), std::max(reached.GetMaximum(), v));
    }
  }
  // When the span holds no usable sample, the whole value range is shown instead.
  display = reached.IsSet() ? reached : values;
}

// Sorts a range by its quantity. One like the x display becomes the request of the x axis and ends
// there. A percent range or a time range chooses which part of the data is drawn, and leaves the x
// request as it is.
void VVisualPolarTrace::SetHorizontalRange(const VRange& range) {
  const bool active = option_flag_ || shown_;
  if (active && SameQuantity(range.GetUnit(), x_display_.GetUnit())) {
    x_request_ = range;
    ApplyDisplay(true);
    Invalidate(kStateContent);
    return;
  }
  const VUnit* unit = range.GetUnit();
  if (active && unit && unit->IsTime()) {
    bool changed = false;
    if (IsPercent(unit)) {
      // A share of a cycle asks for the current cycle; the time both series share stays a span
      // of their own time, so that a trial without cycles keeps its curve.
      if (context_mode_ == kModeWholeRange) context_mode_ = kModeCurrent;
      changed = true;
    } else if (SameQuantity(unit, common_time_range_.GetUnit())) {
      // The given range replaces the common one for good, so ExportText also spreads its points
      // over it from now on.
      common_time_range_ = range;
      context_mode_ = kModeWholeRange;
      changed = true;
    }
    const VUnit* request_unit = x_request_.GetUnit();
    // Sends the x request out again through the root after the drawn part has changed. When it
    // comes back here in the quantity of the display, the first branch takes it and returns, so
    // the exchange ends there. A request whose unit symbol is "?" is not sent.
    if (changed && shown_ && drawn_ && request_unit && request_unit->GetSymbol() != "?") {
      GetRoot()->SetProperty(3, x_request_);
    }
  }
  ApplyDisplay(true);
  ApplyDisplay(false);
  Invalidate(kStateContent);
}

void VVisualPolarTrace::SetProperty(int32_t code, const VType& value) {
  switch (code) {
    case 3:
      SetHorizontalRange(value.AsVRange());
      return;
    case 4:
      y_request_ = value.AsVRange();
      ApplyDisplay(false);
      Invalidate(kStateContent);
      return;
    case 14:
      shown_ = value.AsInt() > 0;
      return;
    case 16:
      if (UpdateWindows()) Invalidate(kStateContent);
      return;
    case 42: {
      const std::string text = VString(value).GetText();
      const bool named = (x_data_ && text == SeriesLabel(x_data_)) ||
                         (y_data_ && text == SeriesLabel(y_data_)) || text == GetLabel() ||
                         (x_context_ && text == x_context_->GetName(false)) ||
                         (y_context_ && text == y_context_->GetName(false));
      // All names are compared before the removal, and the method returns straight after it,
      // because the trace may not outlive the call.
      if (named) RemoveFromParent();
      return;
    }
    case 54: {
      const int32_t kind = value.AsInt();
      // Kind 2 leaves the choice to the x data: 1 when it is kinetic, 0 when it is not or when
      // there is none. Other kinds are stored as given.
      cycle_kind_ = kind == 2 ? (x_data_ && x_data_->IsKineticData() ? 1 : 0) : kind;
      return;
    }
    case 84:
      use_cycle_windows_ = value.AsInt() != 0;
      Invalidate(kStateContent);
      return;
    case 85:
      AddTimeCursor();
      return;
    default:
      return;
  }
}

// The value comes in holding the answer so far, and most cases add this trace's share to it
// instead of overwriting it. That lets one value be passed through several traces.
int32_t VVisualPolarTrace::GetProperty(int32_t code, VType& value) {
  switch (code) {
    case 5:
    case 6: {
      if (!shown_) return 0;
      VRange answer = value.AsVRange();
      const VUnit* unit = value.GetUnit();
      const VRange& standard = code == 5 ? x_standard_range_ : y_standard_range_;
      // Percent is tested before time, since SetHorizontalRange shows that a percent unit can
      // count as a time unit too; the other order would answer it with seconds.
      if (IsPercent(unit)) {
        answer = VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit());
      } else if (code == 5 && unit && unit->IsTime()) {
        answer = United(United(answer, x_time_range_), y_time_range_);
      } else if (SameQuantity(unit, standard.GetUnit())) {
        answer = United(answer, standard);
      } else if (!answer.IsSet()) {
        answer = standard;
      }
      value.AssignRange(answer);
      return 0;
    }
    case 8:
      // Unlike 5 and 6, the codes 8 and 9 are answered by a hidden trace as well.
      value.AssignRange(United(United(value.AsVRange(), x_standard_range_), y_standard_range_));
      return 0;
    case 9:
      value.AssignRange(United(United(value.AsVRange(), x_time_range_), y_time_range_));
      return 0;
    case 15:
      // Counts traces by adding one to the number received, so the third trace turns 2 into 3.
      value.AssignInteger(VInteger(value.AsInt() + 1, nullptr));
      return 0;
    case 34: {
      if (!GetSelected()) return 0;
      const std::string held = VString(value).GetText();
      // A text already held comes from another selected trace. The details of one trace would then
      // mislead, so a general message takes their place.
      value.Assign(held.empty()
                       ? GetInfoText()
                       : VString(plat::res::load_string(resources::ids::kMultiplePicking)));
      return 0;
    }
    case 37:
    case 38: {
      if (code == 37 && !shown_) return 0;
      const VPreferences& prefs = VPreferences::Instance();
      const std::string name = prefs.GetVariablePosNeg(x_function_->MakeShortLabel(&x_label_)) +
                               " v " +
                               prefs.GetVariablePosNeg(y_function_->MakeShortLabel(&y_label_));
      const std::string held = VString(value).GetText();
      // A different name already held stays in place and the answer is 1, which marks the
      // disagreement. An empty or equal text gives 0.
      if (!held.empty() && held != name) return 1;
      value.Assign(VString(name));
      return 0;
    }
    case 49:
      if (!x_data_ || !y_data_) return 0;
      {
        std::string text = VString(value).GetText();
        if (!text.empty()) text += "\r\n";
        // A preference of zero or less falls back to 51 points, which cut the span into 50 equal
        // steps.
        const int32_t points = VPreferences::Instance().average_sample_points;
        text += ExportText(points > 0 ? points : 51);
        value.Assign(VString(text));
      }
      return 0;
    case 83:
      if (!shown_) return 0;
      value.AssignInteger(VInteger(1, nullptr));
      return 1;
    case 43:
      return EditContextSettings(value);
    case 79:
      return ContextTag(value);
    default:
      return 0;
  }
}

void VVisualPolarTrace::CollectProperties(int32_t code, std::vector<std::string>& out) {
  std::string text;
  if (code == 41) text = GetLabel();
  if (code == 45 && x_context_) text = x_context_->GetPath(true, 0);
  if (code == 55 && x_context_) text = x_context_->GetName(false);
  // A code not handled above leaves the text empty and adds nothing. A text already in the list is
  // not repeated, so traces sharing a context report it once.
  if (text.empty() || std::find(out.begin(), out.end(), text) != out.end()) return;
  out.push_back(text);
}

void VVisualPolarTrace::CollectRanges(int32_t code, std::vector<VRange>& list) {
  if (!shown_) return;
  if (code == 3) AddDistinctRange(list, x_time_range_);
  if (code == 4) AddDistinctRange(list, x_value_range_);
}

// ---------------------------------------------------------------- texts

VString VVisualPolarTrace::GetInfoText() {
  std::string text = plat::res::load_string(resources::ids::kTraceNameText) + ": " +
                     x_label_.GetText() + " v " + y_label_.GetText() + "\r\n";
  std::string parameters;
  if (x_data_) text += x_data_->GetDescription();
  if (x_context_) text += x_context_->GetDescription();
  text += x_function_->GetParameterText(parameters);
  text += " \r\n";
  // Emptied so that nothing the x function left in it reaches the text of the y function.
  parameters.clear();
  if (y_data_) text += y_data_->GetDescription();
  if (y_context_) text += y_context_->GetDescription();
  text += y_function_->GetParameterText(parameters);
  return VString(text);
}

// Writes one tab-separated row for x and one for y: trial, label, deviation flag, unit, then the
// values. Both series must be there, since a row uses its data without a test; GetProperty checks
// this before the call.
std::string VVisualPolarTrace::ExportText(int32_t points) {
  // One point alone would divide the span by nothing: it stands at the span's start.
  const int32_t n = std::max(1, points);
  const double start = common_time_range_.GetMinimum();
  const double span = common_time_range_.GetMaximum() - start;
  std::string text;
  // The samples are the functions' values: each row is written in its function's unit.
  const auto row = [&](VDataTimeSeries* data, const VString& label,
                       const std::vector<double>& samples, const VRange& times, double rate,
                       const VRange& values) {
    std::string trial = SeriesLabel(data);
    // Drops what follows in parentheses: "Run 3 (Step)" is written as "Run 3".
    const size_t bracket = trial.find(" (");
    if (bracket != std::string::npos) trial.resize(bracket);
    VUnit* unit = values.GetUnit()  ? values.GetUnit()
                  : data->GetUnit() ? data->GetUnit()
                                    : VUnitManager::GetDefaultUnit();
    char flag[16];
    std::snprintf(flag, sizeof flag, "%d", data->GetIgnoreStdev() ? 1 : 0);
    text += trial + "\t" + label.GetText() + "\t" + flag + "\t" + unit->GetSymbol() + "\t";
    for (int32_t i = 0; i < n; ++i) {
      // Both ends of the span are included. With 51 points from 10 to 20, point 25 falls on 25 /
      // 50 * 10 + 10 = 15 and point 50 on 20.
      const double t = n > 1 ? static_cast<double>(i) / (n - 1) * span + start : start;
      // The two series may differ in start and rate, so the same moment is turned into a position
      // for each row: 15 s in samples from 5 s at 100 per second is position 1000.
      const double v = SampleAt(samples, (t - times.GetMinimum()) * rate);
      // A missing value leaves its cell empty, but the tab is still written, which keeps the
      // columns of the two rows in line.
      if (!std::isnan(v)) text += VDouble(v, unit).AsVString(false).GetText();
      text += "\t";
    }
    text += "\r\n";
  };
  row(x_data_, x_label_, x_samples_, x_time_range_, x_rate_, x_value_range_);
  row(y_data_, y_label_, y_samples_, y_time_range_, y_rate_, y_value_range_);
  return text;
}
