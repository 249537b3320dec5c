/*
 * Runs a modal file or folder chooser out of an in-memory dialog template and the real file
 * system. Opening picks a start folder, reads and sorts it into entries_, and fills the list with
 * the entries the current patterns let through; each list row carries its index into entries_.
 * List selections are written into the name box as text, and OK reads that text back, so typing
 * and clicking meet in on_ok. There the text opens a folder, sets a pattern, brings up a warning,
 * or becomes the answer and ends the dialog. The last folder chosen in is shared by all choosers
 * of the process behind a mutex.
 */
#include "platform/dlg/FileChooser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Window.h"

namespace plat::dlg {

namespace {

namespace fs = std::filesystem;
namespace st = res::style;

constexpr char kFolderKind[] = "Folder";
// The %s takes the path that was asked for, put in by res::format_message.
constexpr char kNoFile[] = "%s\nFile not found.\nCheck the file name and try again.";
constexpr char kNoFolder[] = "%s\nThe folder does not exist.";
constexpr uint32_t kListReport = 0x0001;
constexpr uint32_t kListSingleSel = 0x0004;
// Keeps the selected rows marked while the focus is in the name box.
constexpr uint32_t kListShowSelAlways = 0x0008;

// One per process; both accessors hold the lock for the whole read or write, so the string is
// never seen half changed.
struct ChooserLastFolder {
  std::mutex lock;
  std::string folder;
};

// A function-local static is built on first use and its construction is thread-safe, so choosers
// on several threads may make the first call together.
ChooserLastFolder& chooser_last() {
  static ChooserLastFolder l;
  return l;
}

// The folder the chooser opens in: the one the request names, else the one last chosen in, else
// the person's home; never the folder the program happens to run in.
std::string start_folder(const std::string& named) {
  namespace fs = std::filesystem;
  // Receives the errors of the checks below, so an unreadable path counts as no folder instead of
  // throwing.
  std::error_code ec;
  if (!named.empty() && fs::is_directory(named, ec)) return named;
  const std::string last = FileChooser::last_folder();
  if (!last.empty() && fs::is_directory(last, ec)) return last;
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::is_directory(home, ec)) return home;
  // Reached only when the named folder, the last one and HOME all fail the directory check.
  return fs::current_path(ec).string();
}

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string chooser_lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// '*' any run of characters, '?' one; "*.*" takes names without a dot too, as people expect.
bool chooser_glob(const char* p, const char* n) {
  // Compares exactly, so the caller lowers both strings first. The end of the pattern matches only
  // the end of the name: "*.c3d" does not take "walk.c3d.bak".
  if (*p == '\0') return *n == '\0';
  if (*p == '*') {
    // Tries the rest of the pattern at each position, the terminating null included, so '*' may
    // also stand for nothing. For "*.c3d" on "walk.c3d" the tries at "walk.c3d", "alk.c3d",
    // "lk.c3d" and "k.c3d" fail and the one at ".c3d" succeeds.
    for (const char* at = n;; ++at) {
      if (chooser_glob(p + 1, at)) return true;
      if (*at == '\0') return false;
    }
  }
  if (*n == '\0') return false;
  return (*p == '?' || *p == *n) && chooser_glob(p + 1, n + 1);
}

bool chooser_has_wildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

// Text of blanks alone gives an empty string, which on_ok treats as nothing typed.
std::string chooser_trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// "C3D File" for "walk.c3d", "File" for a name without an extension.
std::string chooser_kind_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A leading dot (".profile") or a trailing one ("walk.") does not count as an extension. Only
  // the last dot matters, so "a.tar.gz" is a "GZ File".
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "File";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext + " File";
}

