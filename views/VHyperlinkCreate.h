#pragma once
// "New Hyperlink" (dialog 159): the text of a new hyperlink, empty at first and taken back on OK.
//
// User-interface thread only.

#include <string>

class VHyperlinkCreate {
 public:
  VHyperlinkCreate() = default;
  virtual ~VHyperlinkCreate() = default;

  std::string m_text;

  // 1 for OK (m_text then holds what was typed), 2 for Cancel.
  virtual int DoModal();
};
