#pragma once
// A test seam: told of every id the code hands to the resource layer's lookups in the current
// module (load_string, find_menu, find_dialog, find_accelerators, load_bitmap, load_icon,
// load_cursor) that the module does not hold. Lookups through a module object itself
// (ResourceModule::find_string, ...) are questions whether an id exists and are not told.
//
// Set from one thread while no lookups run; the observer is called on the looking thread.

#include <cstdint>
#include <functional>
#include <string_view>

namespace plat::res {

class ResourceModule;

enum class LookupKind { kString, kMenu, kDialog, kAccelerators, kBitmap, kIcon, kCursor };

const char* lookup_kind_name(LookupKind kind);

using MissedLookupObserver =
    std::function<void(const ResourceModule& module, LookupKind kind, uint32_t id)>;

// Installs the observer (an empty one removes it); returns the previous one.
MissedLookupObserver set_missed_lookup_observer(MissedLookupObserver observer);

}  // namespace plat::res
