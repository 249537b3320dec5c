#pragma once
// The report document as the object stream uses it: the report whose data or layout is being
// read or written. The report document fills this in; the hooks with a body answer as a stream
// without a report would, so that other documents (external data files) need not.

#include <string>
#include <vector>

class IStreamView;
class VDataBarElement;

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

  // --- stored file names
  // The text under which a file name is stored in the report's records: the report answers
  // relative to its folder (its data source's MakeRelativePath). Unchanged here.
  virtual std::string MakeStoredFilePath(const std::string& path) { return path; }
  // The folder from which a relative stored file name is found again: the report folder. Empty
  // here, which stands for the current folder.
  virtual std::string GetStoredFileFolder() const { return {}; }

  // --- data references ("$" paths), for the stream that collects what a snapshot shows
  // The element of the report's data tree at the path (its data source's FindData), or null.
  virtual VDataBarElement* FindReferencedElement(const std::string& /*reference*/) {
    return nullptr;
  }
  // The trial the element belongs to: the nearest folder of type 1, 36 or 41 from the element's
  // parent up; null when it has no parent or no such folder.
  virtual VDataBarElement* FindTrialHolding(VDataBarElement* /*element*/) { return nullptr; }
};
