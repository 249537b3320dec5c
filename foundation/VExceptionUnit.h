#pragma once
// A unit error: 0 an unknown unit (the message names it).

#include <cstdint>

#include "foundation/VException.h"

class VExceptionUnit : public VException {
 public:
  enum Cause : int32_t { kUnknownUnit = 0 };

  VExceptionUnit(int32_t cause, std::string text) : VException(std::move(text)), cause_(cause) {}
  std::string GetMessage() const override;
  int32_t GetCause() const { return cause_; }

 private:
  int32_t cause_;
};
