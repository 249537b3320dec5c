/*
 * Carries the public fields into a modal dialog and back as text, keyed by control number. DoModal
 * first writes each field into a map, runs the dialog on it, and after OK reads the same controls
 * back through the matching Take helpers. With another result it returns before reading, so the
 * fields stay as the caller set them.
 */
#include "fileio/VDlgWordExportOptions.h"

#include <charconv>
#include <optional>

#include "platform/prompt/Prompt.h"
#include "resources/WordExportDialogs.h"

namespace {

namespace ids = resources::ids;

// Both directions must build the key the same way, the control number in decimal (1201 gives
// "1201"), or an entry written before the dialog would not be found after it.
std::string Field(int32_t control) { return std::to_string(control); }

void AddCheck(plat::prompt::FieldMap& fields, int32_t control, bool value) {
  fields.add(Field(control), value ? "1" : "0");
}

void AddNumber(plat::prompt::FieldMap& fields, int32_t control, uint32_t value) {
  fields.add(Field(control), std::to_string(value));
}

// A missing entry leaves the value alone. Text other than exactly "0" counts as checked, an empty
// text included.
void TakeCheck(const plat::prompt::FieldMap& fields, int32_t control, bool& value) {
  if (std::optional<std::string> text = fields.get(Field(control))) value = *text != "0";
}

// A text that is not a whole number keeps the value.
void TakeNumber(const plat::prompt::FieldMap& fields, int32_t control, uint32_t& value) {
  const std::optional<std::string> text = fields.get(Field(control));
  if (!text) return;
  // Parsing goes into a separate number, so a refused text cannot disturb the value.
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // Both tests are needed: from_chars stops at the first non-digit without an error, so "12cm"
  // gives 12 with end short of the text and is refused. An empty text, "-5" and 4294967296 are
  // refused through the error code.
  if (error == std::errc() && end == text->data() + text->size()) value = number;
}

}  // namespace

int VDlgWordExportOptions::DoModal() {
  plat::prompt::FieldMap fields;
  AddCheck(fields, ids::kExportToWordControl, m_export_to_word);
  AddCheck(fields, ids::kEraseOnExportControl, m_erase_on_export);
  AddCheck(fields, ids::kPageBreakBeforeControl, m_page_break_before);
  fields.add(Field(ids::kExportLocationControl), m_export_location);
  fields.add(Field(ids::kCaptionControl), m_caption);
  AddNumber(fields, ids::kGraphWidthControl, m_graph_width);
  AddNumber(fields, ids::kGraphHeightControl, m_graph_height);
  AddCheck(fields, ids::kSizePerGraphControl, m_size_per_graph);
  AddCheck(fields, ids::kAllGraphsControl, m_all_graphs);
  AddNumber(fields, ids::kWorkspaceWidthControl, m_workspace_width);
  AddNumber(fields, ids::kWorkspaceHeightControl, m_workspace_height);
  AddCheck(fields, ids::kAllWorkspacesControl, m_all_workspaces);
  AddNumber(fields, ids::kMovieWidthControl, m_movie_width);
  AddNumber(fields, ids::kMovieHeightControl, m_movie_height);
  AddCheck(fields, ids::kAllMoviesControl, m_all_movies);

  const int result = plat::prompt::run_dialog(kTemplateId, &fields);
  if (result != plat::prompt::kDialogOk) return result;

  TakeCheck(fields, ids::kExportToWordControl, m_export_to_word);
  TakeCheck(fields, ids::kEraseOnExportControl, m_erase_on_export);
  TakeCheck(fields, ids::kPageBreakBeforeControl, m_page_break_before);
  // The old text returns only when the entry is missing; an entry that is present but empty does
  // clear the field.
  m_export_location = fields.get(Field(ids::kExportLocationControl)).value_or(m_export_location);
  m_caption = fields.get(Field(ids::kCaptionControl)).value_or(m_caption);
  TakeNumber(fields, ids::kGraphWidthControl, m_graph_width);
  TakeNumber(fields, ids::kGraphHeightControl, m_graph_height);
  TakeCheck(fields, ids::kSizePerGraphControl, m_size_per_graph);
  TakeCheck(fields, ids::kAllGraphsControl, m_all_graphs);
  TakeNumber(fields, ids::kWorkspaceWidthControl, m_workspace_width);
  TakeNumber(fields, ids::kWorkspaceHeightControl, m_workspace_height);
  TakeCheck(fields, ids::kAllWorkspacesControl, m_all_workspaces);
  TakeNumber(fields, ids::kMovieWidthControl, m_movie_width);
  TakeNumber(fields, ids::kMovieHeightControl, m_movie_height);
  TakeCheck(fields, ids::kAllMoviesControl, m_all_movies);
  return result;
}
