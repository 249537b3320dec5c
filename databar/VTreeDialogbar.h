#pragma once
// The data bar: the docking bar on the left of the main frame in which the user sees and handles
// the data of the open reports. It has one tab per page kind (Data, Links, Slides, RT); every
// open report has its own tree on the Data tab and the active report's tree is the one shown. The
// value list below the tree shows the data objects of the selected folder, one column per event
// context of its trial, and the two boxes below the list show the selected row's values at the
// report's current time (they follow playback) and its expression.
//
// The rules of the pages, the cells, the layout and the box texts live in databar/rules; this
// class puts them on windows. It observes the active-frame tracker (code 19 shows the active
// report's page, code 20 lets a closing report's page go) and the active report's clock (the
// boxes follow the time).
//
// Commands reach the bar from its context menus and, while one of its controls has the focus,
// from the main frame's menus and keys (the frame routes them here). Data reaches the panes
// through the visualise commands and by dragging rows of the value list onto a pane.
//
// The viewer's bar has no clipboard or delete commands and no editing of the tree.
//
// The bar owns its pages' records and tree controls, never the data sources or their folders.
// User-interface thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "databar/rules/VDataBarCellTable.h"
#include "databar/rules/VDataBarColumnWidths.h"
#include "databar/rules/VDataBarPages.h"
#include "datamodel/VObservationNode.h"
#include "platform/base/Geometry.h"
#include "platform/fw/DialogBar.h"

namespace plat::menu {
class Menu;
}
namespace plat::gfx {
class ImageList;
}

class VData;
class VDataBarElement;
class VDataRTF;
class VDataSource;
class VDataTreeCtrl;
class VHyperBase;
class VHyperlink;
class VListCtrl;
class VTreeNode;
class VValdrinTimeManager;
class IReportDocument;

