#pragma once
// What the 3-D visuals share: the notifications they hear from their data, their default colours
// and their captions' lookup. Internal to the scene library.

#include <cstdint>
#include <string>

#include "platform/res/ResourceModule.h"

// Notifications a 3-D visual hears from the data it shows.
constexpr int kCodeDestroyed = 0;
constexpr int kCodeReplaced = 44;
constexpr int kCodeDataChanged = 45;

// The colour of a model segment that has none of its own.
constexpr uint32_t kDefaultSegmentColour = 0x3FAB4;

namespace s3d {

inline std::string Text(uint32_t id) { return plat::res::load_string(id); }

}  // namespace s3d
