#pragma once
// One text in the parser's 16-bit form and in the system's narrow form. Narrow text is UTF-8 in
// memory, so the conversion does not depend on the process locale and every character survives
// the round trip.

#include <string>
#include <string_view>
#include <xercesc/util/XercesDefs.hpp>

class VXMLString {
 public:
  // From narrow text, for handing a name, value or text to the parser.
  explicit VXMLString(std::string_view narrow);
  // From parser text; null gives the empty text.
  explicit VXMLString(const XMLCh* text);

  // The parser form, zero-terminated; valid while this object lives.
  const XMLCh* GetXMLCh() const { return wide_.c_str(); }
  std::string GetString() const { return narrow_; }
  const std::string& Narrow() const { return narrow_; }

 private:
  std::u16string wide_;
  std::string narrow_;
};
