#pragma once
// The common controls as one library of the platform: the file name the system asks for their
// version by, and the version block they answer with. The block is registered with the library
// versions (platform/res/LibraryVersions.h) while the platform loads, so a program that checks
// the controls' version reads it as it reads any module's.

#include <string_view>

#include "platform/res/VersionInfo.h"

namespace plat::ctl {

inline constexpr std::string_view kCommonControlsFile = "Comctl32.dll";

// The block of this layer's controls: the level of the control set they offer (list and tree
// views with custom draw, toolbars, tool tips, track bars, header and tab controls).
res::VersionInfo common_controls_version_block();

}  // namespace plat::ctl
