#pragma once
// The texts dialogs take from the framework's string table (what a refused value tells, the
// property sheet's buttons), as the program's table holds them, put into the program's resource
// module for the dialog tests (the platform's tests run without the program's tables).

#include "platform/dlg/DataExchange.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/res/ResourceModule.h"

namespace plat::dlg::test {

inline void install_framework_texts() {
  static constexpr res::StringEntry kTexts[] = {
      {kIdParseInt, "Please enter an integer."},
      {kIdParseReal, "Please enter a number."},
      {kIdParseIntRange, "Please enter an integer between %d and %d."},
      {kIdParseRealRange, "Please enter a number between %s and %s."},
      {kIdParseStringSize, "Please enter no more than %d characters."},
      {kIdParseUint, "Please enter a positive integer."},
      {kIdNoSuchControl, "The dialog has no control %d."},
      {kIdSheetOk, "OK"},
      {kIdSheetCancel, "Cancel"},
      {kIdSheetApply, "&Apply"},
  };
  res::program_module().add_strings(kTexts);
}

}  // namespace plat::dlg::test