res::DialogTemplate chooser_template(const prompt::FileRequest& request) {
  res::DialogTemplate t;
  t.id = FileChooser::kTemplateId;
  t.style = st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame | st::kDialogSetFont;
  t.rect = Rect{0, 0, 300, 196};
  t.caption = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
  t.font.point_size = 8;
  t.font.face = "MS Sans Serif";
  using C = FileChooser;
  // Without the multi-select flag the list itself holds the selection to one row.
  const uint32_t list_style = kListReport | kListShowSelAlways | st::kBorder | st::kTabStop |
                              (request.has(prompt::kFileAllowMultiSelect) ? 0u : kListSingleSel);
  // Rectangles are left, top, right and bottom in dialog units. The combo box reaches down to 250,
  // past the dialog's 196, because a drop-down combo's height includes its opened list.
  t.controls = {
      res::child_control("Static", "Look &in:", C::kFolderLabel, st::kStaticLeft, {7, 9, 47, 17}),
      res::child_control("Edit", "", C::kFolderEdit,
                         st::kBorder | st::kEditAutoHScroll | st::kEditReadOnly | st::kTabStop,
                         {50, 7, 238, 19}),
      res::child_control("Button", "&Up", C::kUpButton, st::kTabStop | st::kPushButton,
                         {243, 6, 293, 20}),
      res::child_control("SysListView32", "", C::kEntryList, list_style, {7, 25, 293, 143}),
      res::child_control("Static", "File &name:", C::kNameLabel, st::kStaticLeft,
                         {7, 152, 60, 160}),
      res::child_control("Edit", "", C::kNameEdit,
                         st::kBorder | st::kEditAutoHScroll | st::kTabStop, {62, 150, 236, 162}),
      res::child_control("Button", request.save ? "&Save" : "&Open", kIdOk,
                         st::kTabStop | st::kDefPushButton | st::kGroup, {243, 149, 293, 163}),
      res::child_control("Static", "Files of &type:", C::kFilterLabel, st::kStaticLeft,
                         {7, 172, 60, 180}),
      res::child_control("ComboBox", "", C::kFilterCombo,
                         st::kTabStop | st::kVScroll | st::kComboDropDownList, {62, 170, 236, 250}),
      res::child_control("Button", "Cancel", kIdCancel, st::kTabStop | st::kPushButton,
                         {243, 169, 293, 183}),
  };
  return t;
}

}  // namespace

// Returns a copy made under the lock, so the caller's string is unaffected by later changes.
std::string FileChooser::last_folder() {
  std::lock_guard<std::mutex> hold(chooser_last().lock);
  return chooser_last().folder;
}

void FileChooser::set_last_folder(std::string folder) {
  std::lock_guard<std::mutex> hold(chooser_last().lock);
  chooser_last().folder = std::move(folder);
}

// No patterns at all lets each name through, but blank patterns are skipped, so a list holding
// only blanks matches nothing. Case is ignored on both sides: "*.C3D" takes "walk.c3d".
bool FileChooser::name_matches(const std::string& name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  const std::string n = chooser_lower(name);
  for (const std::string& pattern : patterns) {
    std::string p = chooser_lower(chooser_trimmed(pattern));
    if (p.empty()) continue;
    // The matcher alone would demand a dot for "*.*"; this shortcut is what lets "README" through.
    if (p == "*.*" || p == "*") return true;
    if (chooser_glob(p.c_str(), n.c_str())) return true;
  }
  return false;
}

// The base class is built before the members, so the template is made from the parameter and not
// from request_.
FileChooser::FileChooser(const prompt::FileRequest& request, Handle owner)
    : Dialog(chooser_template(request), owner),
      request_(request),
      filters_(prompt::parse_file_filter(request.filter)) {}

