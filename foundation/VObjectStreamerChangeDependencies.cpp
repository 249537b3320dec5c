/*
 * Gathers the "$/" references among an object's texts as they are written, and swaps path prefixes
 * in texts as they are read. Writing adds to found_ and passes the text on unchanged. Reading
 * pairs found_[i] with replacements_[i] by index, so both lists must keep the same order.
 */
#include "foundation/VObjectStreamerChangeDependencies.h"

#include <algorithm>

namespace {

bool IsReference(std::string_view text) {
  return text.size() >= 2 && text[0] == '$' && text[1] == '/';
}

// Whether the prefix names whole path components at the start of the text.
bool StartsWithPathPrefix(const std::string& text, const std::string& prefix) {
  if (prefix.empty() || text.size() < prefix.size()) return false;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  // The match must end at a component boundary: "$/a/b" matches "$/a/b/c" but not "$/a/bc".
  return prefix.back() == '/' || text.size() == prefix.size() || text[prefix.size()] == '/';
}

}  // namespace

VObjectStreamerChangeDependencies::VObjectStreamerChangeDependencies(std::istream& input,
                                                                     IStreamDocument* document,
                                                                     int32_t whole_path)
    : VObjectStreamerIOStream(input, document, nullptr, std::string(), 0, 0),
      whole_path_(whole_path) {
  SetPlainTexts(false);  // every text passes through the path rules
}

VObjectStreamerChangeDependencies::VObjectStreamerChangeDependencies(std::ostream& output,
                                                                     IStreamDocument* document,
                                                                     int32_t whole_path)
    : VObjectStreamerIOStream(output, document, nullptr, 0, std::string(), 0),
      whole_path_(whole_path) {
  SetPlainTexts(false);  // every text passes through the path rules
}

std::string VObjectStreamerChangeDependencies::TrialPrefixOf(std::string_view reference) {
  if (!IsReference(reference)) return {};
  const size_t end = reference.find('/', 2);
  // "$/proj/a" gives "$/proj/", while "$/proj" and "$//a" give an empty string, which Collect
  // drops.
  if (end == std::string_view::npos || end <= 2) return {};
  return std::string(reference.substr(0, end + 1));
}

void VObjectStreamerChangeDependencies::Collect(std::string_view text) {
  if (!IsReference(text)) return;
  std::string entry = whole_path_ ? std::string(text) : TrialPrefixOf(text);
  if (entry.empty()) return;
  // Duplicates are skipped and new entries go at the end, so earlier indexes stay valid.
  if (std::find(found_.begin(), found_.end(), entry) == found_.end()) {
    found_.push_back(std::move(entry));
  }
}

VObjectStreamer& VObjectStreamerChangeDependencies::DoWriteString(std::string_view text) {
  Collect(text);
  return VObjectStreamerIOStream::DoWriteString(text);
}

VObjectStreamer& VObjectStreamerChangeDependencies::DoReadString(std::string& text) {
  VObjectStreamerIOStream::DoReadString(text);
  if (text.empty()) return *this;
  // Entries without a partner in the other list are ignored.
  const size_t count = std::min(found_.size(), replacements_.size());
  for (size_t i = 0; i < count; ++i) {
    if (!StartsWithPathPrefix(text, found_[i])) continue;
    text = replacements_[i] + text.substr(found_[i].size());
    // The first matching pair wins; going on could rewrite the replaced text again.
    break;
  }
  return *this;
}
