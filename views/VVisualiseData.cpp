// The visualisers of the workspace, time bar, movie, text, HTML and rich-text kinds, and the
// choice of a visualiser by command.
#include "views/VVisualiseData.h"

#include <algorithm>

#include "datamodel/VData.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Paint.h"
#include "prefs/host/VDlgDDVTree.h"
#include "prefs/host/VTessarkDispatchError.h"
#include "prefstore/VPreferences.h"
#include "views/IReportDocument.h"
#include "views/VProgressStatusBar.h"
#include "views/VReportServices.h"
#include "views/VTextField.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

namespace {

constexpr uint32_t kEventsFolder = 27;
constexpr uint32_t kAddingObjectsText = 52353;

bool IsGraphCommand(uint32_t id) {
  return id == 32786 || (id >= 32879 && id <= 32886) || (id >= 32890 && id <= 32892) ||
         id == 33031 || (id >= 33097 && id <= 33108) || id == 33140 || id == 33203 ||
         (id >= 33320 && id <= 33325) || (id >= 33340 && id <= 33342) ||
         (id >= 33344 && id <= 33347) || (id >= 59400 && id <= 60999);
}

void ShowIn(VDataBarElement* element, int32_t kind) {
  VReportServices::Get().VisualiseInActiveFrame(element, kind);
}

// "Insert DB fields": a field of the data-management control, chosen in the field dialog opened
// on the element's node file, as a text field with a value of its own named by the element's
// path, which it reads from that node file. Nothing without a node file or a hosted control;
// false when no field was placed.
bool InsertDbField(IReportDocument& report, VDataBarElement& element) {
  auto* node = dynamic_cast<VTreeNode*>(&element);
  VTessark* control = VReportServices::Get().GetTessarkControl();
  if (node == nullptr || control == nullptr) return false;
  const std::string node_file = node->FindNodeFile();
  if (node_file.empty()) return false;
  VDlgDDVTree dialog(control, node_file, VReportServices::Get().GetMainWindow());
  try {
    if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    return false;
  }
  // The chosen node type joined to its data type: the control reads the field from the nearest
  // node of that type, the element's node or one of its ancestors.
  const std::string path = element.GetPath(true, 0);
  auto field = std::make_unique<VTextField>(&report, dialog.m_description, dialog.m_value, path,
                                            dialog.m_value);
  // A field that found its place in the text belongs to the report's register from now on.
  if (!field->CheckName(path)) return false;
  static_cast<void>(field.release());
  return true;
}

// A text field on the element at the caret of the report's text; false when it could not be
// placed (it is gone again then).
bool InsertField(IReportDocument& report, VDataBarElement& element, bool value_only) {
  auto field = std::make_unique<VTextField>(&report, element.GetPath(true, 0));
  field->SetValueOnly(value_only);
  field->SetShowUnit(VPreferences::Instance().display_units != 0);
  if (!field->CheckName("")) return false;
  // The report's register holds the field from now on.
  static_cast<void>(field.release());
  return true;
}

void InsertTable(IReportDocument& report, const VVisualiseData::Selection& selection) {
  std::vector<VData*> objects;
  std::vector<VEventContext*> columns;
  for (VDataBarElement* element : selection) {
    auto* data = dynamic_cast<VData*>(element);
    VEventContext* context = data != nullptr ? data->GetEventContext() : nullptr;
    if (context == nullptr) continue;
    objects.push_back(data);
    if (std::find(columns.begin(), columns.end(), context) == columns.end()) {
      columns.push_back(context);
    }
  }
  auto* text = dynamic_cast<VViewText*>(report.GetHyperlinkTextTarget());
  if (columns.empty() || text == nullptr) return;
  text->SetTableTabStops(true);
  std::string header;
  for (VEventContext* context : columns) header += "\t" + context->GetDisplayName();
  text->InsertText(header + "\n");
  std::vector<bool> used(objects.size(), false);
  for (size_t i = 0; i < objects.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    VData* row = objects[i];
    VEventContext* own = row->GetEventContext();
    text->InsertText(row->GetNameWithoutContext(false));
    for (VEventContext* column : columns) {
      text->InsertText("\t");
      VData* cell = nullptr;
      if (column == own) {
        cell = row;
      } else {
        const std::string wanted = column->TranslateName(row->GetName(false), own);
        for (size_t j = i + 1; j < objects.size() && cell == nullptr; ++j) {
          if (!used[j] && objects[j]->GetEventContext() == column &&
              objects[j]->GetName(false) == wanted) {
            cell = objects[j];
            used[j] = true;
          }
        }
      }
      if (cell != nullptr) InsertField(report, *cell, true);
    }
    text->InsertText("\n");
  }
  text->SetTableTabStops(false);
}

}  // namespace

