#pragma once
// Read access to one DOM document under shared ownership: copies share the document, and the
// last document or element reference to go releases it. A reference may hold no document.
// Needs the XML platform started (VXMLPlatform) for as long as any document lives.

#include "foundation/VXMLElementConstRef.h"
#include "foundation/VXMLForward.h"

class VXMLDocumentConstRef {
 public:
  // A new document whose document element is named "Root".
  VXMLDocumentConstRef();
  // Takes ownership of a document (null gives a reference without document).
  explicit VXMLDocumentConstRef(xercesc::DOMDocument* document);
  explicit VXMLDocumentConstRef(VXMLSharedDocument document);
  virtual ~VXMLDocumentConstRef();
  VXMLDocumentConstRef(const VXMLDocumentConstRef&) = default;
  VXMLDocumentConstRef& operator=(const VXMLDocumentConstRef&) = default;

  bool HasDocument() const { return document_ != nullptr; }
  bool IsSameDocument(const VXMLDocumentConstRef& other) const {
    return document_ == other.document_;
  }

  // The document element; empty when there is none.
  VXMLElementConstRef GetRootElement() const;
  // 0 for XML 1.0, 1 for 1.1, 2 otherwise: a new document has no version until one is set, a
  // parsed one has the version its declaration names, none without a declaration.
  int GetXmlVersion() const;
  // The raw document (for the serialiser); this reference keeps ownership.
  void GetDOMDocument(xercesc::DOMDocument*& out) const;

 protected:
  VXMLSharedDocument document_;
};
