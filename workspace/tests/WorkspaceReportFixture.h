#pragma once
// A report opened through the authoring application, a C3D trial imported with Data > Import File
// and its objects shown in a workspace pane from the data bar, as a person shows them: the ground
// of the workspace tests that drive the running program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VBoundingBox.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/rm3d/Surface.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ViewStrings.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewStreamServices.h"
#include "workspace/VViewWorkspace.h"

namespace workspace_testing {

namespace fs = std::filesystem;

inline VTreeNode* FindFolderOfType(VTreeNode* folder, uint32_t type) {
  if (folder->GetElementType() == type) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FindFolderOfType(folder->GetChild(i), type)) return found;
  }
  return nullptr;
}

template <typename T>
void CollectVisuals(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectVisuals(visual->ChildAt(i), out);
}

inline bool SameState(const CS3dCameraState& a, const CS3dCameraState& b) {
  return std::fabs(a.yaw - b.yaw) < 1e-9 && std::fabs(a.pitch - b.pitch) < 1e-9 &&
         std::fabs(a.distance - b.distance) < 1e-9 && std::fabs(a.target[0] - b.target[0]) < 1e-9 &&
         std::fabs(a.target[1] - b.target[1]) < 1e-9 &&
         std::fabs(a.target[2] - b.target[2]) < 1e-9 && a.perspective == b.perspective;
}

