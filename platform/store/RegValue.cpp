/*
 * Builds registry values: each factory starts from an empty value and sets the type and the one
 * matching member, so the defaulted comparison finds two values equal just when type and content
 * agree.
 */
#include "platform/store/RegValue.h"

#include <utility>

namespace plat::store {

RegValue RegValue::string(std::string text) {
  RegValue v;
  v.type_ = ValueType::String;
  v.text_ = std::move(text);
  return v;
}

RegValue RegValue::number(uint32_t value) {
  RegValue v;
  v.type_ = ValueType::Number;
  v.number_ = value;
  return v;
}

RegValue RegValue::binary(std::vector<uint8_t> bytes) {
  RegValue v;
  v.type_ = ValueType::Binary;
  v.bytes_ = std::move(bytes);
  return v;
}

RegValue RegValue::multi_string(std::vector<std::string> strings) {
  RegValue v;
  v.type_ = ValueType::MultiString;
  v.strings_ = std::move(strings);
  return v;
}

}  // namespace plat::store
