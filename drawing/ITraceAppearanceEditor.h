#pragma once
// How a trace asks a person for its colour and pen style: the "Trace Appearance" dialog,
// installed at start-up by the views. Without an editor the appearance commands change nothing.
//
// User-interface thread only.

#include <cstdint>

class ITraceAppearanceEditor {
 public:
  virtual ~ITraceAppearanceEditor() = default;
  // Shows the colour and pen style (0 to 4); on OK both hold the choice and the answer is true.
  virtual bool EditAppearance(uint32_t& colour, int32_t& pen_style) = 0;

  static ITraceAppearanceEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(ITraceAppearanceEditor* editor) { instance_ = editor; }

 private:
  static inline ITraceAppearanceEditor* instance_ = nullptr;
};
