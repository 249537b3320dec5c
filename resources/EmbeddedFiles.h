#pragma once
// Files compiled into the programs' resource module (bitmaps, icons, cursors), generated from the
// list in resources/CMakeLists.txt.

#include <span>

#include "platform/res/EmbeddedFile.h"

namespace resources {

std::span<const plat::res::EmbeddedFile> program_files();

}  // namespace resources
