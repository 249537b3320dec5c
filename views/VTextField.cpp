/*
 * Turns one data object into text for a report, places that text in the report's text view and
 * stores the field in a versioned record. The display, description and insertion paths begin with
 * GetDataObject, which prefers the field's own data and otherwise looks the name up in the
 * document. GetValueText then builds the string, which CheckName inserts as a hyperlink run and
 * CopyValueForExport adds to the export list. Load and Save share one field order, so a change to
 * one needs the same change in the other.
 */
#include "views/VTextField.h"

#include "datamodel/VData.h"
#include "datamodel/VDataDDV.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VDlgWordExportOptionsText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "views/IHyperlinkTextTarget.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkRegister.h"

namespace {
// Element type of a trial folder.
constexpr uint32_t kTrialType = 1;
}  // namespace

VTextField::VTextField(IReportDocument* document, std::string data_name)
    : VHyperBase(kFormatTextField, document), data_name_(std::move(data_name)) {}

// The name is read back from the own data, so data_name_ holds the name the data really has,
// whether or not a display name was given.
VTextField::VTextField(IReportDocument* document, std::string section, std::string field,
                       std::string node_path, const std::string& display_name)
    : VHyperBase(kFormatTextField, document),
      own_data_(MakeRef<VDataDDV>(std::move(section), std::move(field), std::move(node_path))),
      value_only_(true),
      show_unit_(false) {
  if (!display_name.empty()) own_data_->SetName(display_name);
  data_name_ = own_data_->GetName(false);
}

VTextField::~VTextField() = default;

// Nothing is cached: a field without own data searches the document on each call, so the result
// can change or become null between calls. Callers must check it for null.
VDataBarElement* VTextField::GetDataObject() const {
  if (own_data_) return own_data_.get();
  IReportDocument* document = GetDocument();
  return document != nullptr ? document->FindData(data_name_) : nullptr;
}

// The marker form returns before the refresh, so asking for it fetches nothing. For a VData the
// preferences can add the name, but never against value_only_. With descriptions on, an element
// named "Walk" described as "left side" gives "Walk (left side)"; an empty description adds no
// brackets.
std::string VTextField::GetValueText(bool with_markers) {
  VDataBarElement* data = GetDataObject();
  if (data == nullptr) return {};
  if (with_markers) return "<" + data->GetName(false) + ">";
  if (own_data_) own_data_->Refresh(false);
  const VPreferences& preferences = VPreferences::Instance();
  if (const auto* value = dynamic_cast<const VData*>(data)) {
    const bool with_name = !value_only_ && preferences.display_name_with_value != 0;
    return value->GetDisplayText(with_name, show_unit_ != 0);
  }
  // The element's own description, as the data bar shows it beside the name (its description
  // line repeats the name and ends the line).
  std::string text = data->GetName(false);
  const std::string& description = data->GetDescriptionText();
  if (preferences.show_description != 0 && !description.empty()) {
    text += " (" + description + ")";
  }
  return text;
}

std::string VTextField::Describe() {
  std::string text = plat::res::load_string(kFormatTextField);
  VDataBarElement* data = GetDataObject();
  if (data == nullptr) return text;
  text += "\r\n" + data->GetDescription();
  // Data without a parent folder, or outside a trial, simply gets no trial name.
  if (VTreeNode* folder = data->GetParent()) {
    if (VTreeNode* trial = folder->FindAncestorOfType(kTrialType)) text += trial->GetName(false);
  }
  return text;
}

