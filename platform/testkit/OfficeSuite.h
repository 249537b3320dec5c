#pragma once
// The office suite a person opens our workbooks and documents with (LibreOffice), run headless
// to read a written file back as that person sees it: each sheet of a workbook as comma-separated
// text of its cells as shown (number formats applied, formulas computed as the suite computes
// them on opening), a document as its plain text. Each call starts the suite once, with a
// profile of its own in a temporary folder, so that tests never touch the user's.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat::testkit {

// Whether the suite's program is on the search path.
bool office_suite_installed();

// The sheets of the workbook by name, each as the suite shows it, one line a row (empty when
// the suite could not read the file).
std::map<std::string, std::string> workbook_as_shown(const std::string& workbook_path);
// The rows of a sheet as workbook_as_shown gives it, each split into its cells (a quoted cell
// keeps its commas, line ends and doubled quotes as one quote).
std::vector<std::vector<std::string>> sheet_rows(const std::string& text);

// The document's text as the suite reads it; nullopt when it could not read the file.
std::optional<std::string> document_as_text(const std::string& document_path);

}  // namespace plat::testkit
