#pragma once
// A text preference. From a preference file at most 1023 characters are kept (the file is read
// through a buffer of 1024); the registry keeps the whole text. Its control shows the text as
// it is.

#include <string>

#include "prefstore/SPreference.h"

class SPreferenceString : public SPreference {
 public:
  static constexpr size_t kIniLimit = 1023;

  SPreferenceString(std::string& value, int32_t key_id, int32_t text_id, SPreferenceBrowse browse,
                    const std::string& ini_path);

  void Write(const std::string& ini_path) override;
  std::string GetText() const override { return value_; }
  void SetText(const std::string& text) override { value_ = text; }

 private:
  void Read(const std::string& ini_path) override;

  std::string& value_;
};
