#pragma once
// The mean of a run of numbers of one quantity, as the temporal parameters are averaged over
// cycles and over contexts. The first value added fixes the unit; a later value whose unit
// measures another quantity cannot be added to the sum and is left out of the count as well, so
// the mean is that of the values it really holds.

#include <cstdint>

#include "datamodel/VDouble.h"

class VDoubleMean {
 public:
  // Adds a set value; false (nothing changes) for a value without status or of another quantity.
  bool Add(const VDouble& value);
  int32_t GetCount() const { return count_; }
  bool HasValue() const { return count_ > 0; }
  // The sum divided by the count, in the first value's unit; no value before anything was added.
  VDouble GetMean() const;

 private:
  VDouble sum_;
  int32_t count_ = 0;
};
