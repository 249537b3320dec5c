// The graph view's context menu, the page's pop-ups of its traces ("Trace Appearance" and
// "Remove All Traces"), the cycle choice of its graphs, the clipboard scale, the view title and
// the undo of the layout.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/VVisualArea.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualSelectionBar.h"
#include "graphview/GraphViewShared.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/CommandTarget.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/GraphViewStrings.h"
#include "units/VUnit.h"
#include "views/IReportDocument.h"
#include "views/VMenu.h"

namespace {

constexpr int32_t kPropertyTraceLabels = 41;
constexpr int32_t kPropertyRemoveTraces = 42;
constexpr int32_t kPropertyContextSettings = 43;
constexpr int32_t kPropertyContextNames = 55;
constexpr int32_t kPropertyShadeColour = 48;
constexpr int32_t kPropertyShadeBand = 90;
constexpr int32_t kPropertyShowStdevLines = 91;
constexpr int32_t kPropertyShowAverageLine = 92;
constexpr int32_t kPropertyStdevLineColour = 93;
constexpr int32_t kPropertyStdevLineStyle = 94;
constexpr int32_t kPropertyContextColourForAll = 101;
constexpr int32_t kPropertyAverageTraces = 40;
// The clipboard scale is kept in percent, between 1 and 5 times the pane's size.
constexpr double kLeastClipboardScale = 1.0;
constexpr double kGreatestClipboardScale = 5.0;

std::string ContextItemText(const std::string& name) {
  const std::string pattern = plat::res::load_string(resources::ids::kContextTracesItem);
  const size_t at = pattern.find("%s");
  if (at == std::string::npos) return name + " " + pattern;
  return pattern.substr(0, at) + name + pattern.substr(at + 2);
}

}  // namespace

// ---------------------------------------------------------------- context menu

void VViewGraph::AddTargetMenuItems(plat::menu::Menu& menu) {
  namespace mf = plat::menu;
  AddHyperlinkMenuItems(menu, true);
  if (thumbnails_) {
    const std::vector<std::string> labels = TraceListTexts(false);
    if (labels.empty()) return;
    std::vector<std::string> names;
    root_->CollectProperties(kPropertyContextNames, names);
    auto appearance = std::make_unique<mf::Menu>();
    auto remove = std::make_unique<mf::Menu>();
    uint32_t index = 0;
    for (const std::string& label : labels) {
      if (kCommandTraceAppearanceFirst + index > kCommandTraceAppearanceLast) break;
      appearance->append(mf::kString, kCommandTraceAppearanceFirst + index, label);
      remove->append(mf::kString, kCommandRemoveTracesFirst + index, label);
      ++index;
    }
    if (!names.empty()) remove->append(mf::kSeparator);
    for (const std::string& name : names) {
      if (kCommandRemoveTracesFirst + index > kCommandRemoveTracesLast) break;
      remove->append(mf::kString, kCommandRemoveTracesFirst + index, ContextItemText(name));
      ++index;
    }
    menu.append_popup(mf::kPopup, std::move(appearance),
                      plat::res::load_string(resources::ids::kTraceAppearancePopup));
    menu.append_popup(mf::kPopup, std::move(remove),
                      plat::res::load_string(resources::ids::kRemoveAllTracesPopup));
    VMenu(menu).InsertSubMenuFromResource(resources::ids::kGraphContextMenu,
                                          resources::ids::kContextPopup, -1, false);
    AddLockViewMenuItem(menu);
    return;
  }
  if (SelectedTraceCount() == 2)
    menu.append(mf::kString, kCommandPhasePlot, plat::res::load_string(kCommandPhasePlot));
  menu.append(mf::kSeparator);
  menu.append(mf::kString, kCommandSelectAll, plat::res::load_string(kCommandSelectAll));
  AddLockViewMenuItem(menu);
}

std::vector<std::string> VViewGraph::TraceListTexts(bool with_contexts) {
  std::vector<std::string> texts;
  root_->CollectProperties(kPropertyTraceLabels, texts);
  if (with_contexts) root_->CollectProperties(kPropertyContextNames, texts);
  return texts;
}

