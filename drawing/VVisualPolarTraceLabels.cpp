// A polar trace's labels and time mark, its context tag and context settings, and copy and cut.

#include <cstdio>
#include <string>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualTimeCursorPolar.h"
#include "drawing/VVisualTraceLabel.h"
#include "drawing/VisualCodes.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/ShellStrings.h"

namespace {

constexpr uint32_t kCommandAddNumericLabel = 32793;
constexpr uint32_t kCommandAddKeyLabel = 32814;
constexpr uint32_t kCommandAddTextLabel = 32834;
constexpr int32_t kPropertyTimeAxis = 3;

}  // namespace

void VVisualPolarTrace::AddLabel(int32_t position_code, const std::string& text,
                                 int32_t text_label) {
  VVisual* root = GetRoot();
  // A trace that is its own root stands in no graph, so there is nothing to hang the label on.
  if (root == this) return;
  auto* label = new VVisualPolarTraceLabel(this, position_code, text, text_label);
  label->SetColour(GetColour());
  root->AddChild(label);
  VRange range;
  root->GetProperty(kPropertyTimeAxis, range);
  label->SetProperty(kPropertyTimeAxis, range);
  VDouble now(0.0, x_time_range_.GetUnit());
  const bool has_now = root->GetProperty(kPropertyCurrentTime, now) != 0 || now.IsSet();
  if (position_code == kPropertyCurrentTime) {
    label->SetProperty(kPropertyCurrentTime, now);
  } else {
    // Without a current time the label goes to the middle of the axis: 15 on an axis from 10 to
    // 20.
    VDouble place(range.GetMinimum() + (range.GetMaximum() - range.GetMinimum()) * 0.5,
                  range.GetUnit());
    if (has_now) place = now;
    label->SetProperty(position_code, place);
  }
  // Gives up the reference held since the label was made. It comes last because the label is still
  // used after it has joined the root.
  label->Release();
}

// The answer -1 sends the id on to RunCommand; 0 and 1 end the command in OnCommand.
int32_t VVisualPolarTrace::RunLabelCommand(uint32_t id) {
  switch (id) {
    case kCommandAddNumericLabel:
      AddLabel(kPropertyCurrentTime, std::string(), 0);
      break;
    case kCommandAddKeyLabel:
      AddLabel(VVisualTraceLabel::kPropertyFixedTime, GetName(), 1);
      break;
    case kCommandAddTextLabel: {
      const std::string prompt = std::to_string(resources::ids::kEnterTextPromptControl);
      const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
      plat::prompt::FieldMap fields{
          {prompt, plat::res::load_string(resources::ids::kEnterLabelText)}, {edit, ""}};
      // Cancelling adds no label but still returns 1, so the command is not offered to other
      // handlers.
      if (plat::prompt::run_dialog(resources::ids::kDialogEnterText, &fields) ==
          plat::prompt::kDialogOk) {
        AddLabel(VVisualTraceLabel::kPropertyFixedTime, fields.get(edit).value_or(""), 1);
      }
      return 1;
    }
    case kCommandCopy:
    case kCommandCut:
      if (x_data_) VDrawingServices::Get().CopyDataToClipboard(x_data_);
      if (y_data_) VDrawingServices::Get().CopyDataToClipboard(y_data_);
      if (id == kCommandCut) {
        // The removal goes through the parent and only after both series were copied. The trace
        // may be gone afterwards, so nothing of it is touched before the return.
        if (VVisual* parent = GetParentVisual()) parent->OnCommand(kCommandRemove, 0);
      }
      return 0;
    default:
      return -1;
  }
  Invalidate(kStateContent);
  return 1;
}

void VVisualPolarTrace::AddTimeCursor() {
  VVisual* root = GetRoot();
  if (root == this) return;
  auto* cursor = new VVisualTimeCursorPolar(this);
  root->AddChild(cursor);
  VRange range;
  root->GetProperty(kPropertyTimeAxis, range);
  cursor->SetProperty(kPropertyTimeAxis, range);
  VDouble now(0.0, x_time_range_.GetUnit());
  root->GetProperty(kPropertyCurrentTime, now);
  cursor->SetProperty(kPropertyCurrentTime, now);
  cursor->Release();
}

// Completes a context's name with the number of the cycle at the current time, so that several
// traces can agree on one tag. In cycle 3 "Step" becomes "Step3"; a further trace also in cycle 3
// leaves it, while one in cycle 4 turns it into "Step?" and returns 1.
int32_t VVisualPolarTrace::ContextTag(VType& value) {
  const std::string text = VString(value).GetText();
  VEventContext* context = nullptr;
  for (VEventContext* candidate : {x_context_, y_context_}) {
    // Compares only the beginning, since the text may already carry a number. The x context is
    // tried first and wins when both fit.
    if (candidate && text.rfind(candidate->GetName(false), 0) == 0) {
      context = candidate;
      break;
    }
  }
  if (!context) return 0;
  const std::string name = context->GetName(false);
  if (context_mode_ == kModeAllOverlaid) {
    value.Assign(VString(name + "ALL"));
    return 1;
  }
  VDouble now(0.0, x_time_range_.GetUnit());
  if (VVisual* root = GetRoot(); root != this) root->GetProperty(kPropertyCurrentTime, now);
  const int32_t number = context->GetCycleOrdinalAtTime(now.AsDouble());
  const std::string rest = text.substr(name.size());
  if (rest.empty()) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    value.Assign(VString(name + digits));
    return 0;
  }
  if (rest == std::to_string(number)) return 0;
  value.Assign(VString(name + "?"));
  return 1;
}

int32_t VVisualPolarTrace::EditContextSettings(VType& value) {
  const std::string text = VString(value).GetText();
  for (VDataTimeSeries* data : {x_data_, y_data_}) {
    // The first series with the label decides. If it has no context the answer is 0, and the other
    // series is not tried.
    if (!data || text != SeriesLabel(data)) continue;
    VEventContext* context = data->GetEventContext();
    if (!context) return 0;
    context->EditSettings();
    return 1;
  }
  return 0;
}