class WorkspaceReportFixture : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().floor_tile_size_x = 500;
    VPreferences::Instance().floor_tile_size_y = 500;
  }

  // The folder selected in the data bar's tree by a click, as a person selects it.
  bool ClickFolder(VTreeNode* folder,
                   std::source_location where = std::source_location::current()) {
    return shell::testing::ClickBarFolder(Input(), Bar(), folder, where);
  }

  VTreeDialogbar& Bar() { return *app_->GetMainFrame()->GetTreeDialogbar(); }

  // Every object of the folder shown in the 3-D pane from the data bar: the folder clicked in the
  // tree, its rows selected (a click on the first, Shift and a click on the last) and "Show
  // Objects" chosen in the menu a right click on them opens. The report's workspace pane (made by
  // the frame for the first objects), or null.
  VViewWorkspace* ShowObjects(VValdrinViewerDoc& report, VTreeNode* folder,
                              std::source_location where = std::source_location::current()) {
    if (folder == nullptr) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no folder to show";
      return nullptr;
    }
    if (shell::testing::SelectAllBarRows(Input(), Bar(), folder, where).empty()) return nullptr;
    shell::testing::ChooseOnBarSelection(Input(), prompts(), Bar(), VData::kCommandShowObject,
                                         where);
    return FindWorkspace(report);
  }

  // The one object shown in the 3-D pane by a double click on its row of the data bar (its
  // default command shows it). The report's workspace pane, or null.
  VViewWorkspace* ShowObject(VValdrinViewerDoc& report, VData* object,
                             std::source_location where = std::source_location::current()) {
    if (object == nullptr) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no object to show";
      return nullptr;
    }
    if (!shell::testing::DoubleClickBarRow(Input(), Bar(), object, where)) return nullptr;
    return FindWorkspace(report);
  }

  static VViewWorkspace* FindWorkspace(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* workspace = dynamic_cast<VViewWorkspace*>(view)) {
        plat::ui::show_window(workspace->handle(), plat::ui::sw::kShow);
        return workspace;
      }
    }
    return nullptr;
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewWorkspace& view, const std::string& name) {
    plat::ui::invalidate_rect(view.handle(), nullptr, false);
    plat::ui::update_window(view.handle());
    auto picture = view.GetOffscreenSurface()->bitmap()->cropped(
        {0, 0, static_cast<int32_t>(view.GetWidth()), static_cast<int32_t>(view.GetHeight())});
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  // The top left corner of the pane, where no visual lies.
  static plat::Point EmptySpot() { return {4, 4}; }

  // A point of the pane where a click picks the visual: the first picked shape there that a
  // visual owns (itself, else the nearest node above it) is the visual's. Sought among the drawn
  // points of its picture; nothing when it is not drawn.
  std::optional<plat::Point> SpotOf(VViewWorkspace& view, VVisualS3d& visual) {
    std::vector<VVisualS3d*> visuals;
    CollectVisuals(view.GetRoot(), visuals);
    std::map<const CS3dNode*, VVisualS3d*> owners;
    for (VVisualS3d* each : visuals) {
      if (each->GetAppearance() && each->GetAppearance()->GetNode())
        owners[each->GetAppearance()->GetNode()] = each;
    }
    auto picture = Picture(view, "workspace-spot");
    const uint32_t background = picture->pixel(0, 0);
    for (int32_t y = 1; y < picture->height(); y += 2) {
      for (int32_t x = 1; x < picture->width(); x += 2) {
        if (picture->pixel(x, y) == background) continue;
        std::unique_ptr<CS3dObjectList> picked = view.Pick({x, y});
        VVisualS3d* owner = nullptr;
        for (int32_t i = 0; picked && !owner && i < picked->GetCount(); ++i) {
          for (const CS3dNode* at = picked->GetAt(i); at && !owner; at = at->GetParent()) {
            if (const auto found = owners.find(at); found != owners.end()) owner = found->second;
          }
        }
        if (picked) picked->FreeAll();
        if (owner == &visual) return plat::Point{x, y};
      }
    }
    return std::nullopt;
  }

  // The visual clicked where it shows, with Ctrl to add it to the selection or take it out;
  // fails the test at the caller when it is not drawn.
  void ClickVisual(VViewWorkspace& view, VVisualS3d& visual, bool with_control,
                   std::source_location where = std::source_location::current()) {
    const std::optional<plat::Point> spot = SpotOf(view, visual);
    if (!spot) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "the visual is not drawn where a click could pick it";
      return;
    }
    where_[&visual] = *spot;
    Click(view, *spot, with_control ? plat::ui::mk::kControl : 0u);
  }

  // Where a person right-clicks for the selection's menu: on the visual selected last (where it
  // was clicked, else where it shows), or on empty space when nothing is selected or it is not
  // drawn.
  plat::Point MenuSpot(VViewWorkspace& view) {
    VVisualS3d* last = view.GetSelection().empty() ? nullptr : view.GetSelection().back();
    if (last == nullptr) {
      std::vector<VVisualS3d*> visuals;
      CollectVisuals(view.GetRoot(), visuals);
      for (VVisualS3d* visual : visuals) {
        if (visual != view.GetRoot() && visual->GetSelected() != 0) last = visual;
      }
    }
    if (last == nullptr) return EmptySpot();
    if (const auto known = where_.find(last); known != where_.end()) return known->second;
    const std::optional<plat::Point> spot = SpotOf(view, *last);
    if (!spot) return EmptySpot();
    where_[last] = *spot;
    return *spot;
  }

  // The command chosen as a person chooses it: a right click on the pane where the selected
  // visual shows (on empty space for the pane's own menu), through the desktop's input, and the
  // command picked in the menu that opens, in a submenu too (the prompts refuse an item the menu
  // lacks or greys).
  void Command(VViewWorkspace& view, uint32_t id,
               std::source_location where = std::source_location::current()) {
    ChooseAt(view, MenuSpot(view), id, where);
  }
  // The command chosen in the menu a right click at the point of the pane opens.
  void ChooseAt(VViewWorkspace& view, plat::Point at, uint32_t id,
                std::source_location where = std::source_location::current()) {
    ShowUpwards(view.handle());
    plat::ui::pump_pending();
    plat::testkit::ChooseAt(Input(), prompts(), view.handle(), at, id, where);
    plat::ui::pump_pending();
  }

  // The menu a right click on the pane opens (see Command), as it shows; closed with no choice.
  plat::menu::MenuSnapshot PaneMenu(VViewWorkspace& view,
                                    std::source_location where = std::source_location::current()) {
    ShowUpwards(view.handle());
    plat::ui::pump_pending();
    plat::menu::MenuSnapshot shown =
        plat::testkit::MenuAt(Input(), prompts(), view.handle(), MenuSpot(view), where);
    plat::ui::pump_pending();
    return shown;
  }

  // The pane given the keyboard as a person gives it, by a click on its empty space (which ends
  // the selection), unless it has it already.
  void TakeKeyboard(VViewWorkspace& view) {
    ShowUpwards(view.handle());
    plat::ui::pump_pending();
    const plat::Handle focus = plat::ui::focus_window();
    if (focus != view.handle() && !plat::ui::is_child(view.handle(), focus))
      Input().click(view.handle(), EmptySpot());
    plat::ui::pump_pending();
  }

  // The command chosen from the menu bar, whose view menu the pane fills while it has the
  // keyboard.
  void CommandFromMenuBar(VViewWorkspace& view, uint32_t id,
                          std::source_location where = std::source_location::current()) {
    TakeKeyboard(view);
    plat::testkit::ChooseFromMenuBar(Input(), prompts(), app_->GetMainFrame()->handle(), id, where);
    plat::ui::pump_pending();
  }

  // A click on the pane through the desktop's input, with Ctrl and Shift held as `keys` has
  // them; a visual it adds to the selection is remembered where it was clicked.
  void Click(VViewWorkspace& view, plat::Point at, uint32_t keys) {
    const bool control = (keys & plat::ui::mk::kControl) != 0;
    const bool shift = (keys & plat::ui::mk::kShift) != 0;
    if (control) plat::ui::inject_key_down(plat::ui::vk::kControl);
    if (shift) plat::ui::inject_key_down(plat::ui::vk::kShift);
    Input().click(view.handle(), at);
    if (shift) plat::ui::inject_key_up(plat::ui::vk::kShift);
    if (control) plat::ui::inject_key_up(plat::ui::vk::kControl);
    Input().pump();
    if (!view.GetSelection().empty() && !where_.contains(view.GetSelection().back()))
      where_[view.GetSelection().back()] = at;
  }

  std::map<VVisualS3d*, plat::Point> where_;  // where each picked visual was clicked
};

