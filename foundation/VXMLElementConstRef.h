#pragma once
// Read access to one node of a DOM document (usually an element; searches and child lists also
// hand out text nodes, comments and processing instructions). Every reference shares its
// document, so elements stay usable after the document reference they came from is gone.
//
// Texts cross this interface as narrow text (UTF-8). Names compare exactly, with case. Nothing
// here throws: failure is a false result, a result code, an empty list or an empty reference.
// One thread at a time uses a document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/VXMLForward.h"

class C3Matrix;
class C3Vector;
class VXMLDocumentConstRef;

class VXMLElementConstRef {
 public:
  VXMLElementConstRef() = default;
  VXMLElementConstRef(xercesc::DOMNode* node, VXMLSharedDocument document);
  virtual ~VXMLElementConstRef();
  VXMLElementConstRef(const VXMLElementConstRef&) = default;
  VXMLElementConstRef& operator=(const VXMLElementConstRef&) = default;

  bool IsEmpty() const { return node_ == nullptr; }
  // The node's name ("#text" for a text node); empty for an empty reference.
  std::string GetName() const;
  xercesc::DOMNode* GetDOMNode() const { return node_; }

  // True for the same node, two empty references included.
  bool IsSameNode(const VXMLElementConstRef& other) const;
  // The DOM's equality: same kind, name, attributes, value and children.
  bool IsEqualNode(const VXMLElementConstRef& other) const;

  // The parent node (the document node above the document element). False for an empty
  // reference (out unchanged) or a node without parent.
  bool GetParent(VXMLElementConstRef& out) const;
  bool GetDocument(VXMLDocumentConstRef& out) const;
  // First or last child of any kind, text nodes included.
  bool GetFirstChild(VXMLElementConstRef& out) const;
  bool GetLastChild(VXMLElementConstRef& out) const;

  // Depth-first search of the children for a node named `name`: a matching child is taken
  // without looking below it; with `recursive`, the whole subtree of a non-matching child is
  // searched before its next sibling. The out reference is unchanged when nothing is found.
  bool FindChild(const std::string& name, VXMLElementConstRef& out, bool recursive = false) const;
  // The same walk; a match also has attribute `attribute` equal to `value` (an absent attribute
  // reads as the empty text).
  bool FindChildByAttribute(const std::string& name, const std::string& attribute,
                            const std::string& value, VXMLElementConstRef& out,
                            bool recursive = false) const;
  // The same walk; a match also has GetText equal to `text`.
  bool FindChildByText(const std::string& name, const std::string& text, VXMLElementConstRef& out,
                       bool recursive = false) const;

  // Every child that is not a text node; returns the count.
  size_t GetChildren(std::vector<VXMLElementConstRef>& out) const;
  // The list is emptied, then gets every child whose name differs from `name`, in order.
  size_t GetChildrenExcept(const std::string& name, std::vector<VXMLElementConstRef>& out) const;

  // The element's tag name; empty for an empty reference or a node that is no element.
  std::string GetTagName() const;
  // The list is emptied, then gets every direct child element named `name`, in document order;
  // returns the count.
  size_t CollectChildren(const std::string& name, std::vector<VXMLElementConstRef>& out) const;

  // Typed attribute readers: 0 read (out set), 1 bad data or no value (out unchanged), 2 missing.
  // Numbers are read as stream extraction reads them; with a separator other than the blank only
  // that separator (and no other character) stands between numbers. After the last number only
  // blanks, tabs and line breaks may follow, whatever the separator.
  int GetDoubleAttribute(const std::string& name, double& out) const;
  int GetIntegerAttribute(const std::string& name, int32_t& out) const;
  // Three numbers.
  int GetVectorAttribute(const std::string& name, C3Vector& out, char separator) const;
  int GetPointAttribute(const std::string& name, C3Vector& out, char separator) const;
  // Nine numbers, column by column, into the rotation rows; the translation row is untouched.
  int GetMatrixAttribute(const std::string& name, C3Matrix& out, char separator) const;
  // At least `count` numbers; what follows them is not looked at.
  int GetNumberListAttribute(const std::string& name, std::vector<double>& out, size_t count,
                             char separator) const;
  // Two numbers (lower, upper), blank-separated.
  int GetPairAttribute(const std::string& name, double& first, double& second) const;

  bool HasAttribute(const std::string& name) const;
  // 0 with the value; 2 when the reference is empty, not an element or has no such attribute
  // (out unchanged); 1 with an empty text when the parser gives no value at all.
  int GetAttribute(const std::string& name, std::string& out) const;
  // The value of the first text child: false and out unchanged without one; false and out
  // emptied when it has no value. Text after a comment and CDATA sections are not read.
  bool GetText(std::string& out) const;

 protected:
  const VXMLSharedDocument& document() const { return document_; }

 private:
  xercesc::DOMNode* node_ = nullptr;
  VXMLSharedDocument document_;
};
