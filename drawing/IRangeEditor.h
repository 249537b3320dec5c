#pragma once
// How a ruler's "Axis Properties..." asks a person for an axis range: the range dialog of the
// preferences, installed at start-up. Without an editor the command does nothing.
//
// User-interface thread only.

class VRange;

class IRangeEditor {
 public:
  virtual ~IRangeEditor() = default;
  // Shows the range for editing; on OK the range holds the new range and the answer is true.
  virtual bool EditRange(VRange& range) = 0;

  static IRangeEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(IRangeEditor* editor) { instance_ = editor; }

 private:
  static inline IRangeEditor* instance_ = nullptr;
};