// A workspace pane of the C3D sample's markers, picked with the mouse.
class WorkspacePickFixture : public WorkspaceReportFixture {
 protected:
  using WorkspaceReportFixture::Choose;  // a command of the main frame's menu bar
  // The report with the C3D sample's markers in a workspace pane.
  VViewWorkspace* ShowTrial() {
    report_ = NewReport("Pick");
    if (!report_ || !report_->GetFrame()) return nullptr;
    trial_ = ImportTrial();
    markers_ = trial_ ? FindFolderOfType(trial_, element_type::kTrajectories) : nullptr;
    return markers_ ? ShowObjects(*report_, markers_) : nullptr;
  }

  // Clicks markers on the picture until `count` are selected: the first plainly, the others
  // with Ctrl. Answers the selected markers in the view's order.
  std::vector<VVisualS3dMarker*> PickMarkers(VViewWorkspace& view, size_t count) {
    auto picture = Picture(view, "workspace-pick");
    const uint32_t background = picture->pixel(0, 0);
    std::vector<plat::Point> tried;
    for (int32_t y = 0; y < picture->height() && view.GetSelection().size() < count; y += 2) {
      for (int32_t x = 0; x < picture->width() && view.GetSelection().size() < count; x += 2) {
        const uint32_t colour = picture->pixel(x, y);
        const bool grey = (colour & 0xFF) > 0x40 && ((colour >> 8) & 0xFF) > 0x40 &&
                          ((colour >> 16) & 0xFF) > 0x40;
        if (colour == background || !grey) continue;
        const bool near = std::any_of(tried.begin(), tried.end(), [&](plat::Point p) {
          return std::abs(p.x - x) < 12 && std::abs(p.y - y) < 12;
        });
        if (near) continue;
        const size_t before = view.GetSelection().size();
        Click(view, {x, y}, before == 0 ? 0u : plat::ui::mk::kControl);
        if (view.GetSelection().size() < before) {
          // A marker already picked: Ctrl-click it back.
          Click(view, {x, y}, plat::ui::mk::kControl);
        }
        if (view.GetSelection().size() > before) {
          tried.push_back({x, y});
          where_[view.GetSelection().back()] = {x, y};
        }
      }
    }
    std::vector<VVisualS3dMarker*> markers;
    for (VVisualS3d* visual : view.GetSelection()) {
      if (auto* marker = dynamic_cast<VVisualS3dMarker*>(visual)) markers.push_back(marker);
    }
    return markers;
  }

  // Sets up the prompts the command raises (`then`), and chooses the command from the menu a
  // right click on the pane opens.
  void Choose(VViewWorkspace& view, uint32_t command, const std::function<void()>& then = {},
              std::source_location where = std::source_location::current()) {
    if (then) then();
    Command(view, command, where);
  }

  std::vector<VVisualGraphTrace*> GraphTraces() {
    std::vector<VVisualGraphTrace*> traces;
    for (plat::fw::View* view : report_->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view))
        CollectVisuals(graph->GetRootVisual(), traces);
    }
    return traces;
  }

  VValdrinViewerDoc* report_ = nullptr;
  VTreeNode* trial_ = nullptr;
  VTreeNode* markers_ = nullptr;
};

}  // namespace workspace_testing
