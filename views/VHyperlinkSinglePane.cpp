#include "views/VHyperlinkSinglePane.h"

#include "foundation/VObjectStreamer.h"
#include "views/VHyperlinkPanedWnd.h"

VHyperlinkSinglePane::VHyperlinkSinglePane() : VHyperlink(kFormatSinglePaneLink, nullptr) {}

VHyperlinkSinglePane::~VHyperlinkSinglePane() = default;

void VHyperlinkSinglePane::Load(VObjectStreamer &stream) {
  const uint8_t version = LoadBody(stream);
  std::string path;
  if (version >= 2) stream.ReadString(path);
  report_path_ = std::move(path);
}

void VHyperlinkSinglePane::Save(VObjectStreamer &stream) {
  SaveBody(stream, kBodyVersion);
  stream.WriteString(report_path_);
}
