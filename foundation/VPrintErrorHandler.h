#pragma once
// The error handler of XML writing: counts the serialiser's warnings and errors and writes each
// one, with its severity word and message, to the handler's stream. Writing always goes on.

#include <cstdint>
#include <xercesc/dom/DOMErrorHandler.hpp>

#include "foundation/VErrorHandlerBase.h"

class VPrintErrorHandler : public xercesc::DOMErrorHandler, public VErrorHandlerBase {
 public:
  explicit VPrintErrorHandler(std::ostream& stream) : VErrorHandlerBase(stream) {}

  // "Warning" (severity 1, counted as a warning), "Error" (severity 2, counted as an error) or
  // "Fatal Error" (any other, not counted), a line end, "   Message: ", the message and a line
  // end. True: go on.
  bool handleError(const xercesc::DOMError& error) override;

  uint32_t GetErrorCount() const { return errors_; }
  uint32_t GetWarningCount() const { return warnings_; }

 private:
  uint32_t errors_ = 0;
  uint32_t warnings_ = 0;
};