namespace {

// Lets the folder chooser share the file chooser's template and start-folder logic; the fields not
// set here keep their defaults.
prompt::FileRequest as_file_request(const prompt::FolderRequest& folder) {
  prompt::FileRequest r;
  r.title = folder.caption.empty() ? "Browse for Folder" : folder.caption;
  r.initial_folder = folder.initial_folder;
  return r;
}

// Builds on the file template and changes controls by id, so a change of layout there reaches both
// choosers.
res::DialogTemplate folder_template(const prompt::FolderRequest& folder) {
  res::DialogTemplate t = chooser_template(as_file_request(folder));
  // The filter controls are hidden but stay in the template, so code that asks for the combo box
  // by id still has a control to address.
  for (res::DialogControl& c : t.controls) {
    if (c.id == FileChooser::kNameLabel) c.text = "&Folder:";
    if (c.id == kIdOk) c.text = "OK";
    // No filters for folders.
    if (c.id == FileChooser::kFilterLabel || c.id == FileChooser::kFilterCombo)
      c.style &= ~st::kVisible;
  }
  return t;
}

}  // namespace

// filters_ stays empty here, which disables the combo box and makes patterns() return nothing.
// folders_only_ then keeps files out of the list and sends OK to choose_folder_on_ok.
FileChooser::FileChooser(const prompt::FolderRequest& request, Handle owner)
    : Dialog(folder_template(request), owner),
      request_(as_file_request(request)),
      folders_only_(true) {}

// Sets up columns and filters before the first show_folder, because filling the list reads the
// combo box's selection to find its patterns.
bool FileChooser::on_init_dialog() {
  Handle list = item(kEntryList);
  auto column = [&](int32_t index, const char* caption, int32_t width) {
    std::string text = caption;
    ctl::ListColumn c;
    c.mask = ctl::lvcf::kText | ctl::lvcf::kWidth;
    c.width = width;
    c.text = text.data();
    ui::send_message(list, ctl::lvm::kInsertColumn, static_cast<WParam>(index),
                     reinterpret_cast<LParam>(&c));
  };
  const int32_t width = ui::client_rect(list).width();
  // Two thirds go to the name and the rest, less 4, to the type: a client width of 300 gives 200
  // and 96.
  column(0, "Name", width * 2 / 3);
  column(1, "Type", width - width * 2 / 3 - 4);
  ui::send_message(list, ctl::lvm::kSetExtendedStyle, ctl::lvs::kExFullRowSelect,
                   ctl::lvs::kExFullRowSelect);

  Handle combo = item(kFilterCombo);
  for (const prompt::FileFilter& f : filters_) {
    ui::send_message(combo, ctl::cb::kAddString, 0,
                     reinterpret_cast<LParam>(f.description.c_str()));
  }
  // The clamp needs at least one filter, as its upper bound must not be below 1.
  if (!filters_.empty()) {
    // filter_index counts from 1 and the combo box from 0. With three filters, a request of 0
    // becomes 1 and selects item 0, while 9 becomes 3 and selects item 2.
    const uint32_t shown =
        std::clamp<uint32_t>(request_.filter_index, 1, static_cast<uint32_t>(filters_.size()));
    ui::send_message(combo, ctl::cb::kSetCurSel, shown - 1, 0);
  }
  ui::enable_window(combo, !filters_.empty());

  // A name with its folder: that folder; else the folder start_folder gives.
  std::string named = request_.initial_folder;
  // Turns backslashes into slashes, which the path functions need as separators on systems where a
  // backslash is an ordinary character.
  std::replace(named.begin(), named.end(), '\\', '/');
  std::string start = start_folder(named);
  std::string name = request_.initial_name;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.find('/') != std::string::npos) {
    // The folder is shown, the name stays in the box.
    fs::path p(name);
    // A relative name is taken from the requested folder: "/data" with "sub/walk.c3d" opens
    // "/data/sub" and leaves "walk.c3d" in the box. If that folder does not exist, start keeps its
    // earlier value and only the name is shortened.
    if (p.is_relative() && !named.empty()) p = fs::path(named) / p;
    std::error_code ec;
    if (fs::is_directory(p.parent_path(), ec)) start = p.parent_path().string();
    name = p.filename().string();
  }
  // The start folder may exist and still not be readable, so the root is the fallback.
  if (!show_folder(start)) show_folder("/");
  ui::set_window_text(item(kNameEdit), name);
  // A suggested name is chosen whole, so that what the person types takes its place.
  ui::set_focus(item(kNameEdit));
  ui::send_message(item(kNameEdit), ctl::em::kSetSel, 0, -1);
  // By the Win32 convention for dialog initialization, false says that the focus has been placed
  // here and the default focus should not replace it.
  return false;
}

