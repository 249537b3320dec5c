/*
 * Parses XML from a file or stream into a shared document, or loads a schema into the parser's
 * grammar cache. The file overloads check and open the file, then pass the stream to the stream
 * overloads, which attach the error handler, parse, and turn errors and exceptions into result
 * codes. One parser serves all loads of a reader, so validation, schema location, grammar use and
 * handler have to be set before the load they are meant for. While parsing, external ids pass
 * through the resolver, which reports through the reader's handler.
 */
#include "foundation/VXMLDocumentReader.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include "foundation/VParseErrorHandler.h"
#include "foundation/VXMLDocumentRef.h"
#include "foundation/VXMLInputSource.h"
#include "foundation/VXMLString.h"
#include "platform/files/WholeFile.h"

namespace {

// Stands in for a missing handler: without one the parser throws at the first fatal error
// instead of counting it, and a load without a handler must give the same results as one with.
class SilentHandler : public xercesc::ErrorHandler {
 public:
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException&) override {}
  void fatalError(const xercesc::SAXParseException&) override {}
  void resetErrors() override {}
};

// True for a system id that names a URL of another scheme than "file" ("http://...").
// One-letter schemes are drive letters of stored paths.
bool is_remote(const std::string& id) {
  const size_t colon = id.find(':');
  // A colon at position 1 follows a drive letter, as in "C:\a.xsd", and one at position 0 leaves
  // no scheme.
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(id[0]))) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    // A character that no scheme can contain means a path: "dir/a:b" stops at the slash and counts
    // as local.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    // Lower case, so that "FILE:" is recognised as the local scheme too.
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme != "file";
}

// Resolves local files as the parser library would, and reads every other URL as empty.
class LocalOnlyResolver : public xercesc::XMLEntityResolver {
 public:
  explicit LocalOnlyResolver(VXMLDocumentReader& reader) : reader_(reader) {}

  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override {
    const std::string id = VXMLString(resource->getSystemId()).Narrow();
    if (!is_remote(id)) return nullptr;  // the library's own resolution
    reader_.ReportMessage("External resource not loaded: " + id + "\n");
    // One byte because C++ has no empty arrays; the length passed below is 0. The array is static
    // and the source is told not to adopt it, so deleting the source leaves it alone.
    static const XMLByte kNothing[] = {0};
    // The parser owns and deletes the input sources a resolver returns.
    return new xercesc::MemBufInputSource(kNothing, 0, resource->getSystemId(), false);
  }

 private:
  VXMLDocumentReader& reader_;
};

}  // namespace

// Objects the parser holds by raw pointer. The class declares guards_ ahead of parser_, so they
// are built first and destroyed last; keep that order.
struct VXMLDocumentReader::Guards {
  explicit Guards(VXMLDocumentReader& reader) : resolver(reader) {}
  SilentHandler silent;
  LocalOnlyResolver resolver;
  xercesc::SecurityManager security;  // limits entity expansion
};

namespace {

void apply_settings(xercesc::XercesDOMParser& parser, bool on) {
  parser.setDoNamespaces(on);
  parser.setDoSchema(on);
  parser.setValidationSchemaFullChecking(on);
  parser.setValidationConstraintFatal(on);
  // Val_Auto validates a document that names a grammar and does not demand one from the others.
  parser.setValidationScheme(on ? xercesc::XercesDOMParser::Val_Auto
                                : xercesc::XercesDOMParser::Val_Never);
}

bool opens_as_file(const std::string& file_name, std::ifstream& in) {
  // With an error_code the directory test does not throw on a path it cannot examine. It is needed
  // because some platforms let a file stream open a directory.
  std::error_code ec;
  if (std::filesystem::is_directory(file_name, ec)) return false;
  if (!plat::files::is_readable_plain_file(file_name)) return false;
  // Binary mode hands the parser the bytes unchanged, so it can work out the encoding itself.
  in.open(file_name, std::ios::in | std::ios::binary);
  return in.is_open();
}

}  // namespace

VXMLDocumentReader::VXMLDocumentReader()
    : guards_(std::make_unique<Guards>(*this)),
      parser_(std::make_unique<xercesc::XercesDOMParser>(
          nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr)) {
  apply_settings(*parser_, false);
  parser_->setXMLEntityResolver(&guards_->resolver);
  parser_->setSecurityManager(&guards_->security);
}

VXMLDocumentReader::~VXMLDocumentReader() = default;

void VXMLDocumentReader::SetValidation(int mode) {
  apply_settings(*parser_, mode == 1 || mode == 2);
}

void VXMLDocumentReader::SetSchemaLocation(const std::string& location) {
  parser_->setExternalNoNamespaceSchemaLocation(VXMLString(location).GetXMLCh());
}

