#pragma once
// The container visual: an area owning an ordered list of child visuals, to which it passes
// drawing, layout, hit tests, properties, commands, selection and persistence, and whose record
// holds the whole subtree (each child as its three-letter class code and its own record).
//
// Every 2-D tree is made of caches: the root node, the graph panes, the event bars, the cursor
// layer (VVisualCursorCache) and named plain caches ("AxesCache", "TickCache", "GridCache"). A
// plain cache named "GridCache" is the thumbnail page of a graph view: it arranges its graph
// panes in a grid of rows and columns and draws a page title and a key of the event contexts
// shown.
//
// Each child is counted once by the cache. Reading a record reuses, in place, every existing
// child whose class code matches at its position, so a re-read view keeps its visuals and their
// observers.
//
// User-interface thread only. The thumbnail settings are process-wide and shared by every
// thumbnail page.

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/VVisualArea.h"

class VEventContext;
class VTreeNode;

class VVisualCache : public VVisualArea {
 public:
  static constexpr uint8_t kCacheRecordVersion = 8;
  // The name of the thumbnail page.
  static constexpr const char* kGridCacheName = "GridCache";
  static constexpr const char* kAxesCacheName = "AxesCache";

  // Process-wide settings of the thumbnail pages; 0 label spaces are automatic.
  struct ThumbnailSettings {
    uint16_t top_label_space = 0;
    uint16_t side_label_space = 0;
    uint16_t bottom_label_space = 0;
    uint16_t auto_top_label_space = 0;
    uint16_t auto_side_label_space = 0;
    uint16_t auto_bottom_label_space = 0;
    uint16_t side_margin = 10;
    uint16_t top_margin = 10;
  };
  static ThumbnailSettings& GetThumbnailSettings();

  VVisualCache();
  explicit VVisualCache(std::string name);

  // Adds a cursor: as AddChild, but only the cursor layer is redrawn and the root is not told.
  int32_t AddCursor(VVisual* visual);
  // The children at the two places exchange places; nothing for a place outside the list.
  void SwapChildren(int32_t a, int32_t b);
  bool IsGridCache() const { return GetName() == kGridCacheName; }

  // --- overrides of the visual
  VVisual* CreateNew() const override { return new VVisualCache; }
  const std::string& GetClassCode() const override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  VVisual* HitTestFocus(int32_t x, int32_t y) override;
  VVisual* HitTestPane(int32_t x, int32_t y) override;
  void DeselectAll() override;
  VVisual* FindByIndex(const uint16_t* index) override;
  VVisual* FindByName(const std::string* name) override;
  VVisual* FindSelected() override;
  int32_t ApplyTraceStyle(const std::string& label, uint32_t& colour, int32_t& style,
                          int32_t& asked) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  void CollectProperties(int32_t code, std::vector<std::string>& out) override;
  int32_t IndexOfChild(const VVisual* child) const override;
  VVisual* ChildAt(int32_t position) const override;
  int32_t GetChildCount() const override { return static_cast<int32_t>(children_.size()); }
  int32_t AddChild(VVisual* visual) override;
  int32_t RemoveChild(VVisual* visual) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void AssignIndices(uint16_t* counter) override;
  void ResolveAttachments() override;
  void PurgeOrphans() override;

  // --- overrides of the area
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void ClearLayoutFlag() override;
  void ApplyBounds(const plat::Rect& bounds) override;
  void UpdateRect(const plat::Rect& rect, int32_t parent_state) override;
  void Measure(plat::gfx::DeviceContext& dc) override;
  void CollectRanges(int32_t code, std::vector<VRange>& list) override;

  // --- the thumbnail page
  // Cells of a page for n graph panes when no fixed grid is set: sqrt(n) rounded bands across
  // the longer side, the cells shared out band by band.
  static std::vector<plat::Rect> SplitGrid(const plat::Rect& rect, int32_t n);
  // The page title: the expanded root name, followed by " (" brackets ")" when the expanded
  // title brackets string is not empty.
  std::string FormatTitle();
  // A key entry of an event context and its trial.
  std::string FormatKeyEntry(VEventContext* context, VTreeNode* trial);
  // The value of a text that may start with a placeholder ("<CONTEXT>", "<FILENAME>", ...).
  std::string ExpandPlaceholder(VEventContext* context, VTreeNode* trial, std::string& text);
  // "Thumbnail Layout": the page's grid, the thumbnail settings and the panes' aspect ratio and
  // boundary thickness, as the person sets them; the page is laid out again.
  void ThumbnailLayoutDialog();
  // The page title's dialog (font, colour, the root's name and the brackets string) or the
  // key's (font, colour and its three strings; a cycle-number placeholder new to the key asks
  // for the cycle texts first, and OK shows the key). The page is laid out again either way.
  void KeyTitleDialog(bool title);
  // Lets the person pick a field of the data-management control for the node; the field's
  // reference ("table/field") is appended to the text. False when none was picked.
  bool ChooseDataField(VTreeNode* node, std::string& text);

