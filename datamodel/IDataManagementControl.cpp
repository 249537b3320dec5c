/*
 * Keeps one pointer to the control in force, which Install replaces and Get hands out as it is,
 * null included. The scoped class saves that pointer before installing its own control, so nested
 * scopes must end in reverse order.
 */
#include "datamodel/IDataManagementControl.h"

namespace {
IDataManagementControl* g_control = nullptr;
}  // namespace

IDataManagementControl* IDataManagementControl::Get() { return g_control; }

void IDataManagementControl::Install(IDataManagementControl* control) { g_control = control; }

ScopedDataManagementControl::ScopedDataManagementControl(IDataManagementControl& control)
    : previous_(IDataManagementControl::Get()) {
  IDataManagementControl::Install(&control);
}

ScopedDataManagementControl::~ScopedDataManagementControl() {
  IDataManagementControl::Install(previous_);
}

// The second text and the mode play no part in this default. A field holding an empty string still
// comes back as kText, whereas nullopt becomes kEmpty.
DiscreteDataValue IDataManagementControl::GetDiscreteData(const std::string& node_file,
                                                          const std::string*,
                                                          const std::string& section,
                                                          const std::string&,
                                                          const std::string& field) {
  if (node_file.empty()) return DiscreteDataValue::Empty();
  std::optional<std::string> text = GetDiscreteDataFromPath(node_file, section, field);
  return text ? DiscreteDataValue::Text(std::move(*text)) : DiscreteDataValue::Empty();
}
