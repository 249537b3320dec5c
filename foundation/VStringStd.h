#pragma once
// The ordinary IString: a standard narrow string (UTF-8 in memory) that can stand wherever an
// IString is expected. Every standard string operation applies to it directly.

#include <string>
#include <string_view>

#include "foundation/IString.h"

class VStringStd : public IStringDirect, public std::string {
 public:
  VStringStd() = default;
  VStringStd(const char* text) : std::string(text ? text : "") {}
  VStringStd(const std::string& text) : std::string(text) {}
  VStringStd(std::string&& text) : std::string(std::move(text)) {}
  VStringStd(std::string_view text) : std::string(text) {}
  VStringStd(const VStringStd& other) : IStringDirect(), std::string(other) {}
  VStringStd(VStringStd&& other) noexcept : IStringDirect(), std::string(std::move(other)) {}
  // Starts empty, then takes the source's text through its CopyTo.
  VStringStd(const IString& source) { source.CopyTo(*this); }

  VStringStd& operator=(const VStringStd& other) {
    std::string::operator=(other);
    return *this;
  }
  VStringStd& operator=(VStringStd&& other) noexcept {
    std::string::operator=(std::move(other));
    return *this;
  }
  VStringStd& operator=(const IString& source) {
    IString::operator=(source);
    return *this;
  }
  VStringStd& operator=(const std::string& text) {
    std::string::operator=(text);
    return *this;
  }
  VStringStd& operator=(const char* text) {
    std::string::operator=(text ? text : "");
    return *this;
  }

  void Set(const char* text) override { assign(text ? text : ""); }
  void CopyTo(IString& target) const override { target.Set(GetChars()); }
  const char* GetChars() const override { return c_str(); }

  const std::string& str() const { return *this; }
};
