#pragma once
// The shell's answers to the report views: the active report frame from the tracker, and the
// main frame of the running application with its bars. The application installs them with the
// rest of its services (VShellServices).
//
// User-interface thread only.

#include "views/VReportServices.h"

class VShellReportServices : public VReportServices {
 public:
  IReportDocument* GetActiveReport() const override;
  bool VisualiseInActiveFrame(VDataBarElement* data, int32_t kind) override;
  VObservationNode* GetActiveFrameTracker() const override;
  IReportDocument* GetReportOfFrame(VPanedWndFrame* frame) const override;
  void SetActiveDataModified() override;
  VFileManager* GetFileManager() const override;
  bool HasMainFrame() const override;
  plat::Handle GetMainWindow() const override;
  VProgressStatusBar* GetStatusBar() const override;
  void SetViewMenu(int32_t index) override;
  void SetFrameViewMenu(plat::fw::Wnd* frame, int32_t index) override;
  bool AssignToArmedScript(IStreamView* view) override;
  uint32_t GetClipboardHyperlinkId() const override;
  bool HasClipboardHyperlink() const override;
  void SetClipboardHyperlink(VHyperlink* link) override;
  std::unique_ptr<VHyperlink> GetClipboardHyperlink(IReportDocument* report) override;
  bool CanPasteNodes() const override;
  bool CopyNodeToClipboard(VRef<VTreeNode> node) override;
  VRef<VTreeNode> PasteNodes() override;
  bool CanPasteDataBarLink() const override;
  void PasteDataBarLink() override;
  VTessark* GetTessarkControl() const override;
  bool HasTimeBar() const override;
  void ShowEventContextInTimeBar(VEventContext& context) override;
};
