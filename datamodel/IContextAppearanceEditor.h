#pragma once
// How an event context asks a person for its appearance: the "Trace Appearance" dialog with the
// preferences' normalisation schemes offered, installed at start-up by the views. Without an
// editor the context's appearance command changes nothing.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class IContextAppearanceEditor {
 public:
  struct Choice {
    std::string caption;  // the dialog's title; empty keeps the template's
    uint32_t colour = 0;
    uint32_t pen_style = 0;
    std::string scheme;  // the normalisation scheme; empty for none
  };

  virtual ~IContextAppearanceEditor() = default;
  // Shows the choice; on OK it holds what the person chose and the answer is true.
  virtual bool EditContextAppearance(Choice& choice) = 0;

  static IContextAppearanceEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(IContextAppearanceEditor* editor) { instance_ = editor; }

 private:
  static inline IContextAppearanceEditor* instance_ = nullptr;
};
