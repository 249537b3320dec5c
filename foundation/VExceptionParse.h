#pragma once
// An error in a mapping file: 0 a node named in the file is not in the data tree. Always
// reported, whatever the preferences say.

#include <cstdint>

#include "foundation/VException.h"

class VExceptionParse : public VException {
 public:
  enum Cause : int32_t { kNodeNotFound = 0 };

  VExceptionParse(int32_t cause, std::string text) : VException(std::move(text)), cause_(cause) {}
  void Report() const override;
  std::string GetMessage() const override;
  int32_t GetCause() const { return cause_; }

 private:
  int32_t cause_;
};
