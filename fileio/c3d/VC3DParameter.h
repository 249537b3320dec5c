#pragma once
// One parameter of a C3D parameter section: a named, typed array of up to seven dimensions, held
// in this system's number format. The typed accessors never fail: a value of another type or at
// an index out of range reads as 0, false or the empty string.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VC3DParameter {
 public:
  static constexpr int32_t kTypeChar = -1;
  static constexpr int32_t kTypeByte = 1;
  static constexpr int32_t kTypeInt = 2;
  static constexpr int32_t kTypeFloat = 4;
  static constexpr int32_t kMaxDimensions = 7;

  std::string name;
  std::string description;
  int32_t type = kTypeChar;
  int32_t groupId = 0;
  bool locked = false;
  int32_t dimensionCount = 0;
  std::array<int32_t, kMaxDimensions> dimensions{};  // 0 beyond dimensionCount
  int32_t elementCount = 1;                          // product of the dimensions; 1 without any
  int32_t elementSize = 1;                           // bytes of one element
  std::vector<uint8_t> data;                         // elementCount x elementSize bytes

  // The size of dimension i, 0 when the parameter has no such dimension.
  int32_t GetDimension(int32_t i) const;

  int32_t GetInt(int32_t index) const;  // 16-bit signed integers
  float GetFloat(int32_t index) const;  // floats
  char GetChar(int32_t index) const;    // characters
  bool GetBool(int32_t index) const;    // bytes, true when not 0
  // The index-th string of a character parameter: the first dimension is the length of one
  // string; trailing blanks are removed. The file holds its texts in Windows-1252, as the capture
  // programs that write it keep them; the string is that text in UTF-8, as the program holds
  // every text, so that a label from the file meets the same name from any other source.
  std::string GetString(int32_t index) const;
  // The index-th string as a label: it ends at its first NUL byte (some writers pad labels with
  // NULs instead of blanks), then trailing blanks are removed.
  std::string GetLabel(int32_t index) const;
  // The number of strings (or of entries along the later dimensions) the parameter holds.
  int32_t GetStringCount() const;

  // The element as a number whatever its numeric type (16-bit integer, float or byte); 0 for
  // characters or an index out of range.
  double GetNumber(int32_t index) const;

 private:
  bool holds(int32_t wanted_type, int32_t index) const;
};
