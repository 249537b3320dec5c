/*
 * Supplies the defaults a data function inherits: empty parameter text, no unit, no event context,
 * no options and nothing cached, so a kind overrides just what it needs. The base record is a
 * single version byte.
 */
#include "derived/VDataFunction.h"

#include "datamodel/VString.h"
#include "foundation/VObjectStreamer.h"

VDataFunction::VDataFunction() = default;
VDataFunction::~VDataFunction() = default;

std::string& VDataFunction::GetParameterText(std::string& text) const {
  text.clear();
  return text;
}

void VDataFunction::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kBaseRecordVersion, kBaseRecordVersion);
}

void VDataFunction::Save(VObjectStreamer& stream) const { stream.WriteByte(kBaseRecordVersion); }

void VDataFunction::CheckOptionMenuItems(plat::menu::Menu&) {}
bool VDataFunction::OnOptionCommand(uint32_t) { return false; }
void VDataFunction::FreeCache() {}
VUnit* VDataFunction::GetUnit() const { return nullptr; }
VEventContext* VDataFunction::GetEventContext() const { return nullptr; }
void VDataFunction::InvalidateCache() {}

bool VDataFunction::TakeAwaitedReferences() { return false; }

std::string VDataFunction::LabelText(const VString* label) {
  return label ? label->GetText() : std::string();
}

std::string VDataFunction::ShortLabelWithIndex(const VString* label, int32_t index) {
  std::string text = LabelText(label);
  const size_t bracket = text.find('(');
  // "Force(N)" with index 2 is cut at position 5 and gives "Force(2)"; "(x)" is kept whole and
  // gives "(x)(2)".
  if (bracket != std::string::npos && bracket != 0) text.erase(bracket);
  return text + "(" + std::to_string(index) + ")";
}

// Both bounds are inclusive: the base Load passes 1 twice and so accepts nothing but 1.
uint8_t VDataFunction::ReadVersion(VObjectStreamer& stream, uint8_t oldest, uint8_t newest) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < oldest || version > newest) stream.FailUnknownVersion(version);
  return version;
}
