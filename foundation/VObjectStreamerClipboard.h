#pragma once
// The stream that reads a stored image of views (a hyperlink's snapshot) without placing them:
// each view record becomes a view object of its class without a window, which reads its own
// record and is handed to the collector attached as the stream's driver context
// (IStreamViewCollector); ReadView leaves its argument as it was. The views it reads do not
// restore window state (IsDocumentStream is false). Everything else reads as the file stream.
//
// A view record that cannot be made into a view object (no main frame, no active report, an
// unknown class) fails with "Streaming error - unknown format!"; a view object whose record
// fails is destroyed before the error goes on. Without a collector the views read are
// destroyed again.
//
// User-interface thread only; made on the stack for one read.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "foundation/VObjectStreamerIOStream.h"

class VObjectStreamerClipboard : public VObjectStreamerIOStream {
 public:
  VObjectStreamerClipboard(std::istream& input, IStreamDocument* document,
                           IProgressDisplay* progress, const std::string& progress_text);

  bool IsClipboard() const override { return true; }
  bool IsDocumentStream() const override { return false; }

  VObjectStreamer& ReadView(IStreamView*& view) override;
};
