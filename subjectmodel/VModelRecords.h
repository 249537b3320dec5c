#pragma once
// Pieces of the subject model's records: references to other data objects by path, numeric
// vectors and matrices with their sizes, bit lists and string lists.
//
// A reference is a bool (present) and, when present, the path text. A vector is a u32 count and
// that many doubles; a matrix a u32 row count, a u32 column count and the entries row by row; a
// bit list a u32 count and that many bools; a string list a u32 count and that many strings.
// Readers grow their lists entry by entry, so that a damaged count meets the end of the file
// before it allocates.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VObjectStreamer;

namespace model_records {

void WriteReference(VObjectStreamer& stream, const std::optional<std::string>& path);
std::optional<std::string> ReadReference(VObjectStreamer& stream);

void WriteDoubles(VObjectStreamer& stream, const std::vector<double>& values);
std::vector<double> ReadDoubles(VObjectStreamer& stream);

struct Matrix {
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<double> entries;  // row by row
  bool operator==(const Matrix&) const = default;
};
void WriteMatrix(VObjectStreamer& stream, const Matrix& matrix);
Matrix ReadMatrix(VObjectStreamer& stream);

void WriteBits(VObjectStreamer& stream, const std::vector<bool>& bits);
std::vector<bool> ReadBits(VObjectStreamer& stream);

void WriteStrings(VObjectStreamer& stream, const std::vector<std::string>& texts);
std::vector<std::string> ReadStrings(VObjectStreamer& stream);

// The record's own version byte; any other abandons the read with the version message.
void ReadVersion(VObjectStreamer& stream, uint8_t expected);

}  // namespace model_records
