/*
 * Navigates and searches a DOM tree and reads names, attributes and text from its nodes. The vxml
 * functions work on raw node pointers; the class methods call them with node_ and wrap what they
 * find together with document_, so each reference handed out keeps the document alive. The
 * searches by name, attribute and text share one tree walk and differ only in the test they pass
 * to it. Names are compared as whole node names, prefix included.
 */
#include "foundation/VXMLElementConstRef.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include "foundation/VXMLDocumentConstRef.h"
#include "foundation/VXMLElementSearch.h"
#include "foundation/VXMLString.h"

using xercesc::DOMNode;

namespace vxml {

bool has_name(const DOMNode* node, const XMLCh* name) {
  return xercesc::XMLString::equals(node->getNodeName(), name);
}

// The type check is what makes the static_cast valid, so go through this function before using
// element-only calls such as getAttribute. Null and other node types give null.
const xercesc::DOMElement* as_element(const DOMNode* node) {
  if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
  return static_cast<const xercesc::DOMElement*>(node);
}

// Walks depth first in document order and returns the first match; the parent itself is not
// tested. A child's whole subtree is searched before its next sibling, so a deep match in the
// first child wins over a direct second child of that name. The child count is taken once, so the
// test must not add or remove nodes.
DOMNode* find_child(DOMNode* parent, const XMLCh* name, bool recursive,
                    const std::function<bool(DOMNode*)>& matches) {
  if (parent == nullptr || !parent->hasChildNodes()) return nullptr;
  xercesc::DOMNodeList* children = parent->getChildNodes();
  const XMLSize_t count = children->getLength();
  for (XMLSize_t i = 0; i < count; ++i) {
    DOMNode* child = children->item(i);
    if (has_name(child, name) && matches(child)) return child;
    if (recursive) {
      if (DOMNode* found = find_child(child, name, recursive, matches)) return found;
    }
  }
  return nullptr;
}

// Text nodes carry the fixed DOM name "#text". CDATA sections have another name and are not found
// here.
DOMNode* first_text_child(DOMNode* parent) {
  static const XMLCh kText[] = {u'#', u't', u'e', u'x', u't', 0};
  return find_child(parent, kText, false, [](DOMNode*) { return true; });
}

// Reads the first direct text node only: an element with "one", a child element and then "two"
// gives "one". Without a text node the result is false and out is unchanged, so an element with no
// content is not read as empty text.
bool text_of(DOMNode* node, std::string& out) {
  DOMNode* text = first_text_child(node);
  if (text == nullptr) return false;
  const XMLCh* value = text->getNodeValue();
  if (value == nullptr) {
    out.clear();
    return false;
  }
  out = VXMLString(value).Narrow();
  return true;
}

bool attribute_equals(DOMNode* node, const XMLCh* attribute, const XMLCh* value) {
  // The DOM reads an absent attribute as the empty text; a node that is not an element has none.
  const xercesc::DOMElement* element = as_element(node);
  const XMLCh* actual = element ? element->getAttribute(attribute) : nullptr;
  // Because of the empty default, searching for the value "" also matches nodes that lack the
  // attribute.
  return xercesc::XMLString::equals(actual ? actual : u"", value);
}

// Direct children in document order: those with the name when named is true, all the others when
// it is false.
std::vector<DOMNode*> children_where(DOMNode* parent, const XMLCh* name, bool named) {
  std::vector<DOMNode*> out;
  if (parent == nullptr) return out;
  xercesc::DOMNodeList* children = parent->getChildNodes();
  const XMLSize_t count = children->getLength();
  for (XMLSize_t i = 0; i < count; ++i) {
    DOMNode* child = children->item(i);
    if (has_name(child, name) == named) out.push_back(child);
  }
  return out;
}

DOMNode* find_by_name(DOMNode* parent, const std::string& name, bool recursive) {
  const VXMLString wanted(name);
  return find_child(parent, wanted.GetXMLCh(), recursive, [](DOMNode*) { return true; });
}

DOMNode* find_by_attribute(DOMNode* parent, const std::string& name, const std::string& attribute,
                           const std::string& value, bool recursive) {
  // Converted once before the walk, and kept as locals because the test uses them for each
  // candidate.
  const VXMLString wanted(name), attr(attribute), val(value);
  return find_child(parent, wanted.GetXMLCh(), recursive, [&](DOMNode* child) {
    return attribute_equals(child, attr.GetXMLCh(), val.GetXMLCh());
  });
}

// The text has to match exactly, white space included. A node without a text child does not match
// even an empty text, since text_of returns false for it.
DOMNode* find_by_text(DOMNode* parent, const std::string& name, const std::string& text,
                      bool recursive) {
  const VXMLString wanted(name);
  return find_child(parent, wanted.GetXMLCh(), recursive, [&](DOMNode* child) {
    std::string actual;
    return text_of(child, actual) && actual == text;
  });
}

}  // namespace vxml

