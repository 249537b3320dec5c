#pragma once
// How a trace asks a person for its colour and pen style: the "Trace Appearance" dialog,
// installed at start-up by the views. Without an editor the appearance commands change nothing.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class ITraceAppearanceEditor {
 public:
  virtual ~ITraceAppearanceEditor() = default;
  // Shows the colour and pen style (0 to 4); on OK both hold the choice and the answer is true.
  virtual bool EditAppearance(uint32_t& colour, int32_t& pen_style) = 0;

  // The parts of a trace's name that "Apply to Matching Traces" offers: its trial's name and
  // description and its event context's name, each with whether the person ticked it.
  struct MatchParts {
    std::string folder;
    std::string description;
    std::string context;
    bool folder_ticked = false;
    bool description_ticked = false;
    bool context_ticked = false;
  };
  // As EditAppearance, with the parts shown (and editable) for applying the choice to every
  // trace whose name holds the ticked parts.
  virtual bool EditTraceStyle(uint32_t& colour, int32_t& pen_style, MatchParts&) {
    return EditAppearance(colour, pen_style);
  }

  static ITraceAppearanceEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(ITraceAppearanceEditor* editor) { instance_ = editor; }

 private:
  static inline ITraceAppearanceEditor* instance_ = nullptr;
};
