// The commands of a selected graph trace beyond its display modes and width: Expand, the labels,
// Remove, the context list, "Apply filter twice", "Context Appearance", copy and cut, and the
// trace's pop-up in the pane's context menu.

#include <algorithm>
#include <memory>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualTraceLabel.h"
#include "drawing/VisualCodes.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/ShellStrings.h"
#include "units/VUnitManager.h"

namespace {

// The ids the pop-up below checks, grays or exchanges on its own. The display modes, Expand, the
// labels and Remove use ids declared elsewhere.
constexpr uint32_t kCommandChooseContext = 32855;
constexpr uint32_t kCommandContextSetting = 33064;
constexpr uint32_t kCommandAllCycles = 33192;
constexpr uint32_t kCommandKineticCycles = 33193;
constexpr uint32_t kCommandShadeStdev = 32795;
constexpr uint32_t kCommandShowAverageLine = 33270;
constexpr uint32_t kCommandShowStdevLines = 33269;
constexpr uint32_t kCommandStdevLinesAppearance = 33271;
constexpr uint32_t kCommandStdevShadeColour = 33272;
// The ids 36700 to 36749 stand for up to fifty contexts. The distance from the first one is the
// event's index, so 36703 asks for GetNthEvent(3).
constexpr uint32_t kCommandFirstContext = 36700;
constexpr uint32_t kCommandLastContext = 36749;

// The text typed into the "Enter text" dialog; nothing when cancelled.
bool AskLabelText(std::string& text) {
  const std::string prompt = std::to_string(resources::ids::kEnterTextPromptControl);
  const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
  // The dialog's fields are keyed by their control ids written as decimal text. The edit field
  // starts with the caller's text.
  plat::prompt::FieldMap fields{{prompt, plat::res::load_string(resources::ids::kEnterLabelText)},
                                {edit, text}};
  if (plat::prompt::run_dialog(resources::ids::kDialogEnterText, &fields) !=
      plat::prompt::kDialogOk)
    return false;
  // Reached only after OK, so a cancelled dialog leaves the caller's text alone. A confirmed empty
  // entry still counts as an answer.
  text = fields.get(edit).value_or(text);
  return true;
}

// Gives null for a null function as well as for one of another type, so callers need only test the
// result.
VDataFunctionWolteringFilter* FilterOf(VDataFunctionBase* function) {
  return dynamic_cast<VDataFunctionWolteringFilter*>(function);
}

}  // namespace

// The label becomes a child of the root, beside the trace's own branch, and takes its time axis
// from there. The position code names the property that places it: the current time is copied from
// the root, any other code gets the middle of the axis.
void VVisualGraphTrace::AddLabel(int32_t position_code, const std::string& text,
                                 int32_t text_label) {
  VVisual* root = GetRoot();
  // A trace that is its own root has no surrounding visual to hold the label.
  if (root == this) return;
  auto* label = new VVisualTraceLabel(this, position_code, text, text_label);
  label->SetColour(GetColour());
  root->AddChild(label);
  VRange range;
  root->GetProperty(kPropertyTimeAxis, range);
  label->SetProperty(kPropertyTimeAxis, range);
  if (position_code == kPropertyCurrentTime) {
    // Starts at 0 in the window's unit, which stands if the root does not fill in a time.
    VDouble now(0.0, window_.GetUnit());
    root->GetProperty(kPropertyCurrentTime, now);
    label->SetProperty(kPropertyCurrentTime, now);
  } else {
    // An axis from 20 to 60 puts the label at 20 + 40 * 0.5 = 40, in the axis's unit.
    label->SetProperty(position_code,
                       VDouble(range.GetMinimum() + (range.GetMaximum() - range.GetMinimum()) * 0.5,
                               range.GetUnit()));
  }
  // Ends this method's own hold on the label, so it must follow the last use of the pointer.
  label->Release();
}

