#pragma once
// Writes an element's class name and record into a memory file and reads them back through the
// data-class registry, as a folder does. A sentinel after the record shows that the reader took
// exactly what the writer wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataClassRegistry.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace recordtest {

inline constexpr uint32_t kSentinel = 0x5EC0DEDu;

inline std::string WriteWithClassName(VDataBarElement& element) {
  std::ostringstream out;
  VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
  stream.WriteString(element.GetClassName());
  element.Write(stream);
  stream.WriteUInt(kSentinel);
  stream.Flush();
  return out.str();
}

// A memory file holding the object's record alone, after the stream's head.
template <typename Object>
std::string WriteRecord(Object& object) {
  std::ostringstream out;
  VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
  object.Write(stream);
  stream.Flush();
  return out.str();
}

// The file with its head's build number replaced.
inline std::string WithBuild(std::string file, uint16_t build) {
  std::memcpy(file.data(), &build, sizeof build);
  return file;
}

// The element the registry makes for the stored class name, after it read its record; null
// (with a test failure) when the registry makes none or the record is not read exactly.
inline VRef<VDataBarElement> ReadWithClassName(const std::string& file) {
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  std::string class_name;
  stream.ReadString(class_name);
  VRef<VDataBarElement> element = VDataClassRegistry::Instance().CreateByClassName(class_name);
  EXPECT_TRUE(element) << class_name;
  if (!element) return nullptr;
  element->Read(stream);
  uint32_t sentinel = 0;
  stream.ReadUInt(sentinel);
  EXPECT_EQ(sentinel, kSentinel) << class_name << " read a record of another length";
  return element;
}

template <typename T>
VRef<T> RoundTrip(VDataBarElement& element) {
  VRef<VDataBarElement> copy = ReadWithClassName(WriteWithClassName(element));
  VRef<T> typed = DynamicRefCast<T>(copy);
  EXPECT_TRUE(typed) << element.GetClassName() << " read back as another class";
  return typed;
}

}  // namespace recordtest
