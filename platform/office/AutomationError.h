#pragma once
// A failure of the spreadsheet or word-processing layer: a cell that cannot be converted, a sheet
// that does not exist, a file that cannot be written. Callers catch it with the framework's other
// exceptions and show their own failure text.

#include <stdexcept>
#include <string>

namespace plat::office {

class AutomationError : public std::runtime_error {
 public:
  explicit AutomationError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace plat::office
