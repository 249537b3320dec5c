#pragma once
// The version blocks of the platform's libraries, found by the file names the system knows them
// by ("Comctl32.dll"), so that a program reads another library's version as it reads its own
// module's. Each library of this layer registers its own block while the platform loads; a
// replaced block takes the place of the earlier one.
//
// Filled while the platform loads, before other threads run; lookups may then come from any
// thread. A block is replaced only where no other thread reads it.

#include <string_view>

#include "platform/res/VersionInfo.h"

namespace plat::res {

// Registers (or replaces) the block of the library of that file name; names ignore ASCII case.
void set_library_version(std::string_view file_name, VersionInfo version);
// The block of the library of that file name, null when no library of that name registered one.
// The pointer stays valid until the block is replaced.
const VersionInfo* library_version(std::string_view file_name);

}  // namespace plat::res
