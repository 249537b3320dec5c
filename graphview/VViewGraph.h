#pragma once
// The pane that shows 2-D graphs of report data: a document view whose whole picture is the
// visual tree under one root node. The view builds the tree's skeleton (the axes cache with its
// grid page, the selection bar, the zoom rubber band, the time cursor and the zero line), turns
// data dropped on it into graph panes with their traces, registers the time range it shows with
// the report's clock, and hands mouse input to the tree.
//
// The view is made by runtime class name ("VViewGraph"): the pane layout and a report frame's
// visualise entry for view kind 2 create it so.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IStreamView.h"
#include "platform/fw/View.h"
#include "views/VHyperlinkSource.h"
#include "views/VUndoPane.h"
#include "views/VVisualTarget.h"

class VTreeNode;
class VData;
class VDataFunction;
class VDataSingleValue;
class VDataTimeSeries;
class VVisualCache;
class VVisualGraphCache;
class VVisualRootNode;
class VVisualSelectionBar;
namespace plat::gfx {
class Bitmap;
class Metafile;
}  // namespace plat::gfx

class VViewGraph : public plat::fw::View,
                   public VVisualTarget,
                   public VHyperlinkSource,
                   public IStreamView,
                   public VUndoPane,
                   private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kDisplayNameId = 52016;
  // The view's pop-up in the main menu bar: "Graph View", the first of the view menus.
  static constexpr int32_t kViewMenuIndex = 0;
  // Drop kind of data shown as graphs.
  static constexpr int32_t kDropGraph = 2;
  // Codes of the view's own notifications: time allocation again, thumbnails off and on.
  static constexpr int kCodeTimeAllocation = 33;
  static constexpr int kCodeThumbnailsOff = 22;
  static constexpr int kCodeThumbnailsOn = 40;
  static constexpr uint32_t kTimeCursorColour = 0x808080;
  static constexpr int32_t kZeroLineCode = 22;
  static constexpr uint32_t kCommandHideSelectionBar = 33120;
  // The commands of the page of thumbnails (the view menu's "Graph View" pop-up).
  static constexpr uint32_t kCommandThumbnailView = 33084;
  static constexpr uint32_t kCommandThumbnailLayout = 33172;
  static constexpr uint32_t kCommandShowKey = 33173;
  static constexpr uint32_t kCommandFixedAspectRatio = 33225;
  static constexpr uint32_t kCommandThumbnailTickMarks = 33226;
  static constexpr uint32_t kCommandApplyVariableRanges = 33354;
  // The colours of the pane's background, axes and labels.
  static constexpr uint32_t kCommandBackgroundColour = 33015;
  static constexpr uint32_t kCommandAxisColour = 33156;
  static constexpr uint32_t kCommandLabelColour = 33157;
  static constexpr uint8_t kContentRecordVersion = 8;
  static constexpr int32_t kPropertyPolarGraph = 85;
  static constexpr int32_t kPropertyContextPaths = 45;
  // The names of the graphs of the page (collected from the root).
  static constexpr int32_t kPropertyGraphNames = 26;
  // Commands of the view on the selected traces and on its picture and text.
  static constexpr uint32_t kCommandCopy = 57634;
  static constexpr uint32_t kCommandAsciiToClipboard = 33166;
  static constexpr uint32_t kCommandPhasePlot = 33206;
  static constexpr uint32_t kCommandSelectAll = 33276;
  static constexpr uint32_t kCommandInformation = 33006;
  // The picture size of an export when neither the link, the report nor the pane gives one.
  static constexpr int32_t kDefaultExportWidth = 640;
  static constexpr int32_t kDefaultExportHeight = 480;
  // The cycles the page's graphs use: all kinematic cycles, only kinetic ones, each trace's own.
  static constexpr uint32_t kCommandAllKinematicCycles = 33192;
  static constexpr uint32_t kCommandKineticCycles = 33193;
  static constexpr uint32_t kCommandDefaultCycles = 33194;
  static constexpr uint32_t kCommandClipboardScale = 33142;
  static constexpr uint32_t kCommandUndo = 57643;
  static constexpr uint32_t kCommandRedo = 57644;
  static constexpr uint32_t kCommandSetViewTitle = 33163;
  // The display modes of the traces' event contexts that change the graphs' time ranges.
  static constexpr uint32_t kCommandContextCurrent = 33065;
  static constexpr uint32_t kCommandContextSideBySide = 33223;
  // The time axis of the graphs stepped through the data's units and 0..100 %, and the shown
  // graph's traces averaged over their cycles.
  static constexpr uint32_t kCommandNormalizeGraph = 33121;
  static constexpr uint32_t kCommandAverageTraces = 33128;
  // The deviation band and lines of the traces, and the colours of the contexts shown.
  static constexpr uint32_t kCommandShadeStdevArea = 32795;
  static constexpr uint32_t kCommandShowStdevLines = 33269;
  static constexpr uint32_t kCommandShowAverageLine = 33270;
  static constexpr uint32_t kCommandContextColourForAll = 33306;
  static constexpr uint32_t kCommandStdevLinesAppearance = 33271;
  static constexpr uint32_t kCommandStdevShadeColour = 33272;
  static constexpr uint32_t kCommandUseNormSchemeColours = 33312;
  static constexpr uint32_t kCommandNormSchemeOverride = 33353;
  // The items of the page's "Remove All Traces" and "Trace Appearance" pop-ups: one per trace
  // label, the remove pop-up then one per event context shown.
  static constexpr uint32_t kCommandRemoveTracesFirst = 37000;
  static constexpr uint32_t kCommandRemoveTracesLast = 37049;
  static constexpr uint32_t kCommandTraceAppearanceFirst = 37050;
  static constexpr uint32_t kCommandTraceAppearanceLast = 37099;

  VViewGraph();
  ~VViewGraph() override;

  // Shows the data in a graph: the current graph when reuse is allowed and its value unit
  // measures the same quantity, else a new graph on the grid page. With normalisation allowed
  // a graph whose traces all have event contexts (or "Automatically Normalize") shows 0..100 %.
  int32_t AddGraph(VData* data, bool reuse, bool normalise);
  // Shows one series against another in a new graph of the page: a polar plot whose x axis is
  // the first series and whose y axis the second. 0 when either is missing.
  int32_t AddPolarGraph(VDataTimeSeries* x, VDataTimeSeries* y);
  // A polar plot in two calls: the first remembers the series and its function, the second
  // plots the first against it in a new graph (0, with a message, when the two series share no
  // time). With normalisation allowed a graph whose traces all have event contexts (or
  // "Automatically Normalize") shows 0..100 %.
  int32_t AddPolarPlot(VDataTimeSeries* series, std::unique_ptr<VDataFunction> function,
                       bool normalise);
  // "Phase Plot": the two selected traces make one polar plot; the selection is then cleared.
  void PhasePlot();
  // "Select All": every shown trace is selected.
  void SelectAll();
  // The number of selected traces with data.
  int32_t SelectedTraceCount();
  // Registers the time range the view shows with the report's clock, in place of the last one.
  void UpdateTimeAllocation();
  // Each graph of the page takes the ranges of the traces it shows, as when a series joins it:
  // after its traces were given other data, whose values lie elsewhere. The graph in front
  // stays in front.
  void FitGraphsToTraces();

  // --- pictures and texts
  // A picture of the tree over the rectangle: a bitmap when "Export Bitmaps to Word" is on,
  // else a recorded picture; with measuring, the tree is first drawn to learn the rectangle it
  // needs.
  struct SPicture {
    std::shared_ptr<plat::gfx::Bitmap> bitmap;
    std::shared_ptr<plat::gfx::Metafile> metafile;
  };
  SPicture RenderImage(const plat::Rect& rect, bool measure);
  void DrawTo(plat::gfx::DeviceContext& dc, const plat::Rect& rect, plat::Rect* drawn);
  // "Copy to Clipboard": the picture at the clipboard scale, then the text of the data.
  void CopyToClipboard();
  // The traces' text export (root property 49) as text on the clipboard.
  void CopyTextToClipboard(bool empty_first);

  VVisualRootNode* GetRoot() const { return root_; }
  // Reads the tree back from the root's undo image, for the report that shows the view.
  bool UndoLayout();
  // Reads the tree back from a layout image, for the report that shows the view.
  void ReadLayoutImage(const std::string& image);
  // A new undo image of the layout: the step joins the report's edits with its own copy of the
  // image, so that Undo takes the report's edits back in the order they were made, whatever
  // pane is in front, and each change of the layout is a step of its own.
  void OnLayoutSnapshot(uint64_t number);
  // Counts the times the pane's content was read from a record (a report, a link): layout
  // steps of an earlier content are not taken back into a later one.
  uint64_t GetContentNumber() const { return content_number_; }
  // --- VUndoPane: the layout steps know the pane by its handle and the content it showed.
  std::shared_ptr<Identity> GetUndoIdentity() override;
  void TakeUndoIdentity(const std::shared_ptr<Identity>& identity) override;
  VVisualCache* GetGridCache() const;
  VVisualSelectionBar* GetSelectionBar() const { return selection_bar_; }
  bool IsThumbnailMode() const { return thumbnails_; }
  int32_t GetCycleChoice() const { return cycle_choice_; }
  uint32_t GetBackgroundColour() const { return background_; }
  bool UsesNormSchemeColours() const { return scheme_colours_ != 0; }

  // --- the visual target
  int Update(int code, VHint* hint) override;
  VVisual* GetRootVisual() override;
  void Refresh() override;
  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement* data, int32_t kind) override;
  // The pane's own items after the visuals': the link items; on the page of thumbnails the
  // "Trace Appearance" and "Remove All Traces" pop-ups of its traces and the "Context" pop-up,
  // else "Phase Plot" (two selected traces) and "Select All"; then "Lock View".
  void AddTargetMenuItems(plat::menu::Menu& menu) override;
  void DropData(VDataBarElement* data) override;

  // --- the hyperlink source (links to graph panes come with the hyperlink snapshots)
  // A link to this pane: a snapshot of the view named after its root; while a script button
  // waits for a link, the pane goes to the button instead and no link is made.
  VHyperlink* CreateHyperlink() override;
  // The pane's picture for the Word export, at the link's size (else the report's size for
  // graph panes or thumbnail pages, else the pane's own), stored back into the link; the
  // selection bar is hidden for good.
  void CopyForExport(VHyperlink* link) override;
  // The graph view content record: version 8, the export size, the thumbnail flag, the
  // background colour, the root's record (the whole tree), the event contexts' entries and the
  // cycle choice. Versions 1 to 8 are read; the tree's drawing is locked while it is read.
  void LoadViewContent(VObjectStreamer& stream) override;
  void SaveViewContent(VObjectStreamer& stream) override;

  // --- the view in the report's layout
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return IsLocked(); }
  IViewStreaming* GetStreaming() override { return this; }

  // --- the view
  // Commands go to the visual tree first (the selected traces take the display-mode and width
  // commands), then the view's own routing.
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;
  void on_initial_update() override;
  void on_draw(plat::gfx::DeviceContext& dc) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // The commands of the view, its tree and its links, as on_cmd_msg carries them out.
  bool RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  void BuildTree();
  // Finds the root's selection bar after the tree was read, or gives the root a new one.
  void FindSelectionBar();
  // The page commands' states and actions; false for any other command.
  bool OnPageCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // "Phase Plot", "Select All" and "Information"; false for other commands.
  bool OnSelectionCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // "Copy to Clipboard" and "ASCII to Clipboard"; false for other commands.
  bool OnPictureCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // The page's pop-ups of its traces (37000-37099), the cycle choice, the clipboard scale, the
  // view title and the layout's undo; false for other commands.
  bool OnTraceListCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  bool OnEditCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // "Normalize Graph" and "Average Traces": enabled while the tree answers the time axis or the
  // averaging, checked on a percent axis or while averaging; carried out by the tree.
  bool OnGraphCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // The traces' deviation settings through the root (false when no trace answers, so that the
  // command goes on) and the norm-scheme colours of the contexts shown.
  bool OnDeviationCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  // The trace labels (root property 41) and, with the contexts, the event contexts' names (55)
  // after them: the texts the page's trace pop-ups list, in their items' order.
  std::vector<std::string> TraceListTexts(bool with_contexts);
  void EditClipboardScale();
  // A time or percentage value dropped on the pane becomes a cursor in the grid page's
  // "CursorCache"; true when the value was taken so (or the pane has no grid page).
  bool DropSingleValueCursor(VDataSingleValue* value);
  // A trajectory or a plate's triple dropped without a function of its own shows its three
  // components in one graph; false for any other series, which shows as it is.
  bool DropComponents(VDataTimeSeries* series);
  // A folder dropped on the pane ("Add %s variables to Graphs"): each graph of the page shows
  // the folder's trial's data of the names its traces show, as traces of their own; one undo
  // step takes them back. Nothing when the page has no graph.
  void AddFolderToGraphs(VTreeNode* folder);
  // The number of the report's performed edits; 0 outside a report.
  size_t StepIndex();
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  VVisualRootNode* root_ = nullptr;
  // Points at the view while it lives; the report's layout steps hold it.
  std::shared_ptr<VViewGraph*> alive_;
  VVisualSelectionBar* selection_bar_ = nullptr;
  bool first_draw_ = true;
  bool drawn_since_drop_ = false;
  uint64_t content_number_ = 0;
  // The undo image the last drop took, and the report's count of performed edits then.
  uint64_t drop_snapshot_ = 0;
  size_t drop_step_index_ = 0;
  bool thumbnails_ = false;
  uint32_t background_ = 0xFFFFFF;
  int32_t cycle_choice_ = 2;
  // Event contexts take their colours from their cycle definition, not from the record.
  int32_t scheme_colours_ = 0;
  int32_t export_width_ = 0;
  int32_t export_height_ = 0;
};

// The graph view's class, for the programs to make views of it by name.
const plat::fw::RuntimeClass& GraphViewClass();
