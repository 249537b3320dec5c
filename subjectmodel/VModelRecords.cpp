/*
 * Writes and reads the building blocks of larger records in mirrored pairs: a reader takes the
 * fields in the order its writer put them. A change to one side needs the same change in its
 * partner, or whatever is read afterwards is out of step.
 */
#include "subjectmodel/VModelRecords.h"

#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace model_records {

void WriteReference(VObjectStreamer& stream, const std::optional<std::string>& path) {
  stream.WriteBool(path ? 1 : 0);
  // An absent reference and an empty path stay distinct: the first is the flag alone, the second a
  // true flag and an empty text.
  if (path) stream.WriteString(*path);
}

std::optional<std::string> ReadReference(VObjectStreamer& stream) {
  bool present = false;
  stream.ReadBool(present);
  if (!present) return std::nullopt;
  std::string path;
  stream.ReadString(path);
  return path;
}

void WriteDoubles(VObjectStreamer& stream, const std::vector<double>& values) {
  stream.WriteUInt(static_cast<uint32_t>(values.size()));
  for (double v : values) stream.WriteDouble(v);
}

std::vector<double> ReadDoubles(VObjectStreamer& stream) {
  uint32_t count = 0;
  stream.ReadUInt(count);
  std::vector<double> values;
  for (uint32_t i = 0; i < count; ++i) {
    double v = 0;
    stream.ReadDouble(v);
    values.push_back(v);
  }
  return values;
}

void WriteMatrix(VObjectStreamer& stream, const Matrix& matrix) {
  stream.WriteUInt(matrix.rows).WriteUInt(matrix.columns);
  // The number of entries is not written; ReadMatrix takes rows * columns, so `entries` must hold
  // exactly that many. A 2 by 3 matrix is two counts and then six doubles.
  for (double v : matrix.entries) stream.WriteDouble(v);
}

Matrix ReadMatrix(VObjectStreamer& stream) {
  Matrix matrix;
  stream.ReadUInt(matrix.rows).ReadUInt(matrix.columns);
  // Widened before multiplying: 70000 by 70000 is 4900000000, which would wrap to 605032704 in 32
  // bits and leave entries unread.
  const uint64_t count = static_cast<uint64_t>(matrix.rows) * matrix.columns;
  for (uint64_t i = 0; i < count; ++i) {
    double v = 0;
    stream.ReadDouble(v);
    matrix.entries.push_back(v);
  }
  return matrix;
}

void WriteBits(VObjectStreamer& stream, const std::vector<bool>& bits) {
  stream.WriteUInt(static_cast<uint32_t>(bits.size()));
  for (bool bit : bits) stream.WriteBool(bit ? 1 : 0);
}

std::vector<bool> ReadBits(VObjectStreamer& stream) {
  uint32_t count = 0;
  stream.ReadUInt(count);
  std::vector<bool> bits;
  for (uint32_t i = 0; i < count; ++i) {
    bool bit = false;
    stream.ReadBool(bit);
    // vector<bool> packs its bits and has no bool& to read into, hence the local.
    bits.push_back(bit);
  }
  return bits;
}

void WriteStrings(VObjectStreamer& stream, const std::vector<std::string>& texts) {
  stream.WriteUInt(static_cast<uint32_t>(texts.size()));
  for (const std::string& text : texts) stream.WriteString(text);
}

std::vector<std::string> ReadStrings(VObjectStreamer& stream) {
  uint32_t count = 0;
  stream.ReadUInt(count);
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < count; ++i) {
    std::string text;
    stream.ReadString(text);
    texts.push_back(std::move(text));
  }
  return texts;
}

void ReadVersion(VObjectStreamer& stream, uint8_t expected) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != expected) stream.FailUnknownVersion(version);
}

}  // namespace model_records
