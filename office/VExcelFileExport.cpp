/*
 * Runs one export from template to saved workbook and turns each kind of failure into an outcome
 * and a text. The steps depend on each other: the layout sheet gives the names of the other two,
 * those must be set before the layout is read, and the caller's writer runs only after that.
 * Saving comes last, so an earlier failure leaves the output path untouched.
 */
#include "office/VExcelFileExport.h"

#include <memory>

#include "office/VExcelExport.h"
#include "office/VOfficeTarget.h"
#include "platform/fw/UserException.h"
#include "platform/office/AutomationError.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/res/ResourceModule.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/FileioStrings.h"

namespace {

using plat::office::AutomationError;
using plat::office::XlsxWorkbook;

// Raised inside Export with the text to show; caught at its end.
struct Failure {
  std::string text;
  // Most failures need only a text; a throw names an outcome just where it differs from kFailed.
  VExcelFileExport::Outcome outcome = VExcelFileExport::Outcome::kFailed;
};

std::string Message(uint32_t id) { return plat::res::load_string(id); }

}  // namespace

VExcelFileExport::Outcome VExcelFileExport::Export(const std::function<void(VExcelExport&)>& write,
                                                   std::string& error_text) const {
  VExcelExport target;
  try {
    // Asked before the template is opened, so a refused target costs no work. Without
    // replace_existing the check is skipped, and Replace::Never is passed to the save instead.
    if (replace_existing) {
      const std::string refusal = VOfficeTargetRefusal(output_path);
      if (!refusal.empty())
        throw Failure{VOfficeTargetRefusalMessage(output_path, refusal), Outcome::kNotSaved};
    }
    std::unique_ptr<XlsxWorkbook> book;
    try {
      book = XlsxWorkbook::open(template_path);
    } catch (const AutomationError& error) {
      throw Failure{Message(resources::ids::kExcelCannotOpenTemplate) + template_path + "\n" +
                    error.what()};
    }
    // Must come before the named lookups below, which throw AutomationError while the layout sheet
    // is null.
    target.SetLayoutSheet(book->sheet(1));
    if (progress) target.SetProgressCallback(progress);

    const std::string data_name = plat::office::to_text(target.GetNamedValue("NAME_DATA", "VAL"));
    const std::string normal_name =
        plat::office::to_text(target.GetNamedValue("NAME_NORMAL", "VAL"));
    // Both names are checked before either sheet is set, so the message can give the name that was
    // not found.
    for (const std::string& name : {data_name, normal_name}) {
      if (VExcelExport::GetWorksheet(*book, name) == nullptr)
        throw Failure{Message(resources::ids::kExcelSheetNotFound) + name};
    }
    target.SetDataSheet(VExcelExport::GetWorksheet(*book, data_name));
    target.SetNormalSheet(VExcelExport::GetWorksheet(*book, normal_name));
    target.ReadLayout();

    write(target);
    // A copy of the bare template would pass for an export of the data: it is not written.
    if (target.GetWrittenCellCount() == 0)
      throw Failure{Message(resources::ids::kExcelNothingToWrite) + output_path,
                    Outcome::kNothingToWrite};

    // Caught here to report kNotSaved; the outer AutomationError handler would return kFailed.
    try {
      book->save_as(output_path, replace_existing ? plat::office::Package::Replace::Existing
                                                  : plat::office::Package::Replace::Never);
    } catch (const AutomationError& error) {
      throw Failure{error.what(), Outcome::kNotSaved};
    }
    return Outcome::kWritten;
  } catch (const Failure& failure) {
    error_text = failure.text;
    return failure.outcome;
  } catch (const plat::fw::UserException&) {
    // A key or a data block the template lacks: the export object holds the text.
    error_text = target.GetErrorText();
    if (error_text.empty()) error_text = Message(resources::ids::kExcelCannotWriteData);
  } catch (const AutomationError& error) {
    // A layout value of the wrong kind, or a cell the workbook refuses.
    error_text = target.GetErrorText();
    // A text the export object already holds goes first, with the cause on the line below it.
    if (!error_text.empty()) error_text += "\n";
    error_text += error.what();
  } catch (const std::exception& error) {
    error_text = Message(resources::ids::kExcelCannotWriteData) + "\n" + error.what();
  }
  return Outcome::kFailed;
}