class VTreeDialogbar : public plat::fw::DialogBar,
                       public VObservationNode,
                       private VDataBarPages::IHost {
 public:
  // Controls of the bar.
  static constexpr uint32_t kTabControlId = 1012;
  static constexpr uint32_t kValueListId = 1010;
  static constexpr uint32_t kValueBoxId = 1343;
  static constexpr uint32_t kExpressionBoxId = 1325;
  static constexpr uint32_t kFirstTreeId = 63917;
  static constexpr uint32_t kLastTreeId = 63927;
  static constexpr uint32_t kDialogId = 139;
  static constexpr uint32_t kMenuResource = 141;

  // Edit commands.
  static constexpr uint32_t kCmdDelete = 32845;
  static constexpr uint32_t kCmdCopy = 57634;
  static constexpr uint32_t kCmdCut = 57635;
  static constexpr uint32_t kCmdPaste = 57637;
  static constexpr uint32_t kCmdPasteSpecial = 57639;
  // Commands of the tree page.
  static constexpr uint32_t kCmdAddContext = 33115;
  static constexpr uint32_t kCmdContextName = 33124;
  static constexpr uint32_t kCmdEditDescription = 33178;
  static constexpr uint32_t kCmdMarkNode = 33274;
  static constexpr uint32_t kCmdAddTreeNode = 33222;
  static constexpr uint32_t kCmdInsertWebPage = 33144;
  static constexpr uint32_t kCmdTessarkDescription = 33245;
  static constexpr uint32_t kCmdCalibrateModel = 33332;
  // Commands of the value list: assign the selected rows to context n (36750 + n).
  static constexpr uint32_t kCmdFirstContext = 36750;
  static constexpr uint32_t kCmdLastContext = 36799;
  // Commands of the Links and Slides lists.
  static constexpr uint32_t kCmdActivateSlide = 33264;
  static constexpr uint32_t kCmdActivateLink = 33292;
  // "Paste link": needs neither the bar's focus nor a selection; the text panes pass it on.
  static constexpr uint32_t kCmdPasteLink = 33294;
  static constexpr uint32_t kCmdSlideSetsTime = 33337;
  // The other commands of the Links and Slides lists, on the first selected row's link (or, for
  // Delete, every selected row's).
  static constexpr uint32_t kCmdCopySlide = 33265;
  static constexpr uint32_t kCmdDeleteSlides = 33266;
  static constexpr uint32_t kCmdLocateLink = 33291;
  static constexpr uint32_t kCmdCopyLink = 33293;
  static constexpr uint32_t kCmdReplaceLink = 33151;
  // "Paste" on the Slides list: the copied whole-layout link becomes a slide, before the first
  // selected one (authoring program).
  static constexpr uint32_t kCmdPasteSlide = 33267;
  // The swaps of marked data: the value list's time series are marked and swapped with
  // (authoring program), the selected trial is swapped with, or takes the place of, the marked
  // one (both programs).
  static constexpr uint32_t kCmdMarkForSwap = 33349;
  static constexpr uint32_t kCmdSwapWithMarkedData = 33350;
  static constexpr uint32_t kCmdSwapWithMarked = 33351;
  static constexpr uint32_t kCmdRepositionMarked = 33352;

  explicit VTreeDialogbar(bool viewer);
  ~VTreeDialogbar() override;
  VTreeDialogbar(const VTreeDialogbar&) = delete;
  VTreeDialogbar& operator=(const VTreeDialogbar&) = delete;

  // Makes the bar's window from dialog 139 docked on the frame's left, with its tab control,
  // value list and boxes; false when it could not be made.
  bool Create(plat::fw::FrameWnd& frame);
  // The fixed pages: Data, Links, Slides and RT (the program's own data source, shown hidden).
  void CreateTabs(VDataSource* program_source);

  // --- pages
  // Shows the source: its page is selected, or one is made for it.
  void AddSourceTab(VDataSource* source, bool own_tab);
  // A report closes: its pages go, the first page is selected.
  void RemoveSourceTab(VDataSource* source);
  // Refreshes the page showing the source: the node is selected in its tree, or the whole tree
  // rebuilt without one; the value list follows, and the bar turns to that page. Nothing when no
  // page shows the source.
  void UpdateSource(VDataSource* source, VTreeNode* node, bool refresh_texts);
  // Code 19 turns the Data page to the active report; code 20 lets a closing report's pages go;
  // the active report's clock moves the boxes to its current time.
  int Update(int code, VHint* hint) override;
  VDataBarPages& GetPages() { return pages_; }
  // The element of the current tree's selected item; null when none.
  VDataBarElement* GetSelectedNode() const;
  // Selects the folder's item in the current tree (the value list follows); false when the
  // current tree does not show it.
  bool SelectNode(VTreeNode* node);
  VDataTreeCtrl* GetCurrentTree() const;
  bool IsLinksTabActive() const { return pages_.IsLinksPageActive(); }
  // The state image of every top-level item shows whether its trial is the marked one.
  void UpdateTrialMarks();
  // Overlays of the current tree's items: 1 with observers, 2 with dependents, 3 with both.
  void UpdateOverlays();

  // --- the value list and the boxes
  // Fills the list for the folder, or for the current tree's selection when null.
  void FillValueList(VTreeNode* node);
  // On the Links or Slides page: the report's links or slides; false elsewhere.
  bool FillLinkList();
  void SelectLink(VHyperlink* link);
  // Rewrites the cells whose state image or colour changed.
  void UpdateListStates();
  VData* GetListCell(int32_t row, int32_t column) const;
  const VDataBarCellTable& GetCellTable() const { return cells_; }
  int32_t GetContextFilter() const { return context_filter_; }
  // The two boxes for the selected row at the time (NaN: the active report's current time).
  void ShowSelectionValues(double time = std::numeric_limits<double>::quiet_NaN());
  // The expression box's text becomes the selected row's expression; a text that does not
  // parse is put back.
  void CommitExpression();
  std::string GetValueBoxText() const;
  std::string GetExpressionBoxText() const;
  VListCtrl* GetValueList() const { return list_.get(); }
  // The report that holds the element is changed, so that closing it asks to save the change.
  static void MarkChanged(const VDataBarElement& element);
  // Selects exactly the row (-1: none), as a click does.
  void SelectRow(int32_t row);
  // The row of the object of that name; -1 when none.
  int32_t FindRow(const std::string& name) const;

  // --- selection, clipboard and deletion
  // The control of the bar that has the focus (the current tree or the value list); none else.
  plat::Handle GetFocusedView() const;
  // The selected tree element while the tree has the focus, or the objects of the selected rows
  // while the list has it; empty otherwise.
  std::vector<VDataBarElement*> CollectSelection() const;
  bool CanCopy() const;
  bool CanDelete() const;
  bool CanPaste() const;
  // True when the selection was copied; nothing is copied while the clipboard is busy.
  bool Copy();
  // Copy, then Delete only when the copy succeeded; the report's Undo puts the selection back.
  void Cut();
  void Delete();
  // The clipboard's folders and objects into the selected folder; with no folder selected (an
  // empty data bar among them) into the page's tree itself.
  void Paste();
  // Paste Special: the clipboard's text as a new time series in the selected folder, named,
  // timed and in the unit asked for (the answers are kept for the next time). Possible while
  // the tree has the focus and a selection, the frame holds no copied nodes and the clipboard
  // holds text.
  bool CanPasteText() const;
  void PasteSpecial();
  // "Insert Web Page...": a web page object in the Multimedia Files folder of the current page's
  // report, shown in an HTML pane. False without a page that shows a report.
  bool InsertWebPage();
  // "Tessark Description": the folder's descriptions become a discrete-data field of its node
  // in the data-management control, chosen in the field dialog.
  bool TessarkDescription();
  // "Paste link" (VTreeDialogbarPasteLink.cpp): the main frame's copied link, rebuilt for the
  // active report, joins it under the link's own name: in the report's text at the caret, or in
  // its presentation. False when nothing was pasted.
  bool PasteLink();
  bool CanPasteLink() const;
  // "Paste" on the Slides list (VTreeDialogbarPasteLink.cpp): the copied link, rebuilt for the
  // active report, joins its presentation under the title asked for, before the first selected
  // slide (at the end without one). Only a link of the whole layout can be a slide. False when
  // nothing was pasted.
  bool PasteSlide();
  // "Create Copy" (VTreeDialogbarTextCommands.cpp): the text's file copied under a new name the
  // person gives (".rtf" added unless it ends so; a name in another folder, or of a file that is
  // there already, is asked again), and a new text of that name beside the old one; with show
  // the value list shows its folder again. A text kept inside the report has no file to copy.
  // The new text, else (Cancel) the old one.
  VDataRTF* DuplicateRTF(VDataRTF* text, bool show);

  // --- commands
  // A command of the bar's menus or of the frame's routing; true when the bar carried it out.
  bool ExecuteCommand(uint32_t id);
  // The context menu of the list or the current tree at the screen point; the command chosen
  // has been carried out. Nothing without a current page.
  void ShowContextMenu(plat::Handle window, plat::Point screen);
  // The menu a right click would show there; null when none would be shown.
  std::unique_ptr<plat::menu::Menu> BuildContextMenu(plat::Handle window);

  // --- dragging rows onto panes, and slides within the Slides list
  // The selected rows' objects are being dragged (the list saw the mouse move with the button
  // down); on the Slides page the first selected slide is.
  void BeginDrag();
  // While a slide is dragged the row under the screen point is drop-highlighted.
  void DragOver(plat::Point screen);
  // The drag ended at the screen point: a pane there that takes the objects shows them; a slide
  // released over another row of the Slides list moves to just before that row's slide. True when
  // one of them happened.
  bool EndDrag(plat::Point screen);
  bool IsDragging() const { return dragging_; }

  bool IsViewerBar() const { return viewer_; }
  // The data elements' images the trees and the add-folder dialog show (the main frame's list,
  // given before the bar is made); null for none.
  void SetElementImages(const plat::gfx::ImageList* images) { element_images_ = images; }
  const plat::gfx::ImageList* GetElementImages() const { return element_images_; }
  // --- the splitters: the bar's right edge and the band between tree and list
  float GetSplitRatio() const { return ratio_; }
  // The bar's width when it was dragged; the template's until then.
  plat::Size calc_fixed_layout(bool horizontal) const override;
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;
  void on_window_destroyed() override;

 private:
  // VDataBarPages::IHost
  std::unique_ptr<VDataBarPages::ITree> CreateTree(bool visible) override;
  int32_t AddTab(const std::string& name) override;
  void SetCurrentTab(int32_t tab) override;
  bool IsReport(const VDataSource* source) const override;
  void PageSelected() override;
  void EmptyValueList() override;

  void RecalcLayout();
  // The list's column widths go to the program's profile.
  void StoreColumnWidths();
  bool OnSplitterMouse(uint32_t message, plat::ui::LParam lparam);
  plat::ui::LResult OnNotify(plat::ui::LParam lparam);
  void OnTreeSelectionChanged();
  void OnTabClicked();
  bool OnDoubleClick(plat::Handle window);
  void ClearList();
  void FillRows(VTreeNode& node);
  void ObserveClock(IReportDocument* report);
  bool IsCommandOfBar(uint32_t id) const;
  bool CanExecute(uint32_t id) const;
  std::vector<int32_t> SelectedRows() const;
  VTreeNode* SelectedFolder() const;
  // Where Paste puts the clipboard's content: the selected folder, else the root of the data
  // page's tree; null on a page without a tree.
  VTreeNode* PasteTarget() const;
  bool Visualise(uint32_t id);
  bool AssignContext(int32_t n);
  bool AddContext();
  bool EditDescription();
  bool RenameContext();
  bool MarkNode();
  // The model-building commands of the folders' and the value list's context menus: add an
  // expression value, a muscle or a wrap object, edit the selected one, set a parent segment
  // (VTreeDialogbarModelCommands.cpp).
  static bool IsModelCommand(uint32_t id);
  bool ExecuteModelCommand(uint32_t id);
  void DeleteFolderItem(VTreeNode* folder);
  VHyperBase* FirstSelectedLink() const;
  // The link of each row of the Links or Slides list (null for a row that names none), and the
  // links of the selected rows.
  std::vector<VHyperBase*> ListedLinks() const;
  std::vector<VHyperBase*> SelectedLinks() const;
  // The commands of the Links and Slides lists while the list shows links
  // (VTreeDialogbarLinkCommands.cpp).
  bool IsLinkListCommand(uint32_t id) const;
  bool ExecuteLinkListCommand(uint32_t id);
  // The commands the folders add to their context menus that the bar carries out on the
  // selected folder: Apply to Template, the averaged folder's Delete Average Data, Recalculate
  // and Ignore Stdev, Export Script and Import Script (VTreeDialogbarNodeCommands.cpp).
  bool IsNodeCommand(uint32_t id) const;
  bool CanExecuteNodeCommand(uint32_t id) const;
  bool ExecuteNodeCommand(uint32_t id);
  // "Update from file": the folder's own file imported again, or a subject's model file loaded
  // again into it.
  void UpdateFromFile(VTreeNode& folder);
  // "Insert RTF Text", "New RTF Name" and "Create Copy" on the value list's text objects
  // (VTreeDialogbarTextCommands.cpp).
  bool IsTextCommand(uint32_t id) const;
  bool ExecuteTextCommand(uint32_t id);
  // The swaps of marked data (VTreeDialogbarSwapCommands.cpp).
  bool IsSwapCommand(uint32_t id) const;
  bool CanExecuteSwapCommand(uint32_t id) const;
  bool ExecuteSwapCommand(uint32_t id);

  bool viewer_;
  const plat::gfx::ImageList* element_images_ = nullptr;
  // The state images of the trees (trial marks, bitmap 244) and of the value list (the kinds of
  // pane that show a value, bitmap 245); null when a bitmap is missing.
  std::unique_ptr<plat::gfx::ImageList> tree_states_;
  std::unique_ptr<plat::gfx::ImageList> list_states_;
  void CreateStateImages();
  VDataBarPages pages_;
  VDataBarCellTable cells_;
  VDataBarColumnWidths widths_;
  int32_t context_filter_ = -1;
  float ratio_;
  plat::Handle tab_ = plat::kNullHandle;
  plat::Handle value_box_ = plat::kNullHandle;
  plat::Handle expression_box_ = plat::kNullHandle;
  std::unique_ptr<VListCtrl> list_;
  // The rows show links (the Links or Slides page) rather than data objects.
  bool list_shows_links_ = false;
  VValdrinTimeManager* clock_ = nullptr;
  bool dragging_ = false;
  std::vector<VDataBarElement*> dragged_;
  // The row of the slide being dragged in the Slides list, -1 when none.
  int32_t dragged_slide_row_ = -1;
  // The splitter being dragged (0 none, 1 the right edge, 2 the split), where it was taken,
  // the last layout, and the width the edge was dragged to (0: the template's).
  int splitter_ = 0;
  plat::Point splitter_press_;
  int32_t tab_row_bottom_ = 0;
  plat::Rect split_band_;
  int32_t split_ = 0;
  int32_t width_ = 0;
  bool observing_ = false;
  // The tracker of the active report frame, observed from the bar's making (null without one).
  VObservationNode* tracker_ = nullptr;
};