// ---------------------------------------------------------------- the page's trace pop-ups

bool VViewGraph::OnTraceListCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  const bool update = code == plat::fw::kCodeUpdate;
  if (update && !state) return false;
  if (!update && code != plat::fw::kCodeCommand) return false;

  if (id >= kCommandAllKinematicCycles && id <= kCommandDefaultCycles) {
    const auto choice = static_cast<int32_t>(id - kCommandAllKinematicCycles);
    if (update) {
      state->enable(thumbnails_);
      state->set_check(thumbnails_ && cycle_choice_ == choice ? 1 : 0);
      return true;
    }
    // The graphs take the choice; the command then goes on to the tree.
    cycle_choice_ = choice;
    root_->SetProperty(kPropertyCycleChoice, VInteger(choice, nullptr));
    return false;
  }

  const bool appearance = id >= kCommandTraceAppearanceFirst && id <= kCommandTraceAppearanceLast;
  const bool removal = id >= kCommandRemoveTracesFirst && id <= kCommandRemoveTracesLast;
  if (!appearance && !removal) return false;
  if (update) {
    state->enable(true);
    return true;
  }
  const std::vector<std::string> texts = TraceListTexts(removal);
  const size_t index = id - (appearance ? kCommandTraceAppearanceFirst : kCommandRemoveTracesFirst);
  // The list may have changed since the menu was shown: an item past its end does nothing.
  if (index >= texts.size()) return true;
  const std::string& text = texts[index];
  if (removal) {
    root_->SetProperty(kPropertyRemoveTraces, VString(text));
  } else {
    auto* report = dynamic_cast<IReportDocument*>(document());
    if (report && report->FindTreeNode(text)) {
      uint32_t colour = 0;
      int32_t style = 0;
      int32_t asked = 0;
      root_->ApplyTraceStyle(text, colour, style, asked);
    } else {
      // A trace of an event context opens that context's settings instead.
      VString label(text);
      root_->GetProperty(kPropertyContextSettings, label);
    }
  }
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  return true;
}

// ---------------------------------------------------------------- clipboard scale, undo, title

namespace {

// A change of a graph pane's layout among the report's edits. It keeps the image of the layout
// from before the change: Undo reads that back, having first taken the layout as the change
// left it, which Redo reads back in turn. Every change of the pane's graphs and traces is a
// step of its own, so that the steps are taken back in the order they were made and none
// restores a layout over a later change. The change was made before it joined the report, so
// its first performing, which the stack does on a push, does nothing. A step does nothing once
// the pane has gone or shows another content (a report or a link read into it).
class VOperationGraphLayoutStep : public VOperation {
 public:
  VOperationGraphLayoutStep(std::shared_ptr<VViewGraph*> view, std::string before)
      : view_(std::move(view)),
        content_number_((*view_)->GetContentNumber()),
        before_(std::move(before)) {}
  void Redo() override {
    if (!after_ || !ShowsSameContent()) return;
    (*view_)->ReadLayoutImage(*after_);
    after_.reset();
  }
  void Undo() override {
    if (!ShowsSameContent()) return;
    after_ = (*view_)->GetRoot()->WriteUndoImage();
    (*view_)->ReadLayoutImage(before_);
  }
  bool CanUndoNow() const override { return ShowsSameContent(); }
  bool CanRedoNow() const override { return after_.has_value() && ShowsSameContent(); }

 private:
  bool ShowsSameContent() const {
    return *view_ != nullptr && (*view_)->GetContentNumber() == content_number_;
  }

  std::shared_ptr<VViewGraph*> view_;
  uint64_t content_number_;
  std::string before_;
  std::optional<std::string> after_;
};

// A graph pane as its layout steps know it: the handle they hold and the content it showed.
struct SGraphPaneIdentity : VUndoPane::Identity {
  SGraphPaneIdentity(std::shared_ptr<VViewGraph*> alive, uint64_t content)
      : alive(std::move(alive)), content(content) {}
  std::shared_ptr<VViewGraph*> alive;
  uint64_t content;
};

}  // namespace

std::shared_ptr<VUndoPane::Identity> VViewGraph::GetUndoIdentity() {
  return std::make_shared<SGraphPaneIdentity>(alive_, content_number_);
}

