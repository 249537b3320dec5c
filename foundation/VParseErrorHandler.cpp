/*
 * Each parser callback raises its counter, then Report formats the position and message and passes
 * them to Print as one text.
 */
#include "foundation/VParseErrorHandler.h"

#include <sstream>
#include <xercesc/sax/SAXParseException.hpp>

#include "foundation/VXMLString.h"

void VParseErrorHandler::warning(const xercesc::SAXParseException& e) {
  ++warnings_;
  Report("Warning", e);
}

void VParseErrorHandler::error(const xercesc::SAXParseException& e) {
  ++errors_;
  Report("Error", e);
}

// Shares the counter of ordinary errors: one error and one fatal error make GetErrorCount return
// 2.
void VParseErrorHandler::fatalError(const xercesc::SAXParseException& e) {
  ++errors_;
  Report("Fatal Error", e);
}

// Clears the counts only; text already printed is unaffected.
void VParseErrorHandler::resetErrors() {
  errors_ = 0;
  warnings_ = 0;
}

void VParseErrorHandler::Report(const char* kind, const xercesc::SAXParseException& e) {
  std::ostringstream text;
  text << kind << " at line " << static_cast<uint64_t>(e.getLineNumber()) << ", column "
       << static_cast<uint64_t>(e.getColumnNumber()) << '\n'
       << VXMLString(e.getMessage()).Narrow() << '\n';
  Print(text.str());
}
