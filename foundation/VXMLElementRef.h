#pragma once
// Write access to one node of a DOM document: the searches hand out writable references, and
// children, attributes and texts can be changed. The subject-model writer builds every element
// tree with CreateElement (on the document) and AppendChild.

#include "foundation/VXMLElementConstRef.h"

class VXMLDocumentRef;

class VXMLElementRef : public VXMLElementConstRef {
 public:
  VXMLElementRef() = default;
  VXMLElementRef(xercesc::DOMNode* node, VXMLSharedDocument document);
  ~VXMLElementRef() override;
  VXMLElementRef(const VXMLElementRef&) = default;
  VXMLElementRef& operator=(const VXMLElementRef&) = default;

  using VXMLElementConstRef::FindChild;
  using VXMLElementConstRef::FindChildByAttribute;
  using VXMLElementConstRef::FindChildByText;
  using VXMLElementConstRef::GetChildren;
  using VXMLElementConstRef::GetChildrenExcept;
  using VXMLElementConstRef::GetDocument;
  using VXMLElementConstRef::GetFirstChild;
  using VXMLElementConstRef::GetLastChild;
  using VXMLElementConstRef::GetParent;

  // Writable twins of the read operations.
  bool GetParent(VXMLElementRef& out) const;
  bool GetDocument(VXMLDocumentRef& out) const;
  bool GetFirstChild(VXMLElementRef& out) const;
  bool GetLastChild(VXMLElementRef& out) const;
  bool FindChild(const std::string& name, VXMLElementRef& out, bool recursive = false) const;
  bool FindChildByAttribute(const std::string& name, const std::string& attribute,
                            const std::string& value, VXMLElementRef& out,
                            bool recursive = false) const;
  bool FindChildByText(const std::string& name, const std::string& text, VXMLElementRef& out,
                       bool recursive = false) const;
  size_t GetChildren(std::vector<VXMLElementRef>& out) const;
  size_t GetChildrenExcept(const std::string& name, std::vector<VXMLElementRef>& out) const;
  // The list is emptied, then gets every child named `name`, in order.
  size_t GetChildrenNamed(const std::string& name, std::vector<VXMLElementRef>& out) const;

  // Appends the child's node; false for an empty reference on either side or when the DOM
  // refuses (a node of another document, a child under a text node).
  bool AppendChild(const VXMLElementConstRef& child);
  // Inserts the child before the current first child (or as the only child).
  bool PrependChild(const VXMLElementConstRef& child);
  // False when either reference is empty or the node is not a child of this one. The removed
  // node stays valid as long as its document lives.
  bool RemoveChild(const VXMLElementConstRef& child);
  // Sets an attribute of an element; false for an empty reference, a node that is not an element
  // or a name the DOM refuses.
  bool SetAttribute(const std::string& name, const std::string& value);
  // Nothing for an empty reference; a DOM refusal is ignored.
  void RemoveAttribute(const std::string& name);
  // Sets the value of the first text child, or appends a new text child when there is none.
  void SetText(const std::string& text);
  // A copy of the node (with its subtree when `deep`) in the same document, not inserted
  // anywhere. Empty for an empty reference.
  VXMLElementRef Clone(bool deep) const;
};
