#pragma once
// How a graph label asks a person for its text and font: the "Label Area Properties" dialog,
// installed at start-up by the views. Without an editor the label commands are not taken.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ILabelEditor {
 public:
  // What the dialog shows and hands back: the font, the colour and up to three label strings
  // (a row whose caption is empty is not offered).
  struct Request {
    int32_t size_points = 0;
    std::string face;
    uint32_t colour = 0;
    std::array<std::string, 3> captions;
    std::array<std::string, 3> strings;
    std::vector<std::string> placeholders;
  };

  virtual ~ILabelEditor() = default;
  // Shows the request; the request holds the person's values afterwards, OK or not. True on OK.
  virtual bool EditLabel(Request& request) = 0;

  static ILabelEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(ILabelEditor* editor) { instance_ = editor; }

 private:
  static inline ILabelEditor* instance_ = nullptr;
};
