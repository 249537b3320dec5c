#pragma once
// The store of every user setting: 108 preference items bound to the public members below (each
// known by its item's value name), the eight temporal-parameter settings, the three lists read
// from text files in the program folder (variable ranges, normalisation schemes, default
// parameters), and some display state that is never stored.
//
// Items persist in the application's registry profile, section "Preferences", one value per item
// named by its string-table text, or in a preference file (INI) with the same section and names.
// The temporal settings persist in the section "Temporal Prefs". Values changed in memory are in
// effect at once and reach the registry only through Save.
//
// While the instance exists, exceptions ask it whether to show themselves ("Notify File Not
// Found", and the viewer role, which always shows them).
//
// One instance, made by the first Instance call and destroyed by DeleteInstance at exit. The
// application's role decides which items exist: the viewer has none of the authoring-only items
// and no temporal settings. User-interface thread only; no locks.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "prefstore/SNormInfo.h"
#include "prefstore/SRange.h"
#include "prefstore/SVarRange.h"

namespace plat::menu {
class Menu;
}
class SPreference;
struct SCharFormat;
class VObjectStreamer;
class VUnit;

class VPreferences {
 public:
  enum class Role { kAuthoring, kViewer };

  // Program-folder files.
  static constexpr const char* kVariableRangesFile = "VariableRanges.txt";
  static constexpr const char* kNormalisationFile = "NormalisationInfo.txt";
  static constexpr const char* kParameterFile = "ParameterInfo.txt";
  // The section of the temporal settings.
  static constexpr const char* kTemporalSection = "Temporal Prefs";

  // Data kinds the averaging switches know, and the trajectories kind.
  static constexpr int32_t kKindMoments = 2;
  static constexpr int32_t kKindAngles = 3;
  static constexpr int32_t kKindForces = 4;
  static constexpr int32_t kKindAnalysis = 5;
  static constexpr int32_t kKindPowers = 6;
  static constexpr int32_t kKindScalars = 10;
  static constexpr int32_t kKindTrajectories = 14;
  static constexpr int32_t kKindAnalogue = 30;
  // Keys of the nominated-cycle switches.
  static constexpr int32_t kNominatedForExport = 1173;
  static constexpr int32_t kNominatedForAveraging = 1174;
  static constexpr int32_t kNominatedForTemporal = 1175;
  // The key of "Excel Export Folder", which the trial-export dialog remembers.
  static constexpr int32_t kExcelExportFolderKey = 1072;

  // Kinds of span GetHyperlinkCharFormat fills.
  static constexpr int32_t kSpanHyperlink = 1;
  static constexpr int32_t kSpanHyperlinkTarget = 2;
  static constexpr int32_t kSpanTextField = 3;

  static VPreferences& Instance();
  static void DeleteInstance();

  // The role the next Load builds for; set by the application before the first Instance call.
  static void SetRole(Role role);
  static Role GetRole();
  // Whether the item of the key belongs to the authoring program alone (the viewer has none of
  // those items).
  static bool IsAuthoringOnly(int32_t key);
  // The folder of the text files and of the folder defaults; empty (the default) means the
  // folder of the running program. Takes effect at the next Load.
  static void SetProgramFolder(std::string folder);
  // The person's own folder of the program ($XDG_DATA_HOME/<program>), where the programs set
  // it at start-up: the report and template folders then default to its "Reports" and
  // "Templates", the import and export folders to the person's home (HOME; the user folder when
  // that is not set). Empty (the default): all of them default to the program folder. Takes
  // effect at the next Load; a folder the person stored is kept.
  static void SetUserFolder(std::string folder);
  // The folders inside the user folder that the report and template folders default to.
  static constexpr const char* kUserReportsFolder = "Reports";
  static constexpr const char* kUserTemplatesFolder = "Templates";
  // The archiver the compressed export runs unless the person names another.
  static constexpr const char* kDefaultCompressionTool = "zip -q -j";

  VPreferences(const VPreferences&) = delete;
  VPreferences& operator=(const VPreferences&) = delete;

  // --- items and their storage

  // Sets every default (the current scheme name keeps its value), reads the temporal settings,
  // makes the items (each reads its stored value) and reads the program-folder lists. An empty
  // path reads the registry profile, any other the preference file.
  void Load(const std::string& ini_path);
  // Writes the items of one key, or with key 0 every item whose value this program changed
  // since it read or wrote it (Preferences OK with nothing changed writes nothing over what the
  // person's other programs saved), to the registry profile in one write; then rewrites
  // "NormalisationInfo.txt".
  void Save(int32_t key_id);
  // Takes in the settings (items and temporal settings) the person's other programs stored since
  // this program last read or wrote them, where this program left its own as they were: before
  // the settings are shown for editing. The current scheme follows its name.
  void ReadSettingsAgain();
  // Deletes the items and the list records and empties the parameter lists.
  void FreeLists();
  void ReadTemporalPrefs(const std::string& ini_path);
  void WriteTemporalPrefs(const std::string& ini_path);
  // Asks for a preference file and writes every item and the temporal settings to it; the
  // registry is not touched.
  void ExportToFile();
  // Asks for a preference file and, after a warning, rebuilds the store from it (values the file
  // lacks take their defaults) and saves the result to the registry. True when replaced.
  bool ImportFromFile();