// A null node drops the document as well, so an empty reference keeps no document alive and
// GetDocument returns false on it.
VXMLElementConstRef::VXMLElementConstRef(DOMNode* node, VXMLSharedDocument document)
    : node_(node), document_(node ? std::move(document) : VXMLSharedDocument()) {}

VXMLElementConstRef::~VXMLElementConstRef() = default;

std::string VXMLElementConstRef::GetName() const {
  if (node_ == nullptr) return {};
  return VXMLString(node_->getNodeName()).Narrow();
}

// Tests identity, not content; two empty references count as the same.
bool VXMLElementConstRef::IsSameNode(const VXMLElementConstRef& other) const {
  if (node_ == other.node_) return true;
  if (node_ == nullptr || other.node_ == nullptr) return false;
  return node_->isSameNode(other.node_);
}

// Compares content, so two separate nodes can be equal. An empty reference equals only another
// empty one.
bool VXMLElementConstRef::IsEqualNode(const VXMLElementConstRef& other) const {
  if (node_ == nullptr || other.node_ == nullptr) return node_ == other.node_;
  return node_->isEqualNode(other.node_);
}

bool VXMLElementConstRef::GetParent(VXMLElementConstRef& out) const {
  if (node_ == nullptr) return false;
  DOMNode* parent = node_->getParentNode();
  // Assigned even without a parent, so out becomes empty above the topmost node. The result comes
  // from the local pointer, so out may be this same reference when walking upwards.
  out = VXMLElementConstRef(parent, document_);
  return parent != nullptr;
}

bool VXMLElementConstRef::GetDocument(VXMLDocumentConstRef& out) const {
  if (!document_) return false;
  out = VXMLDocumentConstRef(document_);
  return true;
}

// The child can be any kind of node, often the white space text between two elements. Without a
// child, out is unchanged.
bool VXMLElementConstRef::GetFirstChild(VXMLElementConstRef& out) const {
  DOMNode* child = node_ ? node_->getFirstChild() : nullptr;
  if (child == nullptr) return false;
  out = VXMLElementConstRef(child, document_);
  return true;
}

bool VXMLElementConstRef::GetLastChild(VXMLElementConstRef& out) const {
  DOMNode* child = node_ ? node_->getLastChild() : nullptr;
  if (child == nullptr) return false;
  out = VXMLElementConstRef(child, document_);
  return true;
}

// When nothing matches, this and the two searches below return false and leave out as it was.
bool VXMLElementConstRef::FindChild(const std::string& name, VXMLElementConstRef& out,
                                    bool recursive) const {
  DOMNode* found = vxml::find_by_name(node_, name, recursive);
  if (found == nullptr) return false;
  out = VXMLElementConstRef(found, document_);
  return true;
}

bool VXMLElementConstRef::FindChildByAttribute(const std::string& name,
                                               const std::string& attribute,
                                               const std::string& value, VXMLElementConstRef& out,
                                               bool recursive) const {
  DOMNode* found = vxml::find_by_attribute(node_, name, attribute, value, recursive);
  if (found == nullptr) return false;
  out = VXMLElementConstRef(found, document_);
  return true;
}

bool VXMLElementConstRef::FindChildByText(const std::string& name, const std::string& text,
                                          VXMLElementConstRef& out, bool recursive) const {
  DOMNode* found = vxml::find_by_text(node_, name, text, recursive);
  if (found == nullptr) return false;
  out = VXMLElementConstRef(found, document_);
  return true;
}

// Leaves out text nodes only: comments, processing instructions and CDATA sections are still
// listed.
size_t VXMLElementConstRef::GetChildren(std::vector<VXMLElementConstRef>& out) const {
  return GetChildrenExcept("#text", out);
}

size_t VXMLElementConstRef::GetChildrenExcept(const std::string& name,
                                              std::vector<VXMLElementConstRef>& out) const {
  out.clear();
  const VXMLString excluded(name);
  for (DOMNode* child : vxml::children_where(node_, excluded.GetXMLCh(), false)) {
    out.emplace_back(child, document_);
  }
  return out.size();
}

bool VXMLElementConstRef::HasAttribute(const std::string& name) const {
  const xercesc::DOMElement* element = vxml::as_element(node_);
  return element != nullptr && element->hasAttribute(VXMLString(name).GetXMLCh());
}

int VXMLElementConstRef::GetAttribute(const std::string& name, std::string& out) const {
  const xercesc::DOMElement* element = vxml::as_element(node_);
  const VXMLString attribute(name);
  // The DOM returns empty text for an absent attribute, so hasAttribute has to be asked first. An
  // attribute present but empty then gives 0 with "", and a missing one gives 2 with out
  // unchanged.
  if (element == nullptr || !element->hasAttribute(attribute.GetXMLCh())) return 2;
  const XMLCh* value = element->getAttribute(attribute.GetXMLCh());
  if (value == nullptr) {
    out.clear();
    return 1;
  }
  out = VXMLString(value).Narrow();
  return 0;
}

bool VXMLElementConstRef::GetText(std::string& out) const { return vxml::text_of(node_, out); }
