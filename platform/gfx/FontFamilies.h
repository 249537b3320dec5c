#pragma once
// The families of the fonts installed on the system, as a font chooser lists them.

#include <string>
#include <vector>

namespace plat::gfx {

// Each installed scalable font family once, sorted; empty when the font list cannot be read.
std::vector<std::string> installed_font_families();

}  // namespace plat::gfx
