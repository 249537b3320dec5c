/*
 * Wraps changes to a DOM tree behind references that pair a raw node pointer with a share of its
 * document. Searches run in the vxml functions, which return bare nodes, and the results are
 * wrapped with the caller's share, so a found node keeps its document alive. Changes go straight
 * to the DOM, so other references to the same node see them at once. The methods that change or
 * copy nodes catch the DOM's exceptions and answer with false, an empty reference or no effect.
 */
#include "foundation/VXMLElementRef.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "foundation/VXMLDocumentRef.h"
#include "foundation/VXMLElementSearch.h"
#include "foundation/VXMLString.h"

using xercesc::DOMNode;

VXMLElementRef::VXMLElementRef(DOMNode* node, VXMLSharedDocument document)
    : VXMLElementConstRef(node, std::move(document)) {}

VXMLElementRef::~VXMLElementRef() = default;

namespace {

// Turns a search result into the bool-and-out convention: a null node gives false before out is
// touched.
bool fill(DOMNode* found, const VXMLSharedDocument& document, VXMLElementRef& out) {
  if (found == nullptr) return false;
  // The temporary takes its own share of the document before out is overwritten, so out may be the
  // very reference the document came from.
  out = VXMLElementRef(found, document);
  return true;
}

}  // namespace

bool VXMLElementRef::GetParent(VXMLElementRef& out) const {
  if (IsEmpty()) return false;
  DOMNode* parent = GetDOMNode()->getParentNode();
  // A node without a parent also overwrites out: it then has no node but still shares the
  // document. This differs from the child getters, which leave out alone on failure.
  out = VXMLElementRef(parent, document());
  return parent != nullptr;
}

bool VXMLElementRef::GetDocument(VXMLDocumentRef& out) const {
  // Only the share counts here, not the node, so a reference with a document but no node still
  // reaches its document.
  if (!document()) return false;
  out = VXMLDocumentRef(document());
  return true;
}

bool VXMLElementRef::GetFirstChild(VXMLElementRef& out) const {
  return fill(IsEmpty() ? nullptr : GetDOMNode()->getFirstChild(), document(), out);
}

bool VXMLElementRef::GetLastChild(VXMLElementRef& out) const {
  return fill(IsEmpty() ? nullptr : GetDOMNode()->getLastChild(), document(), out);
}

bool VXMLElementRef::FindChild(const std::string& name, VXMLElementRef& out, bool recursive) const {
  return fill(vxml::find_by_name(GetDOMNode(), name, recursive), document(), out);
}

bool VXMLElementRef::FindChildByAttribute(const std::string& name, const std::string& attribute,
                                          const std::string& value, VXMLElementRef& out,
                                          bool recursive) const {
  return fill(vxml::find_by_attribute(GetDOMNode(), name, attribute, value, recursive), document(),
              out);
}

bool VXMLElementRef::FindChildByText(const std::string& name, const std::string& text,
                                     VXMLElementRef& out, bool recursive) const {
  return fill(vxml::find_by_text(GetDOMNode(), name, text, recursive), document(), out);
}

size_t VXMLElementRef::GetChildren(std::vector<VXMLElementRef>& out) const {
  // The DOM names every text node "#text", so excluding that name drops the texts and keeps
  // elements, comments and processing instructions.
  return GetChildrenExcept("#text", out);
}

size_t VXMLElementRef::GetChildrenExcept(const std::string& name,
                                         std::vector<VXMLElementRef>& out) const {
  out.clear();
  const VXMLString excluded(name);
  // The matching nodes are gathered into a list before the first reference is made.
  for (DOMNode* child : vxml::children_where(GetDOMNode(), excluded.GetXMLCh(), false)) {
    out.emplace_back(child, document());
  }
  return out.size();
}

size_t VXMLElementRef::GetChildrenNamed(const std::string& name,
                                        std::vector<VXMLElementRef>& out) const {
  out.clear();
  const VXMLString wanted(name);
  for (DOMNode* child : vxml::children_where(GetDOMNode(), wanted.GetXMLCh(), true)) {
    out.emplace_back(child, document());
  }
  return out.size();
}

