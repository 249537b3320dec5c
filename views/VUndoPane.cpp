/*
 * Carries undo identities across a rebuild of a report's panes, with the window title as the key.
 * Collect must run while the old panes still exist and HandOver once the new ones are in the
 * document's view list; the kept list holds shared pointers, so the identities outlive the old
 * panes.
 */
#include "views/VUndoPane.h"

#include <algorithm>

#include "foundation/IStreamView.h"
#include "platform/fw/Document.h"
#include "platform/fw/View.h"
#include "views/IReportDocument.h"

namespace {

// The report's undo panes by title, in view order.
std::vector<std::pair<std::string, VUndoPane*>> UndoPanesOf(IReportDocument* report) {
  std::vector<std::pair<std::string, VUndoPane*>> panes;
  if (report == nullptr) return panes;
  for (plat::fw::View* view : report->GetFrameworkDocument().views()) {
    // A view counts only if it is both an undo pane and a stream view, since the title comes from
    // the latter.
    auto* pane = dynamic_cast<VUndoPane*>(view);
    auto* stream_view = dynamic_cast<IStreamView*>(view);
    if (pane != nullptr && stream_view != nullptr)
      panes.emplace_back(stream_view->GetWindowTitle(), pane);
  }
  return panes;
}

template <typename Pairs>
size_t CountTitle(const Pairs& pairs, const std::string& title) {
  return static_cast<size_t>(std::count_if(pairs.begin(), pairs.end(),
                                           [&](const auto& pair) { return pair.first == title; }));
}

}  // namespace

VUndoPanes VUndoPanes::Collect(IReportDocument* report) {
  VUndoPanes kept;
  for (const auto& [title, pane] : UndoPanesOf(report))
    kept.panes_.emplace_back(title, pane->GetUndoIdentity());
  return kept;
}

void VUndoPanes::HandOver(IReportDocument* report) const {
  const std::vector<std::pair<std::string, VUndoPane*>> shown = UndoPanesOf(report);
  for (const auto& [title, pane] : shown) {
    // The title must be unique on both sides. Two kept panes called "Graph" and one shown now give
    // no handover for "Graph", while other titles still go through.
    if (CountTitle(shown, title) != 1 || CountTitle(panes_, title) != 1) continue;
    for (const auto& [kept_title, identity] : panes_) {
      if (kept_title == title) pane->TakeUndoIdentity(identity);
    }
  }
}
