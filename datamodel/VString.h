#pragma once
// A text that is also a value, and the token operations by which values read themselves from a
// user's or a file's text number by number: each takes what it reads off the front.

#include <string>

#include "datamodel/VType.h"

class VString : public VType {
 public:
  static const std::string& TypeName();

  VString() = default;
  // Status 3, default unit.
  explicit VString(std::string text);
  explicit VString(const char* text);
  VString(const VString&) = default;
  VString& operator=(const VString&) = default;
  // The other value's AsVString without a unit symbol.
  explicit VString(const VType& other);

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  bool IsEmpty() const { return text_.empty(); }

  // The longest leading run of "0123456789.+-E" read as a number (0 for none), removed with the
  // blanks after it. Lower-case "e" is no part of a number.
  double ExtractDouble();
  // The same with "0123456789+-".
  int32_t ExtractInt();
  // Removes every span from the start marker to the end marker after it, both included, then
  // trailing blanks. A start marker without an end marker after it stays, with the rest of the
  // text.
  void RemoveDelimited(const std::string& start, const std::string& end);

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // The source up to its first blank (all of it when there is none) becomes this text; status
  // 3, default unit.
  void Parse(VString& source) override;
  // The leading number of the text as atof / atoi read it, whatever the status.
  double AsDouble() const override;
  int32_t AsInt() const override;
  VString AsVString(bool withUnitSymbol) const override;
  // Up to three (twelve) blank-separated numbers, missing ones 0; status 3, default unit.
  VVector AsVVector() const override;
  VMatrix AsVMatrix() const override;
  void Assign(const VType& other) override;
  VType& AssignString(const VString& text) override;
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  // Removes the leading run of the given characters and the blanks after it; returns the run.
  std::string ExtractRun(const char* characters);
  // Up to `count` blank-separated numbers into `out`.
  void SplitNumbers(double* out, int count) const;

  std::string text_;
};
