#pragma once
// The widths of the data bar's value list columns, by column position, kept in the program's
// registry profile: section "Data Bar", values "Column Width 0" to "Column Width 9", 100 pixels
// when missing. The bar reads them when it is built and writes them back when it goes; a column
// beyond the tenth takes the default and is not stored. The person's other programs keep the same
// widths: a write leaves each column this bar left as it read it as it is stored now (widened in
// another program meanwhile, say) and writes only the columns changed here.

#include <array>
#include <cstdint>
#include <string>

#include "platform/store/SettingsAsRead.h"

namespace plat::store {
class AppProfile;
}

class VDataBarColumnWidths {
 public:
  static constexpr int32_t kCount = 10;
  static constexpr int32_t kDefaultWidth = 100;

  VDataBarColumnWidths();

  void Read(const plat::store::AppProfile& profile);
  // False when a value could not be written.
  bool Write(plat::store::AppProfile& profile);

  int32_t Get(int32_t column) const;
  void Set(int32_t column, int32_t width);

  // "Column Width <n>".
  static std::string ValueName(int32_t column);
  static std::string SectionName();

 private:
  std::array<int32_t, kCount> widths_;
  // The widths as last read or written.
  plat::store::SettingsAsRead stored_;
};
