/*
 * Supplies the fields common to folders and data objects, their record, and default operations
 * that do nothing or give a fixed answer until a derived class overrides them. Derived classes
 * call Read and Write here from within their own, so the field order below is part of their
 * records too. Path lookup climbs from an element to its parents through virtual calls.
 */
#include "datamodel/VDataBarElement.h"

#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"

// The reference count starts afresh, as the copy has holders of its own.
VDataBarElement::VDataBarElement(const VDataBarElement& source)
    : VRefCounted(),
      VObservationNode(source),
      description_(source.description_),
      element_type_(source.element_type_),
      ignore_stdev_(source.ignore_stdev_),
      name_(source.name_) {}

VDataBarElement::~VDataBarElement() = default;

void VDataBarElement::SetName(const std::string& name) { name_ = name; }

std::string VDataBarElement::GetName(bool use_key) const { return use_key ? key_ : name_; }

void VDataBarElement::BuildContextMenu(plat::menu::Menu&) {}

VVisual* VDataBarElement::CreateVisual(uint32_t, VVisual*) { return nullptr; }

bool VDataBarElement::ResolveReferences() { return true; }

bool VDataBarElement::HasNoDependents() const { return true; }

void VDataBarElement::ExportToExcel(VExcelExport&) {}

void VDataBarElement::SetIgnoreStdev(int32_t flag) { ignore_stdev_ = flag; }

void VDataBarElement::EndEdit(intptr_t, intptr_t) {}

bool VDataBarElement::IsEditing() const { return editor_ != nullptr; }

int VDataBarElement::Edit(intptr_t, intptr_t) { return 0; }

void VDataBarElement::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  stream.Read(description_, element_type_, name_, key_);
  key_read_ = true;
  // Cleared first because a version 1 record has no flag, and a value set earlier would otherwise
  // survive the read.
  ignore_stdev_ = 0;
  if (version == 2) stream.ReadBool(ignore_stdev_);
}

void VDataBarElement::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  stream.WriteString(description_);
  stream.WriteUInt(element_type_);
  stream.WriteString(name_);
  stream.WriteString(key_);
  stream.WriteBool(ignore_stdev_);
}

std::string VDataBarElement::GetDescription() const {
  std::string text = name_;
  if (!description_.empty()) text += " (" + description_ + ")";
  return text + "\r\n";
}

VDataBarElement* VDataBarElement::FindByPath(const std::string& path) {
  // Compared whole before any splitting, so a display name that itself contains a slash can still
  // match.
  if (path == name_) return this;
  std::string rest = path;
  if (!rest.empty() && rest.back() == '/') {
    rest.pop_back();
    if (rest == name_) return this;
  }
  // The last component names this element; what comes before it names the ancestors.
  const size_t slash = rest.rfind('/');
  if (slash == std::string::npos || slash == 0) return nullptr;
  // For "Report/Trial/Knee" this element must be named Knee; its parent is then asked for
  // "Report/Trial", and so on until one name is left, giving the Report element. Any mismatch on
  // the way yields null.
  if (rest.compare(slash + 1, std::string::npos, GetName(false)) != 0) return nullptr;
  VTreeNode* parent = GetParent();
  if (!parent) return nullptr;
  return parent->FindByPath(rest.substr(0, slash));
}
