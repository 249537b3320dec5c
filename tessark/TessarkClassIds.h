#pragma once
// The identifiers of the control's classes, interfaces and type library. They are fixed for
// good: hosts create the control by its class id (the authoring program's data-management dialog
// carries it), and registrations made by older builds must stay valid.

#include "platform/com/Guid.h"

namespace tessark_ids {

// {B088774E-7FC6-4E51-AEC6-8828FED6A633}
inline constexpr plat::com::Guid kControlClass{
    0xB088774E, 0x7FC6, 0x4E51, {0xAE, 0xC6, 0x88, 0x28, 0xFE, 0xD6, 0xA6, 0x33}};
// {056EF5FF-A218-4AA1-AECB-0ED198DAD039}
inline constexpr plat::com::Guid kPropPageClass{
    0x056EF5FF, 0xA218, 0x4AA1, {0xAE, 0xCB, 0x0E, 0xD1, 0x98, 0xDA, 0xD0, 0x39}};
// {6B4103C9-8FFB-4F8E-9732-534905F07E11}
inline constexpr plat::com::Guid kTypeLibrary{
    0x6B4103C9, 0x8FFB, 0x4F8E, {0x97, 0x32, 0x53, 0x49, 0x05, 0xF0, 0x7E, 0x11}};
// {07D3BD61-E420-4EFD-830E-6D02F619FCB8}: _DTessark
inline constexpr plat::com::Guid kDispatchInterface{
    0x07D3BD61, 0xE420, 0x4EFD, {0x83, 0x0E, 0x6D, 0x02, 0xF6, 0x19, 0xFC, 0xB8}};
// {7B1C9A3E-0128-4B40-9B90-D88734E1C8ED}: _DTessarkEvents
inline constexpr plat::com::Guid kEventInterface{
    0x7B1C9A3E, 0x0128, 0x4B40, {0x9B, 0x90, 0xD8, 0x87, 0x34, 0xE1, 0xC8, 0xED}};

inline constexpr const char* kControlProgId = "TESSARK.TessarkCtrl.1";
inline constexpr const char* kPropPageProgId = "TESSARK.TessarkPropPage.1";
inline constexpr const char* kTypeLibraryName = "TESSARKLib";
inline constexpr const char* kTypeLibraryVersion = "1.0";
inline constexpr const char* kTypeLibraryHelp = "Tessark ActiveX Control module";
// Recompose on resize, can't link inside, inside-out, activate when visible, set client site
// first.
inline constexpr uint32_t kControlMiscStatus = 0x20191;
inline constexpr int32_t kToolboxBitmap = 2;

}  // namespace tessark_ids
