#pragma once
// The base of every XML error handler: report texts go to one output stream the handler was
// given (a string stream whose text the model reader shows to the user, for example).

#include <iosfwd>
#include <string>

#include "foundation/VXMLForward.h"

class VErrorHandlerBase {
 public:
  explicit VErrorHandlerBase(std::ostream& stream) : stream_(&stream) {}
  virtual ~VErrorHandlerBase() = default;
  VErrorHandlerBase(const VErrorHandlerBase&) = delete;
  VErrorHandlerBase& operator=(const VErrorHandlerBase&) = delete;

  // Writes the whole text to the stream and returns the stream.
  virtual std::ostream& Print(const std::string& text);

  // "An XML exception (code C) at file "F", line L" and the message on a line of its own.
  void ReportXMLException(const xercesc::XMLException& e);
  // "A DOM exception (code C) occured during parsing:" and, when the parser library has a text
  // for the code, the message on a line of its own.
  void ReportDOMException(const xercesc::DOMException& e);

 protected:
  std::ostream& stream() { return *stream_; }

 private:
  std::ostream* stream_;
};
