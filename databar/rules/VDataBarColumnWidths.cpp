/*
 * Holds the column widths in memory between one read from the profile and a later write. Read and
 * Write both go through stored_, which lets a write tell widths changed here from those left as
 * read, while Get and Set touch only the array.
 */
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
  for (size_t i = 0; i < widths_.size(); ++i)
    widths_[i] =
        stored_.get_int(profile, section, ValueName(static_cast<int32_t>(i)), kDefaultWidth);
}

bool VDataBarColumnWidths::Write(plat::store::AppProfile& profile) {
  const std::string section = SectionName();
  // Each write is called before the earlier result is combined with it, so one failure does not
  // keep the remaining widths from being written.
  bool written = true;
  for (size_t i = 0; i < widths_.size(); ++i)
    written = stored_.write_int(profile, section, ValueName(static_cast<int32_t>(i)), widths_[i]) &&
              written;
  return written;
}

int32_t VDataBarColumnWidths::Get(int32_t column) const {
  if (column < 0 || column >= kCount) return kDefaultWidth;
  return widths_[static_cast<size_t>(column)];
}

void VDataBarColumnWidths::Set(int32_t column, int32_t width) {
  // Positions outside the array are ignored, matching the default that Get returns for them.
  if (column < 0 || column >= kCount) return;
  widths_[static_cast<size_t>(column)] = width;
}