// Reads the whole folder into a local list before touching any member, so a failure returns false
// with the old folder, entries and list still in place. Success replaces entries_, which
// invalidates pointers obtained earlier from selected_entries(). Typed patterns stay in force in
// the new folder.
bool FileChooser::show_folder(const std::string& folder) {
  std::error_code ec;
  // weakly_canonical accepts a path whose tail does not exist, so the directory check after it is
  // still needed.
  fs::path p = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
  if (ec || !fs::is_directory(p, ec)) return false;
  std::vector<Entry> entries;
  fs::directory_iterator it(p, fs::directory_options::skip_permission_denied, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // A read error partway ends the listing, and the entries read so far are shown.
    if (ec) break;
    const std::string n = it->path().filename().string();
    if (n.empty() || n.front() == '.') continue;  // hidden, as the desktop's own choosers do
    // A separate error code keeps one entry that cannot be examined, such as a broken link, from
    // ending the loop; it is listed as a file.
    std::error_code kind_ec;
    entries.push_back({n, it->is_directory(kind_ec)});
  }
  // Folders come first, then names without regard to case. The exact comparison breaks ties, so
  // "Walk" and "walk" always land in the same order.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const std::string la = chooser_lower(a.name), lb = chooser_lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
  });
  folder_ = p.string();
  entries_ = std::move(entries);
  ui::set_window_text(item(kFolderEdit), folder_);
  ui::enable_window(item(kUpButton), p.has_parent_path() && p != p.root_path());
  fill_list();
  return true;
}

// A pattern typed into the name box outranks the chosen filter until another filter is picked. An
// empty result means no filtering.
std::vector<std::string> FileChooser::patterns() const {
  if (!typed_patterns_.empty()) return typed_patterns_;
  LResult sel = ui::send_message(item(kFilterCombo), ctl::cb::kGetCurSel, 0, 0);
  if (sel < 0 || static_cast<size_t>(sel) >= filters_.size()) return {};
  return filters_[static_cast<size_t>(sel)].patterns;
}

// Rebuilds the rows from entries_ without reading the disk again, so a change of pattern needs
// only this call.
void FileChooser::fill_list() {
  Handle list = item(kEntryList);
  // While this is set, choose_selected_into_edit does nothing, so change notifications raised by
  // clearing and filling the list cannot overwrite the name box.
  filling_ = true;
  ui::send_message(list, ctl::lvm::kDeleteAllItems, 0, 0);
  const std::vector<std::string> wanted = patterns();
  int32_t row = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // Folders ignore the patterns, so the person can still move around under a narrow filter.
    if (!e.folder && (folders_only_ || !name_matches(e.name, wanted))) continue;
    std::string name = e.name;
    ctl::ListItemRecord r;
    r.mask = ctl::lvif::kText | ctl::lvif::kParam;
    r.item = row;
    r.text = name.data();
    // The row number and the entry index drift apart once an entry is skipped. With entries
    // "docs", "a.txt" and "b.c3d" under "*.c3d", "b.c3d" sits in row 1 but carries index 2.
    r.param = static_cast<intptr_t>(i);
    ui::send_message(list, ctl::lvm::kInsertItem, 0, reinterpret_cast<LParam>(&r));
    std::string kind = e.folder ? kFolderKind : chooser_kind_of(e.name);
    ctl::ListItemRecord k;
    k.mask = ctl::lvif::kText;
    k.item = row;
    k.sub_item = 1;
    k.text = kind.data();
    ui::send_message(list, ctl::lvm::kSetItemText, static_cast<WParam>(row),
                     reinterpret_cast<LParam>(&k));
    ++row;
  }
  filling_ = false;
}

