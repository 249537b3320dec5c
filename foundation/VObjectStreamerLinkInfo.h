#pragma once
// The stream that reads a stored view snapshot only to learn what it shows: every text read that
// is a data reference ("$" path) is looked up in the document's data tree, and the trial it
// belongs to (or the element itself, when it lies in no trial) is recorded once, in the order
// met. View records are read into view objects without a window, which are destroyed again;
// nothing is shown. A reference that does not resolve is not recorded.
//
// A view record that cannot be made into a view object fails with "Streaming error - unknown
// format!", as in the clipboard stream.
//
// The list does not own its elements; it is valid while the document's tree keeps them.
// User-interface thread only; made on the stack for one read.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"

class VDataBarElement;

class VObjectStreamerLinkInfo : public VObjectStreamerIOStream {
 public:
  VObjectStreamerLinkInfo(std::istream& input, IStreamDocument* document,
                          IProgressDisplay* progress, const std::string& progress_text);

  bool IsLinkInfo() const override { return true; }
  bool IsDocumentStream() const override { return false; }
  // With a document, records the trial of the element a "$" reference names.
  void AddLinkReference(const std::string& reference) override;

  VObjectStreamer& ReadView(IStreamView*& view) override;
  VObjectStreamer& DoReadString(std::string& text) override;

  // The trials and data objects met, each once, in the order met.
  const std::vector<VDataBarElement*>& GetLinkedElements() const { return linked_; }

 private:
  std::vector<VDataBarElement*> linked_;
};
