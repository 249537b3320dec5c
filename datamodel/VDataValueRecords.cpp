/*
 * Stores a value as its type name followed by its own record, so that the reader can make the
 * right kind of object before it reads the contents; the writer and both readers must keep this
 * order.
 */
#include "datamodel/VDataValueRecords.h"

#include <string>

#include "datamodel/VType.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/DatamodelStrings.h"

namespace data_records {

void WriteTypedValue(VObjectStreamer& stream, const VType& value) {
  stream.WriteString(value.GetTypeName());
  value.Write(stream);
}

std::unique_ptr<VType> ReadTypedValue(VObjectStreamer& stream) {
  std::string type_name;
  stream.ReadString(type_name);
  std::unique_ptr<VType> value = VTypeRegistry::Instance().CreateByName(type_name);
  if (!value) {
    stream.FailWithText(resources::ids::kTreeCannotCreateClass,
                        LoadMessageText(resources::ids::kTreeCannotCreateClass, {type_name}));
  }
  value->Read(stream);
  return value;
}

void ReadTypedValueInto(VObjectStreamer& stream, VType& value) {
  std::string type_name;
  // The name is read only to move the stream on to the value record that follows it.
  stream.ReadString(type_name);
  value.Read(stream);
}

}  // namespace data_records