void VXMLDocumentReader::UseCachedGrammar(bool use) { parser_->useCachedGrammarInParse(use); }

void VXMLDocumentReader::SetEntityExpansionLimit(size_t limit) {
  // The parser already points to this manager, so changing it in place is enough.
  guards_->security.setEntityExpansionLimit(limit);
}

void VXMLDocumentReader::ReportMessage(const std::string& text) {
  if (handler_ != nullptr) handler_->Print(text);
}

bool VXMLDocumentReader::ReportSummary() {
  if (handler_ == nullptr) return true;
  const uint32_t errors = handler_->GetErrorCount();
  const uint32_t warnings = handler_->GetWarningCount();
  std::ostringstream text;
  // One error and no warnings give "1 error, 0 warnings": only a count of exactly 1 drops the "s".
  text << "Finished reading XML document: " << errors << " error" << (errors == 1 ? "" : "s")
       << ", " << warnings << " warning" << (warnings == 1 ? "" : "s") << '\n';
  handler_->Print(text.str());
  return errors == 0;
}

// SetErrorHandler only stores the pointer; it reaches the parser here, at the start of a load. A
// handler set or removed between two loads therefore takes effect at the next one.
void VXMLDocumentReader::AttachHandler() {
  if (handler_ != nullptr) {
    parser_->setErrorHandler(handler_);
    handler_->resetErrors();
  } else {
    parser_->setErrorHandler(&guards_->silent);
  }
}

int VXMLDocumentReader::Load(const std::string& file_name, VXMLDocumentRef& out) {
  if (file_name.empty()) {
    ReportMessage("Invalid file name");
    return 1;
  }
  std::ifstream in;
  if (!opens_as_file(file_name, in)) {
    ReportMessage("Unable to find file " + file_name);
    return 2;
  }
  return Load(in, out);
}

int VXMLDocumentReader::Load(std::istream& stream, VXMLDocumentRef& out) {
  // Comes before the stream check, so the message below goes to a handler that has already been
  // reset.
  AttachHandler();
  if (!stream.good()) {
    ReportMessage("Error reading from input XML file\n");
    return 2;
  }
  XMLSize_t errors = 0;
  try {
    VXMLInputSource<char> source(stream);
    // Frees documents the parser still owns from earlier loads, such as one cut short by an
    // exception.
    parser_->resetDocumentPool();
    parser_->parse(source);
    errors = parser_->getErrorCount();
  } catch (const xercesc::XMLException& e) {
    if (handler_ != nullptr) handler_->ReportXMLException(e);
    return 6;
  } catch (const xercesc::DOMException& e) {
    if (handler_ != nullptr) handler_->ReportDOMException(e);
    return 6;
  } catch (...) {
    return 8;
  }
  // Takes ownership from the parser. Left in its pool, the document would be deleted by the next
  // resetDocumentPool while references still held it.
  xercesc::DOMDocument* document = parser_->adoptDocument();
  if (document == nullptr) {
    // A default VXMLDocumentRef would hold a new document with a "Root" element, so the missing
    // document needs None().
    out = VXMLDocumentRef::None();
    return 4;
  }
  out = VXMLDocumentRef(document);
  return errors != 0 ? 6 : 0;
}

int VXMLDocumentReader::LoadGrammar(const std::string& file_name) {
  if (file_name.empty()) return 1;
  std::ifstream in;
  if (!opens_as_file(file_name, in)) return 2;
  return LoadGrammar(in);
}

int VXMLDocumentReader::LoadGrammar(std::istream& stream) {
  if (!stream.good()) return 2;
  AttachHandler();
  xercesc::Grammar* grammar = nullptr;
  XMLSize_t errors = 0;
  try {
    VXMLInputSource<char> source(stream);
    parser_->resetDocumentPool();
    // Empties the cache first, so a second LoadGrammar replaces the first grammar and a failed one
    // still drops it. The true passed below caches the new grammar, which later loads use after
    // UseCachedGrammar(true).
    parser_->resetCachedGrammarPool();
    grammar = parser_->loadGrammar(source, xercesc::Grammar::SchemaGrammarType, true);
    errors = parser_->getErrorCount();
  } catch (const xercesc::XMLException& e) {
    if (handler_ != nullptr) handler_->ReportXMLException(e);
    return 6;
  } catch (const xercesc::DOMException& e) {
    if (handler_ != nullptr) handler_->ReportDOMException(e);
    return 6;
  } catch (...) {
    return 8;
  }
  if (grammar == nullptr) return 4;
  return errors != 0 ? 6 : 0;
}
