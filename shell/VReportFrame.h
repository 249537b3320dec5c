#pragma once
// VPanedWndFrame: the child frame of the main frame that shows one open report. It holds the
// report's document and the window that fills its client area, opens maximised, and keeps the
// active-report tracker informed: its creation posts itself the focus, any focus makes it the
// active report frame, and its destruction announces that it closes.
//
// For now its client area holds the report's first view (the rich-text view of the document
// template) directly; the pane container that lays out several views comes with the panes.
//
// User-interface thread only.

#include <cstdint>

#include "platform/fw/MdiChild.h"

class VPanedWnd;
class VValdrinViewerDoc;

class VPanedWndFrame : public plat::fw::MdiChild {
  FW_DECLARE_CLASS()

 public:
  VPanedWndFrame();
  ~VPanedWndFrame() override;

  // The report shown in this frame; not owned.
  VValdrinViewerDoc *GetDocument() const { return document_; }
  // The report has been opened in this frame, which becomes the active report frame.
  void SetDocument(VValdrinViewerDoc *document);
  // The report closes: the frame forgets it when it is that report.
  void ForgetDocument(VValdrinViewerDoc *document);

  // The window that lays out the report's panes; null while the frame shows its first view
  // directly. Not owned.
  VPanedWnd *GetPaneWindow() const { return pane_window_; }
  void SetPaneWindow(VPanedWnd *window) { pane_window_ = window; }

  plat::fw::Document *active_document() const override;
  // A show command of -1 opens the frame maximised.
  void activate_frame(int32_t show = -1) override;

 protected:
  bool on_create_client(plat::fw::CreateContext *context) override;
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  VValdrinViewerDoc *document_ = nullptr;
  VPanedWnd *pane_window_ = nullptr;
};
