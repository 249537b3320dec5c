/*
 * Keeps a running sum and divides it only when asked, so 2 and 4 give 6 / 2 = 3.
 */
#include "datamodel/VDoubleMean.h"

#include "units/VUnit.h"

bool VDoubleMean::Add(const VDouble& value) {
  if (!value.IsSet()) return false;
  if (count_ == 0) {
    sum_ = value;
  } else {
    // The sum would skip another quantity silently, so testing first keeps the count in step.
    if (!sum_.GetUnit()->IsQuantity(value.GetUnit()->GetQuantityName())) return false;
    sum_ += value;
  }
  ++count_;
  return true;
}

VDouble VDoubleMean::GetMean() const {
  if (count_ == 0) return VDouble();
  return sum_.DividedBy(count_);
}
