#pragma once
// A graph pane: the container of one graph's traces, axes, labels and cursors. A thumbnail page
// ("GridCache") arranges its graph panes in a grid; a pane may span from its own cell to the
// cell of another pane, and its frame (title, axes, labels) takes room around the cell.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VVisualCache.h"

class VVisualGraphCache : public VVisualCache {
 public:
  VVisualGraphCache() = default;
  explicit VVisualGraphCache(std::string name) : VVisualCache(std::move(name)) {}

  VVisual *CreateNew() const override { return new VVisualGraphCache; }
  const std::string &GetClassCode() const override {
    static const std::string code = "GRC";
    return code;
  }

  // Adds the width and height the pane's frame needs around its cell on a thumbnail page.
  virtual void MeasureFrame(plat::gfx::DeviceContext &, plat::Size &) {}
  // The graph pane (counted over the page's graph panes) whose cell this pane's cell reaches
  // to; -1 for none.
  int32_t GetSpanIndex() const { return span_index_; }
  void SetSpanIndex(int32_t index) { span_index_ = index; }

 protected:
  // A pane being dragged between panes stops the drag when it goes.
  ~VVisualGraphCache() override;

 private:
  int32_t span_index_ = -1;
};
