#pragma once
// The file chooser a person browses: the entries of a folder with their kinds (folders first,
// then the files the chosen filter lets through), going into a folder (double click, or Enter on
// it) and up to its parent, the filter list the request gives, a name typed or picked from the
// list or picked by typing its first letters there, and several files at once where the request
// allows it (Control+click adds a file, Shift+click a run of them). A typed name may be a whole
// path, a folder (the chooser goes there) or a pattern ("*.c3d", which filters the list). The
// folder a choice was made in is where the next chooser of the program starts when its request
// names none; without one, the person's home.
//
// It is a dialog like any other: on a desktop a window a person works, in tests one a dialog
// driver works through its control ids (the system's common dialog ids below).
//
// Belongs to the user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/TypeAhead.h"
#include "platform/prompt/Requests.h"

namespace plat::dlg {

class FileChooser : public Dialog {
 public:
  // The chooser's template id and its controls.
  static constexpr uint32_t kTemplateId = 1536;
  static constexpr int32_t kFolderLabel = 1091;
  static constexpr int32_t kFolderEdit = 1137;  // the folder shown (read only)
  static constexpr int32_t kUpButton = 1124;
  static constexpr int32_t kEntryList = 1120;  // columns "Name" and "Type"
  static constexpr int32_t kNameLabel = 1090;
  static constexpr int32_t kNameEdit = 1152;
  static constexpr int32_t kFilterLabel = 1089;
  static constexpr int32_t kFilterCombo = 1136;

  FileChooser(const prompt::FileRequest& request, Handle owner);
  // A folder to choose: the list shows folders only; OK takes the folder typed, else the one
  // picked in the list, else the one shown.
  FileChooser(const prompt::FolderRequest& request, Handle owner);

  // What the person chose: confirmed with full paths and the 1-based filter when the dialog
  // ended with OK, cancelled otherwise.
  const prompt::FileAnswer& answer() const { return answer_; }
  // The folder chosen, for a folder request; empty when cancelled.
  const std::string& chosen_folder() const { return chosen_folder_; }
  // The folder shown now.
  const std::string& folder() const { return folder_; }

  // The folder the last confirmed choice was made in (empty before the first one).
  static std::string last_folder();
  static void set_last_folder(std::string folder);

  // Whether a file name matches one of the patterns ("*.c3d", "trial??.*", "*.*"), ignoring case.
  static bool name_matches(const std::string& name, const std::vector<std::string>& patterns);

  // Letters typed in the list pick the entry they start (type-ahead).
  bool dialog_message(const ui::Message& m) override;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, Handle control) override;
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;

 private:
  struct Entry {
    std::string name;
    bool folder = false;
  };
  // Shows a folder's entries; false (nothing changes) when it cannot be read.
  bool show_folder(const std::string& folder);
  void fill_list();
  void go_up();
  // The selected rows' entries, in the list's order.
  std::vector<const Entry*> selected_entries() const;
  // The names the person typed: one name, or several in double quotes where allowed.
  std::vector<std::string> typed_names(const std::string& text) const;
  // The chosen filter's patterns (a typed pattern stands in until another filter is chosen).
  std::vector<std::string> patterns() const;
  std::string full_path(const std::string& name) const;
  // The extension a saved name without one takes: the chosen filter's when the request names a
  // default, else the default.
  std::string extension_for_save() const;
  void choose_selected_into_edit();
  void choose_folder_on_ok(const std::string& typed);

  prompt::FileRequest request_;
  std::vector<prompt::FileFilter> filters_;
  std::vector<std::string> typed_patterns_;
  std::string folder_;
  std::vector<Entry> entries_;
  prompt::FileAnswer answer_;
  bool folders_only_ = false;
  std::string chosen_folder_;
  bool filling_ = false;
  TypeAhead type_ahead_;
};

}  // namespace plat::dlg
