#pragma once
// Every question the system asks a person goes through here as a request to one answer provider
// per process (Provider.h). Programs run with the headless provider (it logs each question to
// stderr and answers Cancel, or No where there is no Cancel, or OK where OK is the only button);
// tests install a scripted provider that expects each prompt. Nothing ever waits for a person who
// is not there.
//
// These functions check what comes back: an answer no person could give (a button the box does
// not show, a missing file for a must-exist request, a greyed command) is logged and taken as
// declined, so a faulty provider can never make the program act on it.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/HeadlessProvider.h"
#include "platform/prompt/Provider.h"
#include "platform/prompt/Requests.h"
#include "platform/res/MessageFormat.h"

namespace plat::menu {
class Menu;
}

namespace plat::prompt {

// Shows a message box through the provider and returns the answer.
int message_box(const std::string& text, Buttons buttons = kOk, Icon icon = kIconNone,
                const std::string& caption = {});
// The same with the text of a string id of the current resource module.
int message_box(uint32_t string_id, Buttons buttons = kOk, Icon icon = kIconNone);
// The text of a string id with its "%s", "%d", "%f" filled from the arguments.
int message_box(uint32_t string_id, std::initializer_list<res::FormatArg> args,
                Buttons buttons = kOk, Icon icon = kIconNone, const std::string& caption = {});
// With a style word: buttons | icon | default button.
int message_box_styled(const std::string& text, uint32_t style, const std::string& caption = {});
int message_box(const MessageBoxRequest& request);

// Yes/No and Yes/No/Cancel questions with the question icon; the answer is kAnswerYes,
// kAnswerNo or kAnswerCancel.
int ask_yes_no(const std::string& text, const std::string& caption = {});
int ask_yes_no_cancel(const std::string& text, const std::string& caption = {});

// A file to open or to save. A save request with kFileOverwritePrompt naming a file that exists,
// and an open request with kFileCreatePrompt naming one that does not, ask the person to confirm
// with a Yes/No message box first; No declines.
FileAnswer choose_file(const FileRequest& request);
std::optional<std::string> choose_folder(const FolderRequest& request);
std::optional<Color> choose_color(const ColorRequest& request);
std::optional<FontChoice> choose_font(const FontRequest& request);

// Shows the menu as a pop-up; the command chosen, 0 when the menu was dismissed. The menu is not
// changed: the request carries a snapshot of it. Whatever the flags, the command comes back here;
// sending it on to an owner window (without kPopupReturnCommand) is the window layer's part.
uint32_t track_popup_menu(const menu::Menu& menu, uint32_t flags = 0, Point position = {});

// Runs the dialog of that template id of the current resource module modally. The provider reads
// and sets `fields` (the dialog's controls); the result is the id the dialog ended with.
int run_dialog(uint32_t template_id, DialogFields* fields = nullptr,
               const std::string& caption = {});

}  // namespace plat::prompt
