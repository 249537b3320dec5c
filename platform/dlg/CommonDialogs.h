#pragma once
// The common dialogs as questions to the answer provider: choosing files, a folder, a colour or
// a font, and find/replace. Each keeps what the person chose for the caller to read, as the
// system's dialog objects do; nothing waits for a person who is not there (headless runs
// decline).
//
// Find/replace asks one question per button press: a modal dialog made from the template
// kFindTemplate or kReplaceTemplate of the current resources, its controls filled from the
// record (the find text kFindWhatId, the replacement kReplaceWithId, the check boxes
// kWholeWordId and kMatchCaseId, and in the find dialog the direction kUpId/kDownId), ended
// with the button pressed (kIdOk for Find Next, kReplaceId, kReplaceAllId, kIdCancel). The owner
// then gets the registered message "commdlg_FindReplace" with the FindReplace record, as the
// system's views expect.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/Message.h"

namespace plat::dlg {

class FileDialog {
 public:
  // open: true for Open, false for Save As.
  FileDialog(bool open, std::string default_extension = {}, std::string file_name = {},
             uint32_t flags = prompt::kFileHideReadOnly | prompt::kFileOverwritePrompt,
             std::string filter = {});
  prompt::FileRequest& request() { return request_; }
  // kIdOk or kIdCancel.
  int32_t do_modal();
  std::string path() const;  // the first chosen file
  const std::vector<std::string>& paths() const { return answer_.paths; }
  std::string file_name() const;  // without the folder
  std::string extension() const;  // without the dot
  uint32_t filter_index() const { return answer_.filter_index; }

 private:
  prompt::FileRequest request_;
  prompt::FileAnswer answer_;
};

class FolderDialog {
 public:
  explicit FolderDialog(std::string prompt_text = {}, std::string initial = {});
  int32_t do_modal();
  const std::string& folder() const { return folder_; }

 private:
  prompt::FolderRequest request_;
  std::string folder_;
};

class ColorDialog {
 public:
  explicit ColorDialog(Color initial = 0, uint32_t flags = prompt::kColorRgbInit);
  int32_t do_modal();
  Color color() const { return color_; }
  // The person's sixteen custom colours, kept for the whole run as the system keeps them.
  static std::array<Color, 16>& custom_colors();

 private:
  prompt::ColorRequest request_;
  Color color_;
};

class FontDialog {
 public:
  explicit FontDialog(prompt::FontChoice initial = {},
                      uint32_t flags = prompt::kFontScreenFonts | prompt::kFontInitToLogFont);
  int32_t do_modal();
  const prompt::FontChoice& font() const { return font_; }

 private:
  prompt::FontRequest request_;
  prompt::FontChoice font_;
};

// Flags of the find/replace record.
namespace fr {
constexpr uint32_t kDown = 0x01;
constexpr uint32_t kWholeWord = 0x02;
constexpr uint32_t kMatchCase = 0x04;
constexpr uint32_t kFindNext = 0x08;
constexpr uint32_t kReplace = 0x10;
constexpr uint32_t kReplaceAll = 0x20;
constexpr uint32_t kDialogTerm = 0x40;
}  // namespace fr

struct FindReplace {
  uint32_t flags = fr::kDown;
  std::string find_what;
  std::string replace_with;
};

class FindReplaceDialog {
 public:
  static constexpr uint32_t kFindTemplate = 1540;
  static constexpr uint32_t kReplaceTemplate = 1541;
  static constexpr int32_t kReplaceId = 1024;
  static constexpr int32_t kReplaceAllId = 1025;
  static constexpr int32_t kWholeWordId = 1040;
  static constexpr int32_t kMatchCaseId = 1041;
  static constexpr int32_t kUpId = 1056;
  static constexpr int32_t kDownId = 1057;
  static constexpr int32_t kFindWhatId = 1152;
  static constexpr int32_t kReplaceWithId = 1153;

  // The message number the owner receives; its second parameter points at the record.
  static uint32_t message();

  FindReplaceDialog(bool find_only, Handle owner, FindReplace initial = {});
  // Asks once; sends the owner the message for the button pressed and returns it. False once
  // the person closed the dialog (kDialogTerm was sent).
  bool ask();
  const FindReplace& record() const { return record_; }
  bool closed() const { return closed_; }

 private:
  bool find_only_;
  Handle owner_;
  FindReplace record_;
  bool closed_ = false;
};

}  // namespace plat::dlg
