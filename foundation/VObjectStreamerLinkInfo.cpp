/*
 * Learns what a stored view refers to by reading the snapshot as the base stream would and
 * watching the strings that pass. DoReadString hands each text starting with "$" to
 * AddLinkReference, which resolves it through the document and adds to linked_. ReadView gives
 * this same stream to a nested view's Read, so its strings take that path too.
 */
#include "foundation/VObjectStreamerLinkInfo.h"

#include <algorithm>
#include <memory>

#include "foundation/IStreamDocument.h"
#include "foundation/IStreamView.h"

VObjectStreamerLinkInfo::VObjectStreamerLinkInfo(std::istream& input, IStreamDocument* document,
                                                 IProgressDisplay* progress,
                                                 const std::string& progress_text)
    : VObjectStreamerIOStream(input, document, progress, progress_text, 0, 0) {
  SetPlainTexts(false);  // every text read is looked at for references
}

void VObjectStreamerLinkInfo::AddLinkReference(const std::string& reference) {
  IStreamDocument* document = GetDocument();
  if (!document || reference.empty() || reference[0] != '$') return;
  VDataBarElement* element = document->FindReferencedElement(reference);
  if (!element) return;
  // Done before the duplicate check: two references to different elements of one trial both become
  // that trial's pointer, and one entry is kept.
  if (VDataBarElement* trial = document->FindTrialHolding(element)) element = trial;
  if (std::find(linked_.begin(), linked_.end(), element) == linked_.end()) {
    linked_.push_back(element);
  }
}

VObjectStreamer& VObjectStreamerLinkInfo::DoReadString(std::string& text) {
  VObjectStreamerIOStream::DoReadString(text);
  if (!text.empty() && text[0] == '$') AddLinkReference(text);
  return *this;
}

// The caller's pointer is left unassigned, since the view object dies with this call.
VObjectStreamer& VObjectStreamerLinkInfo::ReadView(IStreamView*&) {
  std::string title;
  std::unique_ptr<IStreamView> view = ReadViewObject(title);
  // The view reads its record only so that its references pass through ReadString.
  if (IViewStreaming* record = view->GetStreaming()) record->Read(*this);
  return *this;
}
