/*
 * Runs the preference dialogs modally against the one VPreferences instance and saves after OK.
 * Operations that work on the store's own data through a dialog opened here first read it again,
 * so that the dialog starts from what is stored now. Scalar settings and the default parameters
 * are copied into dialog members and back, whereas the range and scheme dialogs receive the
 * store's lists and nothing is copied back here. The averaging options are split into two calls,
 * with the caller running the dialog between them.
 */
#include "prefs/dialogs/VPreferencesEdit.h"

#include <memory>

#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "prefs/dialogs/VDlgAverageData.h"
#include "prefs/dialogs/VDlgEditRange.h"
#include "prefs/dialogs/VDlgNormalisationProperties.h"
#include "prefs/dialogs/VDlgParamSetup.h"
#include "prefs/dialogs/VDlgPreference.h"
#include "prefs/dialogs/VDlgTemporalParamsProcOptions.h"
#include "prefs/dialogs/VDlgVariableRange.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefstore/SVarRange.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/PrefsStrings.h"

namespace {

// The lines of a list's file that are no entries, named to the person before the list is shown:
// the list would otherwise seem to have lost them.
void TellUnreadLines(const std::string& path, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string shown;
  // Every unread line goes on a line of its own in the message, below the path of the file it came
  // from.
  for (const std::string& line : lines) shown += line + "\n";
  plat::prompt::message_box(resources::ids::kPrefsListLinesUnread, {path, shown}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
}

}  // namespace

bool VPreferencesEdit::EditPreferences() {
  VPreferences& preferences = VPreferences::Instance();
  // The settings as the person's other programs stored them, with this program's changes.
  preferences.ReadSettingsAgain();
  VDlgPreference sheet(preferences.GetItems(), preferences.last_active_page,
                       prefs_dialogs::MainWindow());
  const int32_t result = sheet.do_modal();
  // Recorded before the result is tested, so the page is remembered after Cancel as well. A
  // negative index means no active page and keeps the earlier value.
  if (sheet.active_index() >= 0) preferences.last_active_page = sheet.active_index();
  // "Load..." on a page also ends the sheet with Cancel after a successful import, so false does
  // not prove that the settings are unchanged.
  if (result != plat::dlg::kIdOk) return false;
  preferences.Save(0);
  return true;
}

bool VPreferencesEdit::EditTemporalOptions() {
  VPreferences& preferences = VPreferences::Instance();
  preferences.ReadSettingsAgain();
  VDlgTemporalParamsProcOptions dialog(prefs_dialogs::MainWindow());
  dialog.m_left_foot_marker = preferences.left_foot_marker;
  dialog.m_right_foot_marker = preferences.right_foot_marker;
  dialog.m_cadence_unit = preferences.cadence_unit;
  dialog.m_speed_unit = preferences.speed_unit;
  dialog.m_step_time_unit = preferences.step_time_unit;
  dialog.m_foot_event_unit = preferences.foot_event_unit;
  dialog.m_support_unit = preferences.support_unit;
  dialog.m_stride_step_length_unit = preferences.stride_step_length_unit;
  // Any nonzero setting counts as on, and the dialog's switches get exactly 0 or 1: a stored 5 is
  // shown as 1, and is stored back as 1 if the person leaves it on.
  dialog.m_nominated_cycles =
      preferences.GetNominatedCyclesOption(VPreferences::kNominatedForTemporal) != 0 ? 1 : 0;
  dialog.m_autogenerate = preferences.autogenerate_temporal_params != 0 ? 1 : 0;
  dialog.m_display_units = preferences.display_units != 0 ? 1 : 0;
  // Up to here the edits live only in the dialog's members, so Cancel has nothing to undo.
  if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  preferences.left_foot_marker = dialog.m_left_foot_marker;
  preferences.right_foot_marker = dialog.m_right_foot_marker;
  preferences.cadence_unit = dialog.m_cadence_unit;
  preferences.speed_unit = dialog.m_speed_unit;
  preferences.step_time_unit = dialog.m_step_time_unit;
  preferences.foot_event_unit = dialog.m_foot_event_unit;
  preferences.support_unit = dialog.m_support_unit;
  preferences.stride_step_length_unit = dialog.m_stride_step_length_unit;
  // The temporal and averaging options each have their own slot in this array, so this leaves the
  // averaging choice alone.
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = dialog.m_nominated_cycles;
  preferences.autogenerate_temporal_params = dialog.m_autogenerate;
  preferences.display_units = dialog.m_display_units;
  preferences.WriteTemporalPrefs(std::string());
  preferences.Save(0);
  return true;
}

void VPreferencesEdit::EditVariableRanges() {
  VPreferences& preferences = VPreferences::Instance();
  // The list as the person's other programs left it, with this program's changes.
  preferences.ReadListsAgain();
  // Has to follow the reread, which determines the unread lines, and precede the dialog, whose
  // list lacks them.
  TellUnreadLines(preferences.GetVariableRangesPath(), preferences.GetUnreadRangeLines());
  VDlgVariableRange dialog(preferences.GetVariableRanges(), prefs_dialogs::MainWindow());
  if (dialog.do_modal() == plat::dlg::kIdOk) preferences.WriteVariableRanges();
}

SRange VPreferencesEdit::EditVariableRange(const std::string& name, double value) {
  VPreferences& preferences = VPreferences::Instance();
  preferences.ReadListsAgain();
  // From here entry points either into the store's list or at the new object below, so both cases
  // share the dialog and the code that takes its results.
  SVarRange* entry = preferences.FindVariableRange(name);
  // Owns a new entry until OK. On Cancel it is destroyed on return and the list has never
  // contained it.
  std::unique_ptr<SVarRange> made;
  if (entry == nullptr) {
    made = std::make_unique<SVarRange>();
    made->name = name;
    made->subject_measurement = 1;
    made->range = VPreferences::DefaultMeasurementRange(name, value);
    entry = made.get();
  }
  VDlgEditRange dialog(entry->name, std::string(), std::string(), entry->range, std::string(), 1,
                       prefs_dialogs::MainWindow());
  // The empty range is how the caller learns of Cancel.
  if (dialog.do_modal() != plat::dlg::kIdOk) return SRange::Empty();
  // Set for a found entry too, so accepting the dialog turns any entry of that name into a subject
  // measurement.
  entry->subject_measurement = 1;
  entry->name = dialog.m_name;
  entry->range = dialog.m_range;
  // Only ownership moves; the object stays where it is, so entry remains valid for the copy below.
  if (made) preferences.GetVariableRanges().push_back(std::move(made));
  // The rewrite takes in the entries another program wrote meanwhile, and may drop this one
  // where that program removed it and it was accepted unchanged.
  const SRange accepted = entry->range;
  // After this call entry may point to a removed object and must not be used, which is why the
  // copy is returned.
  preferences.WriteVariableRanges();
  return accepted;
}

void VPreferencesEdit::EditNormalisationSchemes() {
  VPreferences& preferences = VPreferences::Instance();
  preferences.ReadListsAgain();
  TellUnreadLines(preferences.GetNormalisationPath(), preferences.GetUnreadSchemeLines());
  VDlgNormalisationProperties dialog(preferences.GetNormSchemes(), prefs_dialogs::MainWindow());
  dialog.m_default_scheme = preferences.default_norm_scheme;
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  // The schemes are written before the default, so a newly saved default does not get ahead of the
  // list it is chosen from.
  preferences.WriteNormalisationInfo();
  // The settings are saved only when the default differs from the stored one; edits to the schemes
  // alone need just the list's file.
  if (dialog.m_default_scheme != preferences.default_norm_scheme) {
    preferences.default_norm_scheme = dialog.m_default_scheme;
    preferences.SelectCurrentNormScheme();
    preferences.Save(static_cast<int32_t>(resources::ids::kPrefsDefaultNormScheme));
    return;
  }
  // The current scheme may have been edited: its copy follows the list.
  preferences.SelectCurrentNormScheme();
}

bool VPreferencesEdit::EditDefaultParameters(std::vector<std::string>* names,
                                             std::vector<std::string>* translations) {
  VPreferences& preferences = VPreferences::Instance();
  // One missing list is enough to switch to the store's own pair: with names given and
  // translations null, the caller's names are neither shown nor changed.
  const bool own_lists = names == nullptr || translations == nullptr;
  if (own_lists) {
    preferences.ReadListsAgain();
    TellUnreadLines(preferences.GetParameterPath(), preferences.GetUnreadParameterLines());
    // These point into the store, so the assignments after OK change the store's lists directly.
    // With the caller's lists the store is not touched.
    names = &preferences.GetParameterNames();
    translations = &preferences.GetParameterTranslations();
  }
  VDlgParamSetup dialog(prefs_dialogs::MainWindow());
  // The dialog edits copies, which leaves both lists as they were on Cancel.
  dialog.m_names = *names;
  dialog.m_translations = *translations;
  if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  *names = dialog.m_names;
  *translations = dialog.m_translations;
  // In other roles the accepted lists stay in memory only, and the result is still true.
  if (own_lists && VPreferences::GetRole() == VPreferences::Role::kAuthoring)
    preferences.WriteDefaultParameters();
  return true;
}

void VPreferencesEdit::GetAveragingOptions(VDlgAverageData& dialog) {
  // Takes the options as they stand in memory, without reading the settings again.
  const VPreferences& preferences = VPreferences::Instance();
  // The two arrays run in parallel: position i of m_kinds is the switch for the kind named at
  // position i of kKinds.
  for (size_t i = 0; i < dialog.kKinds.size(); ++i)
    dialog.m_kinds[i] = preferences.IsKindAveraged(dialog.kKinds[i]) != 0 ? 1 : 0;
  dialog.m_across_contexts = preferences.average_across_context != 0 ? 1 : 0;
  dialog.m_nominated_cycles =
      preferences.GetNominatedCyclesOption(VPreferences::kNominatedForAveraging) != 0 ? 1 : 0;
  dialog.m_sample_points = preferences.average_sample_points;
}

// Stores and saves unconditionally, so the caller must call it only after the dialog closed with
// OK.
void VPreferencesEdit::SetAveragingOptions(const VDlgAverageData& dialog) {
  VPreferences& preferences = VPreferences::Instance();
  // The store's switches are indexed by the kind itself, not by its position in the dialog. Kinds
  // the dialog does not list keep their setting.
  for (size_t i = 0; i < dialog.kKinds.size(); ++i)
    preferences.averaged_kinds[dialog.kKinds[i]] = dialog.m_kinds[i];
  preferences.average_across_context = dialog.m_across_contexts;
  preferences.nominated_cycles[VPreferences::kNominatedForAveraging] = dialog.m_nominated_cycles;
  preferences.average_sample_points = dialog.m_sample_points;
  preferences.Save(0);
}
