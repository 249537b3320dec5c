// The item table of the store: each item's key, kind, bound member, default, browse action and
// whether only the authoring program has it. The order is the order of writing and of the
// preference pages.

#include <string>

#include "platform/res/ResourceModule.h"
#include "prefstore/SPreferenceColour.h"
#include "prefstore/SPreferenceInteger.h"
#include "prefstore/SPreferenceMap.h"
#include "prefstore/SPreferenceString.h"
#include "prefstore/VPreferenceBrowse.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/PrefsStrings.h"

namespace {

namespace ids = resources::ids;
using P = VPreferences;

// Decides which field of a row is meaningful and which SPreference class MakeItems builds. kText,
// kColour and kInteger reach a member of VPreferences through a pointer, while kNominated and
// kAveraged use the row's key as an index into nominated_cycles or averaged_kinds. A new kind
// needs a case in both SetDefaults and MakeItems.
enum class Kind { kText, kColour, kInteger, kNominated, kAveraged };
// Where a text item's default comes from. The person's folders (kInUserFolder, kHome) are the
// program folder while the program names no user folder.
enum class TextDefault { kLiteral, kProgramFolder, kInProgramFolder, kInUserFolder, kHome, kKeep };

// One row of the table. The helpers below fill it by position, so moving or inserting a field
// means changing each braced list in them as well.
struct ItemRow {
  int32_t key;
  Kind kind;
  // Of the three member pointers text, colour and number, only the one that matches kind is set.
  // Rows of the two map kinds leave all three null, so kind must be checked before any of them is
  // followed.
  std::string P::*text;
  plat::Color P::*colour;
  int32_t P::*number;
  // Serves every kind but kText: the integer itself, a colour's packed value, or the starting
  // value of a map entry.
  int32_t default_number;
  // Read according to text_default: the whole value for kLiteral, or the last part of a path for
  // kInProgramFolder and kInUserFolder. The other sources ignore it. It is null in rows that are
  // not text, so it may only be used under kText.
  const char* default_text;
  TextDefault text_default;
  // String resource that goes with the browse action, such as a folder prompt or a file filter. It
  // is 0 where the row has no such string, which includes the colour rows even though they do have
  // a browse action.
  int32_t text_id;
  SPreferenceBrowse browse;
  // When true, MakeItems builds no item for this row in the viewer role, though SetDefaults still
  // gives the value its default.
  bool authoring_only;
};

// Names for the authoring_only flag, so that a row in the table doesn't end in a bare true or
// false.
constexpr bool kAuthoring = true;
constexpr bool kShared = false;

// The arguments after value are ordered by how often rows need them, not by field order: authoring
// comes before browse and text_id here but is the last field of the row. A plain shared text needs
// only key, member and value.
constexpr ItemRow Text(int32_t key, std::string P::*member, const char* value,
                       TextDefault from = TextDefault::kLiteral, bool authoring = kShared,
                       SPreferenceBrowse browse = nullptr, int32_t text_id = 0) {
  return {key, Kind::kText, member, nullptr, nullptr, 0, value, from, text_id, browse, authoring};
}
// The default text is empty because kProgramFolder takes the folder as it is. Passing kLiteral
// instead makes that empty text the default, so the Excel export folder starts out blank.
constexpr ItemRow Folder(int32_t key, std::string P::*member, int32_t prompt_id,
                         TextDefault from = TextDefault::kProgramFolder) {
  return Text(key, member, "", from, kAuthoring, &VPreferenceBrowse::Folder, prompt_id);
}
// A folder of the person's own: `sub` inside the user folder, or the home.
constexpr ItemRow PersonFolder(int32_t key, std::string P::*member, int32_t prompt_id,
                               TextDefault from, const char* sub = "") {
  // With kHome, sub is left empty and is not read; only kInUserFolder appends it.
  return Text(key, member, sub, from, kAuthoring, &VPreferenceBrowse::Folder, prompt_id);
}
// The colour is stored as an int32_t so that it can share default_number, and SetDefaults casts it
// back. The largest value in the table, 16777215 (0xFFFFFF), fits without loss.
constexpr ItemRow Colour(int32_t key, plat::Color P::*member, plat::Color value) {
  return {key,     Kind::kColour,
          nullptr, member,
          nullptr, static_cast<int32_t>(value),
          nullptr, TextDefault::kLiteral,
          0,       &VPreferenceBrowse::Colour,
          kShared};
}
constexpr ItemRow Int(int32_t key, int32_t P::*member, int32_t value, bool authoring = kShared) {
  return {key,     Kind::kInteger,        nullptr, nullptr, member,   value,
          nullptr, TextDefault::kLiteral, 0,       nullptr, authoring};
}
// No member pointer is needed: the key is both the item's key and the index into nominated_cycles.
// The entry starts at 0.
constexpr ItemRow Nominated(int32_t key) {
  return {key,     Kind::kNominated,      nullptr, nullptr, nullptr,   0,
          nullptr, TextDefault::kLiteral, 0,       nullptr, kAuthoring};
}
// The kind constant doubles as the item's key, so it shares one range of numbers with the other
// rows and must not equal any of their keys. IsAuthoringOnly stops at the first match.
constexpr ItemRow Averaged(int32_t kind, int32_t value) {
  return {kind,    Kind::kAveraged,       nullptr, nullptr, nullptr,   value,
          nullptr, TextDefault::kLiteral, 0,       nullptr, kAuthoring};
}

// The hardware unit's address as it leaves the factory.
constexpr const char* kHardwareUnitFactoryAddress = "192.168.10.1";

// A row added here gets its default, its role check and its item without further code, provided
// its kind exists already. The rows are walked from top to bottom, so a row's place here is also
// its place in items_.
const ItemRow kItems[] = {
    Text(1047, &P::gcd_mapper_file, "GCDMap.txt", TextDefault::kInProgramFolder, kAuthoring,
         &VPreferenceBrowse::File, ids::kPrefsGcdMapFilter),
    Text(1048, &P::excel_template_file, "ValdrinGaitReport.xlsx", TextDefault::kInProgramFolder,
         kAuthoring, &VPreferenceBrowse::File, ids::kPrefsExcelTemplateFilter),
    PersonFolder(1050, &P::template_directory, ids::kPrefsTemplateFolderPrompt,
                 TextDefault::kInUserFolder, P::kUserTemplatesFolder),
    Text(1049, &P::excel_macro_name, "ThisWorkbook.GetParameters", TextDefault::kLiteral,
         kAuthoring),
    Folder(P::kExcelExportFolderKey, &P::excel_export_folder, ids::kPrefsExcelExportFolderPrompt,
           TextDefault::kLiteral),
    Folder(1051, &P::mesh_directory, ids::kPrefsMeshDirectoryPrompt),
    PersonFolder(1052, &P::report_root_directory, ids::kPrefsReportRootFolderPrompt,
                 TextDefault::kInUserFolder, P::kUserReportsFolder),
    PersonFolder(1102, &P::import_data_directory, ids::kPrefsDataDirectoryPrompt,
                 TextDefault::kHome),
    // An archiver every Debian system has: a zip archive of the report's files side by side, as
    // the uncompressed export lays them out.
    Text(1106, &P::compression_tool, P::kDefaultCompressionTool, TextDefault::kLiteral, kAuthoring),
    PersonFolder(1107, &P::default_import_folder, ids::kPrefsDataDirectoryPrompt,
                 TextDefault::kHome),
    Int(1088, &P::notify_file_not_found, 1, kAuthoring),
    Int(1203, &P::sync_nomination_with_fp, 1, kAuthoring),
    Int(1149, &P::export_in_newton_metres, 1, kAuthoring),
    Int(1177, &P::autogenerate_temporal_params, 1, kAuthoring),
    Int(1205, &P::display_units, 1, kAuthoring),
    Int(1207, &P::show_description, 1, kAuthoring),
    Int(1208, &P::save_active_fp, 0, kAuthoring),
    Int(1229, &P::export_bitmaps_to_word, 0, kAuthoring),
    Int(1232, &P::three_power_components, 0, kAuthoring),
    Int(1209, &P::automatically_save_text_pane, 1, kAuthoring),
    Int(33280, &P::protect_exported_report, 0, kAuthoring),
    Int(1151, &P::auto_scale_kinematic_models, 0, kAuthoring),
    Int(1152, &P::auto_update_kinematic_models, 0, kAuthoring),
    Nominated(P::kNominatedForExport),
    Nominated(P::kNominatedForTemporal),
    Averaged(P::kKindAngles, 1),
    Averaged(P::kKindForces, 1),
    Averaged(P::kKindMoments, 1),
    Averaged(P::kKindPowers, 0),
    Averaged(P::kKindScalars, 0),
    Averaged(P::kKindAnalogue, 0),
    Averaged(P::kKindAnalysis, 1),
    Int(1090, &P::average_across_context, 1, kAuthoring),
    Int(1092, &P::average_sample_points, 51, kAuthoring),
    Nominated(P::kNominatedForAveraging),
    Colour(1070, &P::workspace_background_colour, 0),
    Colour(1071, &P::workspace_export_background_colour, 16777215),
    Colour(1054, &P::bone_segment_colour, 260788),
    Colour(1056, &P::force_plate_colour, 14737632),
    Colour(1057, &P::butterfly_colour, 14418170),
    Colour(1058, &P::force_vector_colour, 262143),
    Colour(1059, &P::stick_colour, 260628),
    Colour(1055, &P::marker_colour, 16777215),
    Colour(1060, &P::floor_colour, 16711680),
    Colour(1061, &P::picked_object_colour, 41120),
    Colour(1153, &P::mass_centre_colour_1, 16777215),
    Colour(1154, &P::mass_centre_colour_2, 255),
    Colour(1156, &P::wrap_object_colour, 2686760),
    Colour(1157, &P::wrap_constraint_colour, 262143),
    Int(1065, &P::floor_tile_size_x, 1000),
    Int(1062, &P::floor_tile_size_y, 1000),
    Int(1064, &P::marker_diameter, 25),
    Int(1063, &P::force_vector_diameter, 20),
    Int(1066, &P::forceplate_thickness, 50),
    Int(1067, &P::box_segment_thickness, 200),
    Int(1068, &P::diamond_segment_thickness, 150),
    Int(1069, &P::truncated_cone_diameter, 200),
    Int(1134, &P::stick_diameter, 20),
    Int(1302, &P::muscle_diameter, 20),
    Int(1301, &P::eye_separation, 60),
    Int(1140, &P::force_plate_threshold, 20),
    Int(1139, &P::show_all_frames_in_trace, 1),
    Int(1202, &P::show_focal_point, 1),
    Int(1150, &P::show_wrap_constraints, 1),
    Colour(1080, &P::hyperlink_colour, 16711680),
    Colour(1081, &P::second_hyperlink_colour, 65280),
    Colour(1084, &P::text_data_object_colour, 128),
    Colour(1083, &P::text_colour, 0),
    Colour(1082, &P::text_background_colour, 16777215),
    Colour(1085, &P::graph_background_colour, 16777215),
    Colour(1087, &P::stdev_colour, 14737632),
    Colour(1089, &P::label_colour, 16711680),
    Colour(1091, &P::axis_colour, 0),
    Colour(1096, &P::fine_grid_colour, 12632256),
    Colour(1097, &P::coarse_grid_colour, 8421504),
    Colour(1110, &P::graph_background_colour_presentation, 16711680),
    Colour(1111, &P::stdev_colour_presentation, 16744576),
    Colour(1112, &P::label_colour_presentation, 65535),
    Colour(1113, &P::axis_colour_presentation, 16777215),
    Colour(1114, &P::fine_grid_colour_presentation, 12632256),
    Colour(1115, &P::coarse_grid_colour_presentation, 14474460),
    Int(33142, &P::clipboard_scale_factor, 100),
    Int(1158, &P::graph_label_size, 8),
    Int(1159, &P::graph_label_size_presentation, 12),
    Int(1160, &P::trace_thickness, 1),
    Int(1161, &P::trace_thickness_presentation, 3),
    Int(1223, &P::binary_trace_thickness, 10),
    Int(1168, &P::floating_point_precision, 2),
    Int(1146, &P::text_indentation, 10),
    Int(1176, &P::table_column_width, 50),
    Int(1135, &P::envelope_parameter, 25),
    Int(1142, &P::fixed_aspect_ratio, 1),
    Text(1143, &P::aspect_ratio, "1.0"),
    Int(1144, &P::use_gcv_filter, 1),
    Int(1145, &P::mse_parameter, 20),
    Int(1147, &P::graph_event_cursor, 1),
    Int(1191, &P::show_stdev_traces, 0),
    Int(1192, &P::automatically_normalize, 0),
    Int(1167, &P::assume_enveloped_emg, 0),
    Int(1141, &P::display_name_with_value, 0),
    Int(1172, &P::display_stdev_with_value, 1),
    Int(1204, &P::use_context_colour_for_text, 0),
    Int(52069, &P::movie_fill_view, 0),
    Int(52070, &P::movie_keep_aspect_ratio, 0),
    Text(225, &P::real_time_ip_address, ""),
    Text(33311, &P::kernwick_ip_address, kHardwareUnitFactoryAddress),
    Int(52083, &P::sample_frequency, 50),
    Text(52711, &P::default_norm_scheme, "", TextDefault::kKeep),
};

// Stops the build when a row is added or lost by accident, so the number has to be changed
// together with the table. It does not notice swapped rows or a repeated key.
static_assert(std::size(kItems) == 108);

}  // namespace

