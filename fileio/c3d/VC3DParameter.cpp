/*
 * Gives typed access to a parameter's raw bytes, which are already in this system's number format.
 * The numeric accessors go through holds(), which checks type, index and data size before a byte
 * is touched. The text accessors cut fixed-length strings out of the data and turn them into
 * UTF-8.
 */
#include "fileio/c3d/VC3DParameter.h"

#include <cstring>
#include <string_view>

#include "platform/base/Cp1252.h"
#include "platform/base/Utf8.h"

namespace {

// A text of the file as the program holds text (UTF-8). A C3D file names no code page: programs
// on Windows write the code page's bytes (Windows-1252), others UTF-8; bytes that all read as
// UTF-8 are taken so, any other as Windows-1252.
std::string TextOfFile(std::string_view bytes) {
  size_t at = 0;
  char32_t cp = 0;
  while (plat::next_utf8(bytes, at, cp)) {
    // One undecodable byte decides for the whole text: a lone E9 makes all of it Windows-1252,
    // where that byte is é.
    if (cp == plat::kReplacementChar) return plat::cp1252_to_utf8(bytes);
  }
  return std::string(bytes);
}

}  // namespace

int32_t VC3DParameter::GetDimension(int32_t i) const {
  if (i < 0 || i >= dimensionCount || i >= kMaxDimensions) return 0;
  return dimensions[static_cast<size_t>(i)];
}

bool VC3DParameter::holds(int32_t wanted_type, int32_t index) const {
  if (type != wanted_type || index < 0 || index >= elementCount) return false;
  // The data size is checked as well as elementCount, since both are public fields that could
  // disagree.
  const size_t end = (static_cast<size_t>(index) + 1) * static_cast<size_t>(elementSize);
  return end <= data.size();
}

int32_t VC3DParameter::GetInt(int32_t index) const {
  if (!holds(kTypeInt, index)) return 0;
  int16_t value;
  std::memcpy(&value, data.data() + static_cast<size_t>(index) * 2, 2);
  return value;
}

float VC3DParameter::GetFloat(int32_t index) const {
  if (!holds(kTypeFloat, index)) return 0.0f;
  float value;
  std::memcpy(&value, data.data() + static_cast<size_t>(index) * 4, 4);
  return value;
}

char VC3DParameter::GetChar(int32_t index) const {
  if (!holds(kTypeChar, index)) return 0;
  return static_cast<char>(data[static_cast<size_t>(index)]);
}

bool VC3DParameter::GetBool(int32_t index) const {
  if (!holds(kTypeByte, index)) return false;
  return data[static_cast<size_t>(index)] != 0;
}

std::string VC3DParameter::GetString(int32_t index) const {
  if (type != kTypeChar || index < 0) return {};
  // Without dimensions the parameter is a single character, a string of length 1.
  const int32_t length = dimensionCount > 0 ? dimensions[0] : 1;
  if (length <= 0 || index >= elementCount / length) return {};
  // With dimensions 4 and 3, index 2 covers bytes 8 to 11; the division above limits the index to
  // 0 to 2.
  const size_t start = static_cast<size_t>(index) * static_cast<size_t>(length);
  if (start + static_cast<size_t>(length) > data.size()) return {};
  size_t end = start + static_cast<size_t>(length);
  while (end > start && data[end - 1] == ' ') --end;
  return TextOfFile(
      std::string_view(reinterpret_cast<const char*>(data.data()) + start, end - start));
}

std::string VC3DParameter::GetLabel(int32_t index) const {
  std::string label = GetString(index);
  const size_t nul = label.find('\0');
  if (nul == std::string::npos) return label;
  // Blanks that stood before the NUL were not trailing in GetString, so they are removed here.
  label.resize(nul);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

int32_t VC3DParameter::GetStringCount() const {
  if (dimensionCount <= 0) return elementCount;
  // A first dimension of 0 would otherwise divide by zero.
  return dimensions[0] == 0 ? 0 : elementCount / dimensions[0];
}

double VC3DParameter::GetNumber(int32_t index) const {
  switch (type) {
    case kTypeInt:
      return GetInt(index);
    case kTypeFloat:
      return GetFloat(index);
    case kTypeByte:
      return holds(kTypeByte, index) ? static_cast<double>(data[static_cast<size_t>(index)]) : 0.0;
    default:
      return 0.0;
  }
}
