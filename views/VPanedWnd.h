#pragma once
// The client window of a report frame: it owns the report's pane tree (VSplitPaneBase), lays it
// out whenever it is resized, paints the pane borders and tab strips, lets the user drag the
// bars between panes, picks panes to move or remove with the help of its prompt (VDlgInfoPane),
// switches tabs on a click, builds the first tree from a layout description and writes and
// reads the pane layout record.
//
// Layout description: a pane count, ":", then a node. A node is "HO" (children stacked) or
// "VE" (side by side), optionally "(n)" children (2 without), optionally "{child, ...}" with a
// node per child, where anything that is not a node ("*") is one empty pane. "1:" is a single
// pane; "3:HO{*,VE}" is one pane above two side-by-side panes. The description holds only when
// the tree has exactly the count of panes.
//
// Pane layout record (version 1): version byte, the root's type code ("HO", "VE", "VI") and the
// root's record.
//
// Interaction modes: 0 dragging horizontal bars, 1 vertical bars, 2 both at a crossing, 3 moving
// a pane (source, then target), 5 removing a pane, 6 dragging the prompt, 7 idle. A drag, a
// move and a removal hold the mouse capture from start to end.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/Wnd.h"
#include "views/VDlgInfoPane.h"
#include "views/VSplitPaneBase.h"

class IReportDocument;
class VObjectStreamer;
class VSplitPane;

namespace plat::fw {
class View;
}

class VPanedWnd : public plat::fw::Wnd {
 public:
  enum Mode : int32_t {
    kDragHorizontalBars = 0,
    kDragVerticalBars = 1,
    kDragCrossing = 2,
    kMovePane = 3,
    kUnusedPick = 4,
    kRemovePane = 5,
    kDragPrompt = 6,
    kIdle = 7,
  };
  static constexpr const char* kWindowClassName = "AfxMDIFrame90";
  static constexpr uint8_t kRecordVersion = 1;
  // To the frame: remove the pane of the view whose window the first parameter carries.
  static constexpr uint32_t kRemoveViewPaneMessage = 1263;
  // Commands the frame forwards.
  static constexpr uint32_t kCommandMovePane = 32775;
  static constexpr uint32_t kCommandRemovePane = 32777;
  // Cursors: 0 the arrow; picking a pane; bars left/right, up/down, and crossing.
  static constexpr uint32_t kCursorArrow = 0;
  static constexpr uint32_t kCursorPick = 131;
  static constexpr uint32_t kCursorLeftRight = 132;
  static constexpr uint32_t kCursorUpDown = 133;
  static constexpr uint32_t kCursorCrossing = 134;

  VPanedWnd();
  ~VPanedWnd() override;

  // The prompt (hidden), then this child window of the given style without a border.
  bool Create(plat::Handle parent, uint32_t style, uintptr_t id);

  bool SetLayout(std::string_view description);
  // The description of the tree as it stands ("3:HO{*,VE}"), which SetLayout builds again;
  // empty without a tree.
  std::string GetLayoutDescription() const;
  bool SetViewInPane(plat::fw::View* view, int32_t index);
  bool ContainsView(const plat::fw::View* view) const;
  // Beside the largest pane: right of one wider than tall, else below.
  bool AddPaneWithView(VSplitPaneBase::Owned pane);
  // Taken from the caller only on success; a failure is told in the prompt.
  bool InsertPane(VSplitPaneBase::Owned& pane, VSplitPaneBase* target, int32_t side);
  // Without destroy the pane is handed back through detached.
  bool RemovePane(VSplitPaneBase* pane, bool destroy, VSplitPaneBase::Owned* detached = nullptr);
  bool RemoveViewPane(plat::Handle view_window, bool destroy);
  void StartMovePane();
  void StartRemovePane();
  void Write(VObjectStreamer& stream);
  void Read(VObjectStreamer& stream);
  void ClearPanes();

  VSplitPaneBase* GetRoot() const { return root_.get(); }
  const std::vector<VSplitPaneBase*>& GetPanes() const { return panes_; }
  int32_t GetMode() const { return mode_; }
  uint32_t GetCursorId() const { return cursor_id_; }
  VDlgInfoPane& GetPrompt() { return prompt_; }
  VSplitPaneBase* GetMoveSource() const { return move_source_; }
  VSplitPaneBase* GetPendingPane() const { return pending_pane_.get(); }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  VSplitPaneBase::Owned ParseNode(std::string_view& text, int32_t depth);
  void AddDefaultPane(VSplitPane& node);
  // The root takes the client area (never less than its minimum) and lays itself out.
  void FitRootToClient();
  void Repaint(const plat::Rect& rect);
  void ShowCursor(uint32_t id);
  void EndPick();
  void FailInPrompt(uint32_t string_id);

  void OnSize();
  void OnPaint();
  void OnMouseMove(plat::Point point);
  void OnLButtonDown(plat::Point point);
  void OnLButtonUp(plat::Point point);
  void OnRButtonDown();
  // The report whose frame the window fills; null outside a report frame.
  IReportDocument* GetReport() const;
  // The pane layout record, as an image to compare before and after a press of the mouse.
  std::string LayoutImage();
  // A moved pane whose insertion failed goes back into the tree, beside the largest pane or,
  // failing that, as tabs of it, so that no view is lost.
  void RestorePendingPane();

  std::vector<VSplitPaneBase*> panes_;
  // The pane count of the description being parsed, and whether the parse went past it (or
  // nested too deep), which fails the whole description.
  size_t parse_limit_ = 0;
  bool parse_overflow_ = false;
  std::vector<VSplitPaneBase*> vertical_bars_;
  std::vector<VSplitPaneBase*> horizontal_bars_;
  VSplitPaneBase::Owned root_;
  VSplitPaneBase* pane_to_remove_ = nullptr;
  VSplitPaneBase* move_source_ = nullptr;
  VSplitPaneBase* move_target_ = nullptr;
  uint32_t cursor_id_ = kCursorArrow;
  plat::Point last_point_;
  plat::Point down_point_;
  // A moved pane out of the tree whose insertion at the target failed.
  VSplitPaneBase::Owned pending_pane_;
  plat::Rect invalid_;
  // The layout record before the left button went down, while the report is not yet modified:
  // a bar dragged, a pane moved or removed or a tab chosen marks the report at the release when
  // the layout it stores changed.
  std::unique_ptr<std::string> press_image_;
  int32_t mode_ = kIdle;
  int32_t previous_mode_ = kIdle;
  plat::Point prompt_anchor_;
  VDlgInfoPane prompt_;
};