  const std::vector<std::unique_ptr<SPreference>>& GetItems() const { return items_; }
  // The item of a key id; null when there is none.
  SPreference* FindItem(int32_t key_id) const;

  // --- queries of the settings

  // Fills a rich-text character format for a hyperlink (kinds 1 and 2) or a text field (kind 3);
  // other kinds set only the size. The locale is left as the caller filled it.
  void GetHyperlinkCharFormat(int32_t kind, SCharFormat& format) const;
  // The averaging switch of a data kind; trajectories follow the run-time switch.
  int32_t IsKindAveraged(int32_t kind) const;
  // The switch of key 1173, 1174 or 1175; 0 for any other key.
  int32_t GetNominatedCyclesOption(int32_t key_id) const;
  // Flips the run-time switch that averages trajectories.
  void ToggleTrajectoryAveraging() { average_trajectories_ = !average_trajectories_; }

  // --- the program-folder lists

  // The range of a variable: the first entry named so ignoring case, or named so without the
  // name's first character (a side prefix); otherwise a range with no value.
  SRange GetVariableRange(const std::string& name) const;
  std::string GetDefaultGraphTitle(const std::string& name) const;
  std::string GetVariablePosNeg(const std::string& name) const;
  // The label of one component of a variable, "Name(n)" naming component n.
  std::string GetComponentDescription(const std::string& name, const VUnit* unit) const;

  // What the "Components" menu needs of a value: its type name, its unit, and for a
  // "vectortriple" the units of its first two vectors.
  struct ValueUnits {
    std::string type_name;
    const VUnit* unit = nullptr;
    const VUnit* first_unit = nullptr;
    const VUnit* second_unit = nullptr;
  };
  // Adds the "Components" pop-up for a vector or vector-triple value, once per menu.
  void AppendComponentsMenu(plat::menu::Menu& menu, const ValueUnits& value,
                            const std::string& name) const;
  // Fills one components pop-up: three component items, "All", and the default "Separate".
  void AppendComponentItems(plat::menu::Menu& menu, const VUnit* unit, const std::string& name,
                            uint32_t id_a, uint32_t id_b, uint32_t id_c, uint32_t id_all) const;

  // The first scheme of that name, else the current scheme.
  SNormInfo FindNormScheme(const std::string& name) const;
  // The scheme at a 0-based index; null outside the list.
  SNormInfo* GetNormScheme(int32_t index) const;
  // Copies the scheme named by the current name into the current scheme; false when none has it.
  bool SelectCurrentNormScheme();
  const SNormInfo& GetCurrentNormScheme() const { return current_scheme_; }

  // The entry named exactly so; null when there is none.
  SVarRange* FindVariableRange(const std::string& name) const;
  // The range a subject measurement without a range is first offered (the variable properties
  // dialog then edits it): plus and minus the power of ten at or above the value's magnitude
  // (10 for 0) in a unit guessed from the name ("mm" when none guesses), lengths counted in
  // millimetres and angles in degrees; masses start at 0.
  static SRange DefaultMeasurementRange(const std::string& name, double value);
  // Keeps a subject measurement's range as the dialog accepted it: the entry of that name, or a
  // new one appended, gets the flag, the name and the range; "VariableRanges.txt" is rewritten.
  void AcceptMeasurementRange(const std::string& name, const SRange& range);

  // Rewrite the program-folder files; a file that cannot be written is left as it was. The
  // person's other programs write the same files: a rewrite keeps what another program wrote
  // since this one last read or wrote the file, changing only the entries this program changed,
  // added or removed (by name), and the list in memory takes in the other program's entries.
  void WriteVariableRanges();
  void WriteNormalisationInfo();
  void WriteDefaultParameters();
  // Takes into the lists what the person's other programs wrote into their files since this
  // program last read or wrote them, keeping this program's own changes: before a list is shown
  // for editing.
  void ReadListsAgain();

  // The lines of a list's file that are no entries (records cut short or damaged, parameters
  // without their tab), as the file held them when this program last read or wrote it. Every
  // rewrite keeps them in the file, after the entries; the list dialogs name them to the person.
  const std::vector<std::string>& GetUnreadRangeLines() const { return var_ranges_unread_; }
  const std::vector<std::string>& GetUnreadSchemeLines() const { return norm_schemes_unread_; }
  const std::vector<std::string>& GetUnreadParameterLines() const { return parameters_unread_; }

