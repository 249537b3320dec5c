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