// Overwrites the members and map entries named in the table, whatever the role, so a viewer also
// has values for the authoring rows. The program, user and home folders must be set beforehand,
// because the paths are built from them here and do not follow later changes.
void VPreferences::SetDefaults() {
  for (const ItemRow& row : kItems) {
    switch (row.kind) {
      case Kind::kText:
        switch (row.text_default) {
          case TextDefault::kLiteral:
            this->*row.text = row.default_text;
            break;
          case TextDefault::kProgramFolder:
            this->*row.text = program_folder_;
            break;
          case TextDefault::kInProgramFolder:
            // With a program folder of /opt/app, the row for key 1047 becomes /opt/app/GCDMap.txt.
            this->*row.text = program_folder_ + "/" + row.default_text;
            break;
          case TextDefault::kInUserFolder:
            // The addition binds tighter than the conditional, so the subfolder is appended only
            // to a user folder. Without one, the result is the bare program folder, with no
            // subfolder added.
            this->*row.text =
                user_folder_.empty() ? program_folder_ : user_folder_ + "/" + row.default_text;
            break;
          case TextDefault::kHome:
            this->*row.text = home_folder_.empty() ? program_folder_ : home_folder_;
            break;
          // Leaves the member as it was, so restoring the defaults does not clear
          // default_norm_scheme.
          case TextDefault::kKeep:
            break;
        }
        break;
      case Kind::kColour:
        this->*row.colour = static_cast<plat::Color>(row.default_number);
        break;
      case Kind::kInteger:
        this->*row.number = row.default_number;
        break;
      case Kind::kNominated:
        nominated_cycles[row.key] = row.default_number;
        break;
      case Kind::kAveraged:
        averaged_kinds[row.key] = row.default_number;
        break;
    }
  }
  // The values from here on have no row in the table, so MakeItems creates no items for them and
  // their defaults are set by hand.
  left_foot_marker = "LTOE";
  right_foot_marker = "RTOE";
  cadence_unit = "steps/min";
  foot_event_unit = "%";
  speed_unit = "m/s";
  stride_step_length_unit = "m";
  support_unit = "s";
  step_time_unit = "s";
  // Comes from the string resources rather than a literal, so those must be available by the time
  // the defaults are set.
  text_pane_name = plat::res::load_string(ids::kPrefsTextPaneName);
  average_trajectories_ = false;
}

