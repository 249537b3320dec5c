#pragma once
// The value buttons of the preference pages. Each kind shows one preference value and reads it
// back as text, so that a page can move values between its buttons and the preference items
// without knowing their kinds:
// - VColourButton: a colour as a decimal number, drawn as the whole button filled with it;
// - VCheckButton: "1" checked, anything else unchecked; reads back "1" or "0";
// - VColourRangeButton: "c1-c2-f", two decimal colours and a fraction, drawn as a split at the
//   fraction when it lies in [0, 1] and as a gradient from c1 to c2 otherwise;
// - VBrowseButton: its window text; it remembers which dialog control had the focus before it.
//
// The owner-drawn kinds draw themselves: the request their button sends its parent comes back
// to them. User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/fw/Wnd.h"

namespace plat::gfx {
class DeviceContext;
}

// Makes a button control window for the object, a child of the parent.
bool CreateButtonWindow(plat::fw::Wnd& button, std::string_view text, uint32_t style,
                        const plat::Rect& rect, plat::Handle parent, uint32_t id);

class VCustomButton : public plat::fw::Wnd {
 public:
  // Makes the button window as a child control of the parent.
  bool Create(std::string_view text, uint32_t style, const plat::Rect& rect, plat::Handle parent,
              uint32_t id);

  virtual void SetValueText(std::string_view text);
  virtual void GetValueText(std::string& text) const;
  // Draws the owner-drawn button for a parent that does not hand the request back to its
  // controls (a dialog).
  void Draw(plat::gfx::DeviceContext& dc, const plat::Rect& rect) { DrawItem(dc, rect); }

 protected:
  bool on_reflected_message(uint32_t message, plat::ui::WParam wparam, plat::ui::LParam lparam,
                            plat::ui::LResult& result) override;
  // Draws the owner-drawn button; the base draws nothing.
  virtual void DrawItem(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
    (void)dc, (void)rect;
  }
};

class VColourButton : public VCustomButton {
 protected:
  void DrawItem(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
};

class VCheckButton : public VCustomButton {
 public:
  void SetValueText(std::string_view text) override;
  void GetValueText(std::string& text) const override;
};

class VColourRangeButton : public VCustomButton {
 protected:
  void DrawItem(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
};

class VBrowseButton : public VCustomButton {
 public:
  // The dialog control id of the window that had the focus before the button took it; 0 when
  // none.
  uint32_t PreviousFocusId() const { return previous_focus_id_; }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  uint32_t previous_focus_id_ = 0;
};
