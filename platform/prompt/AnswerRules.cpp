/*
 * Decides whether an answer is one the request allows, and puts file names into their full form.
 * The two file steps have an order: completed() rewrites the paths, and file_answer_problem() then
 * checks them on disk as they stand. Each problem function returns the first broken rule as text
 * for a log, or nullopt. File system errors count as "not there" and do not throw.
 */
#include "platform/prompt/AnswerRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace plat::prompt {

namespace fs = std::filesystem;

namespace {

// With folder "/home/u" and extension ".txt", "data\in" becomes "/home/u/data/in.txt". An empty
// path stays empty so that the later check can refuse it, where a joined one would name the
// folder.
std::string complete_path(const FileRequest& request, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return path;
  if (path.front() != '/') {
    std::string folder = request.initial_folder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty()) {
      std::error_code ec;
      folder = fs::current_path(ec).string();
    }
    // If the current folder could not be read, folder is still empty and the path stays relative;
    // adding a slash would move it to the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    path = folder + path;
  }
  std::string extension = request.default_extension;
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  const size_t slash = path.rfind('/');
  // Without a slash, npos + 1 wraps to 0 and the name is the whole path.
  const std::string name = path.substr(slash + 1);
  // A dot anywhere in the name counts as an extension, so "v1.2" is left alone; dots in folder
  // names are not looked at.
  if (!extension.empty() && !name.empty() && name.find('.') == std::string::npos) {
    path += "." + extension;
  }
  return path;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// "/d/a.txt" gives "/d", "/a.txt" gives "/", and "a.txt" gives ".".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool answer_fits(const MessageBoxRequest& request, int answer) {
  const std::vector<int> answers = answers_of(request.buttons);
  return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

FileAnswer completed(const FileRequest& request, FileAnswer answer) {
  for (std::string& path : answer.paths) path = complete_path(request, std::move(path));
  return answer;
}

std::optional<std::string> file_answer_problem(const FileRequest& request,
                                               const FileAnswer& answer) {
  if (!answer.confirmed) return std::nullopt;
  if (answer.paths.empty()) return "the answer accepts the request but names no file";
  if (answer.paths.size() > 1 && !request.has(kFileAllowMultiSelect)) {
    return "the answer names " + std::to_string(answer.paths.size()) +
           " files but the request allows only one";
  }
  const bool file_must_exist = request.has(kFileMustExist);
  // A file that must exist implies a folder that must, so either flag turns the folder test on.
  const bool folder_must_exist = file_must_exist || request.has(kFilePathMustExist);
  for (const std::string& path : answer.paths) {
    if (path.empty()) return "the answer names an empty path";
    // Folders are refused whatever the flags say, for saving as well as opening.
    if (is_folder(path)) return "the answer names a folder, not a file: " + path;
    if (file_must_exist && !exists(path)) {
      return "the request says the file must exist, but the answer names a missing file: " + path;
    }
    if (folder_must_exist && !is_folder(folder_of(path))) {
      return "the request says the path must exist, but the answer's folder is missing: " + path;
    }
  }
  // The index counts from 1, with 0 for no choice: two filters allow 0, 1 and 2. An empty filter
  // string allows just 0.
  if (answer.filter_index > parse_file_filter(request.filter).size()) {
    return "the answer chooses filter " + std::to_string(answer.filter_index) +
           ", which the request does not offer";
  }
  return std::nullopt;
}

std::optional<std::string> folder_answer_problem(const FolderRequest&, const std::string& folder) {
  if (folder.empty()) return "the answer names an empty folder";
  // Only this copy gets forward slashes; the message shows the folder as it was given.
  std::string path = folder;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!is_folder(path)) return "the answer names a folder that does not exist: " + folder;
  return std::nullopt;
}

std::optional<std::string> color_answer_problem(Color color) {
  if (color & 0xFF000000u) return "the answer is not a colour (its high byte is set)";
  return std::nullopt;
}

std::optional<std::string> font_answer_problem(const FontChoice& font) {
  if (font.face.empty()) return "the answer names no font face";
  if (font.weight < 0 || font.weight > 1000) {
    return "the answer's font weight " + std::to_string(font.weight) + " is outside 0..1000";
  }
  return std::nullopt;
}

std::optional<std::string> popup_answer_problem(const PopupMenuRequest& request, uint32_t command) {
  // 0 means dismissed, so it passes before the menu is searched.
  if (command == 0) return std::nullopt;
  if (!request.menu.find(command)) {
    return "the answer chooses command " + std::to_string(command) + ", which the menu lacks";
  }
  // Tested after find() so that a greyed command and an absent one get different messages.
  if (!request.menu.can_choose(command)) {
    return "the answer chooses command " + std::to_string(command) +
           ", which the menu shows greyed";
  }
  return std::nullopt;
}

}  // namespace plat::prompt