// The pointers lead into entries_ and hold only until show_folder replaces it; callers build the
// path they need before calling that.
std::vector<const FileChooser::Entry*> FileChooser::selected_entries() const {
  std::vector<const Entry*> out;
  auto* view = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(item(kEntryList)));
  if (!view) return out;
  for (int32_t row = 0; row < view->count(); ++row) {
    if ((view->state(row) & ctl::lvis::kSelected) == 0) continue;
    const auto index = static_cast<size_t>(view->data(row));
    // Drops a row whose stored index lies outside the current entries.
    if (index < entries_.size()) out.push_back(&entries_[index]);
  }
  return out;
}

// One file is written bare, several are each put in quotes with a space between, the form
// typed_names takes apart again. Selecting only folders leaves the box as it was, so a name typed
// for saving survives a walk through folders.
void FileChooser::choose_selected_into_edit() {
  if (filling_) return;
  std::vector<std::string> files;
  for (const Entry* e : selected_entries()) {
    if (!e->folder) files.push_back(e->name);
  }
  if (files.empty()) return;
  std::string text;
  if (files.size() == 1) {
    text = files.front();
  } else {
    for (const std::string& f : files) text += (text.empty() ? "\"" : " \"") + f + "\"";
  }
  ui::set_window_text(item(kNameEdit), text);
}

// Does nothing at the root, the same condition that disables the Up button.
void FileChooser::go_up() {
  fs::path p(folder_);
  if (p.has_parent_path() && p != p.root_path()) show_folder(p.parent_path().string());
}

// Text without quotes is one name, so "my walk.c3d" keeps its space. With quotes only the quoted
// parts count: empty pairs and text between them are dropped, and an unclosed quote ends the
// reading.
std::vector<std::string> FileChooser::typed_names(const std::string& text) const {
  std::vector<std::string> names;
  if (text.find('"') == std::string::npos) {
    if (!text.empty()) names.push_back(text);
    return names;
  }
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    const size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
    // Continues after the closing quote, so that it is not taken for the next opening one.
    at = end + 1;
  }
  return names;
}

// Resolves against the folder shown, not the process's working directory: with "/data/walks"
// shown, "../run.c3d" becomes "/data/run.c3d". The result is tidied as text only, without looking
// at the disk, so the file need not exist.
std::string FileChooser::full_path(const std::string& typed) const {
  std::string name = typed;
  std::replace(name.begin(), name.end(), '\\', '/');
  // Only "~" alone or before a slash means the home folder; a name such as "~notes" stays a plain
  // file name.
  if (name == "~" || name.rfind("~/", 0) == 0) {
    if (const char* home = std::getenv("HOME")) name = std::string(home) + name.substr(1);
  }
  fs::path p(name);
  if (p.is_relative()) p = fs::path(folder_) / p;
  return p.lexically_normal().string();
}

std::string FileChooser::extension_for_save() const {
  std::string ext = request_.default_extension;
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  // A request without a default extension gets none added, whatever filter is chosen.
  if (ext.empty()) return ext;
  // The chosen filter's own extension ("*.mdl" of "Model Files (*.mdl)") takes the default's place.
  const std::vector<std::string> wanted = patterns();
  if (!wanted.empty()) {
    const std::string first = chooser_trimmed(wanted.front());
    // "*.mdl" gives "mdl". "*.*" leaves "*", which is a wildcard and no extension, so the default
    // stands.
    if (first.rfind("*.", 0) == 0 && first.size() > 2 && !chooser_has_wildcard(first.substr(2)))
      return first.substr(2);
  }
  return ext;
}

