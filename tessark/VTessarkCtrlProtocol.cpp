// Protocol runs (a guided sequence of trial captures) and session files (".SES"), which sum up a
// session and its trials for the capture software.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FolderListing.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/IniFile.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VDlgProtocol.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using plat::com::Variant;

// How many numbers past the step's own a trial name is looked for among the session's nodes.
constexpr int32_t kProtocolNameTries = 10000;

}  // namespace

void VTessarkCtrl::PumpMessages() { plat::ui::pump_pending(); }

// ---------------------------------------------------------------------------------------------
// Protocol runs

std::string VTessarkCtrl::SelectProtocol(SItemInfo* node) {
  // The protocols lie beside the control's module, as the definition templates do.
  const std::string folder = VDlgNewDB::TemplatesFolder();
  VDlgSelectProtocol dialog(m_window);
  for (const plat::files::FolderEntry& entry : plat::files::list_folder(folder + "*.csv")) {
    if ((entry.attributes & plat::files::kAttrFolder) == 0)
      dialog.paths.push_back(folder + entry.name);
  }
  if (dialog.paths.empty()) return {};
  if (dialog.DoModal() != plat::prompt::kDialogOk || dialog.chosenName.empty()) return {};
  const std::string file = folder + dialog.chosenName + ".csv";
  std::optional<std::string> text =
      plat::files::read_whole_file(file, plat::files::whole_file_limit::kSettings);
  if (!text) return {};
  std::istringstream in(std::move(*text));
  m_protocol.clear();
  m_currentStep = -1;
  std::vector<STessarkProtocolEntry> steps;
  std::string bad_line;
  if (!ReadProtocol(in, m_db, steps, bad_line)) {
    if (!bad_line.empty())
      plat::prompt::message_box(ids::kProtocolBadCount, {file, bad_line}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    return {};
  }
  if (steps.empty()) return {};
  m_protocol = std::move(steps);
  m_currentStep = 0;
  m_protocolNode = node != nullptr ? node->id : 0;
  if (m_window != plat::kNullHandle)
    plat::ui::post_message(m_window, plat::ui::msg::kCommand, kCmdNextInProtocol, 0);
  return dialog.chosenName;
}

void VTessarkCtrl::NextInProtocol() {
  if (m_protocol.empty() || m_currentStep < 0) return;
  VDlgProtocolSelection dialog(m_protocol, m_currentStep, m_window);
  dialog.chosen = m_currentStep;
  if (dialog.DoModal() != plat::prompt::kDialogOk) {
    m_currentStep = -1;
    return;
  }
  if (dialog.chosen < 0 || static_cast<size_t>(dialog.chosen) >= m_protocol.size()) return;
  m_currentStep = dialog.chosen;
  STessarkProtocolEntry& step = m_protocol[static_cast<size_t>(m_currentStep)];
  const VTessarkNode* type =
      step.nodeTypeName.empty() ? m_db.GetDefaultNodeType() : m_db.FindNodeType(step.nodeTypeName);
  // The step's trial is named after the step and its repetition. A step repeated is captured
  // again into the trial it repeats; any other step's name is one no node of the protocol's
  // session has yet: the capture software takes a node of the name it is given, and a later step
  // of an earlier step's name (walks after the runs) would capture into that step's trial.
  if (step.offeredAt != step.stepsDone || step.offeredName.empty()) {
    std::vector<std::string> taken_names;
    if (SItemInfo* session = m_protocolNode != 0 ? ResolveNodeId(m_protocolNode) : nullptr) {
      if (const Item item = ItemOfNode(session)) {
        BuildChildren(item);
        for (Item child : ChildrenOf(item)) taken_names.push_back(ItemText(child));
      }
    }
    const auto in_use = [&taken_names](const std::string& name) {
      return std::any_of(taken_names.begin(), taken_names.end(), [&name](const std::string& t) {
        return plat::ascii_equal_ignoring_case(t, name);
      });
    };
    int32_t number = step.stepsDone + 1;
    std::string name = VHierarchyDatabase::FormatNodeTag(*type, number, step.name);
    while (in_use(name) && number < step.stepsDone + 1 + kProtocolNameTries)
      name = VHierarchyDatabase::FormatNodeTag(*type, ++number, step.name);
    step.offeredName = std::move(name);
    step.offeredAt = step.stepsDone;
  }
  const bool taken =
      FireEvent(kEventProtocolNodeCreated,
                {Variant::from_text(type->GetStereotype()), Variant::from_text(step.trialType),
                 Variant::from_text(step.offeredName)});
  if (!taken) {
    // The step's node is made by a program that records trials; a host that makes none is no
    // way through the protocol: the person is told, and the run ends.
    plat::prompt::message_box(ids::kProtocolStepNotTaken, {step.name}, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
    m_currentStep = -1;
  }
}

uint32_t VTessarkCtrl::StepTrial(const STessarkProtocolEntry& step) {
  SItemInfo* session = m_protocolNode != 0 ? ResolveNodeId(m_protocolNode) : nullptr;
  const Item item = session != nullptr ? ItemOfNode(session) : 0;
  ctl::TreeView* tree = Tree();
  if (item == 0 || tree == nullptr || step.offeredName.empty()) return 0;
  if (tree->next(item, ctl::tvgn::kChild) == 0) BuildChildren(item);
  for (Item child : ChildrenOf(item)) {
    if (!plat::ascii_equal_ignoring_case(ItemText(child), step.offeredName)) continue;
    if (const SItemInfo* node = NodeOfItem(child)) return node->id;
  }
  return 0;
}

void VTessarkCtrl::AdvanceProtocol() {
  if (m_currentStep < 0 || static_cast<size_t>(m_currentStep) >= m_protocol.size()) return;
  STessarkProtocolEntry& step = m_protocol[static_cast<size_t>(m_currentStep)];
  VDlgProceedProtocol dialog(m_window);
  dialog.completedStep =
      plat::res::format_message("%s (%d / %d)", {step.name, step.stepsDone + 1, step.repetitions});
  dialog.description = step.description;
  if (!step.classification.empty())
    dialog.definition = m_db.FindDiscreteDataForKey(step.classification, {});
  if (dialog.DoModal() == plat::prompt::kDialogOk) {
    // The step's values go to the trial made for the step, found in the protocol's session by
    // the name the step offered; the active node only when there is none such: the person may
    // have opened an earlier trial while the step was captured.
    const uint32_t trial = StepTrial(step);
    ++step.stepsDone;
    // Done counts are never reset: a step met again after the last one moves on after each
    // completion, as its count is reached already.
    if (step.stepsDone >= step.repetitions)
      m_currentStep =
          static_cast<int32_t>((static_cast<size_t>(m_currentStep) + 1) % m_protocol.size());
    if (dialog.definition != nullptr && !dialog.chosenValue.empty())
      SetDiscreteData(trial, dialog.definition->GetStereotype(), std::string(), {},
                      VTessarkVariant::Text(dialog.chosenValue));
    const VTessarkVariant description = VTessarkVariant::Text(dialog.description);
    if (SetDiscreteData(trial, "DESCRIPTION", std::string(), {}, description) != plat::kOk) {
      // Definitions that hold none for a description would drop what the person typed: it is
      // kept among the node's own data then, where its session file and its columns find it.
      SItemInfo* node = DataNode(trial);
      if (node != nullptr && node->type != nullptr) {
        std::string section = node->type->GetData();
        section = section.substr(0, section.find(';'));
        if (section.empty()) section = node->type->GetStereotype() + "_INFO";
        SetDiscreteData(trial, section, std::string(), "DESCRIPTION", description);
      }
    }
  }
  if (m_window != plat::kNullHandle)
    plat::ui::post_message(m_window, plat::ui::msg::kCommand, kCmdNextInProtocol, 0);
}

// ---------------------------------------------------------------------------------------------
// Session files

void VTessarkCtrl::GenerateSessionFile() {
  SItemInfo* session = NodeOfItem(GetCaretItem());
  if (session == nullptr || session == m_topNode || session->type == nullptr ||
      session->type->GetStereotype() != "SESSION" || !session->HasFile())
    return;
  // The node file's path without its tag and ".tnf".
  std::string path = session->FilePath();
  paths::StripExtension(path);
  paths::StripExtension(path);
  path += ".SES";
  if (paths::Exists(path) &&
      plat::prompt::message_box(ids::kSesFileExists, plat::prompt::kYesNo,
                                plat::prompt::kIconWarning) != plat::prompt::kAnswerYes) {
    return;
  }
  const plat::ui::WaitCursor wait;
  std::vector<plat::store::IniFile::Write> writes;
  const plat::store::IniFile node_file(session->FilePath());
  for (const std::string& key : node_file.key_names("SESSION_INFO"))
    writes.push_back({"Session", key, node_file.get_string("SESSION_INFO", key)});
  BuildChildren(session->treeItem);
  int32_t number = 1;
  for (Item child : ChildrenOf(session->treeItem)) {
    SItemInfo* trial = NodeOfItem(child);
    if (trial == nullptr || trial->type == nullptr || trial->type->GetStereotype() != "TRIAL" ||
        !trial->HasFile())
      continue;
    const std::string name = VHierarchyDatabase::GetNodeNamePart(trial->FilePath());
    writes.push_back({"Trials", plat::res::format_message("T%d", {number}), name});
    const plat::store::IniFile trial_file(trial->FilePath());
    for (const std::string& key : trial_file.key_names("TRIAL_INFO")) {
      const bool created = plat::ascii_equal_ignoring_case(key, "creationdateandtime");
      writes.push_back(
          {name, created ? std::string("Created") : key, trial_file.get_string("TRIAL_INFO", key)});
    }
    ++number;
  }
  writes.push_back({"Session", "NextTrial", plat::res::format_message("%d", {number})});
  if (!m_db.PrepareFileWrite(path)) return;
  // The file is made whole beside its place and only then takes it: a file that cannot be
  // written whole (a full disk) is said, and the one there before stays as it was.
  const std::string made = path + ".new";
  bool whole = false;
  {
    std::ofstream out(made, std::ios::binary | std::ios::trunc);
    out << "!SES#1\r\n";
    out.flush();
    whole = static_cast<bool>(out);
  }
  errno = 0;
  whole = whole && plat::store::IniFile(made).write_strings(writes) &&
          std::rename(made.c_str(), path.c_str()) == 0;
  if (!whole) {
    const int cause = errno != 0 ? errno : EIO;
    std::remove(made.c_str());
    VHierarchyDatabase::ReportFileException(cause);
  }
}
