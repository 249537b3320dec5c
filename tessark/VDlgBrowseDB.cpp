/*
 * Runs the dialogs for opening and creating databases and does the disk work behind them. The
 * state shared between the steps is the VTessarkPreferences singleton: Browse and MakeDatabase set
 * its current path and save it, Remove takes a path out, and the DoModal loop of VDlgBrowseDB
 * rereads it on the next pass, so a database just added or made comes up as the marked row.
 * Creation goes from Create to VDlgNewDB::DoModal, which collects and checks the fields, and then
 * to MakeDatabase, which builds the folder, the root file and the template copy and relies on the
 * dialog having refused an empty location or name.
 */
#include "tessark/VDlgBrowseDB.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/AsciiCase.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/IniFile.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlStrings.h"
#include "tessark/TessarkPaths.h"
#include "tessark/TessarkPickers.h"
#include "tessark/VControlDialog.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkPreferences.h"

namespace {

namespace ids = resources::control_ids;
namespace paths = tessark::paths;

// Process-wide folder set by SetTemplatesFolder; empty means that none is set. As a function-local
// static it is constructed on first use, so it does not depend on the order in which other statics
// are initialised.
std::string& TemplatesOverride() {
  static std::string folder;
  return folder;
}

// The name a database is known by: the file name without its last extension, so "/data/Lab.tnf"
// gives "Lab" and "/data/Lab.v2.tnf" gives "Lab.v2".
std::string StemOf(const std::string& path) {
  return std::filesystem::path(paths::Native(path)).stem().string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// New Database

std::string VDlgNewDB::TemplatesFolder() {
  // A folder that was set wins over the module's own.
  if (!TemplatesOverride().empty()) return TemplatesOverride();
  Dl_info info{};
  // dladdr finds the loaded module that contains this function's own address, so the folder is
  // that of the shared library holding this code, which need not be that of the host program.
  if (dladdr(reinterpret_cast<void*>(&VDlgNewDB::TemplatesFolder), &info) != 0 &&
      info.dli_fname != nullptr) {
    return std::filesystem::path(info.dli_fname).parent_path().string() + '/';
  }
  // With no folder known, DoModal finds no templates and warns.
  return {};
}

// Keeps the trailing slash that DoModal relies on when it joins folder and file name. An empty
// string is stored unchanged and brings back the module's folder.
void VDlgNewDB::SetTemplatesFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  TemplatesOverride() = std::move(folder);
}

// Shows the dialog in a loop until it is cancelled or confirmed with both a location and a name.
// The public fields serve as input and output, so a second call on the same object starts from
// what was entered before.
int VDlgNewDB::DoModal() {
  const std::string folder = TemplatesFolder();
  std::vector<std::string> templates;
  std::error_code error;
  // The error_code form turns a missing or unreadable folder into an empty range, where the other
  // constructor would throw.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string file = entry.path().filename().string();
    if (plat::ascii_equal_ignoring_case(entry.path().extension().string(), ".tni"))
      templates.push_back(file);
  }
  // Directory order is unspecified; sorting gives a stable list and decides which template is
  // offered first.
  std::sort(templates.begin(), templates.end());
  // A warning and no more: the dialog still opens, and confirming it then can leave templatePath
  // empty, which MakeDatabase accepts.
  if (templates.empty())
    plat::prompt::message_box(ids::kNoTemplates, plat::prompt::kOk, plat::prompt::kIconWarning);
  std::string listing;
  for (const std::string& file : templates) listing += file + '\n';
  std::string chosen_template = templates.empty() ? std::string() : templates.front();
  for (;;) {
    plat::prompt::FieldMap fields{{"511", location},
                                  {"515", name},
                                  {"516", description},
                                  {"514.items", listing},
                                  {"514", chosen_template}};
    const int result = tessark::RunControlDialog(kDialogId, fields);
    if (result == kBrowse) {
      // The location is chosen among the folders; what was typed stays.
      name = fields.get("515").value_or("");
      description = fields.get("516").value_or("");
      chosen_template = fields.get("514").value_or("");
      plat::prompt::FolderRequest request;
      request.prompt = plat::res::load_string(ids::kOpenDatabaseFolderTitle);
      // This folder hides the outer one, which is still needed further down to complete the
      // template's path. When the folder browser is cancelled, the typed location is kept.
      if (const std::optional<std::string> folder = plat::prompt::choose_folder(request))
        location = *folder;
      else
        location = fields.get("511").value_or("");
      continue;
    }
    if (result != plat::prompt::kDialogOk) return result;
    location = TrimmedLocation(fields.get("511").value_or(""));
    name = fields.get("515").value_or("");
    description = fields.get("516").value_or("");
    std::string chosen = fields.get("514").value_or("");
    // A bare file name comes from the list and gets the templates folder in front: "Basic.tni"
    // with "/opt/templates/" becomes "/opt/templates/Basic.tni". Text with a slash or backslash is
    // taken as a path already and left alone.
    if (!chosen.empty() && chosen.find('/') == std::string::npos &&
        chosen.find('\\') == std::string::npos)
      chosen = folder + chosen;
    templatePath = chosen;
    // MakeDatabase reads the last character of the location, so an empty one must not get past
    // this point.
    if (location.empty() || name.empty()) {
      plat::prompt::message_box(ids::kEnterNameAndLocation, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      continue;
    }
    return result;
  }
}

std::string VDlgNewDB::TrimmedLocation(std::string text) { return paths::Native(text); }

// ---------------------------------------------------------------------------------------------
// Open Database

std::vector<VDlgBrowseDB::Row> VDlgBrowseDB::Rows() const {
  std::vector<Row> rows;
  for (const std::string& path : VTessarkPreferences::Get().GetPaths()) {
    // A path whose file is missing is left out of the rows but stays in the preferences. Row
    // numbers therefore index this result and not GetPaths: with three paths and the second
    // missing, row 1 is the third path.
    if (!paths::Exists(path)) continue;
    rows.push_back({StemOf(path), path});
  }
  return rows;
}

// Each pass rebuilds the rows, shows the dialog and acts on the button that ended it. Inside the
// switch, continue goes on to the next pass of the outer loop, so changes made by Browse, Create
// or Remove show up at once.
int VDlgBrowseDB::DoModal() {
  VTessarkPreferences& preferences = VTessarkPreferences::Get();
  // In creation mode the New Database dialog comes first, and giving it up ends the whole call.
  // After a success the list still opens, with the new database marked because MakeDatabase made
  // it the current path.
  if (m_creationMode && !Create()) return plat::prompt::kDialogCancel;
  for (;;) {
    // The list as the person's other programs left it, with this one's changes.
    preferences.Refresh();
    // Each row shows a database's name and its root file's path.
    const std::vector<Row> rows = Rows();
    std::string listing;
    int32_t current_row = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
      listing += rows[i].name + '\t' + rows[i].path + '\n';
      if (current_row < 0 && rows[i].path == preferences.CurrentPath())
        current_row = static_cast<int32_t>(i);
    }
    // Remove is greyed while the current database's row is chosen.
    const std::string current = StemOf(preferences.CurrentPath());
    // Compares names, not paths, just as the check after the dialog does; the two must agree, or
    // the button's state would not match what a press does.
    const auto removable = [&](int32_t row) {
      return row >= 0 && static_cast<size_t>(row) < rows.size() &&
             rows[static_cast<size_t>(row)].name != current;
    };
    plat::prompt::FieldMap fields{
        {"509.columns", plat::res::load_string(ids::kDatabaseColumnName) + '\n' +
                            plat::res::load_string(ids::kDatabaseColumnPath)},
        {"509.items", listing},
        {"509", current_row < 0 ? std::string() : std::to_string(current_row)},
        {"510.enabled", current_row < 0 ? "1" : "0"}};
    // Refers to this pass's rows and current name, so it must not be used beyond the pass.
    const auto follow_row = [&](plat::dlg::Dialog& dialog, int32_t, int32_t row) {
      plat::ui::enable_window(dialog.item(kRemove), removable(row));
    };
    const int result = tessark::RunControlDialog(kDialogId, fields, {}, follow_row);
    // The marked row's root file.
    int32_t row = -1;
    const std::string chosen = fields.get("509").value_or("");
    // Field 509 carries a row number as text. If it is empty or not a number, from_chars leaves
    // row at -1 and marked stays empty, which the cases below treat as no choice.
    std::from_chars(chosen.data(), chosen.data() + chosen.size(), row);
    const std::string marked = row >= 0 && static_cast<size_t>(row) < rows.size()
                                   ? rows[static_cast<size_t>(row)].path
                                   : std::string();
    switch (result) {
      case plat::prompt::kDialogOk:
        // Open without a marked row just shows the dialog again.
        if (marked.empty()) continue;
        preferences.SetCurrentPath(marked);
        return result;
      case kBrowse:
        Browse();
        continue;
      case kNew:
        Create();
        continue;
      case kRemove:
        // The current database cannot be removed from the list.
        if (!marked.empty() && StemOf(marked) != StemOf(preferences.CurrentPath()))
          Remove(StemOf(marked));
        continue;
      default:
        return plat::prompt::kDialogCancel;
    }
  }
}

