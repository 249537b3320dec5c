/*
 * Turns the caller's path into a picker request and writes the choice back into the same string.
 * The two file pickers share one request builder and differ in their flags and the save settings,
 * while the folder picker fills its own request. The path is changed only by a confirmed,
 * non-empty choice, so after a cancel the caller still has the old one.
 */
#include "tessark/TessarkPickers.h"

#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "tessark/TessarkPaths.h"

namespace tessark {

namespace {

plat::prompt::FileRequest Request(const std::string& path, std::string_view title,
                                  uint32_t filter_id) {
  plat::prompt::FileRequest request;
  request.title = std::string(title);
  request.filter = plat::res::load_string(filter_id);
  const std::string native = paths::Native(path);
  request.initial_folder = paths::FolderPart(native);
  request.initial_name = paths::FileName(native);
  // For a lone "/" FileName returns the "/" itself, so a path that names only a folder has its
  // initial name cleared here.
  if (!paths::LacksTrailingSeparator(native)) request.initial_name.clear();
  return request;
}

}  // namespace

bool OpenFilePicker(std::string& path, std::string_view title, uint32_t filter_id) {
  plat::prompt::FileRequest request = Request(path, title, filter_id);
  request.flags = plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return false;
  path = answer.path();
  return true;
}

bool SaveFilePicker(std::string& path, std::string_view title, std::string_view default_extension,
                    uint32_t filter_id) {
  plat::prompt::FileRequest request = Request(path, title, filter_id);
  request.save = true;
  request.default_extension = std::string(default_extension);
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return false;
  path = answer.path();
  return true;
}

bool FolderPicker(std::string& path, std::string_view title) {
  plat::prompt::FolderRequest request;
  request.prompt = std::string(title);
  request.initial_folder = paths::Native(path);
  request.flags = plat::prompt::kFolderOnlyFileSystem;
  const auto folder = plat::prompt::choose_folder(request);
  if (!folder) return false;
  // A confirmed but empty answer still counts as chosen and keeps the old path.
  if (!folder->empty()) path = *folder;
  return true;
}

}  // namespace tessark