bool VXMLElementRef::AppendChild(const VXMLElementConstRef& child) {
  if (IsEmpty() || child.IsEmpty()) return false;
  // The parser library accepts a node as its own child, which makes a cycle that every later
  // walk of the tree would follow for ever.
  if (child.GetDOMNode() == GetDOMNode()) return false;
  try {
    // The DOM moves a node that already has a parent: it leaves its old place and is not copied.
    // Use Clone first to keep the original where it is.
    DOMNode* added = GetDOMNode()->appendChild(child.GetDOMNode());
    return added != nullptr && added->isEqualNode(child.GetDOMNode());
  } catch (const xercesc::DOMException&) {
    return false;
  }
}

bool VXMLElementRef::PrependChild(const VXMLElementConstRef& child) {
  if (IsEmpty() || child.IsEmpty()) return false;
  // The parser library accepts a node as its own child, which makes a cycle that every later
  // walk of the tree would follow for ever.
  if (child.GetDOMNode() == GetDOMNode()) return false;
  try {
    // Without children getFirstChild gives null, and insertBefore with a null reference node
    // appends, so an empty parent needs no case of its own.
    DOMNode* added = GetDOMNode()->insertBefore(child.GetDOMNode(), GetDOMNode()->getFirstChild());
    return added != nullptr && added->isEqualNode(child.GetDOMNode());
  } catch (const xercesc::DOMException&) {
    return false;
  }
}

bool VXMLElementRef::RemoveChild(const VXMLElementConstRef& child) {
  if (IsEmpty() || child.IsEmpty()) return false;
  try {
    // The DOM throws when the node is not a direct child, so a deeper descendant ends in the catch
    // and gives false.
    DOMNode* removed = GetDOMNode()->removeChild(child.GetDOMNode());
    return removed != nullptr && removed->isSameNode(child.GetDOMNode());
  } catch (const xercesc::DOMException&) {
    return false;
  }
}

bool VXMLElementRef::SetAttribute(const std::string& name, const std::string& value) {
  if (vxml::as_element(GetDOMNode()) == nullptr) return false;
  try {
    // The check above makes this cast valid; it is needed because as_element hands out a const
    // element. Both VXMLString temporaries live until the end of the statement, so their pointers
    // hold during the call.
    static_cast<xercesc::DOMElement*>(GetDOMNode())
        ->setAttribute(VXMLString(name).GetXMLCh(), VXMLString(value).GetXMLCh());
    return true;
  } catch (const xercesc::DOMException&) {
    return false;
  }
}

void VXMLElementRef::RemoveAttribute(const std::string& name) {
  if (vxml::as_element(GetDOMNode()) == nullptr) return;
  try {
    static_cast<xercesc::DOMElement*>(GetDOMNode())->removeAttribute(VXMLString(name).GetXMLCh());
  } catch (const xercesc::DOMException&) {
  }
}

void VXMLElementRef::SetText(const std::string& text) {
  if (IsEmpty()) return;
  const VXMLString value(text);
  try {
    // Only the first text child changes; other children and later texts stay. Setting "x" on
    // <a>one<b/>two</a> gives <a>x<b/>two</a>.
    if (DOMNode* existing = vxml::first_text_child(GetDOMNode())) {
      existing->setNodeValue(value.GetXMLCh());
      return;
    }
    // A text node must be made by the document that owns the parent, since the DOM refuses to
    // append a node of another document.
    xercesc::DOMDocument* owner = GetDOMNode()->getOwnerDocument();
    if (owner == nullptr) return;  // the document node itself has no owner
    GetDOMNode()->appendChild(owner->createTextNode(value.GetXMLCh()));
  } catch (const xercesc::DOMException&) {
    // A node that takes no text (a text node itself, a processing instruction) stays as it is.
  }
}

VXMLElementRef VXMLElementRef::Clone(bool deep) const {
  if (IsEmpty()) return {};
  try {
    // The copy has no parent, so it shows up in the tree only after AppendChild or PrependChild.
    return VXMLElementRef(GetDOMNode()->cloneNode(deep), document());
  } catch (const xercesc::DOMException&) {
    return {};
  }
}