// Takes what OnCommand does not handle itself. OnCommand also admits an unselected trace while
// option_flag_ is set, so the selection is tested again here. Cases that break share the redraw
// and the 1 at the end; cases that return have no need of it or have already seen to it. A 0 comes
// back for copy and cut too, even when they did their work.
int32_t VVisualGraphTrace::RunSelectedCommand(uint32_t id, int32_t extra) {
  if (!GetSelected()) return 0;
  VVisual* root = GetRoot();
  switch (id) {
    case kCommandExpand:
      // Expand hands this trace's full ranges to the root's two axes. A trace that is its own root
      // only leaves its context mode; saved_display_mode_ keeps its value in both cases.
      if (root != this) {
        root->SetProperty(kPropertyTimeAxis, VRange(time_range_));
        root->SetProperty(kPropertyValueAxis, VRange(value_range_));
      }
      display_mode_ = kModeNoContext;
      break;
    case kCommandAddNumericLabel:
      AddLabel(kPropertyCurrentTime, std::string(), 0);
      return 1;
    case kCommandAddKeyLabel:
      AddLabel(VVisualTraceLabel::kPropertyFixedTime, GetName(), 1);
      return 1;
    case kCommandAddTextLabel: {
      std::string text;
      if (AskLabelText(text)) AddLabel(VVisualTraceLabel::kPropertyFixedTime, text, 1);
      break;
    }
    case kCommandRemove: {
      VVisual* parent = GetParentVisual();
      if (!parent) return 1;
      // The parent may hold the last reference. The extra one keeps this object alive until
      // RemoveChild has returned, and after Release no member may be touched.
      AddRef();
      parent->RemoveChild(this);
      Release();
      return 1;
    }
    case kCommandFilterTwice:
      if (VDataFunctionWolteringFilter* filter = FilterOf(GetFunction()))
        filter->SetApplyTwice(!filter->GetApplyTwice());
      // Runs even when the function is no Woltering filter and nothing was toggled.
      Sample();
      break;
    case kCommandContextAppearance:
      context_appearance_ = !context_appearance_;
      break;
    case kCommandCopy:
    case kCommandCut:
      // The data must reach the clipboard before the cut, because the parent's Remove may end this
      // trace. For the same reason the method returns right after it.
      if (GetData()) VDrawingServices::Get().CopyDataToClipboard(GetData());
      if (id == kCommandCut) {
        if (VVisual* parent = GetParentVisual()) parent->OnCommand(kCommandRemove, 0);
      }
      return 0;
    default: {
      if (id >= kCommandFirstContext && id <= kCommandLastContext && GetData()) {
        const auto n = static_cast<int32_t>(id - kCommandFirstContext);
        // The new context is observed first, so that UpdateContextWindow works from it. The root's
        // axis then goes to 0 to 100 %.
        ObserveContext(GetData()->GetNthEvent(n));
        UpdateContextWindow();
        if (root != this)
          root->SetProperty(kPropertyTimeAxis,
                            VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit()));
        Invalidate(kStateContent);
        // The data function gets the index here, 3 for id 36703, while the general branch below
        // passes the whole id.
        if (VDataFunction* function = GetDataFunction())
          function->OnOptionCommand(static_cast<uint32_t>(n));
        return 1;
      }
      // Also reached by a context id when the trace has no data. If the function refuses the id
      // the answer is 0; if it accepts, the curve is sampled anew.
      VDataFunction* function = GetDataFunction();
      if (!function || !function->OnOptionCommand(id)) return 0;
      (void)extra;
      Sample();
      break;
    }
  }
  Invalidate(kStateContent);
  return 1;
}

// Adds at most one text per call. A code not listed here, or a missing context, leaves the text
// empty and adds nothing, and a text already in the list is not repeated, so traces sharing a
// context show it once.
void VVisualGraphTrace::CollectProperties(int32_t code, std::vector<std::string>& out) {
  constexpr int32_t kPropertyTraceLabels = 41;
  constexpr int32_t kPropertyContextPaths = 45;
  constexpr int32_t kPropertyContextNames = 55;
  std::string text;
  if (code == kPropertyTraceLabels) text = GetLabel();
  if (code == kPropertyContextPaths && context_) text = context_->GetPath(true, 0);
  if (code == kPropertyContextNames && context_) text = context_->GetName(false);
  if (text.empty() || std::find(out.begin(), out.end(), text) != out.end()) return;
  out.push_back(text);
}

