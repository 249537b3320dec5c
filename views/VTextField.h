#pragma once
// A text field: a marked run of the report's text that shows the current value of one data
// object of the report (found by its path), or of a value of the data-management control that
// the field owns.
//
// Record ("TEXFIE", version 5): version u8, id u32, data name string, description string, value
// only bool, show unit bool, has own data bool ('T' is followed by the own data's record, without
// a class name), erase on export bool, export to Word bool, export location string. Versions 1
// to 5 are read; what an older version lacks keeps the value the field had.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VRef.h"
#include "views/VHyperBase.h"

class VDataBarElement;
class VDataDDV;

class VTextField : public VHyperBase {
 public:
  static constexpr uint8_t kRecordVersion = 5;
  static constexpr const char* kTag = "TEXFIE";

  // A text field on the report's data object at the path (its name is shown, with the unit).
  VTextField(IReportDocument* document, std::string data_name);
  // A text field with a value of its own from the data-management control: the field of the
  // section at the node path. Its data name is the display name, or the field's name when that
  // is empty; it shows the value only, without a unit.
  VTextField(IReportDocument* document, std::string section, std::string field,
             std::string node_path, const std::string& display_name);
  ~VTextField() override;

  int32_t GetKind() const override { return kKindTextField; }
  std::string GetTag() const override { return kTag; }
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  // "Text Field", then the data object's description directly followed by the name of its trial.
  std::string Describe() override;
  void GoBack() override {}
  // Places the field at the caret of the report's text view: the field takes the name as its
  // anchor text and the next id, and the view shows its value as a protected run. False without
  // a report, a text view that takes a field there, or a data object to show.
  bool CheckName(const std::string& name) override;
  // Puts the value text (without markers) on the report's export list as a text picture.
  void CopyValueForExport();
  void EditOptions(bool& all_graphs, bool& all_workspaces, bool& all_movies) override;
  std::string GetExportLocation() const override { return export_location_; }
  bool GetEraseOnExport() const override { return erase_on_export_; }
  bool GetExportToWord() const override { return export_to_word_; }
  virtual void SetShowUnit(bool flag) { show_unit_ = flag; }
  void SetValueOnly(bool flag) { value_only_ = flag; }

  // The text the field shows: empty without a data object; with markers "<" + the data's name
  // + ">"; otherwise the data's display text (its name first unless the field shows the value
  // only and the preferences ask for names with values, its unit when the field shows it), or
  // for another element its name, with " (" + its description + ")" when the preferences ask
  // for descriptions. Own data is fetched again first.
  std::string GetValueText(bool with_markers);

  // The own data, else the report's data object of the data name; null when there is none.
  VDataBarElement* GetDataObject() const;

  const std::string& GetDataName() const { return data_name_; }
  VDataDDV* GetOwnData() const { return own_data_.get(); }
  bool IsValueOnly() const { return value_only_; }
  bool GetShowUnit() const { return show_unit_; }
  void SetEraseOnExport(bool flag) { erase_on_export_ = flag; }
  void SetExportToWord(bool flag) { export_to_word_ = flag; }
  void SetExportLocation(std::string location) { export_location_ = std::move(location); }

 private:
  VRef<VDataDDV> own_data_;
  std::string data_name_;
  bool value_only_ = false;
  bool show_unit_ = true;
  bool erase_on_export_ = false;
  bool export_to_word_ = true;
  std::string export_location_;
};
