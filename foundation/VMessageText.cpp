/*
 * Builds message texts in a single left-to-right pass over a pattern, whether the caller gives it
 * or a string id looks it up.
 */
#include "foundation/VMessageText.h"

#include "platform/res/ResourceModule.h"

std::string FormatMessageText(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size());
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char kind = pattern[i + 1];
      if (kind == 'd' || kind == 's' || kind == 'f') {
        // Once the arguments run out, a placeholder leaves nothing behind, and surplus arguments
        // are ignored: "%d of %d" with {"3"} gives "3 of ".
        if (next != args.end()) out += *next++;
        ++i;
        continue;
      }
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string LoadMessageText(uint32_t string_id, std::initializer_list<std::string> args) {
  return FormatMessageText(plat::res::load_string(string_id), args);
}
