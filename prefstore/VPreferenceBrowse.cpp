/*
 * Runs a platform chooser and hands the choice back through the caller's text. The three actions
 * share one signature so that a preference item can hold any of them as its browse function, which
 * is why Colour takes an id it does not use.
 */
#include "prefstore/VPreferenceBrowse.h"

#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/SPreference.h"
#include "resources/strings/PrefsStrings.h"

namespace ids = resources::ids;

bool VPreferenceBrowse::File(std::string& text, int32_t filter_id) {
  plat::prompt::FileRequest request;
  request.title = plat::res::load_string(ids::kPrefsSpecifyNewFile);
  request.filter = plat::res::load_string(static_cast<uint32_t>(filter_id));
  request.initial_name = text;
  request.flags = plat::prompt::kFilePathMustExist | plat::prompt::kFileHideReadOnly;
  plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  // A confirmed answer without a path counts as no choice, so the text is not emptied.
  if (!answer.confirmed || answer.path().empty()) return false;
  text = answer.path();
  return true;
}

bool VPreferenceBrowse::Folder(std::string& text, int32_t prompt_id) {
  plat::prompt::FolderRequest request;
  request.caption = plat::res::load_string(ids::kPrefsSpecifyDirectory);
  request.prompt = plat::res::load_string(static_cast<uint32_t>(prompt_id));
  request.initial_folder = text;
  request.flags = plat::prompt::kFolderNewDialogStyle;
  std::optional<std::string> folder = plat::prompt::choose_folder(request);
  if (!folder) return false;
  text = *folder;
  return true;
}

bool VPreferenceBrowse::Colour(std::string& text, int32_t) {
  plat::prompt::ColorRequest request;
  // Text without a leading number starts the chooser at 0, black; 255 starts it at red, the lowest
  // byte.
  request.initial = static_cast<plat::Color>(SPreference::TextToInt(text));
  std::optional<plat::Color> colour = plat::prompt::choose_color(request);
  if (!colour) return false;
  text = SPreference::IntToText(static_cast<int32_t>(*colour));
  return true;
}
