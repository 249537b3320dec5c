/*
 * Turns a view record into a detached object in three steps: the base makes it and yields its
 * title, the object reads its own data, then the collector takes ownership.
 */
#include "foundation/VObjectStreamerClipboard.h"

#include <memory>

#include "foundation/IStreamView.h"
#include "foundation/IStreamViewCollector.h"

// The last 0 is quiet, so an image from a newer build still brings up the warning.
VObjectStreamerClipboard::VObjectStreamerClipboard(std::istream& input, IStreamDocument* document,
                                                   IProgressDisplay* progress,
                                                   const std::string& progress_text)
    : VObjectStreamerIOStream(input, document, progress, progress_text, 0, 0) {}

VObjectStreamer& VObjectStreamerClipboard::ReadView(IStreamView*&) {
  std::string title;
  std::unique_ptr<IStreamView> view = ReadViewObject(title);
  // Must come before the move below, which empties the pointer; a view without streaming reads
  // nothing here but is still collected.
  if (IViewStreaming* record = view->GetStreaming()) record->Read(*this);
  // With no collector the cast gives null, and the view dies on return with its record already
  // consumed.
  if (auto* collector = dynamic_cast<IStreamViewCollector*>(GetDriverContext())) {
    collector->CollectView(std::move(view), title);
  }
  return *this;
}
