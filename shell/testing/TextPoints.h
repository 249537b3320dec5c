#pragma once
// Where a person clicks in a text pane to land at a character: the first point of the rich-text
// control, scanning its client area row by row, that the control maps to that position.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Message.h"
#include "platform/ui/Window.h"
#include "views/CRichEditCtrl2.h"

namespace shell::testing {

inline plat::Point PointAtCharacter(CRichEditCtrl2& control, int32_t position) {
  const plat::Rect area = plat::ui::client_rect(control.handle());
  for (int32_t y = 1; y < area.bottom; y += 2) {
    for (int32_t x = 1; x < area.right; ++x) {
      plat::Point p{x, y};
      if (control.send(plat::richtext::em::kCharFromPos, 0,
                       reinterpret_cast<plat::ui::LParam>(&p)) == position)
        return p;
    }
  }
  ADD_FAILURE() << "no point of the text pane lands at " << position;
  return {};
}

}  // namespace shell::testing
