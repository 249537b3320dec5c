#pragma once
// An object written with its type name ahead of its record (hyperlinks and text fields), so
// that a reader can make an empty one of the right type by name and let it read itself.

#include <string>

class VObjectStreamer;

class IStreamPersistent {
 public:
  virtual ~IStreamPersistent() = default;
  // The name written before the record; the factory makes an empty object from it.
  virtual std::string GetTypeName() const = 0;
  virtual void Read(VObjectStreamer& stream) = 0;
  virtual void Write(VObjectStreamer& stream) = 0;
};
