#include "platform/dlg/CommonDialogs.h"

#include "platform/dlg/Dialog.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"

namespace plat::dlg {
namespace {

std::string after_last_separator(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileDialog::FileDialog(bool open, std::string default_extension, std::string file_name,
                       uint32_t flags, std::string filter) {
  request_.save = !open;
  request_.default_extension = std::move(default_extension);
  request_.initial_name = std::move(file_name);
  request_.flags = flags;
  request_.filter = std::move(filter);
}

int32_t FileDialog::do_modal() {
  answer_ = prompt::choose_file(request_);
  return answer_.confirmed && !answer_.paths.empty() ? kIdOk : kIdCancel;
}

std::string FileDialog::path() const { return answer_.path(); }

std::string FileDialog::file_name() const { return after_last_separator(path()); }

std::string FileDialog::extension() const {
  std::string name = file_name();
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

FolderDialog::FolderDialog(std::string prompt_text, std::string initial) {
  request_.prompt = std::move(prompt_text);
  request_.initial_folder = std::move(initial);
  request_.flags = prompt::kFolderOnlyFileSystem;
}

int32_t FolderDialog::do_modal() {
  std::optional<std::string> chosen = prompt::choose_folder(request_);
  if (!chosen) return kIdCancel;
  folder_ = *chosen;
  return kIdOk;
}

std::array<Color, 16>& ColorDialog::custom_colors() {
  static std::array<Color, 16> colors = [] {
    std::array<Color, 16> white{};
    white.fill(0x00FFFFFF);
    return white;
  }();
  return colors;
}

ColorDialog::ColorDialog(Color initial, uint32_t flags) : color_(initial) {
  request_.initial = initial;
  request_.flags = flags;
}

int32_t ColorDialog::do_modal() {
  request_.custom = custom_colors();
  std::optional<Color> chosen = prompt::choose_color(request_);
  if (!chosen) return kIdCancel;
  color_ = *chosen;
  return kIdOk;
}

FontDialog::FontDialog(prompt::FontChoice initial, uint32_t flags) : font_(initial) {
  request_.initial = std::move(initial);
  request_.flags = flags;
}

int32_t FontDialog::do_modal() {
  std::optional<prompt::FontChoice> chosen = prompt::choose_font(request_);
  if (!chosen) return kIdCancel;
  font_ = *chosen;
  return kIdOk;
}

uint32_t FindReplaceDialog::message() { return ui::register_window_message("commdlg_FindReplace"); }

FindReplaceDialog::FindReplaceDialog(bool find_only, Handle owner, FindReplace initial)
    : find_only_(find_only), owner_(owner), record_(std::move(initial)) {}

bool FindReplaceDialog::ask() {
  if (closed_) return false;
  auto flag = [this](uint32_t f) { return (record_.flags & f) ? "1" : "0"; };
  prompt::FieldMap fields{{"find", record_.find_what},
                          {"match_case", flag(fr::kMatchCase)},
                          {"whole_word", flag(fr::kWholeWord)},
                          {"down", flag(fr::kDown)}};
  if (!find_only_) fields.add("replace", record_.replace_with);
  int answer = prompt::run_dialog(find_only_ ? kFindTemplate : kReplaceTemplate, &fields);
  record_.find_what = fields.get("find").value_or("");
  if (!find_only_) record_.replace_with = fields.get("replace").value_or("");
  auto set = [this, &fields](const char* name, uint32_t f) {
    if (fields.get(name).value_or("0") == "1")
      record_.flags |= f;
    else
      record_.flags &= ~f;
  };
  set("match_case", fr::kMatchCase);
  set("whole_word", fr::kWholeWord);
  set("down", fr::kDown);
  record_.flags &= ~(fr::kFindNext | fr::kReplace | fr::kReplaceAll | fr::kDialogTerm);
  if (answer == kIdOk && !record_.find_what.empty()) {
    record_.flags |= fr::kFindNext;
  } else if (!find_only_ && answer == kReplaceId && !record_.find_what.empty()) {
    record_.flags |= fr::kReplace;
  } else if (!find_only_ && answer == kReplaceAllId && !record_.find_what.empty()) {
    record_.flags |= fr::kReplaceAll;
  } else {
    // Cancel, or a button that cannot be pressed with nothing to find: the dialog closes.
    record_.flags |= fr::kDialogTerm;
    closed_ = true;
  }
  if (owner_) ui::send_message(owner_, message(), 0, reinterpret_cast<LParam>(&record_));
  return !closed_;
}

}  // namespace plat::dlg
