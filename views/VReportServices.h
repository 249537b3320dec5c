#pragma once
// What the report views ask of the running program above them: the active report and its
// frame, and the main frame's parts (its window, status bar, view menu, hyperlink clipboard,
// data bar, time bar and data-management control). The shell installs its services when the
// application starts; until then, and in a program without a main frame, the defaults answer as
// a program without an active report and without a main frame: nothing is active, there is no
// window, bar or control, and requests do nothing.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "datamodel/VRef.h"
#include "platform/base/HandleTable.h"

namespace plat::fw {
class Wnd;
}  // namespace plat::fw
class IReportDocument;
class IStreamView;
class VDataBarElement;
class VEventContext;
class VFileManager;
class VHyperlink;
class VObservationNode;
class VPanedWndFrame;
class VProgressStatusBar;
class VTessark;
class VTreeNode;

class VReportServices {
 public:
  // What the tracker of the active report frame announces to its observers, with a VHintWindow
  // that carries the frame.
  static constexpr int kCodeActiveFrameChanged = 19;
  static constexpr int kCodeFrameClosing = 20;

  virtual ~VReportServices() = default;

  // --- the active report frame
  // The report of the active report frame; null while none is active.
  virtual IReportDocument* GetActiveReport() const;
  // Shows the data in the active report frame in a view of the kind (VVisualTarget's kinds):
  // the first view of the report that takes it, else a new view of the kind. False without an
  // active report frame, or when neither shows it.
  virtual bool VisualiseInActiveFrame(VDataBarElement* data, int32_t kind);
  // The tracker of the active report frame, which its observers hear from (the codes above);
  // null without one.
  virtual VObservationNode* GetActiveFrameTracker() const;
  // The report shown in a report frame (as a tracker's hint carries it); null when none.
  virtual IReportDocument* GetReportOfFrame(VPanedWndFrame* frame) const;
  // Marks the active report's data as modified; nothing without one.
  virtual void SetActiveDataModified();
  // The application's importer of data files; null without one.
  virtual VFileManager* GetFileManager() const;

  // --- the main frame
  // Whether the program has a main frame.
  virtual bool HasMainFrame() const;
  // The main frame's window; null while there is no main frame or it has no window.
  virtual plat::Handle GetMainWindow() const;
  // The main frame's status bar with its progress bar; null without one.
  virtual VProgressStatusBar* GetStatusBar() const;
  // Puts the view's menu (by its index) into the main frame's menu bar.
  virtual void SetViewMenu(int32_t index);
  // The same for the frame given, when it is the program's main frame; nothing otherwise.
  virtual void SetFrameViewMenu(plat::fw::Wnd* frame, int32_t index);
  // When a script button of the main frame is armed, it takes a link to the view's pane in place
  // of a new hyperlink: true then, false when no button is armed.
  virtual bool AssignToArmedScript(IStreamView* view);
  // The id of the link on the main frame's hyperlink clipboard (0: none).
  virtual uint32_t GetClipboardHyperlinkId() const;
  // The main frame's hyperlink clipboard: whether it holds a link, putting one there, and a copy
  // of the link it holds made for the report (null when it holds none or the copy failed).
  virtual bool HasClipboardHyperlink() const;
  virtual void SetClipboardHyperlink(VHyperlink* link);
  virtual std::unique_ptr<VHyperlink> GetClipboardHyperlink(IReportDocument* report);
  // The main frame's clipboard of data-bar folders: whether it offers folders to paste, putting
  // a folder there (false when the clipboard is busy or there is no main frame), and the folder
  // pasted from it (null when none).
  virtual bool CanPasteNodes() const;
  virtual bool CopyNodeToClipboard(VRef<VTreeNode> node);
  virtual VRef<VTreeNode> PasteNodes();
  // The data bar's "Paste Link": whether it can paste now, and pasting.
  virtual bool CanPasteDataBarLink() const;
  virtual void PasteDataBarLink();
  // The main frame's data-management control; null without one.
  virtual VTessark* GetTessarkControl() const;
  // Whether the main frame has a time bar; the context shown in its event bars.
  virtual bool HasTimeBar() const;
  virtual void ShowEventContextInTimeBar(VEventContext& context);

  // The services in force.
  static VReportServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VReportServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedReportServices {
 public:
  explicit ScopedReportServices(VReportServices& services);
  ~ScopedReportServices();
  ScopedReportServices(const ScopedReportServices&) = delete;
  ScopedReportServices& operator=(const ScopedReportServices&) = delete;

 private:
  VReportServices* previous_;
};
