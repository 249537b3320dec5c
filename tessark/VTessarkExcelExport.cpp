// "Export To" > "Excel" of the shortcut menu: the subtree below the selected node, one row per
// node in tree order (the node's type, its name, then its columns as the tree draws them, a
// file summary spelt out with the file types' names), written into a new workbook saved where
// the person says. A workbook that is there already is replaced only after the person agrees;
// a failure is said once with its cause and leaves no file.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ctl/TreeView.h"
#include "platform/office/AutomationError.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "resources/control/ControlExcelStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;

constexpr std::string_view kChildFilesMarker = "$$$$CHILD$$$$FILES$$$$";
constexpr size_t kLongestName = 260;

}  // namespace

std::string VTessarkCtrl::DescribeFileSummary(std::string_view pairs,
                                              const std::map<int32_t, std::string>& type_names) {
  std::string text;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const int32_t number = static_cast<unsigned char>(pairs[i]) - 128;
    const int32_t mask = static_cast<unsigned char>(pairs[i + 1]) - 128;
    const auto found = type_names.find(number);
    if (found == type_names.end()) continue;
    text += found->second;
    for (int32_t k = 1; k < 8; ++k) {
      if ((mask >> k) & 1) text += " " + std::to_string(k) + "." + found->second;
    }
    text += ' ';
  }
  return text;
}

void VTessarkCtrl::ExportToExcel(Item start_item) {
  ctl::TreeView* tree = Tree();
  SItemInfo* start = NodeOfItem(start_item);
  if (tree == nullptr || start == nullptr) return;

  plat::prompt::FileRequest request;
  request.save = true;
  request.title = plat::res::load_string(ids::kExcelExportTitle);
  request.filter = plat::res::load_string(ids::kExcelWorkbookFilter);
  request.default_extension = "xlsx";
  request.initial_name = ItemText(start_item) + ".xlsx";
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;
  plat::ui::WaitCursor wait;

  // The file types' names by their image number, a later type replacing an earlier one.
  std::map<int32_t, std::string> type_names;
  for (size_t n = 1; n <= m_db.GetFileTypeCount(); ++n) {
    if (const VTessarkFile* type = m_db.GetFileType(static_cast<int32_t>(n)))
      type_names[type->GetImageIndex()] = type->GetType();
  }

  try {
    std::unique_ptr<plat::office::XlsxWorkbook> book = plat::office::XlsxWorkbook::create();
    plat::office::Worksheet& sheet = *book->sheet(1);
    if (tree->next(start_item, ctl::tvgn::kChild) == 0) BuildTree(start_item, false);
    int32_t row = 1;
    Item item = tree->next(start_item, ctl::tvgn::kChild);
    while (item != 0) {
      SItemInfo* node = NodeOfItem(item);
      // The children the record says the node has are loaded before its row is written: a count
      // of them in its columns is then the count of the rows below it, not the count its node
      // file kept from before later captures.
      if (node != nullptr && node->childState != SItemFields::kNoChildren &&
          tree->next(item, ctl::tvgn::kChild) == 0) {
        BuildTree(item, false);
        node = NodeOfItem(item);
      }
      if (node != nullptr && node->type != nullptr) {
        sheet.set_cell(row, 1, node->type->GetStereotype());
        std::string name = ItemText(item);
        if (name.size() > kLongestName) name.resize(kLongestName);
        sheet.set_cell(row, 2, name);
        const std::string columns = BuildColumnText(node);
        int32_t column = 3;
        size_t at = 0;
        while (at < columns.size()) {
          size_t end = columns.find('\0', at);
          if (end == std::string::npos) end = columns.size();
          const std::string_view field(columns.data() + at, end - at);
          // A node without files has the marker alone: its cell is empty, never the marker.
          if (field.starts_with(kChildFilesMarker)) {
            sheet.set_cell(row, column,
                           DescribeFileSummary(field.substr(kChildFilesMarker.size()), type_names));
          } else if (!field.empty()) {
            sheet.set_cell(row, column, std::string(field));
          }
          ++column;
          at = end + 1;
        }
      }
      ++row;
      // Pre-order: the first child (loaded above), else the next sibling, else the next sibling of
      // the nearest ancestor below the start.
      Item next = tree->next(item, ctl::tvgn::kChild);
      for (Item up = item; next == 0 && up != 0 && up != start_item;
           up = tree->next(up, ctl::tvgn::kParent)) {
        next = tree->next(up, ctl::tvgn::kNext);
      }
      item = next;
    }
    // The person agreed to replace a workbook that is there.
    book->save_as(answer.path(), plat::office::Package::Replace::Existing);
  } catch (const plat::office::AutomationError& error) {
    plat::prompt::message_box(
        plat::res::format_string(ids::kExcelExportFailed, {std::string(error.what())}),
        plat::prompt::kOk, plat::prompt::kIconWarning);
  }
}
