// "&Export To Word...": the report's Word settings are shown in "Export Report to Word"; on
// Export they become the report's and the text view exports the report's text with the pictures
// of its links into a Word document. The export itself changes nothing in the report: it is
// marked modified only when the person changed a setting in the dialog (the settings are stored
// with the report).

#include "fileio/VDlgExportToWord.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Window.h"
#include "resources/OfficeExportResources.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VViewText.h"

namespace {

VViewText* FirstTextView(VValdrinViewerDoc& report) {
  for (plat::fw::View* view : report.views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) return text;
  }
  return nullptr;
}

}  // namespace

void VValdrinViewerDoc::OnExportToWord() {
  VViewText* text = FirstTextView(*this);
  if (text == nullptr) {
    plat::prompt::message_box(resources::ids::kWordNeedsTextView, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  SExportSettings& s = settings_;
  // Sizes not yet chosen start from the text pane's size.
  if (s.thumbnail_width < 0 || s.thumbnail_height < 0) {
    const plat::Rect client = text->has_window() ? text->client_rect() : plat::Rect{};
    s.thumbnail_width = client.width();
    s.thumbnail_height = client.height();
  }
  for (int32_t* width : {&s.graph_width, &s.workspace_width, &s.movie_width}) {
    if (*width < 0) *width = s.thumbnail_width;
  }
  for (int32_t* height : {&s.graph_height, &s.workspace_height, &s.movie_height}) {
    if (*height < 0) *height = s.thumbnail_height;
  }

  const SExportSettings shown = s;

  VValdrinApp* app = VValdrinApp::GetApp();
  VMainFrame* main = app != nullptr ? app->GetMainFrame() : nullptr;
  VDlgExportToWord dialog(main != nullptr ? main->handle() : plat::kNullHandle);
  dialog.m_thumbnail_width = s.thumbnail_width;
  dialog.m_thumbnail_height = s.thumbnail_height;
  dialog.m_thumbnail_scale = static_cast<int32_t>(s.thumbnail_scale);
  dialog.m_graph_width = s.graph_width;
  dialog.m_graph_height = s.graph_height;
  dialog.m_graph_scale = static_cast<int32_t>(s.graph_scale);
  dialog.m_workspace_width = s.workspace_width;
  dialog.m_workspace_height = s.workspace_height;
  dialog.m_workspace_scale = static_cast<int32_t>(s.workspace_scale);
  dialog.m_movie_width = s.movie_width;
  dialog.m_movie_height = s.movie_height;
  dialog.m_movie_scale = static_cast<int32_t>(s.movie_scale);
  dialog.m_scale_bitmaps = s.scale_bitmaps;
  dialog.m_text_keyword = s.text_output_keyword;
  dialog.m_header_text = s.header_text;
  dialog.m_footer_text = s.footer_text;
  dialog.m_word_template = s.word_template;
  if (dialog.do_modal() != plat::dlg::kIdOk) return;

  s.thumbnail_width = dialog.m_thumbnail_width;
  s.thumbnail_height = dialog.m_thumbnail_height;
  s.thumbnail_scale = static_cast<uint32_t>(std::max(dialog.m_thumbnail_scale, 0));
  s.graph_width = dialog.m_graph_width;
  s.graph_height = dialog.m_graph_height;
  s.graph_scale = static_cast<uint32_t>(std::max(dialog.m_graph_scale, 0));
  s.workspace_width = dialog.m_workspace_width;
  s.workspace_height = dialog.m_workspace_height;
  s.workspace_scale = static_cast<uint32_t>(std::max(dialog.m_workspace_scale, 0));
  s.movie_width = dialog.m_movie_width;
  s.movie_height = dialog.m_movie_height;
  s.movie_scale = static_cast<uint32_t>(std::max(dialog.m_movie_scale, 0));
  s.scale_bitmaps = dialog.m_scale_bitmaps;
  s.text_output_keyword = dialog.m_text_keyword;
  s.header_text = dialog.m_header_text;
  s.footer_text = dialog.m_footer_text;
  s.word_template = dialog.m_word_template;
  if (!(s == shown)) SetModified(1);
  text->ExportToWord();
}
