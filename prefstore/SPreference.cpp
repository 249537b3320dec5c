/*
 * Moves preference values between the store's members, their named places in the registry profile
 * or an INI file, and the text of a control. Each concrete item holds a reference to its member or
 * map, reads into it on construction, and ends both Read and Write with NoteStored. The text
 * remembered there is what ChangedSinceStored compares with GetText, so GetText must give the same
 * text for the same value. TakeInStored relies on that test to avoid reading over a change.
 */
#include "prefstore/SPreference.h"

#include <cctype>
#include <limits>

#include "platform/res/ResourceModule.h"
#include "prefstore/SPreferenceColour.h"
#include "prefstore/SPreferenceInteger.h"
#include "prefstore/SPreferenceMap.h"
#include "prefstore/SPreferenceString.h"
#include "prefstore/VPreferenceStorage.h"
#include "resources/strings/PrefsStrings.h"

SPreference::SPreference(int32_t key_id, int32_t text_id, SPreferenceBrowse browse)
    : browse_(browse), key_id_(key_id), text_id_(text_id) {}

SPreference::~SPreference() = default;

bool SPreference::Browse(std::string& text) const {
  return browse_ != nullptr && browse_(text, text_id_);
}

void SPreference::TakeInStored() {
  // The empty path sends Read to the registry, which also renews the remembered text. An item that
  // remembers 5 but now holds 7 keeps its 7; one read from a preference file remembers nothing, so
  // it counts as changed and is left alone.
  if (!ChangedSinceStored()) Read(std::string());
}

std::string SPreference::GetValueName() const {
  return plat::res::load_string(static_cast<uint32_t>(key_id_));
}

std::string SPreference::SectionName() {
  return plat::res::load_string(resources::ids::kPrefsSection);
}

// Works in 64 bits so that a number too large ends at a limit. The first character that is no
// digit ends the number: " -12px" gives -12, while "- 5" gives 0 because of the blank after the
// sign.
int32_t SPreference::TextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  // One more than the largest int32_t, which is the magnitude of the smallest: -2147483648 passes
  // the cap exactly, while a long positive run stops at 2147483648 and is lowered to 2147483647 at
  // the end.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // no wrap-around on long digit runs
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::string SPreference::IntToText(int32_t value) { return std::to_string(value); }

// --- text

SPreferenceString::SPreferenceString(std::string& value, int32_t key_id, int32_t text_id,
                                     SPreferenceBrowse browse, const std::string& ini_path)
    : SPreference(key_id, text_id, browse), value_(value) {
  // The first read has to wait for the derived constructor: in the base, Read is pure virtual and
  // value_ is not bound yet.
  SPreferenceString::Read(ini_path);
}

void SPreferenceString::Read(const std::string& ini_path) {
  // The member's current value goes in as the default, so a missing entry leaves it unchanged.
  value_ =
      VPreferenceStorage::ReadString(ini_path, SectionName(), GetValueName(), value_, kIniLimit);
  // Has to follow the assignment, because it remembers what GetText gives at this moment.
  NoteStored(ini_path);
}

void SPreferenceString::Write(const std::string& ini_path) {
  VPreferenceStorage::WriteString(ini_path, SectionName(), GetValueName(), value_);
  NoteStored(ini_path);
}

// --- colour

SPreferenceColour::SPreferenceColour(plat::Color& value, int32_t key_id, int32_t text_id,
                                     SPreferenceBrowse browse, const std::string& ini_path)
    : SPreference(key_id, text_id, browse), value_(value) {
  SPreferenceColour::Read(ini_path);
}

void SPreferenceColour::Read(const std::string& ini_path) {
  // Storage takes signed numbers, so the colour is cast on its way in and out; 0x00FF0000 is
  // stored as 16711680.
  value_ = static_cast<plat::Color>(VPreferenceStorage::ReadInt(
      ini_path, SectionName(), GetValueName(), static_cast<int32_t>(value_)));
  NoteStored(ini_path);
}

void SPreferenceColour::Write(const std::string& ini_path) {
  VPreferenceStorage::WriteInt(ini_path, SectionName(), GetValueName(),
                               static_cast<int32_t>(value_));
  NoteStored(ini_path);
}

std::string SPreferenceColour::GetText() const { return IntToText(static_cast<int32_t>(value_)); }

void SPreferenceColour::SetText(const std::string& text) {
  value_ = static_cast<plat::Color>(TextToInt(text));
}

// --- integer

SPreferenceInteger::SPreferenceInteger(int32_t& value, int32_t key_id, int32_t text_id,
                                       SPreferenceBrowse browse, const std::string& ini_path)
    : SPreference(key_id, text_id, browse), value_(value) {
  SPreferenceInteger::Read(ini_path);
}

void SPreferenceInteger::Read(const std::string& ini_path) {
  value_ = VPreferenceStorage::ReadInt(ini_path, SectionName(), GetValueName(), value_);
  NoteStored(ini_path);
}

void SPreferenceInteger::Write(const std::string& ini_path) {
  VPreferenceStorage::WriteInt(ini_path, SectionName(), GetValueName(), value_);
  NoteStored(ini_path);
}

// --- map entry

SPreferenceMap::SPreferenceMap(std::map<int32_t, int32_t>& map, int32_t key_id, int32_t text_id,
                               SPreferenceBrowse browse, const std::string& ini_path)
    : SPreference(key_id, text_id, browse), map_(map) {
  SPreferenceMap::Read(ini_path);
}

void SPreferenceMap::Read(const std::string& ini_path) {
  // Indexing adds an entry of 0 for a new key, and that 0 is then the default; a value put in the
  // map beforehand serves as its own default.
  int32_t& entry = map_[GetKeyId()];
  entry = VPreferenceStorage::ReadInt(ini_path, SectionName(), GetValueName(), entry);
  NoteStored(ini_path);
}

void SPreferenceMap::Write(const std::string& ini_path) {
  VPreferenceStorage::WriteInt(ini_path, SectionName(), GetValueName(), map_[GetKeyId()]);
  NoteStored(ini_path);
}

std::string SPreferenceMap::GetText() const {
  // Searched rather than indexed, so that asking for the text never adds an entry.
  auto found = map_.find(GetKeyId());
  return IntToText(found == map_.end() ? 0 : found->second);
}

void SPreferenceMap::SetText(const std::string& text) { map_[GetKeyId()] = TextToInt(text); }
