#include "views/VHyperlinkPanedWnd.h"

#include "foundation/VObjectStreamer.h"

VHyperlinkPanedWnd::VHyperlinkPanedWnd() : VHyperlink(kFormatGlobalLink, nullptr) {}

VHyperlinkPanedWnd::~VHyperlinkPanedWnd() = default;

void VHyperlinkPanedWnd::Load(VObjectStreamer &stream) {
  const uint8_t version = LoadBody(stream);
  bool refresh = false;
  if (version >= 2) stream.ReadBool(refresh);
  refresh_ = refresh;
}

void VHyperlinkPanedWnd::Save(VObjectStreamer &stream) {
  SaveBody(stream, kBodyVersion);
  stream.WriteBool(refresh_);
}
