#pragma once
// The base of the cursors drawn over a finished graph (line, time, focus-rectangle, bitmap and
// single-value cursors). Containers in the cursor pass (state 6) repaint only visuals of this
// kind. The kinds themselves add their drawing and their records; the base is not stored.
//
// User-interface thread only.

#include <string>

#include "drawing/VVisualArea.h"

class VVisualCursor : public VVisualArea {
 public:
  const std::string &GetClassCode() const override {
    static const std::string code = "CUR";
    return code;
  }

 protected:
  VVisualCursor() = default;
  ~VVisualCursor() override = default;
};
