#pragma once
// The page view of a protocol step: a child window that shows the step's web page laid out as a
// page (a local HTML file, by path or "file:" address), not as its address. The window's text is
// the page's address; setting it loads the page. The mouse wheel scrolls it. A page that cannot
// be read leaves the view empty.
//
// User-interface thread only.

#include <string>

#include "platform/base/HandleTable.h"

namespace tessark {

inline constexpr const char* kStepPageClass = "TessarkStepPage";

// Registers the window class once.
void RegisterStepPageClass();

// The title of the page the view shows; empty while none is shown.
std::string StepPageTitle(plat::Handle view);

}  // namespace tessark
