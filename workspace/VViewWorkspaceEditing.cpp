// What the mouse does in the workspace beyond the camera: clicks pick visuals into the ordered
// selection; in the "Move Subject" and "Rotate Subject" modes drags move and turn subjects,
// segments and markers; in the overlay mode the user draws straight and freehand lines over the
// picture and the view marks the angle where two straight lines cross.
//
// The overlay is a black bitmap of the client size OR-ed over the rendered picture, so its black
// pixels leave the picture unchanged. A line being drawn follows the mouse until the second
// click fixes it into the bitmap, with an arc and a label "%3.1f°" for each line it crosses.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VEventContext.h"
#include "platform/fw/CommandState.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/RasterOp.h"
#include "platform/gfx/StockObjects.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "platform/rm3d/Surface.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "views/VColourMenu.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace ids = resources::ids;
namespace mf = plat::menu;

// Routes each mouse event by mode: overlay drawing comes first for clicks, while drags try the
// selected visual first and then fall back to the overlay or the base view. A press seeds
// last_overlay_point_, which the following drag steps read and advance, so it must come before
// them. Straight lines live in pending_ between two clicks, then in lines_ for angle measuring and
// in overlay_ as pixels. Picking keeps selection_ in step with the visuals' own selected flags,
// and the menu builder reads both to decide which commands are usable.
constexpr double kHalfTurn = 3.1415926535;
constexpr double kRightAngle = 1.57079632675;
constexpr double kDegreesPerRadian = 57.29577951471995;
constexpr int32_t kPropertyEventContexts = 45;

// The high bit of the key state means the key is down now; the low bit, a toggle state, is masked
// out.
bool KeyDown(uint32_t key) { return (plat::ui::key_state(key) & 0x8000) != 0; }

// The drag's vector for a segment: -dy on the first of X, Y, Z held; zero when none is.
C3Vector AxisVector(double dy) {
  // The tests run in order, so X wins when several keys are held. With only Y held, a dy of -4
  // gives (0, 4, 0).
  if (KeyDown('X')) return C3Vector(-dy, 0.0, 0.0);
  if (KeyDown('Y')) return C3Vector(0.0, -dy, 0.0);
  if (KeyDown('Z')) return C3Vector(0.0, 0.0, -dy);
  return C3Vector();
}

// The pen is local to this call, so the previous one is selected back before it is destroyed. With
// xor_pen the raster operation is restored too, so later drawing on the same context is not
// inverted.
void DrawLine(plat::gfx::DeviceContext& dc, const VViewWorkspace::SLine& line, bool xor_pen) {
  const plat::gfx::Pen pen = plat::gfx::Pen::solid(line.colour, line.width);
  const plat::gfx::Pen previous = dc.select_pen(pen);
  const plat::gfx::Rop2 rop = xor_pen ? dc.set_rop2(plat::gfx::Rop2::XorPen) : dc.rop2();
  dc.move_to({line.x0, line.y0});
  dc.line_to({line.x1, line.y1});
  if (xor_pen) dc.set_rop2(rop);
  dc.select_pen(previous);
}

