#pragma once
// A report view as the object stream sees it when it writes or reads a view record: its runtime
// class name, its window title, whether it shows a visual tree (and is locked), and its own
// record. The report views fill this in.

#include <string>

class VObjectStreamer;

// The view's own record (its hyperlink-source side): what follows the class name and the title.
class IViewStreaming {
 public:
  virtual ~IViewStreaming() = default;
  virtual void Read(VObjectStreamer& stream) = 0;
  virtual void Write(VObjectStreamer& stream) = 0;
};

class IStreamView {
 public:
  virtual ~IStreamView() = default;
  virtual std::string GetRuntimeClassName() const = 0;
  virtual std::string GetWindowTitle() const = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  // A view that shows a visual tree; such a view is reused by a read only when asked for and
  // not locked.
  virtual bool IsVisualTarget() const = 0;
  virtual bool IsViewLocked() const = 0;
  // The view's record, or null for a window that keeps none.
  virtual IViewStreaming* GetStreaming() = 0;
};
