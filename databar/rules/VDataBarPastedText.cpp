/*
 * Reads pasted lines one by one into triples of doubles, stopping at the first line without a
 * digit. The first line fixes whether the series holds vectors, and later lines are fitted to that
 * choice.
 */
#include "databar/rules/VDataBarPastedText.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

bool IsGap(char c) { return c == ' ' || c == '\t'; }

// The leading number of the text, as the C library reads one; 0 when it starts with none.
double LeadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

VDataBarPastedText VDataBarPastedText::Parse(std::string_view text) {
  VDataBarPastedText result;
  bool first = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // Without a final line feed this goes one past the size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::none_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) break;

    const auto gap = std::find_if(line.begin(), line.end(), IsGap);
    std::array<double, 3> value{LeadingNumber(line), 0.0, 0.0};
    bool vector = false;
    if (gap != line.begin() && gap != line.end()) {
      const std::string rest(gap + 1, line.end());
      if (std::any_of(rest.begin(), rest.end(), IsGap)) {
        vector = true;
        const char* cursor = rest.c_str();
        char* next = nullptr;
        value[1] = std::strtod(cursor, &next);
        // strtod leaves next at its start when it reads nothing, so unreadable text gives 0 here
        // too. With "1", "2" and "3" parted by tabs, the second call starts right after the 2.
        value[2] = std::strtod(next, nullptr);
      }
    }
    if (first) {
      result.vectors = vector;
      first = false;
    }
    if (result.vectors && !vector) continue;
    result.values.push_back(value);
  }
  return result;
}
