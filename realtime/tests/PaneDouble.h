#pragma once
// A parent visual standing for a graph pane, for the live-data tests that create visuals.

#include "drawing/tests/VisualGroupDouble.h"

namespace rttest {

class PaneDouble : public VisualGroupDouble {
 public:
  static PaneDouble* Make() { return new PaneDouble; }

 protected:
  ~PaneDouble() override = default;
};

}  // namespace rttest