  // An entry of a list as its file holds it: the name it is known by and its line.
  struct ListEntry {
    std::string name;
    std::string line;
    bool operator==(const ListEntry&) const = default;
  };

  // The record of a report's own lists, carried by packed reports after the data source.
  void WriteReportRanges(VObjectStreamer& stream) const;
  // Takes the report's ranges and schemes only into empty lists, and its current scheme name
  // always. Nothing of the record is taken when it fails part-way.
  void ReadReportRanges(VObjectStreamer& stream);

  // The text before the next ";;" of a line, removed from the line with the ";;"; without ";;"
  // empty text, the line unchanged.
  static std::string SplitField(std::string& line);

  std::vector<std::unique_ptr<SVarRange>>& GetVariableRanges() { return var_ranges_; }
  std::vector<std::unique_ptr<SNormInfo>>& GetNormSchemes() { return norm_schemes_; }
  std::vector<std::string>& GetParameterNames() { return parameter_names_; }
  std::vector<std::string>& GetParameterTranslations() { return parameter_translations_; }

  const std::string& GetProgramFolder() const { return program_folder_; }
  // The person's own folder of the program; empty when none is known.
  const std::string& GetUserFolder() const { return user_folder_; }
  // The lists in effect: the person's own copy in the user's folder when there is one, else
  // the defaults shipped in the program folder. Edits are written to the person's copy (to the
  // program folder only when no user's folder is known). The viewer reads and writes the lists
  // of its program folder, the ones exported with the report beside it.
  std::string GetVariableRangesPath() const { return ListFile(kVariableRangesFile); }
  std::string GetNormalisationPath() const { return ListFile(kNormalisationFile); }
  std::string GetParameterPath() const { return ListFile(kParameterFile); }
  // Another list of the person's kept the same way (the template rules): where it is read from,
  // and where an edit of it is written.
  std::string GetListPath(const char* name) const { return ListFile(name); }
  std::string GetOwnListPath(const char* name) const { return OwnListFile(name); }

  // --- temporal settings ("Temporal Prefs")
  std::string left_foot_marker;
  std::string right_foot_marker;
  std::string cadence_unit;
  std::string foot_event_unit;
  std::string speed_unit;
  std::string stride_step_length_unit;
  std::string support_unit;
  std::string step_time_unit;

  // --- bound values, in the order of the items
  std::string gcd_mapper_file;
  std::string excel_template_file;
  std::string template_directory;
  std::string excel_macro_name;
  std::string excel_export_folder;
  std::string mesh_directory;
  std::string report_root_directory;
  std::string import_data_directory;
  std::string compression_tool;
  std::string default_import_folder;
  int32_t notify_file_not_found = 0;
  int32_t sync_nomination_with_fp = 0;
  int32_t export_in_newton_metres = 0;
  int32_t autogenerate_temporal_params = 0;
  int32_t display_units = 0;
  int32_t show_description = 0;
  int32_t save_active_fp = 0;
  int32_t export_bitmaps_to_word = 0;
  int32_t three_power_components = 0;
  int32_t automatically_save_text_pane = 0;
  int32_t protect_exported_report = 0;
  int32_t auto_scale_kinematic_models = 0;
  int32_t auto_update_kinematic_models = 0;
  // Nominated-cycle switches by key (1173, 1174, 1175) and averaging switches by data kind.
  std::map<int32_t, int32_t> nominated_cycles;
  std::map<int32_t, int32_t> averaged_kinds;
  int32_t average_across_context = 0;
  int32_t average_sample_points = 0;
  plat::Color workspace_background_colour = 0;
  plat::Color workspace_export_background_colour = 0;
  plat::Color bone_segment_colour = 0;
  plat::Color force_plate_colour = 0;
  plat::Color butterfly_colour = 0;
  plat::Color force_vector_colour = 0;
  plat::Color stick_colour = 0;
  plat::Color marker_colour = 0;
  plat::Color floor_colour = 0;
  plat::Color picked_object_colour = 0;
  plat::Color mass_centre_colour_1 = 0;
  plat::Color mass_centre_colour_2 = 0;
  plat::Color wrap_object_colour = 0;
  plat::Color wrap_constraint_colour = 0;
  int32_t floor_tile_size_x = 0;
  int32_t floor_tile_size_y = 0;
  int32_t marker_diameter = 0;
  int32_t force_vector_diameter = 0;
  int32_t forceplate_thickness = 0;
  int32_t box_segment_thickness = 0;
  int32_t diamond_segment_thickness = 0;
  int32_t truncated_cone_diameter = 0;
  int32_t stick_diameter = 0;
  int32_t muscle_diameter = 0;
  int32_t eye_separation = 0;
  int32_t force_plate_threshold = 0;
  int32_t show_all_frames_in_trace = 0;
  int32_t show_focal_point = 0;
  int32_t show_wrap_constraints = 0;
  plat::Color hyperlink_colour = 0;
  plat::Color second_hyperlink_colour = 0;
  plat::Color text_data_object_colour = 0;
  plat::Color text_colour = 0;
  plat::Color text_background_colour = 0;
  plat::Color graph_background_colour = 0;
  plat::Color stdev_colour = 0;
  plat::Color label_colour = 0;
  plat::Color axis_colour = 0;
  plat::Color fine_grid_colour = 0;
  plat::Color coarse_grid_colour = 0;
  plat::Color graph_background_colour_presentation = 0;
  plat::Color stdev_colour_presentation = 0;
  plat::Color label_colour_presentation = 0;
  plat::Color axis_colour_presentation = 0;
  plat::Color fine_grid_colour_presentation = 0;
  plat::Color coarse_grid_colour_presentation = 0;
  int32_t clipboard_scale_factor = 0;
  int32_t graph_label_size = 0;
  int32_t graph_label_size_presentation = 0;
  int32_t trace_thickness = 0;
  int32_t trace_thickness_presentation = 0;
  int32_t binary_trace_thickness = 0;
  int32_t floating_point_precision = 0;
  int32_t text_indentation = 0;
  int32_t table_column_width = 0;
  int32_t envelope_parameter = 0;
  int32_t fixed_aspect_ratio = 0;
  std::string aspect_ratio;
  int32_t use_gcv_filter = 0;
  int32_t mse_parameter = 0;
  int32_t graph_event_cursor = 0;
  int32_t show_stdev_traces = 0;
  int32_t automatically_normalize = 0;
  int32_t assume_enveloped_emg = 0;
  int32_t display_name_with_value = 0;
  int32_t display_stdev_with_value = 0;
  int32_t use_context_colour_for_text = 0;
  int32_t movie_fill_view = 0;
  int32_t movie_keep_aspect_ratio = 0;
  std::string real_time_ip_address;
  std::string kernwick_ip_address;
  int32_t sample_frequency = 0;
  // The current normalisation scheme's name.
  std::string default_norm_scheme;

