// The main frame's script buttons at work: following a script's link in the active report,
// recording a view or the whole layout as a script, and the buttons' commands; the Panes menu;
// the time bar's event bars for the clock's record.

#include <memory>
#include <sstream>
#include <string>

#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamerChangeDependencies.h"
#include "foundation/VStreamError.h"
#include "platform/dlg/Dialog.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VPlaybackClockServices.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualTarget.h"

namespace {

constexpr uint32_t kControlKey = 0x11;

}  // namespace

void VMainFrame::RunScript(int32_t index) {
  if (index < 0 || index >= script_count_) return;
  auto* link = dynamic_cast<VHyperlink*>(script_links_[index].get());
  if (link == nullptr) {
    armed_script_ = armed_script_ == index ? -1 : index;
    return;
  }
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) return;
  // The script shows its view or layout in whichever report is active, with no way back.
  link->SetDocument(report);
  VHyperlink::ActivateHyperlink(link, false);
  link->SetDocument(nullptr);
}

bool VMainFrame::AssignScriptHyperlink(IStreamView* view) {
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (armed_script_ < 0 || report == nullptr) return false;
  const int32_t index = armed_script_;
  VPanedWndFrame* frame = report->GetFrame();
  if (view == nullptr && (frame == nullptr || frame->GetPaneWindow() == nullptr)) {
    armed_script_ = -1;
    return false;
  }
  // A script that shows one trial follows the active trial; one of several trials stays fixed.
  bool fixed = false;
  try {
    std::ostringstream scratch(std::ios::binary);
    VObjectStreamerChangeDependencies collector(scratch, report, 0);
    if (view != nullptr) {
      collector.WriteView(*view);
    } else {
      frame->WriteLayout(collector);
    }
    if (VValdrinTimeManager* clock = report->GetTimeManager()) clock->Write(collector);
    fixed = collector.GetFoundPrefixes().size() > 1;
  } catch (const VStreamError&) {
    fixed = true;
  }
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(resources::ids::kShellScriptTitleCaption);
  dialog.m_prompt = plat::res::format_message(
      plat::res::load_string(fixed ? resources::ids::kShellAssignFixedScript
                                   : resources::ids::kShellAssignActiveScript),
      {index + 1});
  const bool named = dialog.DoModal() == plat::dlg::kIdOk;
  armed_script_ = -1;
  if (!named) return false;
  std::unique_ptr<VHyperlink> link;
  if (view != nullptr) {
    link = std::make_unique<VHyperlinkSinglePane>(report, view, false, std::string(), true);
  } else {
    link = std::make_unique<VHyperlinkPanedWnd>(report, false, true, false);
  }
  // A script belongs to no report: it is followed in whichever is active.
  link->SetDocument(nullptr);
  SetScriptLink(index, dialog.m_text, std::move(link));
  return true;
}

bool VMainFrame::OnScriptCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (id < kFirstScriptCommand || id >= kFirstScriptCommand + static_cast<uint32_t>(script_count_))
    return false;
  // The buttons work on the active report.
  if (GetActiveFrameResource().GetActiveDocument() == nullptr) return false;
  const auto index = static_cast<int32_t>(id - kFirstScriptCommand);
  if (code == plat::fw::kCodeUpdate) {
    if (state != nullptr) {
      state->enable(true);
      state->set_check(IsScriptArmed(index) ? 1 : 0);
    }
    return true;
  }
  if (code != plat::fw::kCodeCommand) return code == plat::fw::kCodeProbe;
  // With Ctrl held the script goes, after the person confirms.
  if (plat::ui::key_state(kControlKey) < 0) {
    DeleteScript(index);
  } else {
    RunScript(index);
  }
  return true;
}

// ---------------------------------------------------------------- the Panes menu

void VMainFrame::OnInitMenu(plat::menu::Menu& bar) {
  const plat::menu::Menu::Location first = bar.find(kFirstPaneCommand);
  if (!first) return;
  plat::menu::Menu& panes = *first.menu;
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) return;
  uint32_t next = kFirstPaneCommand;
  for (IStreamView* view : report->GetViews()) {
    auto* target = dynamic_cast<VVisualTarget*>(view);
    auto* window = dynamic_cast<plat::fw::View*>(view);
    if (target == nullptr || window == nullptr || next > kLastPaneCommand) continue;
    const std::string title = window->has_window() ? plat::ui::window_text(window->handle()) : "";
    const uint32_t check = target->IsFollowing() ? plat::menu::kChecked : plat::menu::kUnchecked;
    if (panes.position_of(next) >= 0) {
      panes.modify(next, plat::menu::kByCommand | plat::menu::kString | check, next, title);
    } else {
      // A new item goes in front of the first.
      panes.insert(kFirstPaneCommand, plat::menu::kByCommand | plat::menu::kString | check, next,
                   title);
    }
    ++next;
  }
  if (next == kFirstPaneCommand) {
    panes.modify(kFirstPaneCommand, plat::menu::kByCommand | plat::menu::kString, kFirstPaneCommand,
                 plat::res::load_string(resources::ids::kShellNoPanes));
    next = kFirstPaneCommand + 1;
  }
  // Items of views that are gone leave the menu.
  while (next <= kLastPaneCommand && panes.position_of(next) >= 0) {
    panes.remove(next, plat::menu::kByCommand);
    ++next;
  }
}

VVisualTarget* VMainFrame::PaneOfCommand(uint32_t id) const {
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) return nullptr;
  uint32_t next = kFirstPaneCommand;
  for (IStreamView* view : report->GetViews()) {
    auto* target = dynamic_cast<VVisualTarget*>(view);
    if (target == nullptr) continue;
    if (next == id) return target;
    ++next;
  }
  return nullptr;
}

bool VMainFrame::OnPaneCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (id < kFirstPaneCommand || id > kLastPaneCommand) return false;
  if (code == plat::fw::kCodeUpdate) {
    if (state == nullptr) return true;
    // The "<No Panes>" item stands for no view.
    const plat::menu::Menu* bar = plat::ui::window_menu(handle());
    std::optional<std::string> text;
    if (bar != nullptr) {
      if (const plat::menu::Menu::Location at = const_cast<plat::menu::Menu*>(bar)->find(id))
        text = at.menu->text(id, plat::menu::kByCommand);
    }
    state->enable(!text || *text != plat::res::load_string(resources::ids::kShellNoPanes));
    return true;
  }
  if (code != plat::fw::kCodeCommand) return code == plat::fw::kCodeProbe;
  // The view follows the report's notifications, or stops following them.
  if (VVisualTarget* target = PaneOfCommand(id)) target->SetFollowing(!target->IsFollowing());
  return true;
}

// ---------------------------------------------------------------- the time bar's event bars

VEventContext* VMainFrame::GetEventBarSource(bool upper) const {
  if (!time_bar_) return nullptr;
  return time_bar_->GetTimeBarContext(upper ? VPlaybackClockServices::kUpperBar
                                            : VPlaybackClockServices::kLowerBar);
}

void VMainFrame::SetEventBarSource(bool upper, VEventContext& context) {
  if (!time_bar_) return;
  time_bar_->ShowInTimeBar(
      upper ? VPlaybackClockServices::kUpperBar : VPlaybackClockServices::kLowerBar, context);
}