// On success the field hands itself to the hyperlink register, so it must have been created with
// new and the caller must give up its ownership. Every check that returns false comes before that
// handover, so after false the caller still owns the field.
bool VTextField::CheckName(const std::string& name) {
  IReportDocument* document = GetDocument();
  VHyperlinkRegister* hyperlinks = document != nullptr ? document->GetHyperlinkRegister() : nullptr;
  IHyperlinkTextTarget* text = document != nullptr ? document->GetHyperlinkTextTarget() : nullptr;
  if (hyperlinks == nullptr || text == nullptr || !text->CheckHyperlinkInsertion()) return false;
  VDataBarElement* data = GetDataObject();
  if (data == nullptr) return false;

  SetAnchorText(name);
  // The field's colour: the default one, or the colour of the event context of its data.
  VPreferences& preferences = VPreferences::Instance();
  // The colour passes through the shared preferences. The default is written first so that a
  // colour left by an earlier field does not carry over to data without an event context.
  preferences.text_object_context_colour = preferences.text_data_object_colour;
  if (const auto* value = dynamic_cast<const VData*>(data)) {
    if (const VEventContext* context = value->GetEventContext()) {
      preferences.text_object_context_colour = context->GetColour();
    }
  }
  const std::string shown = GetValueText(false);
  // From here the register owns this object. The id it returns ties the inserted text to the
  // field, so this call must come before the insertion.
  const uint32_t id = hyperlinks->AddToText(std::unique_ptr<VHyperBase>(this), true);
  int32_t start = 0;
  int32_t end = 0;
  text->InsertHyperlinkText(shown, id, kKindTextField, start, end);
  SetAnchorRange(start, end);
  return true;
}

void VTextField::CopyValueForExport() {
  IReportDocument* document = GetDocument();
  if (document == nullptr) return;
  std::string value = GetValueText(false);
  std::vector<uint8_t> memory(value.begin(), value.end());
  // The data ends with a zero byte: "12.5" becomes five bytes. An empty value still gives an
  // entry, holding just that byte.
  memory.push_back(0);
  IReportDocument::SExportPicture picture;
  picture.kind = IReportDocument::kExportTextValue;
  picture.format = IReportDocument::kClipboardText;
  picture.data = std::move(memory);
  document->GetExportPictures().push_back(std::move(picture));
}

// The dialog works on copies, so any result other than 1 leaves the field and the document's
// modified state as they were. The three flags passed in are neither read nor changed.
void VTextField::EditOptions(bool&, bool&, bool&) {
  VDlgWordExportOptionsText dialog;
  dialog.m_export_to_word = export_to_word_;
  dialog.m_erase_on_export = erase_on_export_;
  dialog.m_export_location = export_location_;
  if (dialog.DoModal() != 1) return;
  export_to_word_ = dialog.m_export_to_word;
  erase_on_export_ = dialog.m_erase_on_export;
  export_location_ = dialog.m_export_location;
  if (IReportDocument* document = GetDocument()) document->SetModified(1);
}

void VTextField::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // Versions 1 to 5 are accepted. Each later block reads what its version added: a version 3
  // record ends after the unit flag, so own data and export options are left alone.
  if (version == 0 || version > kRecordVersion) stream.FailUnknownVersion(version);

  uint32_t id = 0;
  std::string data_name;
  std::string description;
  stream.ReadULong(id).ReadString(data_name).ReadString(description);
  SetId(id);
  data_name_ = std::move(data_name);
  SetDescription(std::move(description));
  if (version >= 2) stream.ReadBool(value_only_);
  if (version >= 3) stream.ReadBool(show_unit_);
  if (version >= 4) {
    bool has_own_data = false;
    stream.ReadBool(has_own_data);
    if (has_own_data) {
      if (!own_data_) own_data_ = MakeRef<VDataDDV>();
      own_data_->Read(stream);
    } else {
      // Without own data, GetDataObject goes back to looking up data_name_ in the document.
      own_data_ = nullptr;
    }
  }
  if (version >= 5) {
    stream.ReadBool(erase_on_export_);
    stream.ReadBool(export_to_word_);
    stream.ReadString(export_location_);
  }
}

// Writes the newest version whatever version was loaded. A new field belongs at the end, with a
// higher kRecordVersion and a matching version check in Load, or older records would be misread.
void VTextField::Save(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  stream.WriteULong(GetId());
  stream.WriteString(data_name_);
  stream.WriteString(GetDescription());
  stream.WriteBool(value_only_);
  stream.WriteBool(show_unit_);
  stream.WriteBool(own_data_ ? 1 : 0);
  if (own_data_) own_data_->Write(stream);
  stream.WriteBool(erase_on_export_);
  stream.WriteBool(export_to_word_);
  stream.WriteString(export_location_);
}