// Asks for a file until one is accepted or the user cancels. A root file is recognised by a
// non-empty definitions entry in its database section, the same entry that MakeDatabase writes.
void VDlgBrowseDB::Browse() {
  for (;;) {
    plat::prompt::FileRequest request;
    request.title = "Please specify an Tessark Hierarchy Root File";
    request.filter = "Tessark Hierarchy Root File (*.tnf)|*.tnf||";
    request.default_extension = ".tni";
    request.flags = plat::prompt::kFileHideReadOnly;
    const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
    if (!answer.confirmed || answer.path().empty()) return;
    const std::string path = answer.path();
    plat::store::IniFile root(path);
    const std::string definitions = root.get_string(plat::res::load_string(ids::kSectionDatabase),
                                                    plat::res::load_string(ids::kKeyTniFile), "");
    if (definitions.empty()) {
      plat::prompt::message_box(ids::kNotRootFile, {path}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      continue;
    }
    // Listed for the person's other programs at once, not only when this one ends.
    VTessarkPreferences::Get().SetCurrentPath(path);
    VTessarkPreferences::Get().SaveNow();
    return;
  }
}

void VDlgBrowseDB::Remove(const std::string& name) {
  VTessarkPreferences& preferences = VTessarkPreferences::Get();
  for (const std::string& path : preferences.GetPaths()) {
    if (StemOf(path) != name) continue;
    // The loop variable is a reference into what GetPaths returned; the copy keeps the argument
    // independent of the list being changed, and the return below ends the iteration for the same
    // reason.
    const std::string copy = path;
    if (preferences.RemovePath(copy)) preferences.SaveNow();
    return;
  }
}

bool VDlgBrowseDB::Create() {
  VDlgNewDB dialog(m_parent);
  for (;;) {
    if (dialog.DoModal() != plat::prompt::kDialogOk) return false;
    if (MakeDatabase(dialog)) return true;
    // What was typed is shown again, to be mended or cancelled.
  }
}

// With HOME set to "/home/user", "~/lab" becomes "/home/user/lab" and "~" becomes "/home/user".
// "~other/lab" is returned unchanged because no slash follows the tilde, and so is the text when
// HOME is unset or empty. A non-empty location never comes back empty.
std::string VDlgBrowseDB::ExpandedLocation(const std::string& location) {
  // "~" and "~/..." stand for the person's home folder, as in a shell.
  if (location.empty() || location.front() != '~' || (location.size() > 1 && location[1] != '/'))
    return location;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return location;
  return std::string(home) + location.substr(1);
}

bool VDlgBrowseDB::MakeDatabase(const VDlgNewDB& dialog) {
  std::string location = ExpandedLocation(dialog.location);
  // Needs a non-empty location, which VDlgNewDB::DoModal ensures before it returns OK. Location
  // "/data" and name "Lab" give the folder "/data/Lab/" and the root file "/data/Lab/Lab.tnf".
  if (location.back() != '/') location += '/';
  const std::string folder = location + dialog.name + '/';
  const std::string root_file = folder + dialog.name + ".tnf";
  // The name becomes a folder name: nothing that leads elsewhere. The location's own folders
  // are made when they are missing.
  std::error_code made;
  // The name is checked before the disk is touched, so a refused name leaves no folders behind.
  if (!VHierarchyDatabase::IsValidNodeName(dialog.name))
    made = std::make_error_code(std::errc::invalid_argument);
  else if (std::filesystem::create_directories(location, made),
           !made && ::mkdir(folder.c_str(), 0777) != 0)
    made = std::error_code(errno, std::generic_category());
  if (made) {
    VHierarchyDatabase::ReportLastError(made.value());
    plat::prompt::message_box(ids::kCreateDatabaseFailed, {paths::WithoutTrailingSlash(folder)},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  }
  {
    // Creates the root file empty, or empties it. The inner scope closes the stream before IniFile
    // works on the same path.
    std::ofstream out(root_file, std::ios::binary);
    if (!out) {
      plat::prompt::message_box(ids::kCannotCreateRootFile, {folder});
      return false;
    }
  }
  // Starts as the template's full path and becomes the bare file name once the copy is in the
  // database folder. If copying fails, the root file refers to the original template; with no
  // template chosen, the reference is empty.
  std::string reference = dialog.templatePath;
  std::error_code error;
  const std::string template_name = std::filesystem::path(dialog.templatePath).filename().string();
  if (!template_name.empty() &&
      std::filesystem::copy_file(dialog.templatePath, folder + template_name,
                                 std::filesystem::copy_options::overwrite_existing, error)) {
    reference = template_name;
  }
  // The new database is listed for the person's other programs at once, not only when this
  // one ends.
  VTessarkPreferences::Get().SetCurrentPath(root_file);
  VTessarkPreferences::Get().SaveNow();
  plat::store::IniFile root(root_file);
  const std::string section = plat::res::load_string(ids::kSectionDatabase);
  // Browse looks up this entry to tell a root file from other files.
  root.write_string(section, plat::res::load_string(ids::kKeyTniFile), reference);
  root.write_string(section, "DESCRIPTION", dialog.description);
  root.write_string(section, plat::res::load_string(ids::kKeyDatalink), "FILEDSN=");
  root.write_string(section, plat::res::load_string(ids::kKeyMapFile), "");
  return true;
}