std::unique_ptr<VVisualiseData> VVisualiseData::ForCommand(uint32_t command) {
  if (IsGraphCommand(command)) return std::make_unique<VVisualiseDataGraph>();
  switch (command) {
    case 32790:
      return std::make_unique<VVisualiseDataWorkspace>();
    case 32810:
      return std::make_unique<VVisualiseDataMovie>();
    case VVisualiseDataText::kDisplayValue:
    case VVisualiseDataText::kInsertTable:
    case VVisualiseDataText::kInsertName:
    case VVisualiseDataText::kInsertDbFields:
      return std::make_unique<VVisualiseDataText>();
    case VVisualiseDataTimebar::kShowContext:
    case VVisualiseDataTimebar::kDisplayContexts:
      return std::make_unique<VVisualiseDataTimebar>();
    case 33020:
    case 33144:
      return std::make_unique<VVisualiseDataHTML>();
    case 33162:
      return std::make_unique<VVisualiseDataRTF>();
    default:
      return nullptr;
  }
}

bool VVisualiseData::CanVisualise(uint32_t command, size_t selected) {
  if (command == VVisualiseDataGraph::kMoment) return selected >= 2;
  return selected >= 1;
}

// ---------------------------------------------------------------- simple kinds

void VVisualiseDataWorkspace::Visualise(uint32_t, const Selection& selection) {
  VProgressStatusBar* progress =
      selection.size() >= 2 ? VReportServices::Get().GetStatusBar() : nullptr;
  if (progress != nullptr) {
    progress->BeginProgress(plat::res::load_string(kAddingObjectsText));
    progress->SetProgress(0);
  }
  const size_t n = selection.size();
  for (size_t i = 0; i < n; ++i) {
    ShowIn(selection[i], VVisualTarget::kKindWorkspace);
    if (progress != nullptr) progress->SetProgress(static_cast<uint32_t>(100 * i / n));
  }
  if (progress != nullptr) progress->EndProgress();
}

void VVisualiseDataMovie::Visualise(uint32_t, const Selection& selection) {
  for (VDataBarElement* element : selection) ShowIn(element, VVisualTarget::kKindMovie);
}

void VVisualiseDataHTML::Visualise(uint32_t, const Selection& selection) {
  for (VDataBarElement* element : selection) ShowIn(element, VVisualTarget::kKindHtml);
}

void VVisualiseDataRTF::Visualise(uint32_t, const Selection& selection) {
  for (VDataBarElement* element : selection) ShowIn(element, VVisualTarget::kKindRichText);
}

void VVisualiseDataTimebar::Visualise(uint32_t command, const Selection& selection) {
  VReportServices& services = VReportServices::Get();
  if (selection.empty() || !services.HasTimeBar()) return;
  if (command == kShowContext) {
    if (auto* context = dynamic_cast<VEventContext*>(selection.front())) {
      services.ShowEventContextInTimeBar(*context);
    }
    return;
  }
  if (command != kDisplayContexts) return;
  auto* node = dynamic_cast<VTreeNode*>(selection.front());
  VTreeNode* events = node != nullptr ? node->FindNodeOfType(kEventsFolder) : nullptr;
  if (events == nullptr) return;
  int32_t shown = 0;
  for (int32_t i = 0; i < events->GetChildCount() && shown < 2; ++i) {
    if (auto* context = dynamic_cast<VEventContext*>(events->GetChild(i))) {
      services.ShowEventContextInTimeBar(*context);
      ++shown;
    }
  }
}

void VVisualiseDataText::Visualise(uint32_t command, const Selection& selection) {
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (report == nullptr || selection.empty()) return;
  switch (command) {
    case kInsertName:
      if (selection.size() == 1 && dynamic_cast<VTreeNode*>(selection.front()) != nullptr) {
        InsertField(*report, *selection.front(), false);
      }
      break;
    case kInsertDbFields:
      // Nothing placed, nothing changed.
      if (!InsertDbField(*report, *selection.front())) return;
      break;
    case kInsertTable:
      InsertTable(*report, selection);
      break;
    default:
      for (VDataBarElement* element : selection) {
        if (dynamic_cast<VData*>(element) != nullptr) InsertField(*report, *element, false);
      }
      break;
  }
  report->GetFrameworkDocument().set_modified(true);
}
