#pragma once
// The persistence error: a message text raised by the object stream and by the records read
// through it. The command that started the save or the open catches it, shows the text in a
// warning box and abandons the operation.

#include <cstdint>
#include <stdexcept>
#include <string>

class VStreamError : public std::runtime_error {
 public:
  VStreamError(uint32_t string_id, const std::string& text)
      : std::runtime_error(text), string_id_(string_id) {}

  // The string-table id the text came from.
  uint32_t GetStringId() const { return string_id_; }
  std::string GetText() const { return what(); }

 private:
  uint32_t string_id_;
};
