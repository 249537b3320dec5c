#pragma once
// One entry of an integer map of the store (the averaging switches by data kind, the
// nominated-cycle switches by key): the item's key id is also the map key. Made, it always
// leaves an entry for its key in the map. Stored and shown as a decimal number.

#include <cstdint>
#include <map>

#include "prefstore/SPreference.h"

class SPreferenceMap : public SPreference {
 public:
  SPreferenceMap(std::map<int32_t, int32_t>& map, int32_t key_id, int32_t text_id,
                 SPreferenceBrowse browse, const std::string& ini_path);

  void Write(const std::string& ini_path) override;
  std::string GetText() const override;
  void SetText(const std::string& text) override;

 private:
  void Read(const std::string& ini_path) override;

  std::map<int32_t, int32_t>& map_;
};
