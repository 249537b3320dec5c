/*
 * Builds file requests from string-table ids and a mode number, hands them to the prompt provider
 * and copies a confirmed answer back to the caller. Both prompts share the mode flags and the
 * folder clean-up, and change the caller's texts only after confirmation. PromptForFile also moves
 * the process into the starting folder, which stays in force when the person cancels.
 */
#include "foundation/FilePrompts.h"

#include <unistd.h>

#include "foundation/PathUtilities.h"
#include "platform/gfx/Font.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"

namespace {

constexpr const char* kAllFilesFilter = "All Files (*.*)|*.*||";

uint32_t FlagsForMode(int mode) {
  using namespace plat::prompt;
  if (mode == 0) return kFilePathMustExist | kFileOverwritePrompt | kFileHideReadOnly;
  if (mode == 2) return kFileMustExist | kFileHideReadOnly;
  return kFileHideReadOnly;
}

// Drops the final "/" that GetPathFolder leaves: "/data/run.c3d" gives "/data". The length test
// keeps the root "/" from becoming empty.
std::string FolderWithoutSeparator(const std::string& path) {
  std::string folder = GetPathFolder(path);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

int PromptForFile(std::string& path, std::string extension, uint32_t title_id, uint32_t filter_id,
                  int mode) {
  // The dot goes because "*." is put in front later: ".c3d" and "c3d" both give the initial name
  // "*.c3d".
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  plat::prompt::FileRequest request;
  request.save = mode == 0;
  request.flags = FlagsForMode(mode);
  if (filter_id != 0) request.filter = plat::res::load_string(filter_id);
  request.initial_name = "*." + extension;
  request.initial_folder = FolderWithoutSeparator(path);
  // The folder asked in becomes the current folder, as the next relative name expects.
  if (!request.initial_folder.empty() && ::chdir(request.initial_folder.c_str()) != 0) {
    // A folder that cannot be entered is dropped from the request, and the prompt is still shown
    // without a starting folder.
    request.initial_folder.clear();
  }
  request.default_extension = extension;
  if (title_id != 0) request.title = plat::res::format_string(title_id, {extension});
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  // A confirmed answer with an empty path counts as a cancel, so the caller never receives an
  // empty name with result 1.
  if (!answer.confirmed || answer.path().empty()) return 0;
  path = answer.path();
  return 1;
}

int PromptForFileInFolder(uint32_t title_id, uint32_t filter_id, int mode, std::string& folder,
                          std::string& chosen, const std::string& default_extension) {
  plat::prompt::FileRequest request;
  request.save = mode == 0;
  request.flags = FlagsForMode(mode) | plat::prompt::kFileExplorer;
  if (filter_id != 0) {
    // An empty text is left alone, since pop_back on it is undefined; "All Files" is then the only
    // entry.
    std::string filter = plat::res::load_string(filter_id);
    if (!filter.empty()) filter.pop_back();  // its closing "|" gives way to the "All Files" entry
    request.filter = filter + kAllFilesFilter;
  } else {
    request.filter = kAllFilesFilter;
  }
  request.initial_folder = FolderWithoutSeparator(folder);
  request.default_extension = default_extension;
  if (title_id != 0) request.title = plat::res::load_string(title_id);
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return 0;
  chosen = answer.path();
  // Taken from the chosen file, so passing the same variable again starts the next prompt where
  // the person ended up.
  folder = GetPathFolder(chosen);
  return 1;
}

bool MakeFont(plat::gfx::Font& font, int32_t height, bool bold, bool fixed_pitch,
              const std::string& face) {
  // Built as a fresh object and moved over the caller's, so no setting of the old font survives.
  plat::gfx::Font made;
  made.height = height;
  made.width = 0;
  made.escapement = 0;
  made.orientation = 0;
  made.weight = bold ? plat::gfx::font_weight::Bold : plat::gfx::font_weight::Normal;
  made.charset = 0;  // ANSI
  made.quality = plat::gfx::font_quality::Default;
  made.pitch_and_family = fixed_pitch ? 1 : 0;
  made.face = face;
  font = std::move(made);
  return true;
}
