#pragma once
// "Enter text" (dialog 152): edits one text, for example a discrete data value, in a multi-line
// edit. The caller sets the text and the caption, runs the dialog and reads the text after OK.
//
// User-interface thread only; the control's resource module must be current.

#include <string>

class VEnterText {
 public:
  std::string m_text;
  std::string m_caption;

  // The id the dialog ended with: 1 for OK (the text then holds what was typed), 2 for Cancel.
  int DoModal();
};
