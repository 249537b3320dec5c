/*
 * Offers a choice of printer, paper and orientation and keeps it in m_settings. on_init_dialog
 * fills the two lists, and do_data_exchange turns settings into row numbers and back. Printer rows
 * follow m_printers and paper rows follow kPapers, so neither order may change while the dialog is
 * open. SystemPrinters collects names from the environment and a printcap file.
 */
#include "shell/VDlgPrintSetup.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Window.h"
#include "resources/PrintSetupResources.h"

namespace ids = resources::ids;

namespace {

// Pairs the number stored in the settings with the string that names the paper in the list.
struct Paper {
  int16_t number;
  uint32_t name_id;
};

// In the order the dialog lists them.
constexpr Paper kPapers[] = {
    {VPrintSettings::kPaperLetter, ids::kPaperLetter},
    {VPrintSettings::kPaperLegal, ids::kPaperLegal},
    {VPrintSettings::kPaperA3, ids::kPaperA3},
    {VPrintSettings::kPaperA4, ids::kPaperA4},
    {VPrintSettings::kPaperA5, ids::kPaperA5},
};

void AddItem(plat::Handle list, const std::string& text) {
  plat::ui::send_message(list, plat::ctl::cb::kAddString, 0,
                         reinterpret_cast<plat::ui::LParam>(text.c_str()));
}

void AddOnce(std::vector<std::string>& names, std::string name) {
  // Names keep the order in which they were first added.
  if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
  names.push_back(std::move(name));
}

}  // namespace

VDlgPrintSetup::VDlgPrintSetup(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

std::vector<std::string> VDlgPrintSetup::SystemPrinters(const std::string& printcap) {
  std::vector<std::string> printers;
  // The first of these variables that is set and not empty heads the list; the other is then not
  // read.
  for (const char* variable : {"PRINTER", "LPDEST"}) {
    if (const char* name = std::getenv(variable); name != nullptr && *name != '\0') {
      AddOnce(printers, name);
      break;
    }
  }
  // One printer a line: its names before the first ":", separated by "|", the first its own.
  std::ifstream file(printcap);
  std::string line;
  // A file that cannot be opened yields no lines, leaving just the name from the environment.
  while (std::getline(file, line)) {
    if (line.empty() || line.front() == '#' || line.front() == ' ' || line.front() == '\t')
      continue;
    // "lp|Office:rm=host" gives "lp". A line without any of these marks is taken whole, and the
    // '\r' keeps a carriage return out of the name.
    const size_t end = line.find_first_of("|:\r");
    AddOnce(printers, line.substr(0, end));
  }
  return printers;
}

bool VDlgPrintSetup::on_init_dialog() {
  const plat::Handle printers = item(ids::kPrintSetupPrinterList);
  // The lists are filled first because do_data_exchange picks rows by index.
  if (m_printers.empty()) {
    AddItem(printers, plat::res::load_string(ids::kNoPrinter));
  } else {
    for (const std::string& printer : m_printers) AddItem(printers, printer);
  }
  const plat::Handle papers = item(ids::kPrintSetupPaperList);
  for (const Paper& paper : kPapers) AddItem(papers, plat::res::load_string(paper.name_id));
  return plat::dlg::Dialog::on_init_dialog();
}

void VDlgPrintSetup::do_data_exchange(plat::dlg::DataExchange& dx) {
  int32_t printer = 0;
  int32_t paper = 0;
  int32_t orientation = m_settings.landscape ? 1 : 0;
  if (!dx.saving()) {
    // An unknown printer or paper leaves its index at 0, the first row.
    const auto found = std::find(m_printers.begin(), m_printers.end(), m_settings.printer);
    if (found != m_printers.end()) printer = static_cast<int32_t>(found - m_printers.begin());
    for (size_t i = 0; i < std::size(kPapers); ++i) {
      if (kPapers[i].number == m_settings.paper) paper = static_cast<int32_t>(i);
    }
  }
  dx.list_index(ids::kPrintSetupPrinterList, printer);
  dx.list_index(ids::kPrintSetupPaperList, paper);
  dx.radio(ids::kPrintSetupPortrait, orientation);
  if (!dx.saving()) return;
  // With no printers, row 0 is the placeholder text; 0 is not below the size 0, so the printer is
  // stored as empty.
  m_settings.printer =
      printer >= 0 && static_cast<size_t>(printer) < m_printers.size() ? m_printers[printer] : "";
  // Without a valid row the earlier paper stays.
  if (paper >= 0 && static_cast<size_t>(paper) < std::size(kPapers))
    m_settings.paper = kPapers[paper].number;
  m_settings.landscape = orientation == 1;
}
