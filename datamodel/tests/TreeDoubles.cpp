/*
 * Serializes the data and importer doubles and runs callbacks over an in-memory stream, turning a
 * record into bytes and back. Each Read must take the fields in the order its Write puts them,
 * because they are matched by position.
 */
#include "datamodel/tests/TreeDoubles.h"

#include <sstream>

#include "foundation/VObjectStreamerIOStream.h"

namespace tree_doubles {

void TestData::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
  VData::Read(stream);
  stream.ReadDouble(value_);
}

void TestData::Write(VObjectStreamer& stream) {
  stream.WriteByte(1);
  VData::Write(stream);
  stream.WriteDouble(value_);
}

void TestImporter::ReadFrom(VObjectStreamer& stream, VTreeNode&) {
  stream.ReadString(path_);
  stream.ReadBool(restores_);
}

bool TestImporter::WriteTo(VObjectStreamer& stream, VTreeNode&) {
  stream.WriteString(path_);
  stream.WriteBool(restores_);
  return restores_;
}

std::string WriteRecord(const std::function<void(VObjectStreamer&)>& write) {
  std::ostringstream out;
  {
    // The inner scope destroys the stream before the text is taken, so whatever its destructor
    // still writes is included.
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    write(stream);
    stream.Flush();
  }
  return out.str();
}

void ReadRecord(const std::string& bytes, const std::function<void(VObjectStreamer&)>& read) {
  std::istringstream in(bytes);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  read(stream);
}

}  // namespace tree_doubles
