#pragma once
// Write access to one DOM document: creating elements and processing instructions, replacing the
// document element, the XML version.

#include <string>

#include "foundation/VXMLDocumentConstRef.h"
#include "foundation/VXMLElementRef.h"

class VXMLDocumentRef : public VXMLDocumentConstRef {
 public:
  // A new document whose document element is named "Root".
  VXMLDocumentRef() = default;
  explicit VXMLDocumentRef(xercesc::DOMDocument* document) : VXMLDocumentConstRef(document) {}
  explicit VXMLDocumentRef(VXMLSharedDocument document)
      : VXMLDocumentConstRef(std::move(document)) {}
  ~VXMLDocumentRef() override;
  VXMLDocumentRef(const VXMLDocumentRef&) = default;
  VXMLDocumentRef& operator=(const VXMLDocumentRef&) = default;

  // A reference that holds no document.
  static VXMLDocumentRef None() { return VXMLDocumentRef(VXMLSharedDocument()); }

  VXMLElementRef GetRootElement() const;
  // An element of this document, not inserted anywhere; empty when the DOM refuses the name.
  VXMLElementRef CreateElement(const std::string& name);
  // Replaces the document element by a new element of that name and returns it; empty (and
  // the old document element kept) when the DOM refuses the name.
  VXMLElementRef SetRootElement(const std::string& name);
  // Inserts a processing instruction before the first node that is not one; empty when there is
  // no such place or the insertion fails.
  VXMLElementRef AddProcessingInstruction(const std::string& target, const std::string& data);
  // A copy of a node of any document (with its subtree when `deep`) that belongs to this
  // document, not inserted anywhere; empty for an empty reference or a node the DOM cannot copy.
  VXMLElementRef ImportElement(const VXMLElementConstRef& element, bool deep);
  // 1 sets XML 1.1; any other value sets 1.0.
  void SetXmlVersion(int version);
};
