#pragma once
// Writes a DOM document as XML text with the parser library's load-and-save serialiser: UTF-8
// with the XML declaration, CR LF line ends, pretty printed unless switched off. Serialiser
// warnings and errors go to the error handler, when one is given.
//
// A file is replaced whole or not at all: the text is made in memory first, written to a
// temporary file beside the target and renamed over it, so that a failed write (no room, a
// folder that refuses new files) leaves the old file as it was.
//
// Results: 0 written; 2 an empty path, an unusable stream or a file that cannot be written;
// 7 a parser-library or DOM exception (reported to the handler); 8 any other failure.
//
// One thread at a time uses a document.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

class VPrintErrorHandler;
class VXMLDocumentConstRef;

class VXMLSerializer {
 public:
  static constexpr int kWritten = 0;
  static constexpr int kCannotWrite = 2;
  static constexpr int kLibraryError = 7;
  static constexpr int kOtherError = 8;

  explicit VXMLSerializer(bool pretty_print = true) : pretty_print_(pretty_print) {}

  // The handler is not owned and must outlive the writes it serves.
  void SetErrorHandler(VPrintErrorHandler* handler) { handler_ = handler; }
  VPrintErrorHandler* GetErrorHandler() const { return handler_; }

  int WriteFile(const VXMLDocumentConstRef& document, const std::string& path);
  int WriteStream(const VXMLDocumentConstRef& document, std::ostream& stream);

  // Test seam: while set, a file write fails as on a full disk once this many bytes are
  // written.
  static void SetWriteLimitForTests(std::optional<size_t> bytes);

 private:
  VPrintErrorHandler* handler_ = nullptr;
  bool pretty_print_ = true;
};
