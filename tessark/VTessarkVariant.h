#pragma once
// A value as the control passes it to its hosts and its datalink: text, a date, "nothing"
// (VT_ERROR) or empty, with the automation type numbers of those kinds. The COM-like boundary
// converts it to and from its own variants.

#include <cstdint>
#include <string>
#include <utility>

struct VTessarkVariant {
  enum Type : uint16_t {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11
  };

  Type type = VT_EMPTY;
  std::string text;    // VT_BSTR (UTF-8)
  int64_t number = 0;  // VT_DATE: seconds since 1970 (UTC); VT_I4, VT_BOOL: the value

  static VTessarkVariant Text(std::string value) { return {VT_BSTR, std::move(value), 0}; }
  static VTessarkVariant Date(int64_t time) { return {VT_DATE, {}, time}; }
  static VTessarkVariant Error() { return {VT_ERROR, {}, 0}; }
  static VTessarkVariant Bool(bool value) { return {VT_BOOL, {}, value ? -1 : 0}; }

  bool IsNothing() const { return type == VT_EMPTY || type == VT_ERROR; }
  // The value as text: VT_BSTR as it is, numbers in decimal, nothing as an empty text.
  std::string ToText() const;
  bool ToBool() const { return type == VT_BSTR ? !text.empty() : number != 0; }
};
