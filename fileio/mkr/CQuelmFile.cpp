/*
 * Checks the first line of a text file against the prefix built from the tag and parses the
 * version after it. ReadHeader resets the status, reads through ReadTextLine and records the
 * outcome in status_, which GetStatusText turns into a string resource.
 */
#include "fileio/mkr/CQuelmFile.h"

#include <cctype>
#include <cstdlib>

#include "platform/base/Cp1252.h"
#include "platform/res/ResourceModule.h"

namespace {
// Indexed by status code, so the order must follow the kStatus constants: status 1 loads 2056,
// status 2 loads 2051.
constexpr uint32_t kStatusTextIds[] = {2050, 2056, 2051, 2052, 2053, 2054, 2055};
}  // namespace

CQuelmFile::CQuelmFile(const std::string& tag, std::string path)
    : header_prefix_("!" + tag + "#"), path_(std::move(path)) {}

CQuelmFile::~CQuelmFile() = default;

bool CQuelmFile::ReadTextLine(std::istream& input, std::string& line) {
  std::string raw;
  if (!std::getline(input, raw)) return false;
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  line = plat::cp1252_to_utf8(raw);
  return true;
}

int32_t CQuelmFile::ReadHeader(std::istream& input) {
  status_ = kStatusNoError;
  if (!input.good()) {
    status_ = kStatusBadStream;
    return 0;
  }
  std::string line;
  if (!ReadTextLine(input, line)) {
    status_ = kStatusBadStream;
    return 0;
  }
  if (line.compare(0, header_prefix_.size(), header_prefix_) != 0) {
    status_ = kStatusWrongType;
    return 0;
  }
  size_t at = header_prefix_.size();
  while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  size_t end = at;
  if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
  const size_t digits = end;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  // Digits are counted after the sign, so a lone "-" gives status 4.
  if (end == digits) {
    status_ = kStatusUnknownVersion;
    return 0;
  }
  // A header with version 0 also returns 0; only the status tells it from a failure.
  return static_cast<int32_t>(std::strtol(line.substr(at, end - at).c_str(), nullptr, 10));
}

std::string CQuelmFile::GetStatusText() const {
  if (status_ < 0 || status_ > kStatusBadStructure) return "Unknown";
  return plat::res::load_string(kStatusTextIds[status_]);
}
