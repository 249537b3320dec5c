// The element operations of the subject model files: tag names, children by name and the typed
// attribute readers.

#include <cctype>
#include <sstream>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"
#include "foundation/VXMLElementConstRef.h"
#include "foundation/VXMLElementSearch.h"
#include "foundation/VXMLString.h"
#include "foundation/ctypeDelimited.h"

namespace {

// Reads `count` numbers from the text into `out`. With `strict_end` only C white space may follow
// the last number. 0 read, 1 bad data.
int ReadNumbers(const std::string& text, char separator, size_t count, bool strict_end,
                std::vector<double>& out) {
  // Extraction skips what the stream's locale counts as white space, so a separator such as ','
  // has to be white space in that locale. The classic locale keeps the decimal point whatever the
  // global locale is.
  std::istringstream stream(text);
  stream.imbue(separator == ' ' ? std::locale::classic() : MakeDelimitedLocale(separator));
  // Collected aside, so out keeps its old content when a number is missing or malformed.
  std::vector<double> numbers;
  numbers.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    double number = 0.0;
    if (!(stream >> number)) return 1;
    numbers.push_back(number);
  }
  if (strict_end) {
    char c = 0;
    // Tests C white space and not the separator: with ',' the text "1,2,3," fails on its last
    // comma, while "1,2,3 " passes.
    while (stream.get(c)) {
      if (!std::isspace(static_cast<unsigned char>(c))) return 1;
    }
  }
  out = std::move(numbers);
  return 0;
}

}  // namespace

// Empty for a node that is not an element, where GetName would still give a name such as "#text".
std::string VXMLElementConstRef::GetTagName() const {
  const xercesc::DOMElement* element = vxml::as_element(node_);
  return element ? VXMLString(element->getTagName()).Narrow() : std::string();
}

// Looks at direct children only, in document order, and compares the whole node name, prefix
// included. out is cleared first, so an empty reference yields an empty list and 0.
size_t VXMLElementConstRef::CollectChildren(const std::string& name,
                                            std::vector<VXMLElementConstRef>& out) const {
  out.clear();
  if (node_ == nullptr) return 0;
  for (xercesc::DOMNode* child = node_->getFirstChild(); child; child = child->getNextSibling()) {
    if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    if (VXMLString(child->getNodeName()).Narrow() == name) out.emplace_back(child, document_);
  }
  return out.size();
}

namespace {

// The attribute's text: 0 with the text, 1 without a value, 2 missing.
int AttributeText(const VXMLElementConstRef& element, const std::string& name, std::string& text) {
  return element.GetAttribute(name, text);
}

}  // namespace

// Passes on the 1 or 2 of AttributeText, and gives 1 as well when the text is not exactly one
// number: "2.5 " reads as 2.5, while "" and "2.5 mm" give 1. out changes only when the result is
// 0, a rule the typed readers below share.
int VXMLElementConstRef::GetDoubleAttribute(const std::string& name, double& out) const {
  std::string text;
  if (const int found = AttributeText(*this, name, text); found != 0) return found;
  std::vector<double> numbers;
  if (ReadNumbers(text, ' ', 1, true, numbers) != 0) return 1;
  out = numbers[0];
  return 0;
}

int VXMLElementConstRef::GetIntegerAttribute(const std::string& name, int32_t& out) const {
  std::string text;
  if (const int found = AttributeText(*this, name, text); found != 0) return found;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  int32_t number = 0;
  // Reading straight into an int32_t rejects what does not fit: "3000000000" fails here, and
  // "12.5" reads 12 and then fails on the point below.
  if (!(stream >> number)) return 1;
  char c = 0;
  while (stream.get(c)) {
    if (!std::isspace(static_cast<unsigned char>(c))) return 1;
  }
  out = number;
  return 0;
}

int VXMLElementConstRef::GetVectorAttribute(const std::string& name, C3Vector& out,
                                            char separator) const {
  std::string text;
  if (const int found = AttributeText(*this, name, text); found != 0) return found;
  std::vector<double> numbers;
  // Exactly three numbers are accepted; two or four both give 1.
  if (ReadNumbers(text, separator, 3, true, numbers) != 0) return 1;
  out = C3Vector(numbers[0], numbers[1], numbers[2]);
  return 0;
}

int VXMLElementConstRef::GetPointAttribute(const std::string& name, C3Vector& out,
                                           char separator) const {
  return GetVectorAttribute(name, out, separator);
}

int VXMLElementConstRef::GetMatrixAttribute(const std::string& name, C3Matrix& out,
                                            char separator) const {
  std::string text;
  if (const int found = AttributeText(*this, name, text); found != 0) return found;
  std::vector<double> numbers;
  if (ReadNumbers(text, separator, 9, true, numbers) != 0) return 1;
  // The first index runs fastest: the second number (k = 1) goes to out[1][0], the fourth (k = 3)
  // to out[0][1] and the sixth (k = 5) to out[2][1].
  for (int k = 0; k < 9; ++k) out[k % 3][k / 3] = numbers[static_cast<size_t>(k)];
  return 0;
}

int VXMLElementConstRef::GetNumberListAttribute(const std::string& name, std::vector<double>& out,
                                                size_t count, char separator) const {
  std::string text;
  if (const int found = AttributeText(*this, name, text); found != 0) return found;
  // Without the strict end, text after the last wanted number is ignored: a count of 2 on "1 2 3"
  // gives 1 and 2. Fewer numbers than count give 1.
  return ReadNumbers(text, separator, count, false, out);
}

int VXMLElementConstRef::GetPairAttribute(const std::string& name, double& first,
                                          double& second) const {
  std::string text;
  if (const int found = AttributeText(*this, name, text); found != 0) return found;
  std::vector<double> numbers;
  // Both numbers are read before either is stored, so first and second change together or not at
  // all.
  if (ReadNumbers(text, ' ', 2, true, numbers) != 0) return 1;
  first = numbers[0];
  second = numbers[1];
  return 0;
}
