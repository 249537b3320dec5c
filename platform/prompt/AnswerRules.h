#pragma once
// What an answer must be to be one a person could give to the request: a button the box shows,
// a file that exists when the request says it must, a command the menu lets one choose. The
// prompt functions decline answers that break these rules; the scripted provider of the tests
// fails the test instead.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/prompt/Requests.h"

namespace plat::prompt {

bool answer_fits(const MessageBoxRequest& request, int answer);

// A file answer as a file dialog completes it: '\' taken as a separator, a relative name placed
// in the request's initial folder (else the current folder), and the default extension added to
// a name that has none.
FileAnswer completed(const FileRequest& request, FileAnswer answer);

// Why the answer could not come from a person, nullopt when it could. Declined answers always
// could.
std::optional<std::string> file_answer_problem(const FileRequest& request,
                                               const FileAnswer& answer);
std::optional<std::string> folder_answer_problem(const FolderRequest& request,
                                                 const std::string& folder);
std::optional<std::string> color_answer_problem(Color color);
std::optional<std::string> font_answer_problem(const FontChoice& font);
std::optional<std::string> popup_answer_problem(const PopupMenuRequest& request, uint32_t command);

}  // namespace plat::prompt
