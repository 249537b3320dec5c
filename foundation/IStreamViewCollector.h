#pragma once
// What the hyperlink that reads its view snapshot through the clipboard stream attaches as the
// stream's driver context: it takes each view the snapshot holds, made without a window and
// after it has read its own record.

#include <memory>
#include <string>

#include "foundation/VObjectStreamer.h"

class IStreamView;

class IStreamViewCollector : public IStreamDriver {
 public:
  // The collector owns the view from here on; `title` is the title the view was stored under,
  // after the rule that sends older text titles to the report's text pane.
  virtual void CollectView(std::unique_ptr<IStreamView> view, const std::string& title) = 0;
};
