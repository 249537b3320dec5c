#pragma once
// The base of the hierarchy's type definitions: one section of the definition file (TNI) naming
// a node type, a file type or a discrete data value. Section and key names come from the
// control's string table; a value is cut to 259 characters as the definition reader's buffer
// does.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>

class VProfileSection;

class VTessarkBase {
 public:
  static constexpr size_t kValueLimit = 259;
  static constexpr int32_t kMissingImageIndex = 99999999;

  VTessarkBase() = default;
  virtual ~VTessarkBase();
  VTessarkBase(const VTessarkBase&) = delete;
  VTessarkBase& operator=(const VTessarkBase&) = delete;

  // Reads the class's keys from the named section of the file; true when any of them was there.
  virtual bool Read(std::string_view section, const std::string& file);

  // The text of TYPE before its first ";": the node type's tag prefix or the file extension.
  const std::string& GetType() const { return m_type; }
  // The text after the ";" of TYPE, else the whole TYPE.
  const std::string& GetShortName() const { return m_shortName; }
  const std::string& GetStereotype() const { return m_stereotype; }
  const std::string& GetDescription() const { return m_description; }
  int32_t GetImageIndex() const { return m_imageIndex; }

  // TYPE as the file gives it: "Session;SES" or "Session".
  void SetType(std::string_view type);
  void SetStereotype(std::string stereotype) { m_stereotype = std::move(stereotype); }
  void SetImageIndex(int32_t index) { m_imageIndex = index; }

 protected:
  // Reads this class's own keys (and its bases'); true when any was present.
  virtual bool ReadFields(const VProfileSection& section);
  // "True"/"False" ignoring case; anything else gives the default.
  static bool ReadFlag(const VProfileSection& section, uint32_t key_id, bool default_value,
                       bool& present);

 private:
  std::string m_type;
  std::string m_shortName;
  std::string m_stereotype;
  std::string m_description;
  int32_t m_imageIndex = kMissingImageIndex;
};

// The text up to the first of the separators is taken off the front of `text` (the rest, trimmed
// on the left, stays) and returned trimmed on the right; without a separator after the first
// character the whole text is taken.
std::string TakeToken(std::string& text, std::string_view separators);
// Blanks and tabs removed at both ends.
std::string TrimmedText(std::string_view text);
