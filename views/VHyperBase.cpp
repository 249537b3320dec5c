/*
 * Unhooks a report object from its register on destruction and makes empty objects from stored
 * tags for a reader to fill.
 */
#include "views/VHyperBase.h"

#include "views/IReportDocument.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VTextField.h"

VHyperBase::VHyperBase(uint32_t format_string_id, IReportDocument* document)
    : format_string_id_(format_string_id), document_(document) {}

VHyperBase::~VHyperBase() {
  // The register keeps no dangling entry: its history and lists forget the object.
  if (document_ != nullptr) {
    if (VHyperlinkRegister* hyperlinks = document_->GetHyperlinkRegister())
      hyperlinks->Remove(this);
  }
}

// Tags match exactly, case and length included. Each kind is known here by its own kTag, so a new
// kind needs a line here before this function can make it.
std::unique_ptr<VHyperBase> CreateHyperBaseFromTag(std::string_view tag) {
  if (tag == VHyperlinkSinglePane::kTag) return std::make_unique<VHyperlinkSinglePane>();
  if (tag == VHyperlinkPanedWnd::kTag) return std::make_unique<VHyperlinkPanedWnd>();
  if (tag == VTextField::kTag) return std::make_unique<VTextField>(nullptr, std::string());
  return nullptr;
}
