#pragma once
// Type-ahead in a chooser's list: the letters a person types with the list focused pick the
// first entry whose name starts with them, ignoring case. Letters typed within a second of each
// other make one text; after a longer pause the next letter starts a new one. The same letter
// typed again goes on to the next entry starting with it, as a desktop's file lists do.
//
// Belongs to the user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

namespace plat::dlg {

class TypeAhead {
 public:
  // How long a pause starts a new text, in milliseconds.
  static constexpr uint32_t kPause = 1000;

  // The entry (an index into names) that a character typed at a time picks, looking from the
  // current entry (-1: none) on and round to the start; -1 when no name matches. Characters below
  // a space (Tab, Enter, Escape, Backspace) pick nothing and start the text anew.
  int32_t type(uint32_t character, uint32_t time, const std::vector<std::string>& names,
               int32_t current);

  // Whether the name starts with the text, ignoring case.
  static bool starts_with(const std::string& name, const std::string& text);

 private:
  std::string typed_;
  uint32_t last_time_ = 0;
};

}  // namespace plat::dlg
