#include "prefs/templates/VDlgTemplateSetup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/PrefsStrings.h"

namespace ids = resources::ids;
namespace lv = plat::ctl;

namespace {

// A line's leading decimal number and the rest after it without leading blanks; false when the
// line does not start with a digit or the number does not fit.
bool ParseRule(const std::string& line, int32_t& count, std::string& path) {
  if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return false;
  const char* begin = line.data();
  const char* end = line.data() + line.size();
  const auto [rest, error] = std::from_chars(begin, end, count);
  if (error != std::errc()) return false;
  size_t at = static_cast<size_t>(rest - begin);
  while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  path = line.substr(at);
  while (!path.empty() && (path.back() == '\r' || path.back() == '\n')) path.pop_back();
  return true;
}

// The file's lines that are no rules (blank ones aside), in file order.
std::vector<std::string> UnreadLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream file(text);
  std::string line;
  while (std::getline(file, line)) {
    int32_t count = 0;
    std::string path;
    if (ParseRule(line, count, path)) continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The rules of the text, in order; a line that does not start with a number is skipped.
std::vector<VDlgTemplateSetup::SRule> RulesOf(const std::string& text) {
  std::vector<VDlgTemplateSetup::SRule> rules;
  std::istringstream file(text);
  std::string line;
  while (std::getline(file, line)) {
    int32_t count = 0;
    std::string path;
    if (ParseRule(line, count, path)) rules.push_back({std::to_string(count), path});
  }
  return rules;
}

std::string SetupFileText() {
  return plat::files::read_whole_file(VDlgTemplateSetup::GetSetupFilePath(),
                                      plat::files::whole_file_limit::kSettings)
      .value_or(std::string());
}

}  // namespace

VDlgTemplateSetup::VDlgTemplateSetup(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

std::string VDlgTemplateSetup::GetSetupFilePath() {
  const VPreferences& preferences = VPreferences::Instance();
  if (preferences.GetProgramFolder().empty() && preferences.GetUserFolder().empty())
    return kSetupFile;
  return preferences.GetListPath(kSetupFile);
}

std::string VDlgTemplateSetup::GetOwnSetupFilePath() {
  const VPreferences& preferences = VPreferences::Instance();
  if (preferences.GetProgramFolder().empty() && preferences.GetUserFolder().empty())
    return kSetupFile;
  return preferences.GetOwnListPath(kSetupFile);
}

std::vector<VDlgTemplateSetup::SRule> VDlgTemplateSetup::ReadRules() {
  return RulesOf(SetupFileText());
}

std::vector<VDlgTemplateSetup::SRule> VDlgTemplateSetup::MergeRules(
    const std::vector<SRule>& opened, const std::vector<SRule>& edited,
    const std::vector<SRule>& now) {
  std::vector<SRule> merged = now;
  std::vector<bool> taken(merged.size(), false);
  const size_t kept = std::min(opened.size(), edited.size());
  for (size_t row = 0; row < kept; ++row) {
    if (edited[row] == opened[row]) continue;
    // The same rule in the file now: the one as many equal rules down as the row was.
    size_t equal_before = 0;
    for (size_t i = 0; i < row; ++i) equal_before += opened[i] == opened[row] ? 1 : 0;
    size_t at = merged.size();
    for (size_t i = 0; i < now.size() && at == merged.size(); ++i) {
      if (!(now[i] == opened[row])) continue;
      if (equal_before == 0) {
        at = i;
      } else {
        --equal_before;
      }
    }
    if (at < merged.size() && taken[at]) at = merged.size();
    // The other program changed that rule too: the person's change, made later, stands in the
    // first rule of the number.
    for (size_t i = 0; i < merged.size() && at == merged.size(); ++i) {
      if (!taken[i] && merged[i].count == opened[row].count) at = i;
    }
    if (at == merged.size()) {
      merged.push_back(edited[row]);
      taken.push_back(true);
      continue;
    }
    merged[at].path = edited[row].path;
    taken[at] = true;
  }
  for (size_t row = kept; row < edited.size(); ++row) merged.push_back(edited[row]);
  return merged;
}

std::string VDlgTemplateSetup::GetTemplateForCount(int32_t count) {
  std::istringstream file(
      plat::files::read_whole_file(GetSetupFilePath(), plat::files::whole_file_limit::kSettings)
          .value_or(std::string()));
  std::string line;
  while (std::getline(file, line)) {
    int32_t number = 0;
    std::string path;
    if (ParseRule(line, number, path) && number == count) return path;
  }
  return {};
}

std::vector<std::string> VDlgTemplateSetup::ReadUnreadLines() {
  return UnreadLines(SetupFileText());
}

bool VDlgTemplateSetup::WriteRules(const std::vector<SRule>& rules) {
  std::string text;
  for (const SRule& rule : rules) text += rule.count + " " + rule.path + "\n";
  // The lines that are no rules stay as they stand, after the rules, to be mended by hand.
  for (const std::string& line : ReadUnreadLines()) text += line + "\n";
  // Put in place whole, through a temporary of this program's own: the person's other program
  // may be writing the rules at the same moment.
  return plat::store::replace_file_contents(GetOwnSetupFilePath(), text);
}

int32_t VDlgTemplateSetup::GetSelectedRow() const {
  const plat::Handle list = item(ids::kTemplateSetupList);
  if (plat::ui::send_message(list, lv::lvm::kGetSelectedCount, 0, 0) != 1) return -1;
  return static_cast<int32_t>(plat::ui::send_message(
      list, lv::lvm::kGetNextItem, static_cast<plat::ui::WParam>(-1), lv::lvni::kSelected));
}

bool VDlgTemplateSetup::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(ids::kTemplateSetupList);
  plat::ui::send_message(list, lv::lvm::kSetExtendedStyle,
                         lv::lvs::kExFullRowSelect | lv::lvs::kExGridLines,
                         lv::lvs::kExFullRowSelect | lv::lvs::kExGridLines);
  const int32_t width = plat::ui::client_rect(list).width();
  std::string count_heading = plat::res::load_string(ids::kTemplateSetupCountColumn);
  std::string file_heading = plat::res::load_string(ids::kTemplateSetupFileColumn);
  lv::ListColumn count_column;
  count_column.mask = lv::lvcf::kText | lv::lvcf::kWidth;
  count_column.width = width / 5;
  count_column.text = count_heading.data();
  plat::ui::send_message(list, lv::lvm::kInsertColumn, 0,
                         reinterpret_cast<plat::ui::LParam>(&count_column));
  lv::ListColumn file_column = count_column;
  file_column.width = width - width / 5;
  file_column.text = file_heading.data();
  file_column.sub_item = 1;
  plat::ui::send_message(list, lv::lvm::kInsertColumn, 1,
                         reinterpret_cast<plat::ui::LParam>(&file_column));
  m_rules = ReadRules();
  opened_rules_ = m_rules;
  FillList();
  // The lines that are no rules are named, lest the list seem to have lost them.
  const std::vector<std::string> unread = ReadUnreadLines();
  if (!unread.empty()) {
    std::string shown;
    for (const std::string& line : unread) shown += line + "\n";
    plat::prompt::message_box(ids::kPrefsListLinesUnread, {GetSetupFilePath(), shown},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  }
  return true;
}

void VDlgTemplateSetup::FillList() {
  const plat::Handle list = item(ids::kTemplateSetupList);
  const int32_t selected = GetSelectedRow();
  plat::ui::send_message(list, lv::lvm::kDeleteAllItems, 0, 0);
  for (size_t row = 0; row < m_rules.size(); ++row) {
    std::string count = m_rules[row].count;
    std::string path = m_rules[row].path;
    lv::ListItemRecord record;
    record.mask = lv::lvif::kText;
    record.item = static_cast<int32_t>(row);
    record.text = count.data();
    plat::ui::send_message(list, lv::lvm::kInsertItem, 0,
                           reinterpret_cast<plat::ui::LParam>(&record));
    record.sub_item = 1;
    record.text = path.data();
    plat::ui::send_message(list, lv::lvm::kSetItemText, row,
                           reinterpret_cast<plat::ui::LParam>(&record));
  }
  if (selected >= 0 && selected < static_cast<int32_t>(m_rules.size())) {
    lv::ListItemRecord state;
    state.state = lv::lvis::kSelected | lv::lvis::kFocused;
    state.state_mask = lv::lvis::kSelected | lv::lvis::kFocused;
    plat::ui::send_message(list, lv::lvm::kSetItemState, static_cast<plat::ui::WParam>(selected),
                           reinterpret_cast<plat::ui::LParam>(&state));
  }
}

void VDlgTemplateSetup::OnAdd() {
  m_rules.push_back({std::to_string(m_rules.size() + 1), std::string()});
  FillList();
}

void VDlgTemplateSetup::OnRemove() {
  const int32_t row = GetSelectedRow();
  if (row < 0 || row >= static_cast<int32_t>(m_rules.size())) return;
  m_rules[static_cast<size_t>(row)].path.clear();
  FillList();
}

void VDlgTemplateSetup::OnEdit() {
  const int32_t row = GetSelectedRow();
  if (row < 0 || row >= static_cast<int32_t>(m_rules.size())) return;
  SRule& rule = m_rules[static_cast<size_t>(row)];
  plat::prompt::FileRequest request;
  request.default_extension = ".tpl";
  request.filter = plat::res::load_string(ids::kTemplateFilter);
  request.flags = plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly;
  if (rule.path.empty()) {
    request.initial_folder = VPreferences::Instance().template_directory;
  } else {
    const size_t cut = rule.path.find_last_of("/\\");
    request.initial_folder = cut == std::string::npos ? std::string() : rule.path.substr(0, cut);
    request.initial_name = cut == std::string::npos ? rule.path : rule.path.substr(cut + 1);
  }
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed) return;
  rule.path = answer.path();
  FillList();
}

void VDlgTemplateSetup::on_ok() {
  // The person's changes go into the rules as the file has them now, so that a rule the other
  // program saved meanwhile stays. A file that cannot be read now takes the rows as they are.
  std::vector<SRule> rules = m_rules;
  if (const std::optional<std::string> text = plat::files::read_whole_file(
          GetSetupFilePath(), plat::files::whole_file_limit::kSettings)) {
    rules = MergeRules(opened_rules_, m_rules, RulesOf(*text));
  }
  // A file that cannot be written keeps the old rules. The person is told, and the dialog stays
  // with the changes, which closing it would lose unseen: OK again once the file can be written,
  // or Cancel.
  if (!WriteRules(rules)) {
    plat::prompt::message_box(ids::kTemplateRulesNotWritten, {GetOwnSetupFilePath()},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  m_rules = std::move(rules);
  end_dialog(plat::dlg::kIdOk);
}

bool VDlgTemplateSetup::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  switch (id) {
    case ids::kTemplateSetupAdd:
      OnAdd();
      return true;
    case ids::kTemplateSetupRemove:
      OnRemove();
      return true;
    case ids::kTemplateSetupEdit:
      OnEdit();
      return true;
    default:
      return plat::dlg::Dialog::on_command(id, code, control);
  }
}

plat::ui::LResult VDlgTemplateSetup::on_message(uint32_t message, plat::ui::WParam wparam,
                                                plat::ui::LParam lparam) {
  if (message == plat::ui::msg::kNotify && lparam != 0) {
    const auto* header = reinterpret_cast<const plat::ctl::NotifyHeader*>(lparam);
    if (static_cast<int32_t>(header->id_from) == ids::kTemplateSetupList &&
        header->code == plat::ctl::nm::kDblClk) {
      OnEdit();
      return 0;
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}