void VViewGraph::TakeUndoIdentity(const std::shared_ptr<Identity>& identity) {
  auto* graph = dynamic_cast<SGraphPaneIdentity*>(identity.get());
  if (graph == nullptr || !graph->alive || *graph->alive != nullptr) return;
  *alive_ = nullptr;
  alive_ = graph->alive;
  *alive_ = this;
  content_number_ = graph->content;
}

void VViewGraph::OnLayoutSnapshot(uint64_t) {
  auto* report = dynamic_cast<IReportDocument*>(document());
  VOperationStack* stack = report != nullptr ? report->GetOperationStack() : nullptr;
  const std::string* image = root_->GetUndoSnapshot();
  if (stack == nullptr || image == nullptr) return;
  stack->Push(std::make_unique<VOperationGraphLayoutStep>(alive_, *image));
}

bool VViewGraph::OnEditCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (id != kCommandClipboardScale && id != kCommandUndo && id != kCommandRedo &&
      id != kCommandSetViewTitle)
    return false;
  // In a report the layout's steps are among the report's edits: Undo and Redo step through
  // all of them in the order they were made.
  if (id == kCommandUndo || id == kCommandRedo) {
    auto* report = dynamic_cast<IReportDocument*>(document());
    if (VOperationStack* stack = report != nullptr ? report->GetOperationStack() : nullptr) {
      if (code == plat::fw::kCodeUpdate) {
        if (!state) return false;
        state->enable(id == kCommandUndo ? stack->CanUndo() : stack->CanRedo());
        return true;
      }
      if (code != plat::fw::kCodeCommand) return false;
      if (id == kCommandUndo) {
        stack->Undo();
      } else {
        stack->Redo();
      }
      return true;
    }
  }
  if (code == plat::fw::kCodeUpdate) {
    if (!state) return false;
    if (id == kCommandUndo) {
      state->enable(root_->HasUndoSnapshot());
    } else {
      state->enable(id != kCommandRedo);
    }
    return true;
  }
  if (code != plat::fw::kCodeCommand) return false;
  switch (id) {
    case kCommandClipboardScale:
      EditClipboardScale();
      break;
    case kCommandUndo:
      UndoLayout();
      break;
    case kCommandSetViewTitle:
      OnSetViewTitle();
      break;
    default:
      break;
  }
  return true;
}

void VViewGraph::EditClipboardScale() {
  VPreferences& prefs = VPreferences::Instance();
  VDlgEnterTextRight dialog;
  dialog.m_prompt = plat::res::load_string(kCommandClipboardScale);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%2.2f", prefs.clipboard_scale_factor / 100.0);
  dialog.m_text = shown;
  if (dialog.DoModal() != plat::prompt::kDialogOk) return;
  const double scale = std::strtod(dialog.m_text.c_str(), nullptr);
  if (!(scale >= kLeastClipboardScale && scale <= kGreatestClipboardScale)) return;
  prefs.clipboard_scale_factor = static_cast<int32_t>(scale * 100.0);
  prefs.Save(kCommandClipboardScale);
}

bool VViewGraph::UndoLayout() {
  const std::string* image = root_->GetUndoSnapshot();
  if (image == nullptr) return false;
  ReadLayoutImage(*image);
  root_->DiscardUndoSnapshot();
  return true;
}

void VViewGraph::ReadLayoutImage(const std::string& image) {
  auto* report = dynamic_cast<IReportDocument*>(document());
  root_->LockDrawing(1);
  root_->ReadUndoImage(image, report);
  root_->LockDrawing(0);
  // The tree read back may hold another selection bar.
  FindSelectionBar();
  UpdateTimeAllocation();
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  // The report keeps the layout read back, from whatever pane the step was taken.
  if (report != nullptr) report->SetModified(1);
}

// ---------------------------------------------------------------- normalising and averaging

