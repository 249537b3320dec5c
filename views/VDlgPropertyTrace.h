#pragma once
// "Trace Appearance" (dialog 151): a colour from the colour list (or the one the trace has, shown
// as "current color") and a pen style. The caller sets the colour and pen style before it runs
// the dialog and reads them after OK. VTraceAppearanceEditor is the traces' way to it; the
// program installs one at start-up (InstallGraphDialogs).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/ITraceAppearanceEditor.h"

class VDlgPropertyTrace {
 public:
  VDlgPropertyTrace() = default;
  virtual ~VDlgPropertyTrace() = default;

  std::string caption;
  uint32_t colour = 0x000000;
  // GDI pen style 0 to 4; another value shows as "Solid".
  int32_t pen_style = 0;
  // Cleared when the person chose a colour.
  bool colour_untouched = true;

  // Runs the dialog; 1 for OK (colour and pen style then hold the choice), 2 for Cancel.
  virtual int DoModal();
};

class VTraceAppearanceEditor : public ITraceAppearanceEditor {
 public:
  bool EditAppearance(uint32_t& colour, int32_t& pen_style) override;
};

// Installs the graph furniture's dialogs for the traces, labels and rulers of the program.
void InstallGraphDialogs();
