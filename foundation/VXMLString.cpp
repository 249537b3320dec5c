/*
 * Converts once at construction and keeps both forms, so later reads need no conversion.
 */
#include "foundation/VXMLString.h"

#include "platform/base/Utf8.h"

VXMLString::VXMLString(std::string_view narrow)
    : wide_(plat::utf8_to_utf16(narrow)), narrow_(narrow) {}

VXMLString::VXMLString(const XMLCh* text) {
  if (text == nullptr) return;
  wide_ = text;
  narrow_ = plat::utf16_to_utf8(wide_);
}
