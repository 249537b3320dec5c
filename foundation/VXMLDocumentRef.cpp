/*
 * Changes a DOM document through the shared pointer held by the base class. An element that is
 * created or imported belongs to the document but has no place in its tree until the caller
 * inserts it, whereas a new root element or processing instruction is inserted at once. A
 * DOMException from creating, inserting or importing is caught and becomes an empty reference.
 */
#include "foundation/VXMLDocumentRef.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include "foundation/VXMLString.h"

VXMLDocumentRef::~VXMLDocumentRef() = default;

VXMLElementRef VXMLDocumentRef::GetRootElement() const {
  if (!document_) return {};
  xercesc::DOMElement* root = document_->getDocumentElement();
  if (root == nullptr) return {};
  return VXMLElementRef(root, document_);
}

VXMLElementRef VXMLDocumentRef::CreateElement(const std::string& name) {
  if (!document_) return {};
  try {
    return VXMLElementRef(document_->createElement(VXMLString(name).GetXMLCh()), document_);
  } catch (const xercesc::DOMException&) {
    return {};  // a name the DOM refuses ("", "1st", "a b")
  }
}

VXMLElementRef VXMLDocumentRef::SetRootElement(const std::string& name) {
  if (!document_) return {};
  try {
    // Made first, so a refused name leaves the old document element in place.
    xercesc::DOMElement* element = document_->createElement(VXMLString(name).GetXMLCh());
    // A document may have only one document element, so the old one has to go before the new one
    // is appended. The new one lands last, after any comments or instructions that followed the
    // old one.
    if (xercesc::DOMElement* old = document_->getDocumentElement()) {
      // Not released: element references may still hold it; it lives as long as the document.
      document_->removeChild(old);
    }
    document_->appendChild(element);
    return VXMLElementRef(element, document_);
  } catch (const xercesc::DOMException&) {
    return {};
  }
}

VXMLElementRef VXMLDocumentRef::AddProcessingInstruction(const std::string& target,
                                                         const std::string& data) {
  if (!document_) return {};
  try {
    xercesc::DOMProcessingInstruction* pi = document_->createProcessingInstruction(
        VXMLString(target).GetXMLCh(), VXMLString(data).GetXMLCh());
    xercesc::DOMNode* inserted = nullptr;
    if (!document_->hasChildNodes()) {
      inserted = document_->appendChild(pi);
    } else {
      // Inserting before the first other node keeps the order of the calls: adding "a" and then
      // "b" to a document with only a root gives a, b, root.
      for (xercesc::DOMNode* child = document_->getFirstChild(); child != nullptr;
           child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE) {
          inserted = document_->insertBefore(pi, child);
          break;
        }
      }
    }
    // inserted is still null when the document holds nothing but processing instructions, since
    // the loop then finds no node to insert before.
    if (inserted == nullptr || !inserted->isEqualNode(pi)) return {};
    return VXMLElementRef(inserted, document_);
  } catch (const xercesc::DOMException&) {
    return {};
  }
}

VXMLElementRef VXMLDocumentRef::ImportElement(const VXMLElementConstRef& element, bool deep) {
  if (!document_ || element.IsEmpty()) return {};
  try {
    return VXMLElementRef(document_->importNode(element.GetDOMNode(), deep), document_);
  } catch (const xercesc::DOMException&) {
    return {};  // documents and document types cannot be copied into another document
  }
}

void VXMLDocumentRef::SetXmlVersion(int version) {
  if (!document_) return;
  // Not a full inverse of GetXmlVersion: its result 2, for no known version, sets "1.0" here.
  document_->setXmlVersion(VXMLString(version == 1 ? "1.1" : "1.0").GetXMLCh());
}
