/*
 * Gives the report's pane views shared helpers for their window title and for a hyperlink to
 * themselves.
 */
#include "views/VReportPane.h"

#include "platform/fw/View.h"
#include "platform/ui/Window.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkSinglePane.h"

namespace report_pane {

std::string WindowTitle(const plat::fw::Wnd& pane) {
  return pane.has_window() ? plat::ui::window_text(pane.handle()) : std::string();
}

void SetWindowTitle(plat::fw::Wnd& pane, const std::string& title) {
  if (pane.has_window()) plat::ui::set_window_text(pane.handle(), title);
}

VHyperlink* CreateSinglePaneLink(plat::fw::View& pane, IStreamView& stream_view,
                                 const std::string& name) {
  // The cast gives null both for a pane without a document and for a document of another kind, so
  // neither gets a link.
  auto* report = dynamic_cast<IReportDocument*>(pane.document());
  if (!report) return nullptr;
  return new VHyperlinkSinglePane(report, &stream_view, true, name, false);
}

}  // namespace report_pane
