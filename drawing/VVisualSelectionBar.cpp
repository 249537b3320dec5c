#include "drawing/VVisualSelectionBar.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"

VVisualSelectionBar::VVisualSelectionBar() {
  SetHorizontal(1);
  SetStretch(1, 0);
}

void VVisualSelectionBar::SetProperty(int32_t code, const VType&) {
  if (code == kPropertyGraphsShown) {
    hidden_ = 0;
    Invalidate(kStateContent);
  } else if (code == kPropertyGraphTitles) {
    Invalidate(kStateContent);
  }
}

void VVisualSelectionBar::Measure(plat::gfx::DeviceContext& dc) {
  if (hidden_) {
    SetSize({0, 0});
    return;
  }
  const plat::gfx::Font font = CreateAreaFont(dc, 400, false, "");
  const plat::gfx::Font previous = dc.select_font(font);
  const int32_t h = dc.text_extent("Ag").cy;
  dc.select_font(previous);
  SetSize({0, h < 16 ? 20 : h + 4});
}

void VVisualSelectionBar::Save(VObjectStreamer& stream) {
  VVisualArea::Save(stream);
  if (stream.GetBuildNumber() < kFirstBuildWithFlag) return;
  stream.WriteByte(kBarRecordVersion);
  stream.WriteBool(hidden_);
}

void VVisualSelectionBar::Load(VObjectStreamer& stream) {
  VVisualArea::Load(stream);
  hidden_ = 0;
  if (stream.GetBuildNumber() < kFirstBuildWithFlag) return;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBarRecordVersion) stream.FailUnknownVersion(version);
  stream.ReadBool(hidden_);
}
