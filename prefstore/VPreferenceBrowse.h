#pragma once
// The browse actions of the preference items: a person picks a file, a folder or a colour,
// starting from the text of the item's control. Each replaces the text only after OK.

#include <cstdint>
#include <string>

class VPreferenceBrowse {
 public:
  // An existing file; `filter_id` names the file filter.
  static bool File(std::string& text, int32_t filter_id);
  // A folder, new folders allowed; `prompt_id` names the prompt above the folder tree.
  static bool Folder(std::string& text, int32_t prompt_id);
  // A colour, starting from the one whose decimal number the text holds.
  static bool Colour(std::string& text, int32_t text_id);
};