// Climbs from the node through its parents, so the floor itself and anything nested under it
// match. A null node, or a chain that ends without meeting the floor, gives false.
bool IsInFloor(const CS3dNode* node, const VTiledFloor* floor) {
  for (; node; node = node->GetParent()) {
    if (node == floor) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- the angle between two lines

std::optional<VViewWorkspace::SAngleMark> VViewWorkspace::MeasureAngle(const SLine& l,
                                                                       const SLine& p,
                                                                       uint32_t radius) {
  // Line equation y = m * x + k, with the angle a in radians measured counter-clockwise from the x
  // axis. For a vertical line m and k stay zero and must not be used; a keeps its default of a
  // right angle.
  struct Shape {
    bool vertical;
    double m = 0, k = 0, a = kRightAngle;
  };
  // Client y grows downwards, so the arctangent is negated to make a rising line positive. From
  // (50,150) to (150,50) the slope is -1, k is 200 and a is 45 degrees. Swapping the end points
  // gives the same shape. A line of zero length has equal x values and therefore counts as
  // vertical.
  auto shape = [](const SLine& s) {
    Shape out{s.x0 == s.x1};
    if (!out.vertical) {
      out.m = static_cast<double>(s.y0 - s.y1) / static_cast<double>(s.x0 - s.x1);
      out.k = s.y1 - s.x1 * out.m;
      out.a = -std::atan(out.m);
    }
    return out;
  };
  const Shape sl = shape(l);
  const Shape sp = shape(p);
  if (sl.vertical && sp.vertical) return std::nullopt;
  int32_t xi = 0;
  int32_t yi = 0;
  // The crossing's x is taken from the vertical line and y from the other line's equation, which
  // avoids the division by zero that a vertical slope would need.
  if (sl.vertical) {
    xi = l.x0;
    yi = static_cast<int32_t>(xi * sp.m + sp.k + 0.5);
  } else if (sp.vertical) {
    xi = p.x0;
    yi = static_cast<int32_t>(xi * sl.m + sl.k + 0.5);
  } else {
    // Equal slopes mean parallel or coinciding lines, which have no single crossing; leaving here
    // also keeps the next divisor from being zero.
    if (sl.m == sp.m) return std::nullopt;
    const double xf = (sp.k - sl.k) / (sl.m - sp.m);
    // Slopes that are nearly equal can put the crossing extremely far away. The bound keeps xf
    // within the range of int32_t, outside which the conversion below would be undefined.
    if (!std::isfinite(xf) || std::fabs(xf) > 1e9) return std::nullopt;
    // Adding 0.5 before truncation rounds non-negative coordinates to the nearest pixel. For y =
    // 100 and y = 200 - x, xf is 100 and both coordinates come out as 100.
    xi = static_cast<int32_t>(xf + 0.5);
    yi = static_cast<int32_t>(xf * sp.m + sp.k + 0.5);
  }
  // The ends may come in either order and both are included, so lines that merely touch at an end
  // point still count as crossing.
  auto within = [](int32_t v, int32_t a, int32_t b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
  };
  // The equations describe endless lines; the crossing counts only if it lies inside the bounding
  // ranges of both drawn segments.
  if (!within(xi, l.x0, l.x1) || !within(xi, p.x0, p.x1) || !within(yi, l.y0, l.y1) ||
      !within(yi, p.y0, p.y1))
    return std::nullopt;
  SAngleMark mark;
  mark.x = xi;
  mark.y = yi;
  // The label sits at the given radius along the direction halfway between the two angles. For
  // angles of 0 and 45 degrees and a radius of 50 the direction is 22.5 degrees, which puts
  // label_x 46 pixels right of the crossing.
  const double b = (sl.a + sp.a) / 2;
  mark.label_x = xi + static_cast<int32_t>(std::cos(b) * radius + 0.5);
  mark.label_y = yi - static_cast<int32_t>(std::sin(b) * radius - 0.5);
  // A label point above the crossing asks DrawAngle to lift the text by its height, so that it
  // grows away from the lines rather than down over them.
  mark.raise = mark.label_y < yi;
  const double dl = sl.a * kDegreesPerRadian;
  const double dp = sp.a * kDegreesPerRadian;
  // The difference is not folded to the acute angle: lines at 60 and -60 degrees give 120. The arc
  // starts on p and its signed sweep ends on l, so l at 0 and p at 45 degrees give start 45 and
  // sweep -45.
  mark.degrees = std::fabs(dl - dp);
  mark.start = static_cast<float>(dp);
  mark.sweep = static_cast<float>(dl - dp);
  return mark;
}

// Draws nothing when the segments do not meet. The mark takes the current pen colour and width
// rather than those stored in the two lines.
void VViewWorkspace::DrawAngle(plat::gfx::DeviceContext& dc, const SLine& a, const SLine& b) {
  const std::optional<SAngleMark> mark = MeasureAngle(a, b, arc_radius_);
  if (!mark) return;
  const plat::gfx::Pen pen =
      plat::gfx::Pen::solid(kPenColours[pen_colour_index_ % 6], static_cast<int32_t>(pen_width_));
  const plat::gfx::Pen previous_pen = dc.select_pen(pen);
  char label[64];
  const std::string format = plat::res::load_string(ids::kWorkspaceAngleLabel);
  // The label's wording and precision come from the string resource, whose format must take
  // exactly one double. Text that exceeds the buffer is cut off.
  std::snprintf(label, sizeof label, format.c_str(), mark->degrees);
  int32_t ty = mark->label_y;
  if (mark->raise) ty -= dc.text_extent(label).cy;
  // The current position starts at the crossing and returns to it after the arc, so the arc is
  // joined to the point it measures.
  dc.move_to({mark->x, mark->y});
  dc.angle_arc({mark->x, mark->y}, arc_radius_, mark->start, mark->sweep);
  dc.line_to({mark->x, mark->y});
  const plat::gfx::Font previous_font =
      dc.select_font(plat::gfx::stock_font(plat::gfx::stock::SystemFont).value_or(dc.font()));
  dc.set_text_color(angle_text_colour_);
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  dc.text_out({mark->label_x, ty}, label);
  dc.select_pen(previous_pen);
  dc.select_font(previous_font);
}

// ---------------------------------------------------------------- the overlay

void VViewWorkspace::SetOverlayMode(bool on) {
  overlay_mode_ = on;
  // Any switch, on or off, abandons a half-drawn line, since it belongs to the overlay being left
  // or replaced.
  pending_.reset();
  if (!on) {
    overlay_.reset();
    lines_.clear();
  } else {
    const plat::Rect client = client_rect();
    // The bitmap takes its size from the client area at this moment. A client area with no width
    // or height is raised to one pixel, so the bitmap never has an empty dimension.
    overlay_ = plat::gfx::Bitmap::create_filled(
        {std::max(client.width(), 1), std::max(client.height(), 1)}, 0);
  }
  if (has_window()) {
    plat::ui::invalidate_rect(handle(), nullptr, true);
    plat::ui::update_window(handle());
  }
}

void VViewWorkspace::DrawOverlay() {
  plat::rm3d::Surface* surface = GetOffscreenSurface();
  if (!overlay_mode_ || !surface || !surface->bitmap()) return;
  plat::gfx::DeviceContext dc(surface->bitmap());
  if (overlay_) {
    dc.bit_blt({0, 0}, {overlay_->width(), overlay_->height()}, *overlay_, {0, 0},
               plat::gfx::rop::SrcPaint);
  }
  // The pending line goes onto the rendered surface and not into overlay_, so each new position of
  // the mouse leaves no trace in the fixed drawing. The XOR pen makes its colour depend on the
  // pixels beneath.
  if (pending_ && overlay_) DrawLine(dc, *pending_, true);
}

// Alternates on pending_: a click without one starts a line of zero length, and a click with one
// ends it. The colour and width are copied at the start, so later changes to the pen settings do
// not alter the line.
void VViewWorkspace::OnOverlayClick(int32_t x, int32_t y) {
  if (pending_) {
    pending_->x1 = x;
    pending_->y1 = y;
    if (overlay_) {
      plat::gfx::DeviceContext dc(overlay_);
      DrawLine(dc, *pending_, false);
      // The angles are measured before the new line joins lines_, so it is never compared with
      // itself. With three earlier lines there are three measurements, and those that find no
      // crossing draw nothing.
      if (calculate_angles_) {
        for (const SLine& line : lines_) DrawAngle(dc, line, *pending_);
      }
    }
    lines_.push_back(*pending_);
    pending_.reset();
  } else {
    // The colour advances before the line takes it, and the modulo wraps index 5 back to 0.
    if (cycle_colours_) pen_colour_index_ = (pen_colour_index_ + 1) % 6;
    pending_ = std::make_unique<SLine>();
    pending_->x0 = pending_->x1 = x;
    pending_->y0 = pending_->y1 = y;
    pending_->colour = kPenColours[pen_colour_index_ % 6];
    pending_->width = static_cast<int32_t>(pen_width_);
  }
  if (has_window()) {
    plat::ui::invalidate_rect(handle(), nullptr, false);
    plat::ui::update_window(handle());
  }
}

void VViewWorkspace::OnOverlayMouseMove(uint32_t flags, int32_t x, int32_t y) {
  // Outside overlay mode a move with the left or right button held only redraws the overlays,
  // provided there is a scene; no line is touched.
  if (!overlay_mode_) {
    if (scene_ && (flags & (plat::ui::mk::kLButton | plat::ui::mk::kRButton))) RedrawOverlays();
    return;
  }
  if (!pending_ || !overlay_) return;
  pending_->x1 = x;
  pending_->y1 = y;
  RedrawOverlays();
}

void VViewWorkspace::ShowOverlayMenu(int32_t x, int32_t y) {
  auto text = [](uint32_t id) { return plat::res::load_string(id); };
  mf::Menu menu;
  // The pickers of pen widths (a line of each width) and pen colours (a swatch of each).
  VLineMenu widths;
  for (uint32_t i = 0; i < 4; ++i)
    widths.AppendItem(kFirstPenWidthCommand + i, kPenWidths[i], kPenWidths[i] == pen_width_);
  VColourMenu colours;
  for (uint32_t i = 0; i < 6; ++i)
    colours.AppendItem(kFirstPenColourCommand + i, kPenColours[i], i == pen_colour_index_);
  // The pickers are locals that keep their own menus, so the popup receives clones it can own.
  menu.append_popup(mf::kString, widths.GetMenu().clone(), text(ids::kWorkspaceOverlayPenWidth));
  menu.append_popup(mf::kString, colours.GetMenu().clone(), text(ids::kWorkspaceOverlayPenColour));
  menu.append(mf::kSeparator);
  menu.append(mf::kString | (calculate_angles_ ? mf::kChecked : 0u),
              ids::kWorkspaceOverlayCalcAngles, text(ids::kWorkspaceOverlayCalcAngles));
  menu.append(mf::kString | (cycle_colours_ ? mf::kChecked : 0u),
              ids::kWorkspaceOverlayCycleColours, text(ids::kWorkspaceOverlayCycleColours));
  menu.append(mf::kString, ids::kWorkspaceOverlayClear, text(ids::kWorkspaceOverlayClear));
  menu.append(mf::kString, ids::kWorkspaceOverlayExit, text(ids::kWorkspaceOverlayExit));
  const plat::Point screen = plat::ui::client_to_screen(handle(), {x, y});
  // Set before the menu opens, so that the next left click is spent on closing it instead of
  // drawing or picking. A left drag also clears the flag.
  menu_shown_ = true;
  const uint32_t chosen =
      plat::prompt::track_popup_menu(menu, plat::prompt::kPopupRightButton, screen);
  // Zero means nothing was chosen. A choice travels as an ordinary command message to this window
  // instead of being handled here.
  if (chosen != 0) plat::ui::send_message(handle(), plat::ui::msg::kCommand, chosen, 0);
}

// Colour and width commands occupy consecutive ids, so subtracting the first id gives the table
// index: kFirstPenWidthCommand + 2 selects kPenWidths[2]. Returns false for an id that is not an
// overlay command.
bool VViewWorkspace::OnOverlayMenuCommand(uint32_t id) {
  if (id >= kFirstPenColourCommand && id < kFirstPenColourCommand + 6) {
    pen_colour_index_ = id - kFirstPenColourCommand;
    return true;
  }
  if (id >= kFirstPenWidthCommand && id < kFirstPenWidthCommand + 4) {
    pen_width_ = kPenWidths[id - kFirstPenWidthCommand];
    return true;
  }
  switch (id) {
    case ids::kWorkspaceOverlayClear:
      // Turning the mode off first is what empties lines_; switching on alone replaces the bitmap
      // but would keep the old lines, and new ones would then be measured against lines no longer
      // visible.
      SetOverlayMode(false);
      SetOverlayMode(true);
      return true;
    case ids::kWorkspaceOverlayExit:
      SetOverlayMode(false);
      return true;
    case ids::kWorkspaceOverlayCalcAngles:
      calculate_angles_ = !calculate_angles_;
      return true;
    case ids::kWorkspaceOverlayCycleColours:
      cycle_colours_ = !cycle_colours_;
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- the mouse

void VViewWorkspace::OnLeftButtonDown(int32_t x, int32_t y) {
  // The event contexts the visuals show go into the time bar.
  std::vector<std::string> contexts;
  root_->CollectProperties(kPropertyEventContexts, contexts);
  for (const std::string& name : contexts) {
    // A name that is not found, or that belongs to another kind of element, fails the cast and is
    // skipped.
    VDataBarElement* found = VDataModelServices::Get().FindApplicationData(name);
    if (auto* context = dynamic_cast<VEventContext*>(found)) context->ShowInTimeBar();
  }
  // The first freehand step of a following drag starts from this point; otherwise it would join up
  // with the end of the previous stroke.
  last_overlay_point_ = {x, y};
}

bool VViewWorkspace::OnSetCursor() {
  // The modes' cursors, shared by every workspace and kept for the life of the program.
  static plat::ui::CursorHandle cache[3] = {};
  // When several modes are on, overlay wins over move and move over rotate. With none on, false
  // tells the caller that no cursor was set here.
  const int slot = overlay_mode_ ? 0 : move_subject_ ? 1 : rotate_subject_ ? 2 : -1;
  if (slot < 0) return false;
  const uint32_t ids[3] = {kCursorOverlay, kCursorMove, kCursorRotate};
  // A load that fails leaves zero in the cache, so it is tried again on the next call.
  if (cache[slot] == 0) cache[slot] = plat::ui::load_cursor(ids[slot]);
  const plat::ui::CursorHandle cursor = cache[slot];
  if (!cursor) return false;
  plat::ui::set_cursor(cursor);
  return true;
}

void VViewWorkspace::OnLeftClick(uint32_t flags, int32_t x, int32_t y) {
  if (menu_shown_) {
    menu_shown_ = false;
    return;
  }
  if (overlay_mode_) {
    OnOverlayClick(x, y);
    return;
  }
  const bool adding = (flags & plat::ui::mk::kControl) != 0;
  if (!adding) {
    // The loop runs over a copy because deselecting a visual can change selection_ and would
    // invalidate iterators into it.
    for (VVisualS3d* visual : std::vector<VVisualS3d*>(selection_)) DeselectVisual(visual);
    root_->DeselectAll();
    ClearEditModes();
  }
  std::unique_ptr<CS3dObjectList> picked = Pick({x, y});
  VVisualS3d* visual = nullptr;
  // Takes the first picked entry that leads to a visual. Floor nodes are passed over, so a click
  // on the floor selects nothing by itself, while an object later in the pick list can still be
  // chosen.
  for (int32_t i = 0; picked && !visual && i < picked->GetCount(); ++i) {
    CS3dNode* entry = picked->GetAt(i);
    if (!entry || IsInFloor(entry, floor_)) continue;
    // A shape may be a part of an appearance's node: the nearest node a visual owns answers.
    for (CS3dNode* node = entry; node && !visual; node = node->GetParent())
      visual = root_->SelectByNode(node);
  }
  if (picked) picked->FreeAll();
  if (visual) {
    // Brings the ordered list into line with the visual's flag after SelectByNode. If a Ctrl click
    // leaves a listed visual unselected, it is dropped; if it leaves an unlisted one selected, it
    // is appended and observed. The check against the list prevents duplicates.
    const bool listed = std::find(selection_.begin(), selection_.end(), visual) != selection_.end();
    if (visual->GetSelected() && !listed) {
      selection_.push_back(visual);
      Observe(visual);
    } else if (!visual->GetSelected() && listed) {
      DeselectVisual(visual);
    }
  }
  // A Ctrl click that hits nothing changes no selection, so it needs no redraw.
  if (!adding || visual) RedrawOverlays();
  if (flags & plat::ui::mk::kShift) ShowPropertyTip();
}

void VViewWorkspace::OnRightClick(uint32_t flags, int32_t x, int32_t y) {
  if (!overlay_mode_) {
    // A 3-D visual takes no mouse action: the release opens the view's context menu.
    HandleMouse(VVisual::kMouseRightUp, flags, x, y);
    return;
  }
  // A right click during a line only cancels that line; it takes another one to open the menu.
  if (pending_) {
    pending_.reset();
    RedrawOverlays();
    return;
  }
  ShowOverlayMenu(x, y);
}

void VViewWorkspace::OnLeftDrag(double dx, double dy, int32_t x, int32_t y) {
  menu_shown_ = false;
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  if (move_subject_ || rotate_subject_) {
    auto* segment = dynamic_cast<VVisualS3dSegment*>(selected);
    if (KeyDown(plat::ui::vk::kShift)) {
      if (segment) {
        // Shift turns the drag on the segment itself. With no axis key held the vector is zero,
        // yet the drag is still consumed, so the camera stays put.
        const C3Vector v = AxisVector(dy);
        if (move_subject_) {
          segment->MoveBy(v);
        } else {
          segment->RotateBy(v);
        }
        return;
      }
    } else {
      auto* subject = selected ? dynamic_cast<VVisualS3dSubject*>(selected->GetSubject()) : nullptr;
      if (move_subject_ && selected && subject) {
        // Turns the drag by the first row of the camera's transform, so the subject follows the
        // mouse as seen from the current view. With r00 = 1 and r01 = 0, a drag of (3, 2) moves it
        // by (3, -2); with r00 = 0 and r01 = 1, by (2, 3). Without a camera the first case
        // applies.
        double r00 = 1.0;
        double r01 = 0.0;
        if (CS3dCamera* camera = GetCamera(0)) {
          const C3Matrix m = camera->GetTransform();
          r00 = m[0].x;
          r01 = m[0].y;
        }
        subject->MoveBy(r00 * dx + r01 * dy, r01 * dx - r00 * dy, 0);
        Refresh();
        return;
      }
      // A selected visual without a subject moves by the raw drag, with no allowance for the
      // camera's direction.
      if (move_subject_ && selected) {
        selected->MoveBy(dx, -dy, 0);
        Refresh();
        return;
      }
      // Only rotate mode gets here with a subject, because move mode has already returned. Just
      // the horizontal part of the drag counts.
      if (subject) {
        subject->RotateBy(dx);
        Refresh();
        return;
      }
    }
  }
  if (!overlay_mode_) {
    CSolid3DWorkspaceView::OnLeftDrag(dx, dy, x, y);
    return;
  }
  if (!overlay_) return;
  // Freehand: the stroke goes into the overlay.
  plat::gfx::DeviceContext dc(overlay_);
  // Each drag step draws a short piece from the last point to the current one and then moves the
  // last point on, so the pieces join. They are not added to lines_, so freehand strokes never get
  // angle marks.
  SLine stroke{last_overlay_point_.x,
               last_overlay_point_.y,
               x,
               y,
               kPenColours[pen_colour_index_ % 6],
               static_cast<int32_t>(pen_width_)};
  DrawLine(dc, stroke, false);
  last_overlay_point_ = {x, y};
  RedrawOverlays();
}

void VViewWorkspace::OnRightDrag(double dx, double dy, int32_t x, int32_t y) {
  if (move_subject_) {
    auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
    if (KeyDown(plat::ui::vk::kShift)) {
      if (auto* segment = dynamic_cast<VVisualS3dSegment*>(selected)) {
        // The same axis keys as for moving choose the direction in which the segment is resized.
        segment->ResizeBy(AxisVector(dy));
        return;
      }
    } else if (auto* marker = dynamic_cast<VVisualS3dMarker*>(selected)) {
      // Supplies the third axis for markers, which a left drag moves only along the first two.
      marker->MoveBy(0, 0, dy);
      Refresh();
      return;
    }
  }
  CSolid3DWorkspaceView::OnRightDrag(dx, dy, x, y);
}

void VViewWorkspace::OnBothDrag(double dx, double dy, int32_t, int32_t) { Pan(dx, dy); }

void VViewWorkspace::AddEditMenuItems(plat::menu::Menu& menu) {
  auto text = [](uint32_t id) { return plat::res::load_string(id); };
  auto add = [&](uint32_t id) {
    plat::fw::CommandState state(id);
    // The item's state comes from the same function that updates the commands, so the menu cannot
    // disagree with it.
    UpdateEditCommand(id, state);
    menu.append(mf::kString | (state.enabled() ? 0u : mf::kGrayed) |
                    (state.check().value_or(0) == 1 ? mf::kChecked : 0u),
                id, text(id));
  };
  add(ids::kWorkspaceOverlayMode);
  add(ids::kWorkspaceMoveSubject);
  add(ids::kWorkspaceRotateSubject);
  // The subjects' synchronisation items follow the whole selection.
  if (selection_.size() >= 2 && menu.find(ids::kWorkspaceSynchronise)) {
    // Synchronising needs an event context behind every selected visual, while undoing it needs
    // just one context with a partner. Of three visuals, one without a subject greys the first
    // item but leaves the second usable if another is synchronised.
    bool all_have_context = true;
    bool any_synchronised = false;
    for (VVisualS3d* visual : selection_) {
      VVisualS3d* subject = visual->GetSubject();
      VEventContext* context = subject ? subject->GetEventContext() : nullptr;
      if (!context) {
        all_have_context = false;
        continue;
      }
      if (context->GetPartner()) any_synchronised = true;
    }
    auto grey = [&](uint32_t id, bool on) {
      if (mf::Menu::Location at = menu.find(id))
        at.menu->enable(at.position, mf::kByPosition | (on ? mf::kEnabled : mf::kGrayed));
    };
    grey(ids::kWorkspaceSynchronise, all_have_context);
    grey(ids::kWorkspaceUnsynchronise, any_synchronised);
  }
  // A selected segment offers the mass centre of the segments picked with it; the items are
  // usable only while every picked visual is a segment.
  if (auto* segment = dynamic_cast<VVisualS3dSegment*>(root_->FindSelected())) {
    const bool all_segments =
        std::all_of(selection_.begin(), selection_.end(),
                    [](VVisualS3d* visual) { return visual->IsSegmentKind(); });
    const uint32_t state = all_segments ? 0u : mf::kGrayed;
    const bool in_set = dynamic_cast<VVisualS3dDisplaySet*>(segment->GetParentVisual()) != nullptr;
    for (uint32_t id :
         {ids::kWorkspaceShowMassCentreOfSegments, ids::kWorkspaceShowMassCentreOfSet}) {
      // The item for the whole set makes sense only when the segment's parent is a display set.
      // Items already in the menu are updated in place, so none is added twice.
      if (id == ids::kWorkspaceShowMassCentreOfSet && !in_set) continue;
      if (mf::Menu::Location at = menu.find(id)) {
        at.menu->enable(at.position, mf::kByPosition | (all_segments ? mf::kEnabled : mf::kGrayed));
      } else {
        menu.append(mf::kString | state, id, text(id));
      }
    }
  }
  auto kinds = std::make_unique<mf::Menu>();
  // Walks the visual tree with an explicit stack; children are pushed last to first so that they
  // are visited in their natural order.
  std::vector<VVisualS3d*> walk{root_};
  while (!walk.empty()) {
    VVisualS3d* visual = walk.back();
    walk.pop_back();
    const uint32_t kind = visual->GetKindNameId();
    // The kind's name id serves as both command and text, and each kind appears once. The first
    // visual of a kind that is not removed decides the check mark, which means hidden. Children of
    // removed visuals are still visited.
    if (kind != 0 && !visual->IsRemoved() && kinds->position_of(kind) < 0)
      kinds->append(mf::kString | (visual->IsVisible() ? 0u : mf::kChecked), kind, text(kind));
    for (int32_t i = visual->GetChildCount() - 1; i >= 0; --i) {
      if (auto* child = dynamic_cast<VVisualS3d*>(visual->ChildAt(i))) walk.push_back(child);
    }
  }
  if (!kinds->empty())
    menu.append_popup(mf::kString, std::move(kinds), text(ids::kWorkspaceHideObjects));
}

bool VViewWorkspace::UpdateEditCommand(uint32_t id, plat::fw::CommandState& state) {
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  // Having a subject does not enable moving or turning while the overlay is on; a selected segment
  // enables both regardless.
  const bool has_subject = selected && selected->GetSubject() && !overlay_mode_;
  const bool segment = dynamic_cast<VVisualS3dSegment*>(selected) != nullptr;
  switch (id) {
    case ids::kWorkspaceOverlayMode:
      state.enable(true);
      state.set_check(overlay_mode_ ? 1 : 0);
      return true;
    case ids::kWorkspaceMoveSubject:
      // A marker can be moved without a subject, but it does not by itself enable rotation below.
      state.enable(has_subject || segment || dynamic_cast<VVisualS3dMarker*>(selected));
      state.set_check(move_subject_ ? 1 : 0);
      return true;
    case ids::kWorkspaceRotateSubject:
      state.enable(has_subject || segment);
      state.set_check(rotate_subject_ ? 1 : 0);
      return true;
    default:
      return false;
  }
}
