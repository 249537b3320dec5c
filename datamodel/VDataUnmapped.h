#pragma once
// The in-memory branch of the data objects: single values, multiple values and the time series
// derive from it. It adds nothing to the record.

#include "datamodel/VData.h"

class VDataUnmapped : public VData {
 protected:
  VDataUnmapped() = default;
  VDataUnmapped(const VDataUnmapped&) = default;
  ~VDataUnmapped() override = default;
};
