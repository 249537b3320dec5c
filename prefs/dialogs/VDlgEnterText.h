#pragma once
// "Enter text" (dialog 152): one line of text under a prompt. The caller sets the caption, the
// prompt and the text before it runs the dialog, and reads the text after OK. Other dialogs of
// the same shape run from their own template id; VDlgEnterTextRight (dialog 208) aligns the text
// to the right, for numbers.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VDlgEnterText {
 public:
  explicit VDlgEnterText(uint32_t template_id = 152) : template_id_(template_id) {}
  virtual ~VDlgEnterText() = default;

  // The window title (empty: the template's), the prompt above the text, the text itself.
  std::string m_caption;
  std::string m_prompt;
  std::string m_text;

  // Runs the dialog; 1 for OK (the text then holds what was typed), 2 for Cancel.
  virtual int DoModal();

  uint32_t GetTemplateId() const { return template_id_; }

 private:
  uint32_t template_id_;
};

class VDlgEnterTextRight : public VDlgEnterText {
 public:
  static constexpr uint32_t kTemplateId = 208;
  VDlgEnterTextRight() : VDlgEnterText(kTemplateId) {}
};