void VVisualGraphTrace::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  if (!GetRect().contains(plat::Point{x, y}) || !GetSelected() || !GetData()) return;
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  if (!resource) return;
  // The first selected trace brings "Trace"; the next exchanges it for "Traces".
  if (ShowsTracesPopup(menu, *resource, resources::ids::kTracePopup, resources::ids::kTracesPopup))
    return;
  const mf::Menu* popup = resource->sub_menu(resources::ids::kTracePopup);
  if (!popup) return;
  // The marks go on a clone whose ownership can pass to the menu, while popup still belongs to the
  // resource.
  std::unique_ptr<mf::Menu> trace = popup->clone();
  const bool chosen = GetData()->AppendMenuItem(*trace, kCommandChooseContext,
                                                context_ ? context_->GetName(false) : std::string(),
                                                kCommandFirstContext);
  // Kind 0 checks "all cycles"; every other value checks the kinetic item.
  trace->check(cycle_kind_ == 0 ? kCommandAllCycles : kCommandKineticCycles,
               mf::kByCommand | mf::kChecked);
  // A negative position means the item is not in this menu, and then there is nothing to exchange
  // or gray.
  if (trace->position_of(kCommandContextSetting) >= 0) {
    const mf::Menu* context_popup = resource->sub_menu(resources::ids::kContextPopup);
    if (chosen && display_mode_ != kModeNoContext && context_popup) {
      std::unique_ptr<mf::Menu> modes = context_popup->clone();
      // Indexed by display_mode_, so the order must follow the mode numbers 0 to 3. Any other mode
      // leaves the pop-up without a check.
      const uint32_t checked[] = {kCommandModeCurrent, kCommandModeAllOverlaid, kCommandModeAverage,
                                  kCommandModeSideBySide};
      if (display_mode_ >= 0 && display_mode_ < 4)
        modes->check(checked[display_mode_], mf::kByCommand | mf::kChecked);
      const std::string text =
          resource->text(resources::ids::kContextPopup, mf::kByPosition).value_or("");
      trace->modify_popup(kCommandContextSetting, mf::kByCommand | mf::kPopup, std::move(modes),
                          text);
    } else {
      trace->enable(kCommandContextSetting, mf::kByCommand | mf::kGrayed);
    }
  }
  // Average mode offers the band and line items even when the samples hold no deviations of their
  // own; otherwise all five are grayed.
  if (!samples_.GetDeviations().empty() || display_mode_ == kModeAverage) {
    if (shade_band_) trace->check(kCommandShadeStdev, mf::kByCommand | mf::kChecked);
    if (show_average_line_) trace->check(kCommandShowAverageLine, mf::kByCommand | mf::kChecked);
    if (show_deviation_lines_) trace->check(kCommandShowStdevLines, mf::kByCommand | mf::kChecked);
  } else {
    for (uint32_t item : {kCommandShadeStdev, kCommandShowAverageLine, kCommandShowStdevLines,
                          kCommandStdevLinesAppearance, kCommandStdevShadeColour})
      trace->enable(item, mf::kByCommand | mf::kGrayed);
  }
  if (!context_ || display_mode_ == kModeNoContext) {
    trace->enable(kCommandContextAppearance, mf::kByCommand | mf::kGrayed);
  } else if (context_appearance_) {
    trace->check(kCommandContextAppearance, mf::kByCommand | mf::kChecked);
  }
  if (VDataFunctionWolteringFilter* filter = FilterOf(GetFunction())) {
    if (filter->GetApplyTwice()) trace->check(kCommandFilterTwice, mf::kByCommand | mf::kChecked);
  } else {
    trace->enable(kCommandFilterTwice, mf::kByCommand | mf::kGrayed);
  }
  // Must come before the clone is moved into the menu, since trace is null afterwards.
  if (VDataFunction* function = GetDataFunction()) function->CheckOptionMenuItems(*trace);
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append_popup(mf::kPopup, std::move(trace),
                    resource->text(resources::ids::kTracePopup, mf::kByPosition).value_or(""));
}
