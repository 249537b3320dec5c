/*
 * Converts a file to text by running soffice through the shell, then reads what it wrote into
 * strings. The calling function owns the temporary folder that holds both the profile and the
 * output, so the results are read before it returns. A failed conversion comes back as an empty
 * map or nullopt, not as an exception.
 */
#include "platform/testkit/OfficeSuite.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/testkit/TempDir.h"

namespace plat::testkit {
namespace {

namespace fs = std::filesystem;

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs the suite's converter on the file into the folder; true when it finished.
bool convert(const std::string& path, const std::string& filter, const TempDir& out) {
  const std::string profile = out.file("profile");
  const std::string command = "soffice --headless --norestore --nolockcheck " +
                              shell_quoted("-env:UserInstallation=file://" + profile) +
                              " --convert-to " + shell_quoted(filter) + " --outdir " +
                              shell_quoted(out.file("out")) + " " + shell_quoted(path) +
                              " >/dev/null 2>&1";
  // Success means only that the converter exited with 0; the callers still cope with output that
  // is not there.
  return std::system(command.c_str()) == 0;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool office_suite_installed() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

std::map<std::string, std::string> workbook_as_shown(const std::string& workbook_path) {
  std::map<std::string, std::string> sheets;
  TempDir out("office-suite");
  // Comma-separated, quoted with ", UTF-8, from the first line, cells as shown, every sheet
  // into a file of its own named <workbook>-<sheet>.csv.
  if (!convert(workbook_path,
               "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", out))
    return sheets;
  // For book.xlsx the file book-Sales.csv gives the sheet name Sales: 14 characters less 5 for the
  // stem and 4 for the extension.
  const std::string stem = fs::path(workbook_path).stem().string() + "-";
  // With an error code, a missing output folder gives an empty loop instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(out.file("out"), error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".csv" || name.rfind(stem, 0) != 0) continue;
    sheets[name.substr(stem.size(), name.size() - stem.size() - 4)] = read_all(entry.path());
  }
  return sheets;
}

std::optional<std::string> document_as_text(const std::string& document_path) {
  TempDir out("office-suite");
  if (!convert(document_path, "txt:Text (encoded):UTF8", out)) return std::nullopt;
  const fs::path text =
      fs::path(out.file("out")) / (fs::path(document_path).stem().string() + ".txt");
  if (!fs::exists(text)) return std::nullopt;
  return read_all(text);
}

// A doubled quote inside quotes stands for one, so 1,"a, ""b""" gives the cells 1 and a, "b".
// Carriage returns outside quotes are dropped, so both kinds of line end work.
std::vector<std::vector<std::string>> sheet_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell);
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      cell += c;
    }
  }
  // Stores the last cell when the text lacks a final line end: "a," gives a and an empty cell. The
  // empty row left after a final line end is dropped.
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace plat::testkit
