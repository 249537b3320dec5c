#pragma once
// Where a person clicks in a text pane to land at a character: the first point of the rich-text
// control, scanning its client area row by row, that the control maps to that position. And the
// first place of a word in the pane selected, as a person selects it before making a link.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

// Selects the first place of the word in the control's text (its line feeds not counted, as the
// control counts positions); false when the text does not hold the word.
inline bool SelectWord(CRichEditCtrl2& control, const std::string& word) {
  const std::string all = plat::ui::window_text(control.handle());
  std::string flat;
  for (char ch : all)
    if (ch != '\n') flat += ch;
  const size_t at = flat.find(word);
  if (at == std::string::npos) return false;
  control.SetSel(static_cast<int32_t>(at), static_cast<int32_t>(at + word.size()));
  return true;
}

}  // namespace shell::testing
