#pragma once
// Turns an XML file or stream into a document. A reader owns one parser and is made for one load:
// the model reader sets the validation mode and an error handler, loads, and shows the handler's
// text when the result is not 0.
//
// Results (also of LoadGrammar):
//   0  read without errors
//   1  empty file name ("Invalid file name")
//   2  the file does not open ("Unable to find file <name>") or the stream is not readable
//      ("Error reading from input XML file\n")
//   4  the parser produced no document (or grammar)
//   6  errors were counted (the document is handed out all the same), or an XML or DOM
//      exception (reported through the handler; the out reference is unchanged)
//   8  any other exception
// Texts go to the error handler's stream; without a handler the same results come silently.
// Nothing here throws or asks the user.
//
// A file never makes the reader reach the network: an external DTD, entity or schema named by a
// URL other than a local file is read as empty ("External resource not loaded: <id>\n"), and
// entity expansion is limited, so a crafted file cannot exhaust memory.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "foundation/VXMLForward.h"

class VParseErrorHandler;
class VXMLDocumentRef;

class VXMLDocumentReader {
 public:
  // Namespaces, schema processing and validation are off.
  VXMLDocumentReader();
  ~VXMLDocumentReader();
  VXMLDocumentReader(const VXMLDocumentReader&) = delete;
  VXMLDocumentReader& operator=(const VXMLDocumentReader&) = delete;

  // Modes 1 and 2 switch namespaces, schema processing, full schema checking, fatal validation
  // errors and automatic validation on; any other mode switches them off.
  void SetValidation(int mode);
  void SetSchemaLocation(const std::string& location);
  void UseCachedGrammar(bool use);
  // Entity references a load may expand before it stops with an error (50000 unless set).
  void SetEntityExpansionLimit(size_t limit);

  // The handler is not owned and must outlive the loads it serves.
  void SetErrorHandler(VParseErrorHandler* handler) { handler_ = handler; }
  VParseErrorHandler* GetErrorHandler() const { return handler_; }
  // Writes the text through the handler, when there is one.
  void ReportMessage(const std::string& text);
  // "Finished reading XML document: E error(s), W warning(s)"; true when no error was counted
  // (and always, silently, without a handler).
  bool ReportSummary();

  int Load(const std::string& file_name, VXMLDocumentRef& out);
  int Load(std::istream& stream, VXMLDocumentRef& out);
  int LoadGrammar(const std::string& file_name);
  int LoadGrammar(std::istream& stream);

 private:
  struct Guards;
  void AttachHandler();

  std::unique_ptr<Guards> guards_;  // outlives the parser that points to it
  std::unique_ptr<xercesc::XercesDOMParser> parser_;
  VParseErrorHandler* handler_ = nullptr;
};