  // The base name the report document gives new rich-text objects; not stored.
  std::string text_pane_name;

  // --- run-time state, never stored
  // Set by the report document while it presents; graphs then use the "(presentation)" values.
  int32_t presentation_mode = 0;
  // The colour of text fields: "Text Data Object", or the colour of the element's context.
  plat::Color text_object_context_colour = 0;
  // The preference sheet's last active page.
  int32_t last_active_page = 0;

 private:
  VPreferences();
  ~VPreferences();
  friend struct std::default_delete<VPreferences>;

  // Selects the scheme of the current name, else the first scheme for this run.
  void SelectCurrentOrFirstScheme();
  void DetermineFiles();
  void SetDefaults();
  void MakeItems(const std::string& ini_path);
  // Whether the person has lists of their own in the user's folder (the authoring program's).
  bool KeepsListsOfItsOwn() const;
  std::string ListFile(const char* name) const;
  // Where an edited list is written; the user's folder is made when missing.
  std::string OwnListFile(const char* name) const;
  void ReadVariableRanges();
  void ReadNormalisationInfo();
  void ReadDefaultParameters();
  // Each list with what its file holds now; written back with `write`.
  void MergeVariableRanges(bool write);
  void MergeNormalisationInfo(bool write);
  void MergeDefaultParameters(bool write);
  // The entries answering a name: equal to it, or to it without its first character.
  const SVarRange* FindRangeEntry(const std::string& name, bool ignore_case) const;

  std::vector<std::unique_ptr<SPreference>> items_;
  // The temporal settings as this program last read them from or wrote them to the registry
  // (nothing for one that came from a preference file).
  std::array<std::optional<std::string>, 8> temporal_stored_;
  std::vector<std::unique_ptr<SVarRange>> var_ranges_;
  // The lists as this program last read them from or wrote them to their files.
  std::vector<ListEntry> var_ranges_stored_;
  std::vector<ListEntry> norm_schemes_stored_;
  std::vector<ListEntry> parameters_stored_;
  // The lines of the files that are no entries, kept in the files by every rewrite.
  std::vector<std::string> var_ranges_unread_;
  std::vector<std::string> norm_schemes_unread_;
  std::vector<std::string> parameters_unread_;
  std::vector<std::unique_ptr<SNormInfo>> norm_schemes_;
  std::vector<std::string> parameter_names_;
  std::vector<std::string> parameter_translations_;
  SNormInfo current_scheme_;
  std::string program_folder_;
  std::string user_folder_;  // empty: the program folder
  std::string home_folder_;  // empty: the program folder
  bool average_trajectories_ = false;
};
