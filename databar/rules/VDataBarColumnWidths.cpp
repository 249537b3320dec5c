#include "databar/rules/VDataBarColumnWidths.h"

#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "resources/strings/PrefsStrings.h"

VDataBarColumnWidths::VDataBarColumnWidths() { widths_.fill(kDefaultWidth); }

std::string VDataBarColumnWidths::ValueName(int32_t column) {
  return plat::res::load_string(resources::ids::kDataBarColumnWidth) + " " + std::to_string(column);
}

std::string VDataBarColumnWidths::SectionName() {
  return plat::res::load_string(resources::ids::kDataBarSection);
}

void VDataBarColumnWidths::Read(const plat::store::AppProfile& profile) {
  const std::string section = SectionName();
  for (int32_t i = 0; i < kCount; ++i)
    widths_[static_cast<size_t>(i)] = profile.get_int(section, ValueName(i), kDefaultWidth);
}

bool VDataBarColumnWidths::Write(plat::store::AppProfile& profile) const {
  const std::string section = SectionName();
  bool written = true;
  for (int32_t i = 0; i < kCount; ++i)
    written = profile.write_int(section, ValueName(i), widths_[static_cast<size_t>(i)]) && written;
  return written;
}

int32_t VDataBarColumnWidths::Get(int32_t column) const {
  if (column < 0 || column >= kCount) return kDefaultWidth;
  return widths_[static_cast<size_t>(column)];
}

void VDataBarColumnWidths::Set(int32_t column, int32_t width) {
  if (column < 0 || column >= kCount) return;
  widths_[static_cast<size_t>(column)] = width;
}