bool VViewGraph::OnGraphCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (id != kCommandNormalizeGraph && id != kCommandAverageTraces) return false;
  if (code == plat::fw::kCodeUpdate) {
    if (!state) return false;
    bool answered = false;
    bool checked = false;
    if (id == kCommandAverageTraces) {
      VInteger average(0, nullptr);
      answered = root_->GetProperty(kPropertyAverageTraces, average) != 0;
      checked = average.AsInt() > 0;
    } else {
      VRange axis;
      answered = root_->GetProperty(kPropertyTimeAxis, axis) != 0;
      checked = axis.GetUnit() && axis.GetUnit()->GetSymbol() == "%";
    }
    state->enable(answered);
    state->set_check(answered && checked ? 1 : 0);
    return true;
  }
  if (code != plat::fw::kCodeCommand) return false;
  if (!root_->OnCommand(id, 0)) return false;
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  return true;
}

// ---------------------------------------------------------------- deviations and norm schemes

bool VViewGraph::OnDeviationCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  const bool update = code == plat::fw::kCodeUpdate;
  if (update && !state) return false;
  if (!update && code != plat::fw::kCodeCommand) return false;

  if (id == kCommandUseNormSchemeColours || id == kCommandNormSchemeOverride) {
    if (update) {
      state->enable(true);
      state->set_check(scheme_colours_ != 0 ? 1 : 0);
      return true;
    }
    scheme_colours_ = id == kCommandNormSchemeOverride ? 1 : (scheme_colours_ != 0 ? 0 : 1);
    if (scheme_colours_ == 0) return true;
    // Each context shown takes its colours from its own cycle definition again.
    auto* report = dynamic_cast<IReportDocument*>(document());
    if (!report) return true;
    std::vector<std::string> paths;
    root_->CollectProperties(kPropertyContextPaths, paths);
    for (const std::string& path : paths) {
      if (auto* context = dynamic_cast<VEventContext*>(report->FindData(path))) {
        const std::string scheme = context->GetSchemeName();
        context->SelectNormScheme(scheme);
      }
    }
    root_->Invalidate(VVisualArea::kStateLayout);
    Refresh();
    return true;
  }

  int32_t property = 0;
  switch (id) {
    case kCommandShadeStdevArea:
      property = kPropertyShadeBand;
      break;
    case kCommandShowStdevLines:
      property = kPropertyShowStdevLines;
      break;
    case kCommandShowAverageLine:
      property = kPropertyShowAverageLine;
      break;
    case kCommandContextColourForAll:
      property = kPropertyContextColourForAll;
      break;
    case kCommandStdevLinesAppearance:
      property = kPropertyStdevLineStyle;
      break;
    case kCommandStdevShadeColour:
      property = kPropertyShadeColour;
      break;
    default:
      return false;
  }
  VInteger value(id == kCommandContextColourForAll ? 1 : 0, nullptr);
  const bool answered = root_->GetProperty(property, value) != 0;
  if (!answered) {
    if (!update) return false;
    state->enable(false);
    return true;
  }
  const bool toggle = id != kCommandStdevLinesAppearance && id != kCommandStdevShadeColour;
  if (update) {
    state->enable(true);
    if (toggle) state->set_check(value.AsInt() != 0 ? 1 : 0);
    return true;
  }
  if (toggle) {
    root_->SetProperty(property, VInteger(value.AsInt() == 0 ? 1 : 0, nullptr));
  } else if (id == kCommandStdevShadeColour) {
    plat::prompt::ColorRequest request;
    request.initial = static_cast<uint32_t>(value.AsInt());
    const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
    if (!chosen) return true;
    root_->SetProperty(kPropertyShadeColour, VInteger(static_cast<int32_t>(*chosen), nullptr));
  } else {
    VInteger line_colour(0, nullptr);
    root_->GetProperty(kPropertyStdevLineColour, line_colour);
    auto colour = static_cast<uint32_t>(line_colour.AsInt());
    int32_t style = value.AsInt();
    ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
    const uint32_t before = colour;
    if (!editor || !editor->EditAppearance(colour, style)) return true;
    root_->SetProperty(kPropertyStdevLineStyle, VInteger(style, nullptr));
    if (colour != before)
      root_->SetProperty(kPropertyStdevLineColour, VInteger(static_cast<int32_t>(colour), nullptr));
  }
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  return true;
}
