#include "foundation/ResourcePath.h"

#include <cstdlib>

#include "platform/res/ResourceModule.h"

std::string ExpandResourcePath(const std::string& path) {
  std::string result;
  size_t start = 0;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
    const std::string part = path.substr(start, slash - start);
    start = slash + 1;
    const size_t blank = part.find(' ');
    if (blank == std::string::npos || blank == 0) {
      result += part;
      result += '/';
      continue;
    }
    // A key whose type is not a nonzero number names no folder kind and is left out.
    const long type = std::strtol(part.substr(0, blank).c_str(), nullptr, 10);
    if (type == 0) continue;
    result += plat::res::load_string(static_cast<uint32_t>(type));
    result += part.substr(blank);
    result += '/';
  }
  result += path.substr(start);
  return result;
}
