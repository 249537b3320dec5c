/*
 * Turns the XML library's exceptions into readable reports. Each report is composed in full first
 * and passed to the virtual Print in one call, so an override receives it whole.
 */
#include "foundation/VErrorHandlerBase.h"

#include <ostream>
#include <sstream>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/util/XMLException.hpp>

#include "foundation/VXMLString.h"

std::ostream& VErrorHandlerBase::Print(const std::string& text) { return *stream_ << text; }

void VErrorHandlerBase::ReportXMLException(const xercesc::XMLException& e) {
  std::ostringstream text;
  // A missing file name is printed as an empty one, since streaming a null pointer is undefined.
  const char* file = e.getSrcFile();
  text << "An XML exception (code " << static_cast<int>(e.getCode()) << ") at file \""
       << (file ? file : "") << "\", line " << static_cast<uint64_t>(e.getSrcLine()) << '\n'
       << "   Message: " << VXMLString(e.getMessage()).Narrow() << '\n';
  Print(text.str());
}

void VErrorHandlerBase::ReportDOMException(const xercesc::DOMException& e) {
  std::ostringstream text;
  text << "A DOM exception (code " << static_cast<unsigned>(static_cast<uint16_t>(e.code))
       << ") occured during parsing:";
  constexpr XMLSize_t kMessageSize = 2047;
  // One unit more than the length passed to the library leaves room for the terminator.
  XMLCh message[kMessageSize + 1] = {};
  if (xercesc::DOMImplementation::loadDOMExceptionMsg(e.code, message, kMessageSize)) {
    text << '\n' << "   Message: " << VXMLString(message).Narrow() << '\n';
  }
  Print(text.str());
}
