#pragma once
// "Hyperlink Export Options" (dialog 232): how one hyperlink goes into the Word export of its
// report: whether it is exported, whether its text is erased from the exported report, a page
// break before it, where it goes (a location keyword), its figure caption, and the picture sizes
// of graph, workspace and movie panes, with one "apply to all" box per kind of pane. The caller
// fills the fields, runs the dialog and takes them back after OK.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VDlgWordExportOptions {
 public:
  static constexpr uint32_t kTemplateId = 232;

  VDlgWordExportOptions() = default;
  virtual ~VDlgWordExportOptions() = default;

  bool m_export_to_word = true;
  bool m_erase_on_export = false;
  bool m_page_break_before = false;
  std::string m_export_location;
  std::string m_caption;
  uint32_t m_graph_width = 0;
  uint32_t m_graph_height = 0;
  bool m_size_per_graph = false;
  bool m_all_graphs = false;
  uint32_t m_workspace_width = 0;
  uint32_t m_workspace_height = 0;
  bool m_all_workspaces = false;
  uint32_t m_movie_width = 0;
  uint32_t m_movie_height = 0;
  bool m_all_movies = false;

  // 1 for OK (the fields then hold what was entered; a size that is not a number keeps its
  // value), 2 for Cancel.
  virtual int DoModal();
};
