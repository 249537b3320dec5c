/*
 * Puts the questions about files, folders, colours, fonts and find/replace to the prompt functions
 * and keeps the answers for the caller. The constructors fill a request; do_modal sends it and
 * turns the answer into kIdOk or kIdCancel. Find/replace works differently: ask() runs a Dialog
 * window over a record kept between calls, then sends that record to the owner, and can be
 * repeated until the dialog closes.
 */
#include "platform/dlg/CommonDialogs.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"

namespace plat::dlg {
namespace {

// Both separators count, so "C:\a/b.txt" gives "b.txt"; a path that ends in a separator gives an
// empty name.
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

// The whole answer is replaced even on Cancel, so path() and paths() then no longer show an
// earlier choice. A confirmed answer without paths counts as Cancel.
int32_t FileDialog::do_modal() {
  answer_ = prompt::choose_file(request_);
  return answer_.confirmed && !answer_.paths.empty() ? kIdOk : kIdCancel;
}

std::string FileDialog::path() const { return answer_.path(); }

std::string FileDialog::file_name() const { return after_last_separator(path()); }

// Works on the bare name so that a dot in a folder is not taken for an extension: "/v1.2/readme"
// gives an empty string, "a.tar.gz" gives "gz".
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
  // Taken at each call, not in the constructor, so that changes made to the shared colours in
  // between are seen.
  request_.custom = custom_colors();
  std::optional<Color> chosen = prompt::choose_color(request_);
  if (!chosen) return kIdCancel;
  color_ = *chosen;
  return kIdOk;
}

// font_ copies the initial choice before the body moves it into the request, so font() returns the
// initial font until an OK replaces it.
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

namespace {

// The find or replace dialog for one press of a button: the controls show the record, and the
// button that ends it (Find Next, Replace, Replace All) first takes the controls back into it.
class FindReplaceWindow : public Dialog {
 public:
  FindReplaceWindow(bool find_only, Handle owner, FindReplace& record)
      : Dialog(find_only ? FindReplaceDialog::kFindTemplate : FindReplaceDialog::kReplaceTemplate,
               owner),
        find_only_(find_only),
        record_(record) {}

 protected:
  // In the replace dialog the radio step is skipped, so direction goes back unchanged and kDown
  // survives. In the find dialog index 0 is Up and 1 is Down; -1 (none checked) clears kDown.
  void do_data_exchange(DataExchange& dx) override {
    using D = FindReplaceDialog;
    dx.text(D::kFindWhatId, record_.find_what);
    if (!find_only_) dx.text(D::kReplaceWithId, record_.replace_with);
    int32_t whole_word = (record_.flags & fr::kWholeWord) ? 1 : 0;
    int32_t match_case = (record_.flags & fr::kMatchCase) ? 1 : 0;
    dx.check(D::kWholeWordId, whole_word);
    dx.check(D::kMatchCaseId, match_case);
    int32_t direction = (record_.flags & fr::kDown) ? 1 : 0;  // Up, Down
    if (find_only_) dx.radio(D::kUpId, direction);
    if (!dx.saving()) return;
    const auto take = [this](bool on, uint32_t flag) {
      record_.flags = on ? (record_.flags | flag) : (record_.flags & ~flag);
    };
    take(whole_word != 0, fr::kWholeWord);
    take(match_case != 0, fr::kMatchCase);
    take(direction == 1, fr::kDown);
  }

  // The base class ends the dialog for OK and Cancel, so the replace buttons are handled here,
  // with their own id as the result. A refused exchange leaves the dialog open, yet the command
  // counts as handled.
  bool on_command(uint32_t id, uint16_t code, Handle control) override {
    const bool replace_button = id == static_cast<uint32_t>(FindReplaceDialog::kReplaceId) ||
                                id == static_cast<uint32_t>(FindReplaceDialog::kReplaceAllId);
    if (!find_only_ && replace_button && code == ctl::bn::kClicked) {
      if (update_data(true)) end_dialog(static_cast<int32_t>(id));
      return true;
    }
    return Dialog::on_command(id, code, control);
  }

 private:
  bool find_only_;
  FindReplace& record_;
};

}  // namespace

bool FindReplaceDialog::ask() {
  if (closed_) return false;
  FindReplaceWindow window(find_only_, owner_, record_);
  const int32_t answer = window.do_modal();
  // Drops the previous action so that one action bit stands at a time, while the options stay:
  // 0x09 (kDown, kFindNext) becomes 0x01, and pressing Replace makes it 0x11.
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
  // The owner gets a pointer to this object's own record, and is also told when the dialog closes.
  if (owner_) ui::send_message(owner_, message(), 0, reinterpret_cast<LParam>(&record_));
  return !closed_;
}

}  // namespace plat::dlg
