#pragma once
// The data-management dialog of the authoring program: its template (201, "Tessark Data
// Manager", the control named by its class id as control 1170) and the texts of its buttons.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::DialogResource> data_manager_dialogs();
std::span<const plat::res::StringEntry> data_manager_strings();

}  // namespace resources

namespace resources::ids {

inline constexpr uint32_t kDialogDataManager = 201;
inline constexpr uint32_t kDataManagerNewPrefix = 52091;
// Opening the report of a data-management node.
inline constexpr uint32_t kReportStereotype = 52043;
inline constexpr uint32_t kAskBaseOnTemplate = 52074;
inline constexpr uint32_t kTemplateNotFound = 52558;
inline constexpr uint32_t kTemplateFilter = 51709;

}  // namespace resources::ids
