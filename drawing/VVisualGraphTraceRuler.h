#pragma once
// The axes of a time graph and of a polar (x against y) plot. Each is shown only while the tree
// holds a visible trace of its kind (the graph view lays both out in the same place, and the kind
// of trace decides which one shows); a ruler that is not shown draws nothing, is never hit and
// takes no mouse or menu input. Along the horizontal axis the time graph's ruler accepts only
// time ranges and the polar plot's only ranges that are not times. Before each draw the shown one
// tells the tree its unit.
//
// The time graph's ruler adds "Normalize Graph": it steps the x axis through the units of the
// data and the normalised 0 to 100 %. The polar plot's ruler stores its ranges as they are.
//
// User-interface thread only.

#include "drawing/VVisualRuler.h"

class VVisualGraphTraceRuler : public VVisualRuler {
 public:
  VVisualGraphTraceRuler() = default;
  VVisualGraphTraceRuler(int32_t vertical, int32_t stretch_x, int32_t stretch_y, int32_t ticks_down)
      : VVisualRuler(vertical, stretch_x, stretch_y, ticks_down) {}

  bool IsShown() override;
  VVisual* CreateNew() const override { return new VVisualGraphTraceRuler; }
  const std::string& GetClassCode() const override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualGraphTraceRuler() override = default;
  // Whether a horizontal range of this unit belongs on the axis.
  virtual bool AcceptsRangeUnit(const VUnit* unit) const;
  // The property whose answer 1 says a trace of this kind is visible.
  virtual int32_t ShownCode() const { return kPropertyGraphTraceShown; }

 private:
  void NormalizeGraph();

  const VUnit* announced_unit_ = nullptr;
};

class VVisualPolarTraceRuler : public VVisualGraphTraceRuler {
 public:
  VVisualPolarTraceRuler() = default;
  VVisualPolarTraceRuler(int32_t vertical, int32_t stretch_x, int32_t stretch_y, int32_t ticks_down)
      : VVisualGraphTraceRuler(vertical, stretch_x, stretch_y, ticks_down) {}

  VVisual* CreateNew() const override { return new VVisualPolarTraceRuler; }
  const std::string& GetClassCode() const override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  void Save(VObjectStreamer& stream) override { SaveRecord(stream, false); }
  void ResolveAttachments() override;

 protected:
  ~VVisualPolarTraceRuler() override = default;
  bool AcceptsRangeUnit(const VUnit* unit) const override;
  int32_t ShownCode() const override { return kPropertyPolarTraceShown; }
};
