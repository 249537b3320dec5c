#pragma once
// A single value of the report (a time, or a percentage of the gait cycle such as the moment of
// toe off) shown over a graph as a vertical line, or as a band of mean +- standard deviation,
// across the whole plotting area or along its top or bottom edge.
//
// The cursor observes its value and finds it again by path after a report is read; while the
// value is missing it is kept unbound and draws nothing.
//
// Record: version 1, the cursor record, a presence flag and, when present, the value's path,
// the alignment (signed byte), the size (i32), the pen style (u32) and the deviation flag.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VVisualCursor.h"

class VDataSingleValue;

class VVisualSingleValueCursor : public VVisualCursor {
 public:
  static constexpr uint8_t kSingleValueRecordVersion = 1;
  static constexpr int32_t kAlignTop = 0;
  static constexpr int32_t kAlignBottom = 1;
  static constexpr int32_t kAlignFullSpan = 2;
  static constexpr int32_t kPropertyTipText = 34;
  static constexpr int kCodeReplaced = 44;
  // Commands of the "Cursor" pop-up.
  static constexpr uint32_t kCommandRemove = 33204;
  static constexpr uint32_t kCommandInformation = 33006;
  static constexpr uint32_t kCommandAlignTop = 33205;
  static constexpr uint32_t kCommandAlignBottom = 33207;
  static constexpr uint32_t kCommandAlignFullSpan = 33209;
  static constexpr uint32_t kCommandIncrease = 33210;
  static constexpr uint32_t kCommandDecrease = 33211;
  static constexpr uint32_t kCommandAppearance = 33212;
  static constexpr uint32_t kCommandShowStdev = 33213;

  // The registry's prototype: unbound.
  VVisualSingleValueCursor() : VVisualSingleValueCursor(nullptr) {}
  explicit VVisualSingleValueCursor(VDataSingleValue* value);

  VDataSingleValue* GetValue() const { return value_; }
  const std::string& GetPath() const { return path_; }
  int32_t GetValueAlignment() const { return value_alignment_; }
  int32_t GetSize() const { return size_; }
  int32_t GetShowDeviation() const { return show_deviation_; }
  int32_t GetPenStyle() const { return pen_style_; }
  // A value of a trial (its foot off) stands over the graphs that show that trial's data only:
  // over another trial's curves it would read as theirs. The graph it is drawn over is the one
  // that lays it out (on a page of graphs), else the pane's current graph.
  void SetDrawnOver(VVisual* graph) { drawn_over_ = graph; }
  bool StandsOver(VVisual* graph) const;

  // --- overrides
  VVisual* CreateNew() const override { return new VVisualSingleValueCursor(value_); }
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  int32_t HitTolerance() const override { return 5; }
  VVisual* HitTest(int32_t x, int32_t y) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Measure(plat::gfx::DeviceContext&) override {}
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualSingleValueCursor() override;

 private:
  void Bind(VDataSingleValue* value);
  // Binds the value found at the path; false when there is none.
  bool FindByPath();

  VDataSingleValue* value_ = nullptr;
  int32_t value_alignment_ = kAlignFullSpan;
  std::string path_;
  int32_t size_ = 20;
  int32_t show_deviation_ = 0;
  int32_t pen_style_ = 0;
  VVisual* drawn_over_ = nullptr;
};
