#pragma once
// A data error: 0 array out of bounds, 1 a data object that could not be created (the message
// names it), 2 a value already set.

#include <cstdint>

#include "foundation/VException.h"

class VExceptionData : public VException {
 public:
  enum Cause : int32_t { kOutOfBounds = 0, kCouldNotCreate = 1, kValueAlreadySet = 2 };

  VExceptionData(int32_t cause, std::string text) : VException(std::move(text)), cause_(cause) {}
  std::string GetMessage() const override;
  int32_t GetCause() const { return cause_; }

 private:
  int32_t cause_;
};
