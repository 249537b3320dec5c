#pragma once
// The resource module of the data-management control. Its ids overlap the programs', so the
// control's entry points switch to it while they run:
//
//   plat::res::ScopedResourceModule scope(resources::control_module());

namespace plat::res {
class ResourceModule;
}

namespace resources {

// The control's module, filled with its tables on first use.
plat::res::ResourceModule& control_module();

}  // namespace resources
