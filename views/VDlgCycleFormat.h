#pragma once
// "Format Cycle Number String" (dialog 236): the text before a key's cycle number and the text
// between it and the number of cycles, with an example of the first of three cycles
// ("Cycle 1 of 3" for "Cycle " and " of ").
//
// User-interface thread only.

#include <string>

class VDlgCycleFormat {
 public:
  VDlgCycleFormat() = default;
  virtual ~VDlgCycleFormat() = default;

  std::string front_string;
  std::string middle_string;

  // The example the dialog shows for the two strings.
  static std::string Example(const std::string& front, const std::string& middle);

  // 1 for OK, 2 for Cancel.
  virtual int DoModal();
};
