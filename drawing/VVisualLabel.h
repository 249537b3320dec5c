#pragma once
// One line of text on a graph pane: the graph title (kind 26), the x-axis label (kind 1) or the
// y-axis label (kind 2). The kind is also the property code that addresses the label. A text
// that is exactly one of the placeholders ("<UNIT>", "<QUANTITY AND UNIT>", ...) shows what it
// stands for; a y label also shows the graph's top and bottom strings above and below it. The
// rulers announce their unit to the labels, so the placeholders follow the data shown.
//
// Record: version 2 (1 is read), the area record (whose name value carries the label's unit), the
// kind (i16), the font size in fiftieths of a point (i32) and the face. A version-1 label takes the
// preference size and "Arial".
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VVisualArea.h"
#include "units/VUnit.h"

class VUnit;

class VVisualLabel : public VVisualArea {
 public:
  static constexpr uint8_t kLabelRecordVersion = 2;
  static constexpr int32_t kKindXLabel = 1;
  static constexpr int32_t kKindYLabel = 2;
  static constexpr int32_t kKindTitle = 26;
  static constexpr int32_t kPropertyLabelColour = 47;
  static constexpr int32_t kPropertyDescriptor = 37;
  static constexpr int32_t kPropertyNewTitle = 30;
  static constexpr int32_t kPropertyTopString = 64;
  static constexpr int32_t kPropertyBottomString = 65;
  static constexpr int32_t kPropertyStoredXLabel = 95;
  static constexpr int32_t kPropertyStoredYLabel = 96;
  static constexpr uint32_t kCommandGraphTitle = 33240;
  static constexpr uint32_t kCommandGraphAxis = 33241;
  static constexpr uint32_t kCommandBottomLabel = 33242;

  VVisualLabel();
  VVisualLabel(const std::string& text, int32_t vertical, int32_t kind);

  // The label font's size of the preferences, in fiftieths of a point.
  static int32_t PreferredFontSize();
  // The text with a placeholder replaced (see the header comment); other texts as they are.
  std::string ExpandText(const std::string& text);

  int32_t GetKind() const { return kind_; }
  VUnit* GetUnit() const { return unit_.get(); }
  void SetUnit(VUnit* unit) { unit_.reset(unit); }
  int32_t GetFontSize() const { return font_size_; }
  void SetFontSize(int32_t size) { font_size_ = size; }
  const std::string& GetFontFace() const { return font_face_; }
  const plat::Rect& GetTextRect() const { return text_rect_; }
  // Opens the edit dialog; true when it ended with OK.
  bool Edit();

  VVisual* CreateNew() const override { return new VVisualLabel; }
  const std::string& GetClassCode() const override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void Measure(plat::gfx::DeviceContext& dc) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualLabel() override = default;

 private:
  // The root's text answer to a code; false when nothing answers.
  bool AskRoot(int32_t code, std::string& text);

  int32_t kind_ = 0;
  plat::Rect text_rect_;
  int32_t font_size_;
  std::string font_face_;
  // A series' own time unit stays valid while the label shows it.
  VUnitHold unit_;
};
