#pragma once
// The questions the system asks a person, one record per kind, and the answers that come back.
// Numbers (buttons, icons, answers, file and colour flags) are the ones the system's callers pass
// and compare against.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/menu/MenuSnapshot.h"

namespace plat::res {
class DialogTemplate;
}

namespace plat::prompt {

class DialogFields;

// ---- Message boxes -----------------------------------------------------------------------------

enum Buttons : uint32_t {
  kOk = 0x0,
  kOkCancel = 0x1,
  kAbortRetryIgnore = 0x2,
  kYesNoCancel = 0x3,
  kYesNo = 0x4,
  kRetryCancel = 0x5,
  kCancelTryContinue = 0x6,
};

enum Icon : uint32_t {
  kIconNone = 0x00,
  kIconError = 0x10,
  kIconQuestion = 0x20,
  kIconWarning = 0x30,
  kIconInformation = 0x40,
};

// The default-button bits of a message box style word.
enum DefaultButton : uint32_t {
  kDefaultButton1 = 0x000,
  kDefaultButton2 = 0x100,
  kDefaultButton3 = 0x200,
  kDefaultButton4 = 0x300,
};

// Style words combine the three: kYesNo | kIconQuestion | kDefaultButton2.
constexpr uint32_t operator|(Buttons a, Icon b) { return uint32_t{a} | uint32_t{b}; }
constexpr uint32_t operator|(Icon a, Buttons b) { return uint32_t{a} | uint32_t{b}; }
constexpr uint32_t operator|(Buttons a, DefaultButton b) { return uint32_t{a} | uint32_t{b}; }
constexpr uint32_t operator|(DefaultButton a, Buttons b) { return uint32_t{a} | uint32_t{b}; }
constexpr uint32_t operator|(Icon a, DefaultButton b) { return uint32_t{a} | uint32_t{b}; }
constexpr uint32_t operator|(DefaultButton a, Icon b) { return uint32_t{a} | uint32_t{b}; }

enum Answer : int {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7,
  kAnswerTryAgain = 10,
  kAnswerContinue = 11,
};

struct MessageBoxRequest {
  std::string text;        // the message as shown (UTF-8), arguments filled in
  std::string caption;     // empty: the program's name
  uint32_t string_id = 0;  // the string-table id the text came from, 0 when none
  Buttons buttons = kOk;
  Icon icon = kIconNone;
  int default_button = 0;  // 0-based index of the default button

  // From a style word: buttons | icon | default button.
  static MessageBoxRequest from_style(std::string text, uint32_t style, std::string caption = {});
  uint32_t style() const;
};

// The answers a box with these buttons can give, in the order the buttons show.
std::vector<int> answers_of(Buttons buttons);
// The answer a person who declines everything gives: Cancel, No, or OK when it is the only one.
int declining_answer(Buttons buttons);

// ---- Files -------------------------------------------------------------------------------------

enum FileFlags : uint32_t {
  kFileReadOnly = 0x1,
  kFileOverwritePrompt = 0x2,
  kFileHideReadOnly = 0x4,
  kFileNoChangeDir = 0x8,
  kFileAllowMultiSelect = 0x200,
  kFileExtensionDifferent = 0x400,
  kFilePathMustExist = 0x800,
  kFileMustExist = 0x1000,
  kFileCreatePrompt = 0x2000,
  kFileNoReadOnlyReturn = 0x8000,
  kFileExplorer = 0x80000,
};

struct FileFilter {
  std::string description;            // "Report Files (*.vrf)"
  std::vector<std::string> patterns;  // "*.vrf"
};

// Parses the "Desc|*.x;*.y|Other|*.z||" form. A trailing description without patterns is dropped.
std::vector<FileFilter> parse_file_filter(const std::string& filter);

struct FileRequest {
  bool save = false;              // a save request; otherwise open
  std::string title;              // empty: "Open" or "Save As"
  std::string filter;             // "Desc|*.x||"
  uint32_t filter_index = 1;      // 1-based filter shown first
  std::string default_extension;  // without the dot ("vrf"); a leading dot is ignored
  std::string initial_folder;
  std::string initial_name;
  uint32_t flags = 0;  // FileFlags

  bool has(uint32_t flag) const { return (flags & flag) != 0; }
};

struct FileAnswer {
  bool confirmed = false;
  std::vector<std::string> paths;  // full paths; more than one only for multi-select requests
  uint32_t filter_index = 0;       // 1-based filter chosen, 0 when not said

  const std::string& path() const;  // the first path, empty when none
  static FileAnswer cancelled() { return {}; }
};

// ---- Folders, colours, fonts -------------------------------------------------------------------

enum FolderFlags : uint32_t {
  kFolderOnlyFileSystem = 0x1,
  kFolderNewDialogStyle = 0x40,  // a person may make a new folder in the dialog
};

struct FolderRequest {
  std::string caption;
  std::string prompt;  // the text above the folder tree
  std::string initial_folder;
  uint32_t flags = 0;
};

enum ColorFlags : uint32_t {
  kColorRgbInit = 0x1,
  kColorFullOpen = 0x2,
  kColorPreventFullOpen = 0x4,
  kColorAnyColor = 0x100,
  kColorSolidColor = 0x80,
};

struct ColorRequest {
  Color initial = 0;
  uint32_t flags = kColorRgbInit;
  std::array<Color, 16> custom{};  // the person's custom colours, kept between requests
};

struct FontChoice {
  std::string face;
  int32_t height = 0;      // logical units; negative for the character height
  int32_t point_size = 0;  // tenths of a point
  int32_t weight = 400;    // 100..900; 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  uint8_t charset = 0;
  Color color = 0;

  bool operator==(const FontChoice&) const = default;
};

enum FontFlags : uint32_t {
  kFontScreenFonts = 0x1,
  kFontInitToLogFont = 0x40,
  kFontEffects = 0x100,
};

struct FontRequest {
  FontChoice initial;
  uint32_t flags = kFontScreenFonts | kFontInitToLogFont;
};

// ---- Pop-up menus and dialogs ------------------------------------------------------------------

enum PopupFlags : uint32_t {
  kPopupLeftButton = 0x0000,
  kPopupRightButton = 0x0002,
  kPopupCenterAlign = 0x0004,
  kPopupRightAlign = 0x0008,
  kPopupReturnCommand = 0x0100,
  kPopupNoNotify = 0x0080,
};

struct PopupMenuRequest {
  menu::MenuSnapshot menu;  // the menu as it shows
  uint32_t flags = 0;
  Point position;  // screen point of the menu's anchor
};

enum DialogResult : int {
  kDialogOk = 1,
  kDialogCancel = 2,
};

struct DialogRequest {
  uint32_t template_id = 0;
  // The template of the current resource module, null when it has none.
  const res::DialogTemplate* dialog_template = nullptr;
  std::string caption;             // empty: the template's caption
  DialogFields* fields = nullptr;  // live while the request is answered; may be null
};

// ---- Any request -------------------------------------------------------------------------------

enum class PromptKind {
  kMessageBox,
  kFile,
  kFolder,
  kColor,
  kFont,
  kPopupMenu,
  kDialog,
};

const char* kind_name(PromptKind kind);

// One line per request for logs and transcripts: kind, caption or title, and the essentials.
std::string describe(const MessageBoxRequest& r);
std::string describe(const FileRequest& r);
std::string describe(const FolderRequest& r);
std::string describe(const ColorRequest& r);
std::string describe(const FontRequest& r);
std::string describe(const PopupMenuRequest& r);
std::string describe(const DialogRequest& r);

}  // namespace plat::prompt
