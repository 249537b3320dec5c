#pragma once
// The automation objects a database may name as its datalink. A root file is data that anyone
// who can write the database folder can change, so the ProgID it names is not trusted on its
// own: only a class registered in the datalink category ("Implemented Categories" of its class
// key) is created. Any other class, however it is registered, is refused and the database works
// without a datalink.
//
// User-interface thread only.

#include <memory>
#include <string>

#include "platform/com/Guid.h"

class IDatalinkDispatch;

namespace tessark {

// {73439975-EAAD-47B0-88FE-FE8290252945}
inline constexpr plat::com::Guid kDatalinkCategory{
    0x73439975, 0xEAAD, 0x47B0, {0x88, 0xFE, 0xFE, 0x82, 0x90, 0x25, 0x29, 0x45}};

// Marks a registered class as a datalink (what a datalink's own registration does).
bool RegisterDatalinkClass(const plat::com::Guid& class_id);
bool UnregisterDatalinkClass(const plat::com::Guid& class_id);
// Whether the class is in the datalink category.
bool IsDatalinkClass(const plat::com::Guid& class_id);

// The object of a ProgID through the component runtime, only for a class in the datalink
// category; null otherwise. The control's module makes its datalinks with it.
std::unique_ptr<IDatalinkDispatch> CreateRegisteredDatalink(const std::string& prog_id);

}  // namespace tessark
