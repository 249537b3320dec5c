#pragma once
// The framework's quiet failure: thrown after the failure has been described (in an error text
// the caller shows, or in a message box already shown), so that handlers end the operation
// without a message of their own.

#include <exception>

namespace plat::fw {

class UserException : public std::exception {
 public:
  const char* what() const noexcept override { return "operation ended"; }
};

}  // namespace plat::fw