// Typed text wins, then a single selected folder, then the folder shown. A path that is no
// directory brings a warning and leaves the dialog open with nothing recorded.
void FileChooser::choose_folder_on_ok(const std::string& typed) {
  std::string folder = folder_;
  if (!typed.empty()) {
    folder = full_path(typed);
  } else if (std::vector<const Entry*> picked = selected_entries(); picked.size() == 1) {
    folder = (fs::path(folder_) / picked.front()->name).string();
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    prompt::message_box(res::format_message(kNoFolder, {folder}), prompt::kOk, prompt::kIconWarning,
                        dialog_template()->caption);
    return;
  }
  chosen_folder_ = fs::path(folder).lexically_normal().string();
  set_last_folder(chosen_folder_);
  end_dialog(kIdOk);
}

// The order of the tests matters: folders to open and patterns are dealt with first and return
// with the dialog still open, so only names meant as the answer reach the checks at the end.
void FileChooser::on_ok() {
  const std::string text = chooser_trimmed(ui::window_text(item(kNameEdit)));
  if (folders_only_) {
    // Enter on a folder of the list opens it; OK takes the folder.
    std::vector<const Entry*> picked = selected_entries();
    if (text.empty() && ui::focus_window() == item(kEntryList) && picked.size() == 1) {
      show_folder((fs::path(folder_) / picked.front()->name).string());
      return;
    }
    choose_folder_on_ok(text);
    return;
  }
  // Enter with a folder picked in the list (and nothing typed) opens the folder.
  if (text.empty() || ui::focus_window() == item(kEntryList)) {
    std::vector<const Entry*> picked = selected_entries();
    if (picked.size() == 1 && picked.front()->folder) {
      show_folder((fs::path(folder_) / picked.front()->name).string());
      return;
    }
    if (text.empty()) return;
  }
  std::vector<std::string> names = typed_names(text);
  if (names.empty()) return;
  const bool many = request_.has(prompt::kFileAllowMultiSelect) && !request_.save;
  // Only an open request with the multi-select flag returns several names; otherwise the first is
  // kept and the rest are dropped.
  if (names.size() > 1 && !many) names.resize(1);
  if (names.size() == 1) {
    const std::string path = full_path(names.front());
    std::error_code ec;
    if (chooser_has_wildcard(fs::path(path).filename().string())) {
      // A pattern filters the list, in the folder it names.
      const fs::path p(path);
      if (p.parent_path().string() != folder_ && !show_folder(p.parent_path().string())) {
        prompt::message_box(res::format_message(kNoFolder, {p.parent_path().string()}), prompt::kOk,
                            prompt::kIconWarning, dialog_template()->caption);
        return;
      }
      // Set only after the folder could be shown, so a failed move leaves the earlier filter in
      // force.
      typed_patterns_ = {p.filename().string()};
      fill_list();
      ui::set_window_text(item(kNameEdit), "");
      return;
    }
    // A typed folder is opened rather than returned, and the box is cleared for a file name.
    if (fs::is_directory(path, ec)) {
      show_folder(path);
      ui::set_window_text(item(kNameEdit), "");
      return;
    }
  }
  // Paths gather in a local list, so one name that fails leaves answer_ untouched and the dialog
  // open for correction.
  std::vector<std::string> paths;
  for (const std::string& n : names) {
    std::string path = full_path(n);
    const fs::path p(path);
    // With "c3d" as the extension, "walk" is saved as "walk.c3d", while "walk.txt" keeps its own.
    // Whatever follows the last dot counts, so "trial1.2" gets nothing added.
    if (request_.save && !p.has_extension()) {
      const std::string ext = extension_for_save();
      if (!ext.empty()) path += "." + ext;
    }
    std::error_code ec;
    const bool folder_missing = !fs::is_directory(fs::path(path).parent_path(), ec);
    const bool must_exist = request_.has(prompt::kFileMustExist);
    // Requiring the file also requires its folder. The test runs on the path with its extension
    // added, the same path the caller receives.
    if ((must_exist && !fs::exists(path, ec)) ||
        ((must_exist || request_.has(prompt::kFilePathMustExist)) && folder_missing)) {
      prompt::message_box(res::format_message(folder_missing ? kNoFolder : kNoFile, {path}),
                          prompt::kOk, prompt::kIconWarning, dialog_template()->caption);
      return;
    }
    paths.push_back(std::move(path));
  }
  answer_.confirmed = true;
  answer_.paths = std::move(paths);
  const LResult sel = ui::send_message(item(kFilterCombo), ctl::cb::kGetCurSel, 0, 0);
  // Turns the combo box's index back into the request's counting from 1; 0 reports that there was
  // no filter.
  answer_.filter_index = sel >= 0 && !filters_.empty() ? static_cast<uint32_t>(sel) + 1 : 0;
  // names was not empty, so there is a first path to take the folder from.
  set_last_folder(fs::path(answer_.paths.front()).parent_path().string());
  end_dialog(kIdOk);
}

