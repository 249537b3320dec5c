#pragma once
// The operations of the preferences store that show its dialogs. The store itself is a low
// layer without windows; these live with the dialogs and work on the store's one instance.
// Each saves what it changed when its dialog closes with OK; Cancel changes nothing.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "prefstore/SRange.h"

class VDlgAverageData;

class VPreferencesEdit {
 public:
  // The program's commands that open them.
  static constexpr uint32_t kCmdPreferences = 32856;
  static constexpr uint32_t kCmdVariableRanges = 33002;
  static constexpr uint32_t kCmdDefaultParameters = 33284;
  static constexpr uint32_t kCmdNormalisationInfo = 33253;

  // The "Preferences" sheet, opened on the page active when it last closed; after OK every item
  // is saved. True after OK.
  static bool EditPreferences();
  // The gait-cycle parameter options: the temporal settings and three switches; after OK they
  // are saved. True after OK.
  static bool EditTemporalOptions();
  // The variable ranges of the live list; "VariableRanges.txt" is rewritten when the dialog
  // closes with "Close".
  static void EditVariableRanges();
  // A subject measurement's legal range asked of the person: the entry of that name, or a new
  // one with a range made for the value, in the variable properties dialog. OK keeps the entry
  // (named and ranged as edited) and rewrites "VariableRanges.txt"; Cancel answers a range with
  // no value and keeps nothing new.
  static SRange EditVariableRange(const std::string& name, double value);
  // The normalisation schemes of the live list and the default scheme; after "Close" the file
  // is rewritten and a new default saved.
  static void EditNormalisationSchemes();
  // The default parameters: the lists given, or the store's own (null), whose file is then
  // rewritten on OK (not by the viewer). True after OK.
  static bool EditDefaultParameters(std::vector<std::string>* names,
                                    std::vector<std::string>* translations);

  // The averaging options of the "Average Data" dialog: the switches of the data kinds, across
  // contexts, the nominated cycles (1174) and the number of sample points, copied into the
  // dialog before it opens and out of it after OK, which saves them.
  static void GetAveragingOptions(VDlgAverageData& dialog);
  static void SetAveragingOptions(const VDlgAverageData& dialog);
};
