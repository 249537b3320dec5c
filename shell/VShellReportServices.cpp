/*
 * Answers the report views' questions about the shell by looking up the active report frame or the
 * main frame anew on each call. Nothing is cached, so a call made before the main frame exists or
 * after it has gone finds none and gives a neutral answer: null, false, zero or no action. Report
 * questions go through the active-frame tracker, while clipboard, menu, status bar and time bar
 * questions go through the main frame.
 */
#include "shell/VShellReportServices.h"

#include "databar/VTreeDialogbar.h"
#include "datamodel/VTreeNode.h"
#include "platform/fw/CommandTarget.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlink.h"
#include "views/VViewText.h"

namespace {

// Null both without an application and without its main frame, so callers need just one test.
VMainFrame* MainFrame() {
  VValdrinApp* app = VValdrinApp::GetApp();
  return app != nullptr ? app->GetMainFrame() : nullptr;
}

}  // namespace

IReportDocument* VShellReportServices::GetActiveReport() const {
  return GetActiveFrameResource().GetActiveDocument();
}

// False means either that no report frame is active or that the frame found no view to show the
// data; the frame tries its report's existing views before it makes a new one.
bool VShellReportServices::VisualiseInActiveFrame(VDataBarElement* data, int32_t kind) {
  VPanedWndFrame* frame = GetActiveFrameResource().GetActiveFrame();
  return frame != nullptr && frame->VisualiseData(data, kind);
}

VObservationNode* VShellReportServices::GetActiveFrameTracker() const {
  // The address of the tracker itself, so it is never null and stays the same node while the
  // active frame changes.
  return &GetActiveFrameResource();
}

IReportDocument* VShellReportServices::GetReportOfFrame(VPanedWndFrame* frame) const {
  return frame != nullptr ? frame->GetDocument() : nullptr;
}

void VShellReportServices::SetActiveDataModified() {
  GetActiveFrameResource().SetActiveDataModified();
}

VFileManager* VShellReportServices::GetFileManager() const {
  VValdrinApp* app = VValdrinApp::GetApp();
  return app != nullptr ? app->GetFileManager() : nullptr;
}

bool VShellReportServices::HasMainFrame() const { return MainFrame() != nullptr; }

plat::Handle VShellReportServices::GetMainWindow() const {
  VMainFrame* main = MainFrame();
  // A main frame object can exist without its window; the null handle covers both cases.
  return main != nullptr && main->has_window() ? main->handle() : plat::kNullHandle;
}

VProgressStatusBar* VShellReportServices::GetStatusBar() const {
  VMainFrame* main = MainFrame();
  return main != nullptr ? main->GetStatusBar() : nullptr;
}

void VShellReportServices::SetViewMenu(int32_t index) {
  if (VMainFrame* main = MainFrame()) main->SetViewMenu(index);
}

// Works on the frame handed in, not on the application's main frame; null or a frame of another
// class is ignored.
void VShellReportServices::SetFrameViewMenu(plat::fw::Wnd* frame, int32_t index) {
  if (auto* main = dynamic_cast<VMainFrame*>(frame)) main->SetViewMenu(index);
}

bool VShellReportServices::AssignToArmedScript(IStreamView* view) {
  VMainFrame* main = MainFrame();
  // A negative index means that no script waits for a link; index 0 is a script like the others.
  // False tells the caller that the view was not used.
  if (main == nullptr || main->GetArmedScript() < 0) return false;
  main->AssignScriptHyperlink(view);
  return true;
}

uint32_t VShellReportServices::GetClipboardHyperlinkId() const {
  VMainFrame* main = MainFrame();
  return main != nullptr ? main->GetClipboardHyperlinkId() : 0;
}

bool VShellReportServices::HasClipboardHyperlink() const {
  VMainFrame* main = MainFrame();
  return main != nullptr && main->HasClipboardHyperlink();
}

void VShellReportServices::SetClipboardHyperlink(VHyperlink* link) {
  if (VMainFrame* main = MainFrame()) main->SetClipboardHyperlink(link);
}

std::unique_ptr<VHyperlink> VShellReportServices::GetClipboardHyperlink(IReportDocument* report) {
  VMainFrame* main = MainFrame();
  if (main == nullptr) return nullptr;
  // A null report, or one that is not a VValdrinViewerDoc, reaches the main frame as null. The
  // caller owns the link it gets back.
  return main->GetClipboardHyperlink(dynamic_cast<VValdrinViewerDoc*>(report));
}

bool VShellReportServices::CanPasteNodes() const {
  VMainFrame* main = MainFrame();
  return main != nullptr && main->CanPasteNodes();
}

bool VShellReportServices::CopyNodeToClipboard(VRef<VTreeNode> node) {
  VMainFrame* main = MainFrame();
  // The reference is moved on only when there is a main frame; without one it is let go as the
  // call returns false.
  return main != nullptr && main->CopyNodeToClipboard(std::move(node));
}

VRef<VTreeNode> VShellReportServices::PasteNodes() {
  VMainFrame* main = MainFrame();
  return main != nullptr ? main->PasteNodes() : VRef<VTreeNode>();
}

bool VShellReportServices::CanPasteDataBarLink() const {
  VMainFrame* main = MainFrame();
  // Both the main frame and its tree bar may be missing, and either gives false.
  VTreeDialogbar* bar = main != nullptr ? main->GetTreeDialogbar() : nullptr;
  return bar != nullptr && bar->CanPasteLink();
}

void VShellReportServices::PasteDataBarLink() {
  VMainFrame* main = MainFrame();
  if (VTreeDialogbar* bar = main != nullptr ? main->GetTreeDialogbar() : nullptr) {
    // Sent as the command a menu would send, so the bar's own handler does the pasting; whether it
    // was handled is not reported back.
    bar->on_cmd_msg(VViewText::kCommandPasteLink, plat::fw::kCodeCommand, nullptr);
  }
}

VTessark* VShellReportServices::GetTessarkControl() const {
  VMainFrame* main = MainFrame();
  return main != nullptr ? main->GetTessarkControl() : nullptr;
}

bool VShellReportServices::HasTimeBar() const {
  VMainFrame* main = MainFrame();
  return main != nullptr && main->GetTimeDialogBar() != nullptr;
}

void VShellReportServices::ShowEventContextInTimeBar(VEventContext& context) {
  VMainFrame* main = MainFrame();
  // Without a time bar the request is dropped silently; HasTimeBar tells beforehand whether there
  // is one.
  if (VTimeDialogBar* bar = main != nullptr ? main->GetTimeDialogBar() : nullptr) {
    bar->ShowEventContext(context);
  }
}
