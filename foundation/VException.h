#pragma once
// An error of the program's own making, carried from where it is detected to the command that
// started the work: a message (usually the name of the node, unit or file concerned) and, in
// each kind, a detail. GetMessage composes the user's text from the string table; Report shows
// it in a warning box when the preference "Notify File Not Found" is on (always in the viewer).
// Thrown by value, caught by reference.

#include <string>

class VException {
 public:
  explicit VException(std::string message = {}) : message_(std::move(message)) {}
  virtual ~VException() = default;
  VException(const VException&) = default;
  VException& operator=(const VException&) = default;

  // Shows GetMessage in a warning box; never fails and never throws.
  virtual void Report() const;
  // "Error: " and the message.
  virtual std::string GetMessage() const;

  const std::string& GetText() const { return message_; }

 protected:
  // The box itself: a warning icon and an OK button.
  void ShowWarning() const noexcept;

 private:
  std::string message_;
};
