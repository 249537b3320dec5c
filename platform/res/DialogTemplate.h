#pragma once
// Dialog templates: a dialog's frame (style, rectangle, caption, font) and its controls (class,
// text, id, style, rectangle). Rectangles are in dialog units, which scale with the dialog's font:
// a horizontal unit is a quarter of the font's average character width, a vertical one an eighth
// of its height (dialog_units_to_pixels).
//
// Resource modules take templates as plain C++ tables (DialogEntry with a span of
// DialogControlEntry) and keep them parsed as DialogTemplate.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace plat::res {

struct DialogControlEntry {
  const char* class_name = "";  // "Button", "Edit", "Static", "ListBox", "ComboBox", ...
  const char* text = "";
  int32_t id = -1;  // -1 for controls that are never addressed
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t ex_style = 0;
};

struct DialogEntry {
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  const char* caption = "";
  uint16_t font_size = 8;  // points
  const char* font_face = "MS Sans Serif";
  std::span<const DialogControlEntry> controls;
  uint32_t menu_id = 0;
};

struct DialogResource {
  uint32_t id = 0;
  DialogEntry dialog;
};

struct DialogFont {
  uint16_t point_size = 8;
  std::string face;
};

struct DialogControl {
  std::string class_name;
  std::string text;
  int32_t id = -1;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  Rect rect;  // dialog units
};

class DialogTemplate {
 public:
  static DialogTemplate from_entry(uint32_t id, const DialogEntry& entry);

  uint32_t id = 0;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  Rect rect;  // dialog units
  std::string caption;
  DialogFont font;
  uint32_t menu_id = 0;
  std::vector<DialogControl> controls;

  // The first control with that id, null when none.
  const DialogControl* find_control(int32_t control_id) const;
};

// A control for a template built in code: a visible child with the given style added, its
// rectangle in dialog units.
DialogControl child_control(const char* class_name, std::string text, int32_t id, uint32_t style,
                            Rect units);

// Dialog units to pixels for a font whose average character is base.cx wide and base.cy high,
// rounded to the nearest pixel.
Rect dialog_units_to_pixels(const Rect& units, Size base);

}  // namespace plat::res
