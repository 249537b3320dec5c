/*
 * DrawComboItem turns a draw request into an item of the box, and the kind it is given paints that
 * item. The colour and pen-style kinds work straight on the request's device context and take the
 * item's value as a colour or as a pen style.
 */
#include "views/VComboType.h"

#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"

void VComboType::DrawItem(const plat::ctl::DrawItemRequest&, const SComboItem&) const {}

void VComboTypeColour::DrawItem(const plat::ctl::DrawItemRequest& request,
                                const SComboItem& item) const {
  if (!request.dc) return;
  plat::gfx::DeviceContext& dc = *request.dc;
  const plat::Rect& r = request.item_rect;
  const int32_t h = r.bottom - r.top;
  // The swatch is a square sized by the row's height: a row 20 high at 0, 0 gives 2, 2 to 18, 18.
  const plat::Rect swatch{r.left + 2, r.top + 2, r.left + h - 2, r.bottom - 2};
  dc.fill_rect(swatch, plat::gfx::Brush::solid(item.value));
  if (request.item_state & plat::ctl::ods::kFocus) {
    dc.set_bk_color(item.value);
    dc.set_text_color(0xFFFFFF);
  }
  dc.text_out({swatch.right + 2, swatch.top}, item.text);
}

void VComboTypePenStyle::DrawItem(const plat::ctl::DrawItemRequest& request,
                                  const SComboItem& item) const {
  if (!request.dc) return;
  plat::gfx::DeviceContext& dc = *request.dc;
  plat::Rect r = request.item_rect;
  const plat::gfx::Pen previous = dc.select_pen(plat::gfx::Pen{item.value, 1, 0x000000});
  dc.set_bk_color(0xFFFFFF);
  const plat::Size text = dc.text_extent(item.text);
  // Shrinks the row to a centred band as high as the text, so text and line share a middle. A row
  // of 20 with text of 14 gives a band from 3 to 17 and the line at 10. Text as high as the row or
  // higher leaves the row as it is.
  if (text.cy < r.bottom - r.top) {
    const int32_t top = r.top + (r.bottom - r.top - text.cy) / 2;
    r = {r.left, top, r.right, top + text.cy};
  }
  const int32_t middle = (r.top + r.bottom) / 2;
  dc.move_to({r.left + text.cx + 5, middle});
  dc.line_to({r.right, middle});
  // Set after the line is drawn, so the focus colours affect the text alone.
  if (request.item_state & plat::ctl::ods::kFocus) {
    dc.set_bk_color(0x000000);
    dc.set_text_color(0xFFFFFF);
  }
  dc.text_out({r.left, r.top}, item.text);
  dc.select_pen(previous);
}

void DrawComboItem(VComboBox& box, const VComboType& kind,
                   const plat::ctl::DrawItemRequest& request) {
  if (static_cast<int32_t>(request.item_id) < 0) {
    if (!(request.item_state & plat::ctl::ods::kComboBoxEdit)) return;
    // This can append the current item, so painting the selection field may change the box. That
    // is why the box is not const here.
    const int32_t index = box.SelectCurrent();
    kind.DrawItem(request, box.GetItem(index));
    return;
  }
  kind.DrawItem(request, box.GetItem(static_cast<int32_t>(request.item_id)));
}