  int16_t GetColumns() const { return columns_; }
  int16_t GetRows() const { return rows_; }
  void SetGrid(int16_t columns, int16_t rows) {
    columns_ = columns;
    rows_ = rows;
  }
  uint8_t GetKeyFlag() const { return key_flag_; }
  void SetKeyFlag(uint8_t flag) { key_flag_ = flag; }
  uint8_t IsPageLaidOut() const { return laid_out_page_; }
  const plat::Rect& GetKeyRect() const { return key_rect_; }
  const plat::Rect& GetTitleRect() const { return title_rect_; }
  uint32_t GetKeyColour() const { return key_colour_; }
  uint32_t GetTitleColour() const { return title_colour_; }
  int32_t GetKeyFontSize() const { return key_font_size_; }
  int32_t GetTitleFontSize() const { return title_font_size_; }
  const std::string& GetKeyFirst() const { return key_first_; }
  const std::string& GetKeySecond() const { return key_second_; }
  const std::string& GetTitleBrackets() const { return title_brackets_; }
  const std::string& GetCycleFirst() const { return cycle_first_; }
  const std::string& GetCycleMiddle() const { return cycle_middle_; }
  void SetKeyStrings(std::string first, std::string second, std::string brackets) {
    key_first_ = std::move(first);
    key_second_ = std::move(second);
    key_brackets_ = std::move(brackets);
  }
  void SetTitleBrackets(std::string brackets) { title_brackets_ = std::move(brackets); }
  void SetCycleStrings(std::string first, std::string middle) {
    cycle_first_ = std::move(first);
    cycle_middle_ = std::move(middle);
  }

 protected:
  ~VVisualCache() override;

  const std::vector<VVisual*>& Children() const { return children_; }
  void MarkPageLaidOut() { laid_out_page_ = 1; }

 private:
  struct KeyEntry;
  // Adopts a visual at a place in the list (the end when `before` is children_.end()).
  void Adopt(std::vector<VVisual*>::iterator before, VVisual* visual);
  // Takes a direct child out of the list and gives the cache's reference back.
  void Drop(std::vector<VVisual*>::iterator at);
  // The thumbnail page: graph panes arranged in the page rectangle.
  void LayoutPage(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent);
  int32_t CountGraphPanes() const;
  // Removes the graph panes that hold nothing; true when any went.
  bool RemoveEmptyGraphPanes();
  void AppendEmptyGraphPane();
  void DrawKeyRow(plat::gfx::DeviceContext& dc, plat::Rect& work, const plat::Rect& page,
                  std::vector<KeyEntry>& row, int32_t row_width, bool measure_only);
  static int32_t LabelSize();
  static uint32_t LabelColour();

  std::vector<VVisual*> children_;
  int16_t columns_ = 0;
  int16_t rows_ = 0;
  uint8_t key_flag_ = 0;
  uint8_t laid_out_page_ = 0;
  plat::Point menu_point_;
  plat::Rect key_rect_;
  plat::Rect title_rect_;
  std::string key_font_name_;
  int32_t key_font_size_;
  uint32_t key_colour_;
  std::string title_font_name_;
  int32_t title_font_size_;
  uint32_t title_colour_;
  std::string key_first_;
  std::string key_second_;
  std::string key_brackets_;
  std::string cycle_first_;
  std::string cycle_middle_;
  std::string title_brackets_;
};

// The cache holding a graph's cursors; it visits its cursors on every pass.
class VVisualCursorCache : public VVisualCache {
 public:
  static constexpr uint8_t kCursorCacheRecordVersion = 1;

  VVisualCursorCache() = default;
  explicit VVisualCursorCache(std::string name) : VVisualCache(std::move(name)) {}

  VVisual* CreateNew() const override { return new VVisualCursorCache; }
  const std::string& GetClassCode() const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualCursorCache() override = default;
};
