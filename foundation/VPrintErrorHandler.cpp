/*
 * Picks a word and a counter from the severity of each reported DOM error, then prints word and
 * message as one text.
 */
#include "foundation/VPrintErrorHandler.h"

#include <sstream>
#include <xercesc/dom/DOMError.hpp>

#include "foundation/VXMLString.h"

bool VPrintErrorHandler::handleError(const xercesc::DOMError& error) {
  // The starting value serves any severity the switch does not match.
  const char* word = "Fatal Error";
  switch (error.getSeverity()) {
    case xercesc::DOMError::DOM_SEVERITY_WARNING:
      word = "Warning";
      ++warnings_;
      break;
    case xercesc::DOMError::DOM_SEVERITY_ERROR:
      word = "Error";
      ++errors_;
      break;
    default:
      break;
  }
  std::ostringstream text;
  text << word << '\n' << "   Message: " << VXMLString(error.getMessage()).Narrow() << '\n';
  Print(text.str());
  return true;
}
