#pragma once
// A colour preference (0x00BBGGRR), stored as a decimal number: text in a preference file, a
// 32-bit number in the registry. Its control shows the decimal number.

#include "platform/base/Color.h"
#include "prefstore/SPreference.h"

class SPreferenceColour : public SPreference {
 public:
  SPreferenceColour(plat::Color& value, int32_t key_id, int32_t text_id, SPreferenceBrowse browse,
                    const std::string& ini_path);

  void Write(const std::string& ini_path) override;
  std::string GetText() const override;
  void SetText(const std::string& text) override;

 private:
  void Read(const std::string& ini_path) override;

  plat::Color& value_;
};
