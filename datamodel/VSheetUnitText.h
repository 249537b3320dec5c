#pragma once
// The unit of values sent to a workbook, as its unit row writes it: the unit's symbol, as a
// template writes its own units ("s", "%", "m/s"), so that one unit has one spelling in a sheet;
// nothing for a plain number (the default unit "?" or a count "#").

#include <string>

#include "units/VUnit.h"

inline std::string SheetUnitText(const VUnit* unit) {
  if (unit == nullptr || unit->GetSymbol() == "?" || unit->GetSymbol() == "#") return {};
  return unit->GetSymbol();
}
