#pragma once
// The resource module of the data-management control. Its ids overlap the programs', so the
// control's entry points switch to it while they run:
//
//   plat::res::ScopedResourceModule scope(resources::control_module());

#include <cstdint>

namespace plat::res {
class ResourceModule;
}

namespace resources {

namespace ids {
// The tree's keys for the shortcut menu's commands (copy, cut, paste, refresh).
inline constexpr uint32_t kControlKeys = 8;
}  // namespace ids

// The control's module, filled with its tables on first use.
plat::res::ResourceModule& control_module();

}  // namespace resources
