#pragma once
// A dialog's colour button: a push button whose window text is its colour as a decimal number
// (0x00BBGGRR) and whose face shows that colour. A click opens the colour chooser on the
// button's colour; OK there writes the chosen colour back, Cancel keeps the button's.
//
// User-interface thread only.

#include <cstdint>

#include "platform/base/HandleTable.h"

namespace plat::ctl {
struct DrawItemRequest;
}

namespace colour_button {

// Makes the button show the colour: its text is set and it is drawn by its dialog.
void Show(plat::Handle button, uint32_t colour);
// The button's colour; the fallback when its text holds no colour.
uint32_t Read(plat::Handle button, uint32_t fallback);
// Runs the colour chooser for the button; true when a colour was chosen.
bool Choose(plat::Handle button);
// Draws the button that the draw request names: its colour inside a button's frame.
void Draw(const plat::ctl::DrawItemRequest& request);

}  // namespace colour_button
