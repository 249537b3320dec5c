#pragma once
// A signed 32-bit preference, stored as a decimal number: text in a preference file, a 32-bit
// number in the registry. Its control shows the decimal number.

#include <cstdint>

#include "prefstore/SPreference.h"

class SPreferenceInteger : public SPreference {
 public:
  SPreferenceInteger(int32_t& value, int32_t key_id, int32_t text_id, SPreferenceBrowse browse,
                     const std::string& ini_path);

  void Write(const std::string& ini_path) override;
  std::string GetText() const override { return IntToText(value_); }
  void SetText(const std::string& text) override { value_ = TextToInt(text); }

 private:
  void Read(const std::string& ini_path) override;

  int32_t& value_;
};