// Searches the table from the top. Key 1047 gives true and key 1070 gives false. An unknown key
// also gives false, so the answer does not tell a shared item from one that doesn't exist.
bool VPreferences::IsAuthoringOnly(int32_t key) {
  for (const ItemRow& row : kItems) {
    if (row.key == key) return row.authoring_only;
  }
  return false;
}

// Appends to items_ without clearing it, so a second call would add the whole set again. The role
// must be settled before the call, as it is read once and decides which rows are taken.
void VPreferences::MakeItems(const std::string& ini_path) {
  const bool viewer = GetRole() == Role::kViewer;
  for (const ItemRow& row : kItems) {
    // Skipped rows leave no gap, and the remaining items keep their table order. A position in
    // items_ therefore differs between roles, and an item should be identified by its key rather
    // than by its index.
    if (viewer && row.authoring_only) continue;
    std::unique_ptr<SPreference> item;
    switch (row.kind) {
      case Kind::kText:
        item = std::make_unique<SPreferenceString>(this->*row.text, row.key, row.text_id,
                                                   row.browse, ini_path);
        break;
      case Kind::kColour:
        item = std::make_unique<SPreferenceColour>(this->*row.colour, row.key, row.text_id,
                                                   row.browse, ini_path);
        break;
      case Kind::kInteger:
        item = std::make_unique<SPreferenceInteger>(this->*row.number, row.key, row.text_id,
                                                    row.browse, ini_path);
        break;
      case Kind::kNominated:
        // Every nominated row is given the same map, and the key tells its item which entry to
        // use. The averaged rows below share averaged_kinds in the same way.
        item = std::make_unique<SPreferenceMap>(nominated_cycles, row.key, row.text_id, row.browse,
                                                ini_path);
        break;
      case Kind::kAveraged:
        item = std::make_unique<SPreferenceMap>(averaged_kinds, row.key, row.text_id, row.browse,
                                                ini_path);
        break;
    }
    // The list takes over ownership. A kind without a case above would arrive here as a null
    // pointer, since item starts out empty and the switch has no default.
    items_.push_back(std::move(item));
  }
}
