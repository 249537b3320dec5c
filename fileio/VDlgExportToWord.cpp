/*
 * Moves the Word export settings between the public members and the dialog's controls, and greys
 * the scale boxes when scaling is switched off. The data exchange ties each control to one member,
 * while on_command reacts to the check box alone. Greying does not touch the values: the scale
 * numbers are exchanged whether or not their boxes are enabled.
 */
#include "fileio/VDlgExportToWord.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/OfficeExportResources.h"

namespace ids = resources::ids;

VDlgExportToWord::VDlgExportToWord(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

void VDlgExportToWord::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.number(ids::kWordThumbnailWidth, m_thumbnail_width);
  dx.number(ids::kWordThumbnailHeight, m_thumbnail_height);
  dx.number(ids::kWordThumbnailScale, m_thumbnail_scale);
  dx.number(ids::kWordGraphWidth, m_graph_width);
  dx.number(ids::kWordGraphHeight, m_graph_height);
  dx.number(ids::kWordGraphScale, m_graph_scale);
  dx.number(ids::kWordWorkspaceWidth, m_workspace_width);
  dx.number(ids::kWordWorkspaceHeight, m_workspace_height);
  dx.number(ids::kWordWorkspaceScale, m_workspace_scale);
  dx.number(ids::kWordMovieWidth, m_movie_width);
  dx.number(ids::kWordMovieHeight, m_movie_height);
  dx.number(ids::kWordMovieScale, m_movie_scale);
  // The check box is exchanged as an integer, so the flag passes through a local. It starts from
  // the member so the box can show the current setting, and is copied back so a changed box
  // reaches the member.
  int32_t scale = m_scale_bitmaps ? 1 : 0;
  dx.check(ids::kWordScaleBitmaps, scale);
  m_scale_bitmaps = scale != 0;
  dx.text(ids::kWordTextKeyword, m_text_keyword);
  dx.text(ids::kWordHeaderText, m_header_text);
  dx.text(ids::kWordFooterText, m_footer_text);
  dx.text(ids::kWordTemplate, m_word_template);
}

bool VDlgExportToWord::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (id != static_cast<uint32_t>(ids::kWordScaleBitmaps))
    return plat::dlg::Dialog::on_command(id, code, control);
  // The scale factors count only while pictures are scaled.
  const bool on =
      plat::ui::send_message(item(ids::kWordScaleBitmaps), plat::ctl::bm::kGetCheck, 0, 0) == 1;
  // The state is read from the box itself, not from the notification code, so a repeated
  // notification gives the same result. Width and height boxes stay as they are.
  for (int32_t box : {ids::kWordThumbnailScale, ids::kWordGraphScale, ids::kWordWorkspaceScale,
                      ids::kWordMovieScale, ids::kWordScaleHeading})
    plat::ui::enable_window(item(box), on);
  return true;
}
