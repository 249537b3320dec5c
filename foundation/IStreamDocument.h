#pragma once
// The report document as the object stream uses it: the report whose data or layout is being
// read or written. The report document fills this in.

#include <string>
#include <vector>

class IStreamView;

class IStreamDocument {
 public:
  virtual ~IStreamDocument() = default;
  // After a read: every view updates (no sender, hint 0, no hint object), then the time bar
  // repaints.
  virtual void UpdateAllViewsAndTimeBar() = 0;
  // The document's views in order.
  virtual std::vector<IStreamView*> GetViews() = 0;
  // A new view of the runtime class in the report's frame, or null when its window cannot be
  // made. The frame owns the view.
  virtual IStreamView* CreateView(const std::string& runtime_class) = 0;
  // Closes a view that a failed read created.
  virtual void DestroyView(IStreamView* view) = 0;
};
