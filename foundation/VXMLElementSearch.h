#pragma once
// The child walks shared by the read-only and the writable element references. Internal to the
// XML references; the parser's DOM headers are needed to use it.

#include <functional>
#include <string>
#include <vector>

#include "foundation/VXMLForward.h"

namespace vxml {

bool has_name(const xercesc::DOMNode* node, const XMLCh* name);
// The node as an element, or null for any other kind of node.
const xercesc::DOMElement* as_element(const xercesc::DOMNode* node);

// Depth first through the children by index, the count read once: a child named `name` that
// `matches` is taken without looking below it; with `recursive` a non-matching child's subtree is
// searched before its next sibling.
xercesc::DOMNode* find_child(xercesc::DOMNode* parent, const XMLCh* name, bool recursive,
                             const std::function<bool(xercesc::DOMNode*)>& matches);
xercesc::DOMNode* first_text_child(xercesc::DOMNode* parent);
bool text_of(xercesc::DOMNode* node, std::string& out);

// Children whose name equals `name` (named) or differs from it (!named), in order.
std::vector<xercesc::DOMNode*> children_where(xercesc::DOMNode* parent, const XMLCh* name,
                                              bool named);

xercesc::DOMNode* find_by_name(xercesc::DOMNode* parent, const std::string& name, bool recursive);
xercesc::DOMNode* find_by_attribute(xercesc::DOMNode* parent, const std::string& name,
                                    const std::string& attribute, const std::string& value,
                                    bool recursive);
xercesc::DOMNode* find_by_text(xercesc::DOMNode* parent, const std::string& name,
                               const std::string& text, bool recursive);

}  // namespace vxml
