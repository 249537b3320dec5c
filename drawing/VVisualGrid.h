#pragma once
// Grid lines across a graph at the ticks of one ruler: coarse lines at the labelled ticks in the
// grid's colour and, in fine mode, lines at the unlabelled ticks in the fine colour. The lines
// run across the ruler's axis (a grid over a horizontal ruler draws vertical lines). Every grid of
// a tree takes the grid commands of the context menu, so one choice switches the whole pane.
//
// Record: version 2 (1 is read), the area record, the mode as a byte, the ruler's visual index
// (u16, 0 for none), and from version 2 the fine colour. A version-1 grid takes the fine colour
// of the preferences.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VVisualArea.h"

class VVisualRuler;

class VVisualGrid : public VVisualArea {
 public:
  static constexpr uint8_t kGridRecordVersion = 2;
  static constexpr int32_t kModeNone = 0;
  static constexpr int32_t kModeCoarse = 1;
  static constexpr int32_t kModeFine = 2;
  static constexpr uint32_t kCommandNoGrid = 32787;
  static constexpr uint32_t kCommandFineGrid = 32788;
  static constexpr uint32_t kCommandCoarseGrid = 32789;

  VVisualGrid();
  // Not owning the ruler, which lives in the same tree.
  VVisualGrid(VVisualRuler* ruler, int32_t mode);

  VVisualRuler* GetRuler() const { return ruler_; }
  int32_t GetMode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  uint32_t GetFineColour() const { return fine_colour_; }
  void SetFineColour(uint32_t colour) { fine_colour_ = colour; }

  VVisual* CreateNew() const override { return new VVisualGrid; }
  const std::string& GetClassCode() const override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void ResolveAttachments() override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualGrid() override = default;

 private:
  VVisualRuler* ruler_ = nullptr;
  uint16_t ruler_index_ = 0;
  int32_t mode_ = kModeNone;
  uint32_t fine_colour_;
};
