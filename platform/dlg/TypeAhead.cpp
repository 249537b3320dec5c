/*
 * Gathers typed characters into a prefix and searches the names in a circle for it, keeping only
 * the prefix and the time of its last character between calls.
 */
#include "platform/dlg/TypeAhead.h"

#include <cctype>
#include <string>
#include <vector>

namespace plat::dlg {

bool TypeAhead::starts_with(const std::string& name, const std::string& text) {
  if (text.size() > name.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

int32_t TypeAhead::type(uint32_t character, uint32_t time, const std::vector<std::string>& names,
                        int32_t current) {
  if (character < 0x20 || character == 0x7F || character > 0xFF) {
    typed_.clear();
    return -1;
  }
  // Unsigned subtraction keeps the pause right when the clock wraps: from 0xFFFFFF00 to 0x100 is
  // 512 ms.
  if (typed_.empty() || time - last_time_ > kPause) typed_.clear();
  last_time_ = time;
  typed_ += static_cast<char>(character);
  // The same letter again and again goes from entry to entry among those starting with it.
  const bool repeated = typed_.find_first_not_of(typed_.front()) == std::string::npos;
  const std::string wanted = repeated ? typed_.substr(0, 1) : typed_;
  const auto count = static_cast<int32_t>(names.size());
  if (count == 0) return -1;
  // A single letter counts as repeated, so it looks past the current entry. A longer text starts
  // at the current entry, which may still match as the text grows.
  const int32_t from = current < 0 ? 0 : repeated ? current + 1 : current;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t at = (from + k) % count;
    if (starts_with(names[static_cast<size_t>(at)], wanted)) return at;
  }
  return -1;
}

}  // namespace plat::dlg
