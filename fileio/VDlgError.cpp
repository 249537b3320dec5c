#include "fileio/VDlgError.h"

#include "platform/prompt/DialogFieldNames.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/MeshStrings.h"

VDlgError::VDlgError(Log* log) : log_(log) {}

int32_t VDlgError::AddString(const std::string& line) {
  lines_.push_back(line);
  return static_cast<int32_t>(lines_.size()) - 1;
}

int VDlgError::DoModal() {
  title_.clear();
  lines_.clear();
  if (log_) log_->FillErrorDialog(*this);
  std::string list;
  for (const std::string& line : lines_) list += line + "\n";
  // The list box is filled with its lines; a plain value of it would only select one.
  plat::prompt::FieldMap fields{
      {std::to_string(resources::ids::kErrorReportTitle), title_},
      {plat::prompt::items_field(resources::ids::kErrorReportList), list}};
  return plat::prompt::run_dialog(resources::ids::kDialogErrorReport, &fields);
}