bool FileChooser::on_command(uint32_t id, uint16_t code, Handle control) {
  if (static_cast<int32_t>(id) == kUpButton && code == ctl::bn::kClicked) {
    go_up();
    return true;
  }
  if (static_cast<int32_t>(id) == kFilterCombo && code == ctl::cbn::kSelChange) {
    // Typed patterns outrank the combo box in patterns(), so without this the new choice would
    // have no effect.
    typed_patterns_.clear();
    fill_list();
    return true;
  }
  return Dialog::on_command(id, code, control);
}

LResult FileChooser::on_message(uint32_t message, WParam wparam, LParam lparam) {
  if (message == ui::msg::kNotify && static_cast<int32_t>(wparam) == kEntryList && lparam != 0) {
    const auto* header = reinterpret_cast<const ctl::NotifyHeader*>(lparam);
    if (header->code == ctl::lvn::kItemChanged) {
      choose_selected_into_edit();
      return 0;
    }
    if (header->code == ctl::nm::kDblClk) {
      // A double-click on a single folder opens it. Files go through on_ok, and the name box is
      // written first because on_ok takes its names from there.
      std::vector<const Entry*> picked = selected_entries();
      if (picked.size() == 1 && picked.front()->folder) {
        show_folder((fs::path(folder_) / picked.front()->name).string());
      } else if (!picked.empty()) {
        choose_selected_into_edit();
        on_ok();
      }
      return 0;
    }
  }
  return Dialog::on_message(message, wparam, lparam);
}

// Handles characters typed at the list before the base class sees them, so that typing jumps to a
// matching name.
bool FileChooser::dialog_message(const ui::Message& m) {
  Handle list = item(kEntryList);
  if (m.message == ui::msg::kChar && list && m.window == list) {
    auto* view = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(list));
    // Characters below 0x20, such as Enter, Escape and Backspace, go on to the base class.
    if (view != nullptr && m.wparam >= 0x20) {
      std::vector<std::string> names;
      for (int32_t row = 0; row < view->count(); ++row) names.push_back(view->text(row, 0));
      const int32_t focused = static_cast<int32_t>(
          ui::send_message(list, ctl::lvm::kGetNextItem, static_cast<WParam>(-1),
                           static_cast<LParam>(ctl::lvni::kFocused)));
      const int32_t row = type_ahead_.type(static_cast<uint32_t>(m.wparam), m.time, names, focused);
      if (row >= 0) {
        // The other rows are deselected first, so that the found row ends up as the only selection
        // even where several are allowed.
        for (int32_t i = 0; i < view->count(); ++i) {
          if (i != row && (view->state(i) & ctl::lvis::kSelected))
            view->set_state(i, 0, ctl::lvis::kSelected | ctl::lvis::kFocused);
        }
        view->set_state(row, ctl::lvis::kSelected | ctl::lvis::kFocused,
                        ctl::lvis::kSelected | ctl::lvis::kFocused);
        view->ensure_visible(row);
      }
      // The character counts as handled even when no name matches.
      return true;
    }
  }
  return Dialog::dialog_message(m);
}

}  // namespace plat::dlg
