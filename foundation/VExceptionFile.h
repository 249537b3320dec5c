#pragma once
// A file error wrapped where it is caught, so that every file failure reads the same: the cause's
// text, a line break and the file's name. The error is copied, so the exception stays whole
// wherever it is thrown on to.

#include "foundation/VException.h"
#include "foundation/VFileException.h"

class VExceptionFile : public VException {
 public:
  explicit VExceptionFile(VFileException error) : error_(std::move(error)) {}
  std::string GetMessage() const override;
  const VFileException& GetFileError() const { return error_; }

 private:
  VFileException error_;
};
