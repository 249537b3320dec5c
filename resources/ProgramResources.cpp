#include "resources/ProgramResources.h"

#include <mutex>
#include <utility>

#include "platform/res/ResourceModule.h"
#include "resources/AppearanceSheetResources.h"
#include "resources/AuthoringMenus.h"
#include "resources/DataBarResources.h"
#include "resources/DataDialogs.h"
#include "resources/DataManagerResources.h"
#include "resources/EmbeddedFiles.h"
#include "resources/GraphMenus.h"
#include "resources/GraphPageDialogs.h"
#include "resources/ImportLogDialogs.h"
#include "resources/ModelBuildingResources.h"
#include "resources/OfficeExportResources.h"
#include "resources/PaneDialogs.h"
#include "resources/PrefsDialogs.h"
#include "resources/PrintSetupResources.h"
#include "resources/ReportExportResources.h"
#include "resources/ShellDialogs.h"
#include "resources/SubjectModelDialogs.h"
#include "resources/TextLinkResources.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "resources/ViewMenus.h"
#include "resources/ViewerResources.h"
#include "resources/WordExportDialogs.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/GraphEventStrings.h"
#include "resources/strings/GraphViewStrings.h"
#include "resources/strings/MarkedSwapStrings.h"
#include "resources/strings/SlidePasteStrings.h"
#include "resources/strings/StringTables.h"
#include "resources/strings/TextObjectStrings.h"

namespace resources {

void install_program_resources() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::res::ResourceModule& m = plat::res::program_module();
    // One table per subsystem; see strings/. Menus, dialog templates and accelerators come the
    // same way, one table per subsystem (m.add_menus, m.add_dialogs, m.add_accelerators).
    m.add_strings(framework_strings());
    m.add_strings(foundation_strings());
    m.add_strings(datamodel_strings());
    m.add_strings(prefs_strings());
    m.add_strings(fileio_strings());
    m.add_strings(shell_strings());
    m.add_strings(drawing_strings());
    m.add_strings(data_function_strings());
    m.add_strings(expression_strings());
    m.add_dialogs(shell_dialogs());
    m.add_menus(authoring_menus());
    m.add_accelerators(authoring_accelerators());
    m.add_strings(pane_strings());
    m.add_dialogs(pane_dialogs());
    m.add_strings(realtime_strings());
    m.add_strings(viewer_strings());
    m.add_dialogs(viewer_dialogs());
    m.add_menus(viewer_menus());
    m.add_accelerators(viewer_accelerators());
    m.add_strings(view_strings());
    m.add_dialogs(view_dialogs());
    m.add_dialogs(word_export_dialogs());
    m.add_strings(subject_model_strings());
    m.add_dialogs(subject_model_dialogs());
    // The model-building dialogs and the "Add" pop-ups of the calculated folders and muscle set.
    m.add_dialogs(model_building_dialogs());
    m.add_dialogs(appearance_sheet_dialogs());
    m.add_strings(appearance_sheet_strings());
    m.add_menus(model_building_menus());
    m.add_strings(model_building_strings());
    m.add_strings(mesh_strings());
    m.add_strings(workspace_edit_strings());
    m.add_strings(movie_strings());
    m.add_strings(html_view_strings());
    m.add_strings(workspace_kind_strings());
    m.add_strings(display_set_strings());
    m.add_menus(view_menus());
    m.add_accelerators(view_accelerators());
    m.add_dialogs(import_log_dialogs());
    m.add_strings(data_bar_strings());
    m.add_menus(data_bar_menus());
    m.add_strings(prefs_dialog_strings());
    m.add_dialogs(prefs_dialogs());
    m.add_strings(report_export_strings());
    m.add_dialogs(report_export_dialogs());
    m.add_menus(graph_menus());
    m.add_strings(graph_strings());
    m.add_dialogs(graph_dialogs());
    // The graph page's label, grid, layout and cycle-format dialogs.
    m.add_dialogs(graph_page_dialogs());
    m.add_strings(graph_page_strings());
    // The rich-text views: their texts and the presentation dialog.
    m.add_strings(text_view_strings());
    m.add_dialogs(text_view_dialogs());
    // Links placed in the text panes, links to other reports, the Links and Slides lists.
    m.add_strings(text_link_strings());
    m.add_files(program_files());
    m.add_dialogs(data_manager_dialogs());
    m.add_strings(data_manager_strings());
    // The data dialogs of the authoring program (averaging, fields, pasted series, rules).
    m.add_dialogs(data_dialogs());
    m.add_strings(data_dialog_strings());
    // The report's Word export: its messages, its settings dialog and the log viewer.
    m.add_strings(office_export_strings());
    m.add_dialogs(office_export_dialogs());
    // The event bars' and markers' items and the graph pane's selection commands.
    m.add_strings(graph_event_strings());
    // The graph view's pop-ups of the traces on its page of thumbnails.
    m.add_strings(graph_view_strings());
    // The swaps of marked data on the data bar.
    m.add_strings(marked_swap_strings());
    // The Slides list's Paste.
    m.add_strings(slide_paste_strings());
    // The value list's commands on text objects.
    m.add_strings(text_object_strings());
    // The File menu's print set-up.
    m.add_dialogs(print_setup_dialogs());
    m.add_strings(print_setup_strings());
    plat::res::VersionInfo version;
    version.file_version = {1, 0, 0, 0};
    version.product_version = {1, 0, 0, 0};
    version.strings = {
        {"ProductName", "Korvath"}, {"FileVersion", "1.0.0.0"}, {"ProductVersion", "1.0.0.0"}};
    m.set_version(std::move(version));
  });
}

}  // namespace resources
