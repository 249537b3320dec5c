#include "drawing/VVisualRuler.h"

#include <cmath>
#include <cstdio>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Pen.h"

VVisualRuler::VVisualRuler(int32_t first, int32_t second, int32_t third, int32_t fourth)
    : flags_{first, second, third, fourth} {
  SetStretch(1, 1);
}

const std::string& VVisualRuler::GetClassCode() const {
  static const std::string code = "RUL";
  return code;
}

double VVisualRuler::TickStep(double span, int32_t pixels) {
  if (!(span > 0.0) || !std::isfinite(span) || pixels <= 0) return 0.0;
  const double wanted = span / std::max(1, pixels / 80);
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= wanted) return factor * power;
  }
  return 10.0 * power;
}

void VVisualRuler::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyRange) {
    if (!value.IsSet()) return;
    const VRange range = value.AsVRange();
    // Hands the clock's range on as the displayed range of the ruler's neighbours.
    VVisual* root = GetRoot();
    if (root != this) {
      root->SetProperty(kPropertyTimeRange, range);
    } else {
      range_ = range;
    }
    return;
  }
  if (code != kPropertyTimeRange || !value.IsSet()) return;
  range_ = value.AsVRange();
  Invalidate(kStateContent);
}

int32_t VVisualRuler::GetProperty(int32_t code, VType& value) {
  if (code != kPropertyTimeRange || !range_.IsSet()) return 0;
  value.AssignRange(range_);
  return 1;
}

plat::Rect VVisualRuler::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  if (rect.is_empty()) return {};
  dc.fill_solid_rect(rect, dc.bk_color());
  const double start = range_.GetMinimum();
  const double span = range_.GetMaximum() - start;
  const double step = TickStep(span, rect.width());
  if (!range_.IsSet() || !(step > 0.0)) return rect;

  const plat::gfx::Pen pen = plat::gfx::Pen::solid(0x000000);
  const plat::gfx::Pen previous_pen = dc.select_pen(pen);
  const plat::gfx::Font font = CreateAreaFont(dc, 400, false, "");
  const plat::gfx::Font previous_font = dc.select_font(font);
  const plat::Color previous_text = dc.set_text_color(0x000000);
  // The axis line along the bottom, then minor ticks at a fifth of the step and labelled ticks.
  dc.move_to({rect.left, rect.bottom - 1});
  dc.line_to({rect.right, rect.bottom - 1});
  const double minor = step / 5.0;
  const int64_t first = static_cast<int64_t>(std::ceil(start / minor - 1e-9));
  const int64_t last = static_cast<int64_t>(std::floor((start + span) / minor + 1e-9));
  for (int64_t n = first; n <= last && n - first < 10000; ++n) {
    const double t = static_cast<double>(n) * minor;
    const int32_t x = rect.left + static_cast<int32_t>((t - start) / span * rect.width());
    const bool major = n % 5 == 0;
    if (flags_[0]) {
      dc.move_to({x, rect.bottom - 1});
      dc.line_to({x, rect.bottom - (major ? 7 : 4)});
    }
    if (major && flags_[1]) {
      char text[32];
      std::snprintf(text, sizeof text, step < 1.0 ? "%.2f" : "%.0f", t);
      const plat::Size extent = dc.text_extent(text);
      dc.text_out({x - extent.cx / 2, rect.bottom - 8 - extent.cy}, text);
    }
  }
  dc.set_text_color(previous_text);
  dc.select_font(previous_font);
  dc.select_pen(previous_pen);
  return rect;
}

void VVisualRuler::Save(VObjectStreamer& stream) {
  stream.WriteByte(kRulerRecordVersion);
  VVisualArea::Save(stream);
  for (int32_t flag : flags_) stream.WriteByte(static_cast<uint8_t>(flag));
}

void VVisualRuler::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRulerRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  for (int32_t& flag : flags_) {
    uint8_t value = 0;
    stream.ReadByte(value);
    flag = value;
  }
}
