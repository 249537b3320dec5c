#pragma once
// "Export Report to Word" (dialog 211): a report's Word export settings. The picture size of
// each kind of pane (graph thumbnails, graph panes, workspace panes, movie panes) in pixels with
// its scale factor in percent, whether pictures are scaled by those factors, the keyword that
// places the report's text, the header and footer texts and the Word template. The report fills
// the members, runs the dialog and takes them back after "Export" (OK).
//
// Clicking "Scale Bitmaps in Word Report" enables or disables the four scale boxes and their
// heading; when the dialog opens all of them are enabled.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgExportToWord : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 211;

  explicit VDlgExportToWord(plat::Handle parent = plat::kNullHandle);

  int32_t m_thumbnail_width = 0;
  int32_t m_thumbnail_height = 0;
  int32_t m_thumbnail_scale = 100;
  int32_t m_graph_width = 0;
  int32_t m_graph_height = 0;
  int32_t m_graph_scale = 100;
  int32_t m_workspace_width = 0;
  int32_t m_workspace_height = 0;
  int32_t m_workspace_scale = 100;
  int32_t m_movie_width = 0;
  int32_t m_movie_height = 0;
  int32_t m_movie_scale = 100;
  bool m_scale_bitmaps = true;
  std::string m_text_keyword;
  std::string m_header_text;
  std::string m_footer_text;
  std::string m_word_template;

 protected:
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
};
