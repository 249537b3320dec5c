#pragma once
// "Error" (dialog 259): the error text of a subject model file read or write, or of a model
// scaling, in a read-only multi-line box (control 1026) with soft line breaks, and "Close".
// On opening every "\n" of the caller's text becomes "\r\r\n" (the caller's text is changed),
// the edit control's line-break form.
//
// User-interface thread only.

#include <string>

class VDlgParseLog {
 public:
  explicit VDlgParseLog(std::string& log) : log_(log) {}

  // Shows the text modally; the id the dialog ended with.
  int DoModal();
  // The text with every "\n" made "\r\r\n", as the box shows it.
  static std::string WithBoxLineBreaks(const std::string& text);

 private:
  std::string& log_;
};
