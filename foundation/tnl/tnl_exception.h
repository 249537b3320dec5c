#pragma once
// The one error of the numerics library: a size mismatch, an out-of-range index, a malformed
// calibration matrix or the use of a failed decomposition. Thrown by value, no data.

#include <exception>

class tnl_exception : public std::exception {
 public:
  const char* what() const noexcept override { return "tnl_exception"; }
};
