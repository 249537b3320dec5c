#pragma once
// The error handler of XML parsing: counts the parser's errors and warnings and writes each one,
// with its line and column, to the handler's stream.

#include <cstdint>
#include <xercesc/sax/ErrorHandler.hpp>

#include "foundation/VErrorHandlerBase.h"

class VParseErrorHandler : public xercesc::ErrorHandler, public VErrorHandlerBase {
 public:
  explicit VParseErrorHandler(std::ostream& stream) : VErrorHandlerBase(stream) {}

  void warning(const xercesc::SAXParseException& e) override;
  void error(const xercesc::SAXParseException& e) override;
  void fatalError(const xercesc::SAXParseException& e) override;
  void resetErrors() override;

  uint32_t GetErrorCount() const { return errors_; }
  uint32_t GetWarningCount() const { return warnings_; }

 private:
  void Report(const char* kind, const xercesc::SAXParseException& e);

  uint32_t errors_ = 0;
  uint32_t warnings_ = 0;
};
