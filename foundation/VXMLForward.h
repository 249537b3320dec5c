#pragma once
// Forward declarations of the parser library's types that the XML references hand through, and
// the shared ownership of a DOM document. Including this keeps the parser's headers out of the
// files that only pass documents and elements along.

#include <memory>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMNode;
class DOMException;
class XMLException;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

// One DOM document shared by every document and element reference that reaches it; the last one
// to go releases the document with everything in it.
using VXMLSharedDocument = std::shared_ptr<xercesc::DOMDocument>;

// Takes sole ownership of a document the parser library made (created or adopted from a parser)
// and returns its first share. Null gives an empty share.
VXMLSharedDocument VXMLShareDocument(xercesc::DOMDocument* document);

// Documents alive now (for the leak check of the tests).
size_t VXMLLiveDocumentCount();
