#pragma once
// What the report's pane views (text, rich text, movie, HTML, graph, workspace) share behind
// their own overrides: the window title a layout record keeps, and the single-pane hyperlink a
// pane makes of itself.
//
// User-interface thread only.

#include <string>

namespace plat::fw {
class View;
class Wnd;
}  // namespace plat::fw
class IStreamView;
class VHyperlink;

namespace report_pane {

// The pane window's title; empty while the pane has no window.
std::string WindowTitle(const plat::fw::Wnd& pane);
// Sets the pane window's title; nothing while the pane has no window.
void SetWindowTitle(plat::fw::Wnd& pane, const std::string& title);

// A new single-pane link to the pane, checked by its name, in the report the pane shows; the
// caller owns it. Null when the pane shows no report.
VHyperlink* CreateSinglePaneLink(plat::fw::View& pane, IStreamView& stream_view,
                                 const std::string& name = std::string());

}  // namespace report_pane
