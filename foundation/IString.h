#pragma once
// A piece of text that can be set from characters and can copy itself into another IString. A
// file name and a plain string both stand behind it, so text crosses between the two kinds only
// through Set and CopyTo: assigning a file name to a string gives its composed path, and
// assigning a string to a file name parses it.

class IString {
 public:
  virtual ~IString() = default;
  // Replaces the whole text with the zero-terminated characters (null counts as empty).
  virtual void Set(const char* text) = 0;
  // Writes this object's text into `target` through the target's Set.
  virtual void CopyTo(IString& target) const = 0;

  // Runs the source's CopyTo with this object as the target.
  IString& operator=(const IString& source) {
    if (&source != this) source.CopyTo(*this);
    return *this;
  }

 protected:
  IString() = default;
  IString(const IString&) = default;
};

// An IString that can hand out its characters directly.
class IStringDirect : public IString {
 public:
  using IString::operator=;
  // Zero-terminated; valid until the object is next changed or destroyed.
  virtual const char* GetChars() const = 0;

 protected:
  IStringDirect() = default;
  IStringDirect(const IStringDirect&) = default;
};
