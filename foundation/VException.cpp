/*
 * Composes the user's text for each kind of exception and shows it in a warning box. Report
 * decides whether to show; ShowWarning then calls the virtual GetMessage, so the box carries the
 * text of the exception's actual kind.
 */
#include "foundation/VException.h"

#include "foundation/VExceptionData.h"
#include "foundation/VExceptionFile.h"
#include "foundation/VExceptionParse.h"
#include "foundation/VExceptionServices.h"
#include "foundation/VExceptionUnit.h"
#include "foundation/VMessageText.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"

namespace ids = resources::ids;

void VException::ShowWarning() const noexcept {
  try {
    plat::prompt::message_box(GetMessage(), plat::prompt::kOk, plat::prompt::kIconWarning);
  } catch (...) {
    // Reporting is the last step of a failed command; it never adds a failure of its own.
  }
}

void VException::Report() const {
  // Starts as true so that the error is still shown when the services cannot be asked.
  bool show = true;
  try {
    const VExceptionServices& services = VExceptionServices::Get();
    show = services.IsViewer() || services.GetNotifyFileNotFound() != 0;
  } catch (...) {
  }
  if (show) ShowWarning();
}

std::string VException::GetMessage() const {
  return plat::res::load_string(ids::kExceptionError) + " " + GetText();
}

std::string VExceptionData::GetMessage() const {
  switch (cause_) {
    case kOutOfBounds:
      return plat::res::load_string(ids::kExceptionArrayOutOfBounds);
    case kCouldNotCreate:
      return LoadMessageText(ids::kExceptionCouldNotCreateData, {GetText()});
    case kValueAlreadySet:
      return plat::res::load_string(ids::kExceptionValueAlreadySet) + GetText();
    default:
      return {};
  }
}

std::string VExceptionUnit::GetMessage() const {
  // Other causes give an empty text.
  if (cause_ == kUnknownUnit) return plat::res::load_string(ids::kExceptionUnknownUnit) + GetText();
  return {};
}

std::string VExceptionParse::GetMessage() const {
  if (cause_ == kNodeNotFound) {
    return plat::res::load_string(ids::kExceptionGcdNodeNotFound) + GetText();
  }
  return {};
}

// Parse errors skip the preference and are shown each time.
void VExceptionParse::Report() const { ShowWarning(); }

std::string VExceptionFile::GetMessage() const {
  uint32_t id = ids::kFileError;
  if (error_.m_cause == VFileException::fileNotFound) {
    id = ids::kFileNotFound;
  } else if (error_.m_cause >= VFileException::badPath &&
             error_.m_cause <= VFileException::endOfFile) {
    // Adds the cause's number to the first id, so the string ids must keep the order and spacing
    // of the causes from badPath to endOfFile. Causes outside that range, fileNotFound aside, keep
    // the general file error.
    id = ids::kFileNotFound + static_cast<uint32_t>(error_.m_cause);
  }
  return plat::res::load_string(id) + "\r\n" + error_.m_fileName;
}
