#pragma once
// VPanedWndFrame: the child frame of the main frame that shows one open report. It holds the
// report's document and the pane window (VPanedWnd) that fills its client area and lays out the
// report's views, opens maximised, and keeps the active-report tracker informed: its creation
// posts itself the focus, any focus makes it the active report frame, and its destruction
// announces that it closes.
//
// The frame owns the report's views (the framework frame keeps them); a pane only shows them.
// A view whose window a pane destroyed is released by the frame at the end of the step that
// destroyed it.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "platform/fw/MdiChild.h"

class VDataBarElement;
class VObjectStreamer;
class VPanedWnd;
class VValdrinTimeManager;
class VValdrinViewerDoc;

namespace plat::fw {
class RuntimeClass;
class View;
}  // namespace plat::fw
class VSplitPaneBase;

class VPanedWndFrame : public plat::fw::MdiChild {
  FW_DECLARE_CLASS()

 public:
  // The layout record's version.
  static constexpr uint8_t kLayoutVersion = 1;

  VPanedWndFrame();
  ~VPanedWndFrame() override;

  // The report shown in this frame; not owned.
  VValdrinViewerDoc* GetDocument() const { return document_; }
  // The report has been opened in this frame, which becomes the active report frame.
  void SetDocument(VValdrinViewerDoc* document);
  // The report closes: the frame forgets it when it is that report.
  void ForgetDocument(VValdrinViewerDoc* document);
  // The report's clock; null without a report.
  VValdrinTimeManager* GetTimeManager() const;

  // The window that lays out the report's panes; null before the frame's client is made.
  VPanedWnd* GetPaneWindow() const { return pane_window_.get(); }

  // --- views
  // Makes the view's window inside the pane window and gives it its initial update. Without a
  // context one is made from the frame's active view and its document. The view must be one of
  // this frame's views (made by CreateView).
  bool CreateViewWindow(plat::fw::View* view, const plat::fw::CreateContext* context = nullptr);
  // A new view of the runtime class with its window, owned by the frame; null when either
  // cannot be made.
  plat::fw::View* CreateView(const plat::fw::RuntimeClass& view_class,
                             const plat::fw::CreateContext* context = nullptr);
  // Shows the view: it replaces the views of a pane that shows an unlocked view of its class,
  // or gets a pane of its own beside the largest one. False, with the view gone, when no pane
  // can take it.
  bool AddView(plat::fw::View* view);
  // Shows the data in a view of the kind (bits 1 workspace, 2 graph, 4 timebar, 8 movie, 16
  // HTML, 32 rich text): the first view of the report that takes it, else a new view of the
  // kind. False when neither shows it.
  bool VisualiseData(VDataBarElement* data, int32_t kind);
  // The pane that shows a view of the class; null when none.
  VSplitPaneBase* FindPaneByViewClass(const plat::fw::RuntimeClass& view_class) const;
  // Takes the view's pane out of the layout and closes its views.
  void RemoveViewPane(plat::fw::View* view);
  // Releases the views whose windows a pane has destroyed.
  void ReleaseClosedViews();
  // Gives each view that no pane shows (one a hyperlink made) a pane (AddView).
  void ShowUnplacedViews();

  // --- the layout record: version byte 1, then the pane window's record
  void WriteLayout(VObjectStreamer& stream);
  void ReadLayout(VObjectStreamer& stream);

  plat::fw::Document* active_document() const override;
  // A show command of -1 opens the frame maximised.
  void activate_frame(int32_t show = -1) override;
  plat::Handle client_window() const override;

 protected:
  bool on_create_client(plat::fw::CreateContext* context) override;
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // The view that now shows data the person chose becomes the active view and takes the keyboard.
  void TakeDataInto(plat::fw::View& view);

  VValdrinViewerDoc* document_ = nullptr;
  std::unique_ptr<VPanedWnd> pane_window_;
  bool closing_ = false;
};
