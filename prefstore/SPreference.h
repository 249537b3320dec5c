#pragma once
// A preference item: ties one member of the preferences store to one named value in the
// registry profile or a preference file, and to one control of the preference sheet. The item
// reads its stored value when it is made (a missing value keeps the member's current value),
// writes it back on request, and converts it to and from the text its control shows.
//
// The value name is the string-table text of the item's key id, and the section the text of
// "Preferences" (52613); both are looked up at each read and write. The key id is also the id of
// the item's control on the preference pages.
//
// Items are owned by the store; the bound member must outlive the item. User-interface thread
// only.

#include <cstdint>
#include <optional>
#include <string>

// Lets a person pick the item's value (a file, a folder, a colour) starting from the control's
// text; `text_id` is the item's text id (a file filter or a folder prompt). True when the text
// was changed.
using SPreferenceBrowse = bool (*)(std::string& text, int32_t text_id);

class SPreference {
 public:
  SPreference(int32_t key_id, int32_t text_id, SPreferenceBrowse browse);
  virtual ~SPreference();
  SPreference(const SPreference&) = delete;
  SPreference& operator=(const SPreference&) = delete;

  // Writes the value to the INI file, or to the registry profile when the path is empty. A
  // failed write is ignored.
  virtual void Write(const std::string& ini_path) = 0;
  // Whether the value differs from the one this program last read from or wrote to the
  // registry profile (always, for a value read from a preference file): only such a value is
  // this program's to write back over what the person's other programs stored meanwhile.
  bool ChangedSinceStored() const { return !stored_ || *stored_ != GetText(); }
  // Reads the registry's value again where this program left its own as it last read or wrote
  // it there: the person's other programs may have stored another since. A value this program
  // changed, or one read from a preference file, stays.
  void TakeInStored();
  // The value in effect is a stand-in the program chose for a stored value it cannot use (a
  // scheme the list lacks): not this program's change, so that saving every item leaves the
  // stored value for the person's other programs and later runs. A value read from a
  // preference file is still written.
  void TakeAsUnchanged() {
    if (stored_) stored_ = GetText();
  }
  // The value as its control shows it.
  virtual std::string GetText() const = 0;
  // Takes the value from its control's text.
  virtual void SetText(const std::string& text) = 0;

  int32_t GetKeyId() const { return key_id_; }
  int32_t GetTextId() const { return text_id_; }
  SPreferenceBrowse GetBrowse() const { return browse_; }
  // Runs the browse action on a control's text; false when the item has none or nothing changed.
  bool Browse(std::string& text) const;

  // The value name of the item (the text of its key id) and the section of all items.
  std::string GetValueName() const;
  static std::string SectionName();

  // A control's text as a number: its leading decimal digits with an optional sign after
  // leading blanks, 0 when there are none; clamped to 32 bits.
  static int32_t TextToInt(const std::string& text);
  static std::string IntToText(int32_t value);

 protected:
  // Reads the value from the INI file, or from the registry profile when the path is empty; a
  // missing value keeps the member's current value.
  virtual void Read(const std::string& ini_path) = 0;
  // After a read or write of the value: remembered as the registry's when that was the place.
  void NoteStored(const std::string& ini_path) {
    if (ini_path.empty()) stored_ = GetText();
  }

 private:
  std::optional<std::string> stored_;
  SPreferenceBrowse browse_;
  int32_t key_id_;
  int32_t text_id_;
};
